/*
 * Checks, through tables of cases, how the editor is sized and where its window opens. The first
 * test turns a wanted width, a frame and a screen area into an editor size; the second turns a
 * whole window's size, an optional saved position and an area into a top-left corner. The tests
 * share no state, and a failed case doesn't stop the later ones.
 */
#include "plugin/WindowFit.h"

#include <gtest/gtest.h>

namespace
{
using Size = juce::Point<int>;
using Area = juce::Rectangle<int>;

// What the app's window adds to its editor: borders, the framework's title bar and its banner.
constexpr Size appFrame{8, 64};
} // namespace

TEST (WindowFit, EditorTakesTheWantedSizeWhereItFitsElseTheLargestThatDoes)
{
    struct Case
    {
        const char* what;
        int wantedWidth;
        Size frame;
        Area area;
        Size expected;
    };

    // Height follows width at 99:80. On the 1366 x 768 screen, 768 - 64 leaves 704, so the width
    // is 704 * 80 / 99 = 568.9, cut to 568, and the height 702.9, rounded to 703.
    const Case cases[] = {
        {"the design's size on a screen with room", 800, appFrame, {0, 0, 1920, 1200}, {800, 990}},
        {"a 1080p screen with its taskbar, in a host", 800, {0, 40}, {0, 0, 1920, 1040}, {800, 990}},
        {"a 1366 x 768 laptop screen", 800, appFrame, {0, 0, 1366, 768}, {568, 703}},
        {"1920 x 1080 at 150 % with a taskbar", 800, appFrame, {0, 0, 1280, 680}, {497, 615}},
        {"a size the user chose that still fits", 1200, appFrame, {0, 0, 2560, 1600}, {1200, 1485}},
        {"a size the user chose that no longer fits", 1200, appFrame, {0, 0, 1920, 1200}, {917, 1135}},
        {"a narrow screen standing upright", 800, appFrame, {0, 0, 600, 1920}, {592, 733}},
        {"above the largest size", 5000, appFrame, {0, 0, 8000, 8000}, {1600, 1980}},
        {"below the smallest size", 100, appFrame, {0, 0, 1920, 1200}, {400, 495}},
        {"a screen too small even for the smallest", 800, appFrame, {0, 0, 640, 480}, {400, 495}},
    };

    for (const auto& c : cases)
    {
        const auto size = windowFit::editorSize (c.wantedWidth, c.frame, c.area);
        EXPECT_EQ (size, c.expected) << c.what << ": got " << size.toString();

        // At the minimum width the editor may overflow: 495 + 64 = 559 exceeds a 480 high screen.
        if (size.x > windowFit::minimumWidth)
        {
            EXPECT_LE (size.x + c.frame.x, c.area.getWidth()) << c.what;
            EXPECT_LE (size.y + c.frame.y, c.area.getHeight()) << c.what;
        }
    }
}

TEST (WindowFit, WindowOpensWhollyOnTheDisplay)
{
    struct Case
    {
        const char* what;
        // Includes the frame: 808 x 1054 is an 800 x 990 editor plus appFrame.
        Size size;
        std::optional<juce::Point<int>> saved;
        Area area;
        juce::Point<int> expected;
    };

    // Positions share the area's coordinates, so its origin counts: under the taskbar, y is 40 +
    // (728 - 700) / 2 = 54. An oversized window keeps the area's top-left corner.
    const Case cases[] = {
        {"centred the first time", {808, 1054}, std::nullopt, {0, 0, 1920, 1200}, {556, 73}},
        {"where the user left it", {808, 1054}, juce::Point<int> (100, 50), {0, 0, 1920, 1200}, {100, 50}},
        {"moved in from past the right and bottom",
         {576, 767},
         juce::Point<int> (1000, 600),
         {0, 0, 1366, 768},
         {790, 1}},
        {"moved down from above the top",
         {576, 767},
         juce::Point<int> (10, -140),
         {0, 0, 1366, 768},
         {10, 0}},
        {"on a second display to the right",
         {808, 1054},
         juce::Point<int> (1800, 20),
         {1920, 0, 2560, 1440},
         {1920, 20}},
        {"below a taskbar at the top", {576, 700}, std::nullopt, {0, 40, 1366, 728}, {395, 54}},
        {"larger than the display: its title bar stays on it",
         {408, 559},
         std::nullopt,
         {0, 0, 320, 480},
         {0, 0}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (windowFit::windowPosition (c.size, c.saved, c.area), c.expected)
            << c.what << ": got " << windowFit::windowPosition (c.size, c.saved, c.area).toString();
}
