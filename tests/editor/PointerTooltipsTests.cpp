#include "GuiTestHelpers.h"
#include "editor/PointerTooltips.h"

namespace
{
/** A window of two side-by-side children, as the pointer crosses it. */
struct TwoChildren
{
    TwoChildren()
    {
        window.setBounds (0, 0, 200, 100);
        left.setBounds (0, 0, 100, 100);
        right.setBounds (100, 0, 100, 100);
        window.addAndMakeVisible (left);
        window.addAndMakeVisible (right);
    }

    juce::Component window, left, right;
};
} // namespace

// The tooltip window polls the pointer for as long as it exists: it is there while the pointer is
// over the window or a child, through moves from child to child, and gone once it leaves.
TEST (PointerTooltips, KeepTheWindowOnlyWhileThePointerIsInside)
{
    TwoChildren ui;
    PointerTooltips tooltips (ui.window);
    EXPECT_EQ (tooltips.getWindow(), nullptr);

    struct Step
    {
        bool entering;          // or leaving
        juce::Component* child; // the component the event is for (nullptr: the window)
        juce::Point<float> at;  // where the pointer is, in that component
        bool windowAfter;
    };

    const Step steps[] = {
        {true, &ui.left, {50, 50}, true},
        {false, &ui.left, {120, 50}, true}, // on to the right child: still inside
        {true, &ui.right, {20, 50}, true},
        {false, &ui.right, {150, 50}, false}, // off the right edge
        {true, nullptr, {10, 10}, true},      // back over the window itself
        {false, nullptr, {10, -3}, false},    // off the top
    };

    for (const auto& step : steps)
    {
        auto& c = step.child != nullptr ? *step.child : ui.window;
        const auto e = mouseAt (c, step.at);
        step.entering ? tooltips.mouseEnter (e) : tooltips.mouseExit (e);
        EXPECT_EQ (tooltips.getWindow() != nullptr, step.windowAfter)
            << (step.entering ? "enter " : "exit ") << step.at.toString();
    }
}

// Two windows share the one tooltip window: it stays while the pointer is over either, and goes
// (with its timers) once neither holds it.
TEST (PointerTooltips, WatchersShareOneWindowAndReleaseItTogether)
{
    TwoChildren first, second;
    PointerTooltips a (first.window), b (second.window);

    a.mouseEnter (mouseAt (first.left, 10.0f, 10.0f));
    b.mouseEnter (mouseAt (second.right, 10.0f, 10.0f));
    ASSERT_NE (a.getWindow(), nullptr);
    EXPECT_EQ (a.getWindow(), b.getWindow());

    const juce::Component::SafePointer<juce::TooltipWindow> shared (a.getWindow());
    a.mouseExit (mouseAt (first.window, 250.0f, 50.0f));
    EXPECT_EQ (a.getWindow(), nullptr);
    EXPECT_NE (shared.getComponent(), nullptr);

    b.mouseExit (mouseAt (second.window, 250.0f, 50.0f));
    EXPECT_EQ (shared.getComponent(), nullptr);
}
