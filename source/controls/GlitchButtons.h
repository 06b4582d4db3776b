#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Latching button: filled with its accent while its toggle state is on. The editor makes it
    toggle on click. Message thread only. */
class GlitchModeButton final : public juce::Button
{
public:
    GlitchModeButton (const juce::String& text, juce::Colour accent);
    ~GlitchModeButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** When set, called on a mouse-down with the framework's popup-menu gesture (a right-click),
        which then neither presses nor toggles the button. */
    std::function<void()> onPopupMenu;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Colour accent;
    bool popupClick = false; // from a mouse-down that opened the popup menu to the next mouse-down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchModeButton)
};

/** Momentary button with hover and press looks. Message thread only. */
class GlitchActionButton final : public juce::Button
{
public:
    GlitchActionButton (const juce::String& text, juce::Colour accent);
    ~GlitchActionButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchActionButton)
};
