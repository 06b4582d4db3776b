#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/**
    A host transport that runs from bar 1 (ppq 0) at a fixed tempo in 4/4: what the offline renderer
    and the benchmarks play the processor with when a scene should fall on the beat. The caller
    moves it to each block's first sample before the block. One thread at a time.
*/
class SteadyTransport final : public juce::AudioPlayHead
{
public:
    SteadyTransport (double bpmToReport, double rate)
        : bpm (bpmToReport)
        , sampleRate (rate)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto ppq = (double) sample * bpm / 60.0 / sampleRate;
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / sampleRate);
        info.setPpqPosition (ppq);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        return info;
    }

    juce::int64 sample = 0; // the coming block's first sample

private:
    double bpm, sampleRate;
};
