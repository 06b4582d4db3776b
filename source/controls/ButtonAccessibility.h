#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A button's value as a screen reader reads it: a text of its own when one is given and set,
    else its state, "On" or "Off". Message thread only. */
struct ButtonStateValue final : juce::AccessibilityTextValueInterface
{
    explicit ButtonStateValue (const juce::Button& b, const std::function<juce::String()>* text = nullptr)
        : button (b)
        , valueText (text)
    {
    }

    bool isReadOnly() const override { return true; }

    juce::String getCurrentValueAsString() const override
    {
        if (valueText != nullptr && *valueText)
            return (*valueText)();

        return button.getToggleState() ? "On" : "Off";
    }

    void setValueAsString (const juce::String&) override {}

    const juce::Button& button;
    const std::function<juce::String()>* valueText;
};

/** A button as screen readers see it: its text as title (unless it has a title of its own), its
    tooltip as help, and checkable, checked while on, whenever `checkable` (one of the button's
    own questions, asked each time) says so. The maker chooses its role, actions and value.
    Message thread only. */
class ScreenReaderButtonHandler final : public juce::AccessibilityHandler
{
public:
    using Question = bool (juce::Button::*)() const noexcept;

    ScreenReaderButtonHandler (juce::Button& b, juce::AccessibilityRole handlerRole,
                               juce::AccessibilityActions handlerActions, Interfaces handlerInterfaces,
                               Question checkableQuestion)
        : juce::AccessibilityHandler (b, handlerRole, std::move (handlerActions),
                                      std::move (handlerInterfaces))
        , button (b)
        , checkable (checkableQuestion)
    {
    }

    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        return title.isNotEmpty() ? title : button.getButtonText();
    }

    juce::String getHelp() const override { return button.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();

        if (! (button.*checkable)())
            return state;

        state = state.withCheckable();
        return button.getToggleState() ? state.withChecked() : state;
    }

private:
    juce::Button& button;
    Question checkable;
};
