#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Gives the processor one input and one output bus of 1 (mono) or 2 (stereo) channels, as a host
    does before it prepares. */
inline void setMonoOrStereo (juce::AudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}
