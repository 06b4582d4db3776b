#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Full-window About panel: darkens the editor and shows a card with the product's facts. Any
    click on it closes it. Message thread only. */
class AboutOverlay final : public juce::Component
{
public:
    AboutOverlay() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};

/** The product name split into the two coloured runs of the title (header and About card). */
struct TitleRuns
{
    static constexpr const char* first = "Kel";
    static constexpr const char* second = "vane";
};
