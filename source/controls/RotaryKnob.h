#pragma once

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Hand-drawn rotary control over a float range: 15 tick dots, a shaded body, a value arc, a
    pointer, a value text and a name label. Turned by vertical drag (2 degrees per pixel over a
    270-degree sweep) or the mouse wheel (2.5 degrees a step). From the keyboard, once Tab has
    brought focus to it: the arrows move it by a hundredth of its range, Page Up and Page Down by a
    tenth, Home and End to its ends, each as a gesture of its own; a focus outline shows then, and
    only then. Screen readers see a slider with the knob's name, its tooltip and its value text.
    Message thread only.
*/
class RotaryKnob final : public KeyboardFocusOutline<juce::Component>, public juce::SettableTooltipClient
{
public:
    RotaryKnob (const juce::String& name, float minValue, float maxValue, float initialValue);
    ~RotaryKnob() override;

    /** Called with the new value after every notifying change. */
    std::function<void (float)> onValueChange;
    /** When set, supplies the value text instead of the built-in formatting. */
    std::function<juce::String (float)> textFromValueFunction;
    /** Called on every mouse-down and mouse-up; onDragEnd also when the knob is deleted between the
        two. */
    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    /** When set, called on a mouse-down with the framework's popup-menu gesture (a right-click), which
        then neither turns the knob nor calls onDragStart or onDragEnd. */
    std::function<void()> onPopupMenu;

    /** Clamps to the range; does nothing when the clamped value equals the current one. */
    void setValue (float newValue, bool sendNotification = true);
    float getValue() const noexcept { return value; }
    const juce::String& getKnobName() const noexcept { return knobName; }

    /** The text drawn in the knob's centre for its current value. */
    juce::String getValueText() const;

    /** Built-in value text for a knob name: the first matching rule wins (see the .cpp). */
    static juce::String formatValue (const juce::String& knobName, float value);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Moves the knob as one gesture (onDragStart, the change, onDragEnd): a key, or a screen
        reader setting its value. */
    void changeAsAGesture (float newValue);

    float getMinimum() const noexcept { return minValue; }
    float getMaximum() const noexcept { return maxValue; }

private:
    float normalised() const noexcept { return (value - minValue) / (maxValue - minValue); }
    float angleDegrees() const noexcept { return normalised() * 270.0f - 135.0f; }
    void setAngle (float degrees);
    /** Repaints and tells a screen reader. */
    void valueChanged();

    juce::String knobName;
    float minValue, maxValue;
    float value;
    juce::Point<int> lastMousePosition;
    bool hovered = false;
    bool dragOpen = false;   // between a mouse-down and its mouse-up
    bool popupClick = false; // from a mouse-down that opened the popup menu to the next mouse-down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
