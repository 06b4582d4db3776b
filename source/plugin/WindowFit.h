#pragma once

#include "editor/VantorEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Where a window of the editor opens: at the largest size of the editor's aspect and limits that
    fits a display's usable area, and wholly on it. Sizes and areas are in the desktop's logical
    pixels. Pure functions; any thread. */
namespace windowFit
{
/** The smallest and largest editor widths, the editor's own limits; the height follows the
    design's aspect. */
constexpr int minimumWidth = VantorEditor::designWidth / 2;
constexpr int maximumWidth = VantorEditor::designWidth * 2;

/** The editor's height at a width, as its constrainer keeps it. */
int heightForWidth (int width);

/** The editor's size: `wantedWidth` (clamped to the limits) where its window (the editor with
    `frame` around it: a title bar, a banner, borders) fits in `area`, otherwise the largest size
    that does, but never below the smallest. */
juce::Point<int> editorSize (int wantedWidth, juce::Point<int> frame, juce::Rectangle<int> area);

/** The window's top left: a `saved` position where the window lies wholly in `area` there, else
    moved into `area` just as far as it has to; with none, centred in `area`. A window larger than
    `area` keeps its top left corner (its title bar) on it. */
juce::Point<int> windowPosition (juce::Point<int> size, std::optional<juce::Point<int>> saved,
                                 juce::Rectangle<int> area);
} // namespace windowFit
