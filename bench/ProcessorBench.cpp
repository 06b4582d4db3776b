/*
 * Measures how much faster than real time the processor runs, one group of settings at a time and
 * then with many combined. A static object registers the cases before main starts, pairing each
 * name with a setup function. For each case and block size, processBlocks builds a fresh
 * processor, applies the setup, prepares it and times processBlock over prepared noise. Fixed
 * seeds for the processor and the noise keep runs comparable.
 */
#include "processor/VantorProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;

void set (VantorProcessor& p, const juce::String& id, float value)
{
    p.setParameterById (id, value);
}

// Puts the processor in a held effect: the mode goes to slot 18, then the hold and trigger flags
// are raised. The cases below pass modes 0 to 5.
void hold (VantorProcessor& p, int mode)
{
    p.writeSlot (18, (float) mode);
    set (p, "amount", 0.7f);
    set (p, "rate", 4.0f);
    p.holdActive = true;
    p.triggerRequested = true;
}

using Setup = std::function<void (VantorProcessor&)>;

/** processBlock on stereo noise at 48 kHz; reports seconds of audio per second of CPU as "x_realtime". */
void processBlocks (benchmark::State& state, const Setup& setup)
{
    const auto blockSize = (int) state.range (0);
    auto processor = std::make_unique<VantorProcessor>();
    processor->setRandomSeed (1);
    // The setup runs before prepareToPlay, so preparation already sees the case's settings and any
    // hold request.
    setup (*processor);
    processor->prepareToPlay (sampleRate, blockSize);

    // Ten seconds of noise, played through block by block: a short loop would let the branch
    // predictors learn the input.
    constexpr int noiseLength = 480000;
    // The extra block at the end lets a read start anywhere below noiseLength. With blocks of 512
    // the last one starts at 479744 and ends at 480256, and the next position wraps to 256.
    juce::AudioBuffer<float> noise (2, noiseLength + blockSize), buffer (2, blockSize);
    juce::Random random (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        // processBlock overwrites its buffer, so each pass needs fresh input; this copy is part of
        // the measured time.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, position, blockSize);

        position = (position + blockSize) % noiseLength;
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // kIsRate divides the seconds of audio by the elapsed time: 1000 blocks of 512 are 10.67 s of
    // audio, and if they take 0.1 s the counter shows about 107.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

// Combines the settings of the single cases with a mode 0 hold, though some levels differ: crush
// is 0.4 here and 0.5 alone.
void everyStage (VantorProcessor& p)
{
    hold (p, 0);
    set (p, "crush", 0.4f);
    set (p, "pitch", 5.0f);
    p.setSlotValue (33, 1.0f);
    set (p, "mdepth", 0.5f);
    set (p, "menv", 0.5f);
    set (p, "swid1", 0.8f);
    set (p, "swid3", 0.2f);
    set (p, "gmix", 0.5f);
    set (p, "pandep", 0.5f);
    set (p, "panrate", 2.0f);
    set (p, "drywet", 0.7f);
}

const struct Registration
{
    Registration()
    {
        const std::pair<const char*, Setup> cases[] = {
            { "Default", [] (VantorProcessor&) {} },
            { "CrusherAlone", [] (VantorProcessor& p) { set (p, "crush", 0.5f); } },
            { "PitchShifterAlone", [] (VantorProcessor& p) { set (p, "pitch", 7.0f); } },
            { "MetafilterAlone", [] (VantorProcessor& p) { p.setSlotValue (33, 1.0f); set (p, "mdepth", 0.5f); set (p, "menv", 0.5f); } },
            { "SpatialWidthsAlone", [] (VantorProcessor& p) { set (p, "swid1", 0.8f); set (p, "swid3", 0.2f); } },
            { "GrainDelayAlone", [] (VantorProcessor& p) { set (p, "gmix", 0.5f); } },
            { "AutoPanAlone", [] (VantorProcessor& p) { set (p, "pandep", 0.5f); set (p, "panrate", 2.0f); } },
            { "DryWetAlone", [] (VantorProcessor& p) { set (p, "drywet", 0.5f); } },
            { "HeldStutter", [] (VantorProcessor& p) { hold (p, 0); } },
            { "HeldCrush", [] (VantorProcessor& p) { hold (p, 1); } },
            { "HeldModulator", [] (VantorProcessor& p) { hold (p, 2); } },
            { "HeldGate", [] (VantorProcessor& p) { hold (p, 3); } },
            { "HeldStretcher", [] (VantorProcessor& p) { hold (p, 4); } },
            { "HeldScatter", [] (VantorProcessor& p) { hold (p, 5); } },
            { "EveryStage", everyStage },
        };

        // The cases array is gone once the constructor returns, so each lambda keeps its own copy
        // of the setup.
        for (const auto& [name, setup] : cases)
            benchmark::RegisterBenchmark ((std::string ("ProcessBlock/") + name).c_str(),
                                          [setup = setup] (benchmark::State& s) { processBlocks (s, setup); })
                ->Arg (64)
                ->Arg (512);

        // Reports a size through a counter, so its timing means nothing. sizeof leaves out
        // whatever the processor allocates on the heap.
        benchmark::RegisterBenchmark ("ProcessorObjectSize",
                                      [] (benchmark::State& s)
                                      {
                                          for (auto _ : s)
                                              benchmark::DoNotOptimize (sizeof (VantorProcessor));
                                          s.counters["bytes"] = (double) sizeof (VantorProcessor);
                                      });
    }
} registration;
} // namespace
