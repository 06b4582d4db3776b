#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    The shared tooltip window, kept only while the pointer is over a component or any of its
    children. A tooltip window polls the pointer on a timer of its own, and makes the desktop poll
    it too, for as long as it exists: a window the pointer is not over needs neither. Every
    watcher in the process shares the one tooltip window, so two open editors never show the same
    tip twice. Message thread only.
*/
class PointerTooltips final : public juce::MouseListener
{
public:
    /** Watches watched and its children, from now until this goes. */
    explicit PointerTooltips (juce::Component& watched);
    ~PointerTooltips() override;

    /** The tooltip window while the pointer is over the watched component, otherwise nullptr. */
    juce::TooltipWindow* getWindow() const noexcept;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Component& watched;
    std::optional<juce::SharedResourcePointer<juce::TooltipWindow>> window;

    JUCE_DECLARE_NON_COPYABLE (PointerTooltips)
};
