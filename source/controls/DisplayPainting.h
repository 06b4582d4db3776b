#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small drawing steps the pad and the two displays share. */
namespace DisplayPainting
{
/** Fills the rounded rectangle (0, 0, w, h) with a vertical gradient from top to bottom. */
inline void fillGradientBackground (juce::Graphics& g, float w, float h, juce::uint32 top, juce::uint32 bottom,
                                    float cornerSize)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
}

/** Adds point number index of a polyline: the first starts a new sub-path, the others add lines. */
inline void addPolylinePoint (juce::Path& path, int index, float x, float y)
{
    if (index == 0)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}
} // namespace DisplayPainting
