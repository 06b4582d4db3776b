#pragma once

#include "DisplayPainting.h"
#include "processor/VantorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Waveform display: about 30 times a second draws the processor's 512-sample scope ring in
    storage order as a glowing line. Message thread only; the ring is read as atomics.
*/
class GlitchOscilloscope final : public juce::Component, private juce::Timer
{
public:
    /** The period of the timer that reads the ring. */
    static constexpr int refreshMilliseconds = 33;

    explicit GlitchOscilloscope (VantorProcessor& processor);
    ~GlitchOscilloscope() override;

    void paint (juce::Graphics&) override;
    /** Screen readers see a picture with a short description. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One tick: rebuilds the trace from the ring and repaints, unless the ring and the size are
        those of the trace shown. */
    void timerCallback() override;

    const juce::Path& getTrace() const noexcept { return trace; }

    /** The background and grid, kept between repaints (off: painted every time). */
    DisplayPainting::StaticLayers staticLayers;

private:
    VantorProcessor& processor;
    juce::Path trace;
    std::array<float, VantorProcessor::scopeSize> shownValues{};
    juce::Rectangle<int> shownBounds;
    DisplayPainting::KeptStrokes keptStrokes;
    DisplayPainting::LineRepaint lineRepaint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlitchOscilloscope)
};
