#pragma once

#include "DisplayPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VantorProcessor;

/**
    Spectrum display: polls the processor's spectrum frame 20 times a second and draws it as a
    filled curve over 256 log-spaced points from 20 Hz to 20 kHz. While it exists the processor
    computes the frame (spectrumViewers). Message thread only; the bins are read as atomics after
    the ready flag has been taken.
*/
class SpectrumAnalyzer final : public juce::Component, private juce::Timer
{
public:
    static constexpr int numPoints = 256;
    /** The period of the timer that polls for a ready frame. */
    static constexpr int pollMilliseconds = 50;

    explicit SpectrumAnalyzer (VantorProcessor& processor);
    ~SpectrumAnalyzer() override;

    void paint (juce::Graphics&) override;
    /** Screen readers see a picture with a short description. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One poll: takes a ready frame, if any, and when its levels or the size differ from the
        curve shown, rebuilds the curve and repaints. */
    void timerCallback() override;

    const juce::Path& getCurve() const noexcept { return curve; }

    /** Bin of the 512 that display point i (of 256) reads. */
    static int binForPoint (int i) noexcept;

    /** The background and grid, kept between repaints (off: painted every time). */
    DisplayPainting::StaticLayers staticLayers;

private:
    VantorProcessor& processor;
    juce::Path curve;
    DisplayPainting::KeptStrokes keptStrokes;
    DisplayPainting::LineRepaint lineRepaint;
    std::vector<float> levels;
    juce::Rectangle<int> shownBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};
