#pragma once

#include "DisplayPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Two-dimensional play surface: x is the glitch rate position (0 left .. 1 right), y the amount
    (0 bottom .. 1 top). Clicks and drags set the position and report it; setPosition mirrors a
    value without reporting. Message thread only.
*/
class GlitchXYPad final : public juce::Component
{
public:
    GlitchXYPad();

    /** Called with (x, y) after every mouse-down and drag on the pad. */
    std::function<void (float, float)> onPositionChange;

    /** Clamps both to 0..1, stores them and repaints when they moved; never calls
        onPositionChange. */
    void setPosition (float newX, float newY);
    float getX() const noexcept { return x; }
    float getY() const noexcept { return y; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The background and grid, kept between repaints (off: painted every time). */
    DisplayPainting::StaticLayers staticLayers;

private:
    void moveTo (const juce::MouseEvent&);

    float x = 0.09f;
    float y = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchXYPad)
};
