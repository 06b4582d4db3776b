#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Latching button: filled with its accent while its toggle state is on. The editor makes it
    toggle on click. Message thread only. */
class GlitchModeButton final : public juce::Button
{
public:
    GlitchModeButton (const juce::String& text, juce::Colour accent);
    ~GlitchModeButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::Colour accent;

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
