#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VantorProcessor;

/** The plug-in window: an 800 × 990 design. Message thread only. */
class VantorEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 800;
    static constexpr int designHeight = 990;

    explicit VantorEditor (VantorProcessor& processor);
    ~VantorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    VantorProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorEditor)
};
