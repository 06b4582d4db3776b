#pragma once

#include "processor/VantorProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/** A play head that reports a fixed tempo (or none). */
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (std::optional<double> bpmToReport)
        : bpm (bpmToReport)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

    std::optional<double> bpm;
};

/** Sample generator: (channel, sample index from the start of the render) -> value. */
using Signal = std::function<float (int, int)>;

inline Signal silence()
{
    return [] (int, int) { return 0.0f; };
}

inline Signal sine (float hz, float amplitude, double sampleRate)
{
    return [=] (int, int i)
    { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate); };
}

/** Left and right get different tones so the stereo paths can be told apart. */
inline Signal stereoPair (float leftHz, float rightHz, float amplitude, double sampleRate)
{
    return [=] (int ch, int i)
    {
        const auto hz = ch == 0 ? leftHz : rightHz;
        return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
    };
}

/** Owns a processor (several megabytes, so on the heap) and renders audio through it. */
class ProcessorFixture : public ::testing::Test
{
public:
    std::unique_ptr<VantorProcessor> processor = std::make_unique<VantorProcessor>();
    double sampleRate = 44100.0;

    void prepare (double rate = 44100.0, int blockSize = 512)
    {
        sampleRate = rate;
        processor->prepareToPlay (rate, blockSize);
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) const
    {
        auto* p = processor->getParameterById (id);

        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << id;

        return p;
    }

    /** Sets a parameter as a host would, by its plain value. */
    void setParameter (const juce::String& id, float plain)
    {
        ASSERT_NE (parameter (id), nullptr);
        processor->setParameterById (id, plain);
    }

    float plainValue (const juce::String& id) const
    {
        auto* p = parameter (id);
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
    }

    /** Processes one block in place, with MIDI, and returns the buffer. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer midi = {})
    {
        processor->processBlock (buffer, midi);
    }

    /** Renders numSamples of the signal through the processor in blocks of blockSize.
        beforeBlock (blockIndex, midi) may add MIDI or change parameters before each block. */
    juce::AudioBuffer<float> render (const Signal& input, int numSamples, int blockSize = 512,
                                     int channels = 2,
                                     const std::function<void (int, juce::MidiBuffer&)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        juce::AudioBuffer<float> block (channels, blockSize);
        int blockIndex = 0;

        for (int start = 0; start < numSamples; start += blockSize, ++blockIndex)
        {
            const auto n = std::min (blockSize, numSamples - start);
            block.setSize (channels, n, false, false, true);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, input (ch, start + i));

            juce::MidiBuffer midi;

            if (beforeBlock)
                beforeBlock (blockIndex, midi);

            processor->processBlock (block, midi);

            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }

        return out;
    }
};

/** Root-mean-square level of a channel over [start, start + length). */
inline float rms (const juce::AudioBuffer<float>& b, int channel, int start = 0, int length = -1)
{
    if (length < 0)
        length = b.getNumSamples() - start;

    return b.getRMSLevel (channel, start, length);
}

/** Estimated frequency of a channel from its zero crossings over [start, end). */
inline double zeroCrossingFrequency (const juce::AudioBuffer<float>& b, int channel, int start, int end,
                                     double sampleRate)
{
    int crossings = 0;
    const auto* d = b.getReadPointer (channel);

    for (int i = start + 1; i < end; ++i)
        if ((d[i - 1] < 0.0f) != (d[i] < 0.0f))
            ++crossings;

    return crossings * sampleRate / (2.0 * (end - start));
}

/** Level (linear amplitude) of one frequency in a channel, by correlation with a sine and cosine. */
inline double toneLevel (const juce::AudioBuffer<float>& b, int channel, int start, int length, double hz,
                         double sampleRate)
{
    double re = 0, im = 0;
    const auto* d = b.getReadPointer (channel);

    for (int i = 0; i < length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * hz * (start + i) / sampleRate;
        re += d[start + i] * std::cos (phase);
        im += d[start + i] * std::sin (phase);
    }

    return 2.0 * std::sqrt (re * re + im * im) / length;
}

inline juce::MidiBuffer noteOn (int sample = 0, int channel = 1, int note = 60, juce::uint8 velocity = 100)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), sample);
    return m;
}
