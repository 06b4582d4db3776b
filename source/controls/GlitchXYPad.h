#pragma once

#include "DisplayPainting.h"

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/**
    Two-dimensional play surface: x is the glitch rate position (0 left .. 1 right), y the amount
    (0 bottom .. 1 top). Clicks and drags set the position and report it; setPosition mirrors a
    value without reporting. From the keyboard, once Tab has brought focus to it: Left and Right
    move x by a hundredth, Up and Down move y, each press a gesture of its own; a focus outline
    shows then, and only then; a click leaves the keys to the host. Screen readers see a group of
    two sliders, x and y, that they can set. Message thread only.
*/
class GlitchXYPad final : public KeyboardFocusOutline<juce::Component>
{
public:
    enum class Axis
    {
        x,
        y
    };

    GlitchXYPad();
    ~GlitchXYPad() override;

    /** Called with (x, y) after every mouse-down and drag on the pad, and after every move from a
        key or a screen reader. */
    std::function<void (float, float)> onPositionChange;
    /** Called before and after a move from a key or a screen reader, with the axis it moves; the
        mouse brackets nothing. */
    std::function<void (Axis)> onGestureStart, onGestureEnd;
    /** The value texts screen readers read for x and y (by default: percent of the travel). */
    std::function<juce::String (float)> textFromX, textFromY;
    /** The names screen readers read for the two axes. */
    juce::String xTitle{"RATE"}, yTitle{"AMOUNT"};

    /** Moves one axis as one gesture: onGestureStart, the clamped value and onPositionChange
        (when it moved), onGestureEnd. */
    void moveAsAGesture (Axis, float newValue);
    float get (Axis axis) const noexcept { return axis == Axis::x ? x : y; }
    /** The value text of an axis. */
    juce::String getValueText (Axis) const;

    /** Clamps both to 0..1, stores them and repaints when they moved; never calls
        onPositionChange. */
    void setPosition (float newX, float newY);
    float getX() const noexcept { return x; }
    float getY() const noexcept { return y; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One axis as screen readers find it: a child slider that paints nothing and leaves the mouse
        to the pad. */
    struct AxisSlider final : juce::Component
    {
        AxisSlider (GlitchXYPad&, Axis);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        GlitchXYPad& pad;
        const Axis axis;
    };

    AxisSlider& getAxisSlider (Axis axis) { return *axisSliders[axis == Axis::x ? 0u : 1u]; }

    /** The background and grid, kept between repaints (off: painted every time). */
    DisplayPainting::StaticLayers staticLayers;

private:
    void moveTo (const juce::MouseEvent&);
    /** Repaints and tells a screen reader. */
    void positionChanged();

    float x = 0.09f;
    float y = 0.0f;
    std::array<std::unique_ptr<AxisSlider>, 2> axisSliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchXYPad)
};
