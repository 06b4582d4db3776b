#pragma once

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Latching button: filled with its accent while its toggle state is on. The editor makes it
    toggle on click. From the keyboard, once Tab has brought focus to it, Space and Return press it
    (a focus outline shows then, and only then); a click leaves the keys to the host. Screen
    readers see a toggle button with its text and its state. Message thread only. */
class GlitchModeButton final : public KeyboardFocusOutline<juce::Button>
{
public:
    GlitchModeButton (const juce::String& text, juce::Colour accent);
    ~GlitchModeButton() override;

    /** What a click does, at once: the button flips (when it toggles) and its onClick runs. */
    void press();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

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

/** Momentary button with hover and press looks. Keys, focus and screen readers as for
    GlitchModeButton; screen readers see a button. Message thread only. */
class GlitchActionButton final : public KeyboardFocusOutline<juce::Button>
{
public:
    GlitchActionButton (const juce::String& text, juce::Colour accent);
    ~GlitchActionButton() override;

    /** What a click does, at once: its onClick runs. */
    void press();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchActionButton)
};
