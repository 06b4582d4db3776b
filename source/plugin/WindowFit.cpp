#include "WindowFit.h"

#include <cmath>

namespace windowFit
{
int heightForWidth (int width)
{
    // As the framework's constrainer divides by its aspect ratio (600 gives 742, not 742.5's 743).
    return juce::roundToInt ((double) width /
                             ((double) VantorEditor::designWidth / (double) VantorEditor::designHeight));
}

juce::Point<int> editorSize (int wantedWidth, juce::Point<int> frame, juce::Rectangle<int> area)
{
    auto width = juce::jlimit (minimumWidth, maximumWidth, wantedWidth);
    width = juce::jmin (width, area.getWidth() - frame.x);
    width = juce::jmin (width, (int) std::floor ((double) (area.getHeight() - frame.y) *
                                                 VantorEditor::designWidth / VantorEditor::designHeight));

    // (The height is rounded: one pixel narrower where it rounds up past the area.)
    while (width > minimumWidth && heightForWidth (width) + frame.y > area.getHeight())
        --width;

    width = juce::jmax (width, minimumWidth);
    return {width, heightForWidth (width)};
}

juce::Point<int> windowPosition (juce::Point<int> size, std::optional<juce::Point<int>> saved,
                                 juce::Rectangle<int> area)
{
    const auto wanted = saved ? *saved : area.getCentre() - size / 2;
    const auto place = [] (int at, int length, int start, int end)
    { return juce::jmax (start, juce::jmin (at, end - length)); };

    return {place (wanted.x, size.x, area.getX(), area.getRight()),
            place (wanted.y, size.y, area.getY(), area.getBottom())};
}
} // namespace windowFit
