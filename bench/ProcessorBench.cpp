/*
 * Measures the processor without a host: how fast processBlock runs with a single stage, a held
 * mode or every stage on, how much resident memory an instance adds, and how large the object is.
 * A static object registers all the benchmarks in its constructor, before main runs. Each speed
 * case pairs a name with a set-up function, which is applied to a fresh processor before
 * prepareToPlay. Fixed random seeds keep the noise and the processor's own random choices the same
 * from run to run.
 */
#include "processor/VantorProcessor.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>

#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;

void set (VantorProcessor& p, const juce::String& id, float value)
{
    p.setParameterById (id, value);
}

// Sets the mode, amount and rate first, then raises the hold and trigger flags directly on the
// processor, as no editor or host is there to do it.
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
    // Applied before prepareToPlay, so preparation already sees the case's parameters.
    setup (*processor);
    processor->prepareToPlay (sampleRate, blockSize);

    // Ten seconds of noise, played through block by block: a short loop would let the branch
    // predictors learn the input.
    constexpr int noiseLength = 480000;
    // The noise is one block longer than the range the position wraps in, so a copy that starts
    // near the end stays inside the buffer. With blocks of 512 the last start before the first
    // wrap is 479744, and that copy reads up to 480256; the position then wraps to 256.
    juce::AudioBuffer<float> noise (2, noiseLength + blockSize), buffer (2, blockSize);
    juce::Random random (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        // The input is copied afresh for each block, because processBlock works in place and would
        // otherwise be fed its own output.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, position, blockSize);

        position = (position + blockSize) % noiseLength;
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Iterations times the block size over the sample rate is the audio played, in seconds: 1000
    // blocks of 512 are about 10.7 s. kIsRate then divides that by the time measured.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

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

/** The process's resident memory in bytes, from /proc/self/statm. */
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    // The second field of statm is the resident size; both fields count pages, hence the
    // multiplication by the page size.
    return resident * (double) sysconf (_SC_PAGESIZE);
}

/** What each instance added to the process's resident memory, prepared at 48 kHz and run for a
    second with every stage on, measured over a number of instances after a first one (which pays
    for what all instances share); reported as "MiB_per_instance". */
void residentMemoryPerInstance (benchmark::State& state)
{
    constexpr int added = 8, blockSize = 512;
    std::vector<std::unique_ptr<VantorProcessor>> instances;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (2);

    const auto addInstance = [&]
    {
        auto p = std::make_unique<VantorProcessor>();
        p->setRandomSeed (1);
        everyStage (*p);
        p->prepareToPlay (sampleRate, blockSize);

        // Memory that is allocated but untouched need not be resident, so each instance plays
        // audio before it is counted. The integer division gives 93 whole blocks, 47616 frames,
        // just under a second.
        for (int block = 0; block < (int) sampleRate / blockSize; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            p->processBlock (buffer, midi);
        }

        // Kept alive in the vector, so that the memory of one instance cannot be reused by the
        // next while they are being counted.
        instances.push_back (std::move (p));
    };

    double perInstance = 0.0;

    for (auto _ : state)
    {
        instances.clear();
        addInstance();
        // Read after the first instance has played, so the shared costs it paid for fall outside
        // the difference.
        const auto before = residentBytes();

        for (int k = 0; k < added; ++k)
            addInstance();

        perInstance = (residentBytes() - before) / added;
    }

    state.counters["MiB_per_instance"] = perInstance / (1024.0 * 1024.0);
}

const struct Registration
{
    Registration()
    {
        const std::pair<const char*, Setup> cases[] = {
            {"Default", [] (VantorProcessor&) {}},
            {"CrusherAlone", [] (VantorProcessor& p) { set (p, "crush", 0.5f); }},
            {"PitchShifterAlone", [] (VantorProcessor& p) { set (p, "pitch", 7.0f); }},
            {"MetafilterAlone",
             [] (VantorProcessor& p)
             {
                 p.setSlotValue (33, 1.0f);
                 set (p, "mdepth", 0.5f);
                 set (p, "menv", 0.5f);
             }},
            {"SpatialWidthsAlone",
             [] (VantorProcessor& p)
             {
                 set (p, "swid1", 0.8f);
                 set (p, "swid3", 0.2f);
             }},
            {"GrainDelayAlone", [] (VantorProcessor& p) { set (p, "gmix", 0.5f); }},
            {"AutoPanAlone",
             [] (VantorProcessor& p)
             {
                 set (p, "pandep", 0.5f);
                 set (p, "panrate", 2.0f);
             }},
            {"DryWetAlone", [] (VantorProcessor& p) { set (p, "drywet", 0.5f); }},
            {"HeldStutter", [] (VantorProcessor& p) { hold (p, 0); }},
            {"HeldCrush", [] (VantorProcessor& p) { hold (p, 1); }},
            {"HeldModulator", [] (VantorProcessor& p) { hold (p, 2); }},
            {"HeldGate", [] (VantorProcessor& p) { hold (p, 3); }},
            {"HeldStretcher", [] (VantorProcessor& p) { hold (p, 4); }},
            {"HeldScatter", [] (VantorProcessor& p) { hold (p, 5); }},
            {"EveryStage", everyStage},
        };

        // The set-up function is copied into the lambda, since the array of cases is gone by the
        // time the benchmarks run.
        for (const auto& [name, setup] : cases)
            benchmark::RegisterBenchmark ((std::string ("ProcessBlock/") + name).c_str(),
                                          [setup = setup] (benchmark::State& s) { processBlocks (s, setup); })
                ->Arg (64)
                ->Arg (512);

        // A single iteration, because a repeat could reuse memory the allocator kept from the
        // instances just cleared, and the growth would then come out too small.
        benchmark::RegisterBenchmark ("ProcessorResidentMemory", residentMemoryPerInstance)->Iterations (1);

        benchmark::RegisterBenchmark ("ProcessorObjectSize",
                                      [] (benchmark::State& s)
                                      {
                                          // There is nothing to time, but the library expects the
                                          // loop to run; the result is the counter below.
                                          for (auto _ : s)
                                              benchmark::DoNotOptimize (sizeof (VantorProcessor));
                                          s.counters["bytes"] = (double) sizeof (VantorProcessor);
                                      });
    }
} registration;
} // namespace
