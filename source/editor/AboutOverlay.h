#pragma once

#include "controls/KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Full-window About panel: darkens the editor and shows a card with the product's facts. Any
    click on it closes it; so do Escape, Space and Return while it has the keyboard's focus (which
    it takes when a key opened it). Screen readers see a dialog with the card's text. Message thread
    only. */
class AboutOverlay final : public juce::Component
{
public:
    AboutOverlay();

    /** Called after a key closed the panel. */
    std::function<void()> onClosedByKey;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The card's text, as a screen reader reads it. */
    static juce::String cardText();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};

/** The header's "?" box for the keyboard and screen readers: a child over the box the editor
    paints, which leaves the mouse to the editor (whose click opens the panel) and paints only its
    focus outline, when the keyboard brought focus. Space and Return open the panel as a click
    does; screen readers see a button. Message thread only. */
class AboutBox final : public KeyboardFocusOutline<juce::Component>
{
public:
    AboutBox();

    /** Opens the panel. */
    std::function<void()> onPress;

    void press();
    /** Brings the focus back from the panel a key closed, with its outline. */
    void takeFocusBack();

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};

/** The product name split into the two coloured runs of the title (header and About card). */
struct TitleRuns
{
    static constexpr const char* first = "Kel";
    static constexpr const char* second = "vane";
};
