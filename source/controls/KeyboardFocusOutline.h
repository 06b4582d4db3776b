#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

/**
    Keyboard focus as the window's controls take it: a control wants the keyboard's focus, but a
    click does not give it (so a window used with the mouse leaves the host its keys), and a focus
    outline shows only while focus came from the keyboard (Tab). The control paints the outline
    itself wherever showsFocusOutline() says so; the flag changes repaint it. Base is
    juce::Component or one of its subclasses, whose constructor arguments it forwards. Message
    thread only.
*/
template <typename Base> class KeyboardFocusOutline : public Base
{
public:
    template <typename... Args>
    explicit KeyboardFocusOutline (Args&&... args)
        : Base (std::forward<Args> (args)...)
    {
        this->setWantsKeyboardFocus (true);
        this->setMouseClickGrabsKeyboardFocus (false);
    }

    /** True while focus came to the control from the keyboard: the outline shows. */
    bool showsFocusOutline() const noexcept { return focusFromKeyboard; }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        focusFromKeyboard = cause == juce::Component::focusChangedByTabKey || focusComingBack;
        Base::focusGained (cause);
        this->repaint();
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        focusFromKeyboard = false;
        Base::focusLost (cause);
        this->repaint();
    }

    /** Takes the focus with its outline, as Tab would: for focus a key brings back to the control
        (from a panel that key closed, say). */
    void grabKeyboardFocusWithOutline()
    {
        focusComingBack = true;
        this->grabKeyboardFocus();
        focusComingBack = false;
    }

private:
    bool focusFromKeyboard = false;
    bool focusComingBack = false;
};

/** The keys that press a control: Space and Return, with any modifiers. */
inline bool isPressKey (const juce::KeyPress& key) noexcept
{
    return key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey;
}

/** A pressable control's keys: Space and Return run press and are used; every other key goes on
    to the host (false). */
template <typename Press> bool pressOnPressKey (const juce::KeyPress& key, Press&& press)
{
    if (! isPressKey (key))
        return false;

    press();
    return true;
}

/** A plain button as screen readers see it, for a control that paints its own: pressing it runs
    press, as Space and Return do. */
inline std::unique_ptr<juce::AccessibilityHandler> createPressableButtonHandler (juce::Component& component,
                                                                                 std::function<void()> press)
{
    return std::make_unique<juce::AccessibilityHandler> (
        component, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)));
}
