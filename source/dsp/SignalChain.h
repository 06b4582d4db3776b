#pragma once

#include "AnalysisTaps.h"
#include "AutoPanner.h"
#include "BitCrusher.h"
#include "ChainControls.h"
#include "GlitchEngine.h"
#include "GrainDelay.h"
#include "MetaFilter.h"
#include "OutputStage.h"
#include "PitchShifter.h"
#include "SamplePlayer.h"
#include "SpatialBands.h"

#include <atomic>

/**
    The fixed chain, sample by sample: the dropped sample into the input, then glitch engine →
    crusher → pitch shifter → metafilter → spatial bands → grain delay → auto-panner → dry/wet and
    gain, and the output into the analysis taps. Every stage is held by value; the chain makes
    their settings from the block's controls and runs them in this order, drawing from the one
    random source in a fixed order (the glitch engine's draws, then the grain delay's) so that a
    seeded render repeats sample for sample.

    Audio thread, except prepare() and release(), which run while no block does.
*/
class SignalChain
{
public:
    struct Settings
    {
        GlitchEngine::Settings glitch;
        BitCrusher::Settings crusher;
        PitchShifter::Settings pitch;
        MetaFilter::Settings filter;
        SpatialBands::Settings bands;
        float widthScale = 0.5f;
        GrainDelay::Settings grain;
        AutoPanner::Settings panner;
        OutputStage::Settings output;

        static Settings from (const ChainControls& c, double sampleRate) noexcept;
    };

    explicit SignalChain (AnalysisTaps& analysisTaps) noexcept
        : taps (analysisTaps)
    {
    }

    /** Every stage ready for a sample rate: filter states cleared, the pitch window and grain size
        for the rate with their lines cleared (the grain lines sized for delays up to
        longestGrainDelayMs, which may allocate), the LFOs and the envelope at rest, the spectrum
        frame empty, the glitch engine idle (its rings keep their contents). */
    void prepare (double sampleRate, float longestGrainDelayMs);

    /** Filter states and the pitch and grain lines cleared. */
    void release() noexcept;

    /** Once per block, before its samples: the metafilter's LFO and coefficients, and the band
        filters' coefficients (which stay pass-through until bandsFollow, once prepared). */
    void beginBlock (const Settings& s, int numSamples, double sampleRate, bool bandsFollow) noexcept;

    /** Starts (or restarts) a glitch event before the block's first sample. */
    void startEvent (const Settings& s, juce::Random& random) noexcept
    {
        ChainRandom draws (random.getSeed());
        glitch.startEvent (s.glitch, draws);
        random.setSeed (draws.getSeed());
    }

    /** Runs the block in place on left (and right, when not null: a stereo block). Returns false
        when a stage overflowed: those samples are silence, and the caller starts the stages again
        with resetAfterAFault(). A block a scene plays in passes its cues (read while the samples
        run, each at its sample); the others pass none. */
    bool process (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                  SamplePlayer& sample, const std::atomic<bool>& holdActive, juce::Random& random,
                  SceneCueSource* sceneCues = nullptr) noexcept;

    /** Clears every stage whose state an overflow can have left infinite. */
    void resetAfterAFault() noexcept;

    /** True while a scene owns the glitch engine (until its last event has faded out). */
    bool glitchInScene() const noexcept { return glitch.inScene(); }

    int getPitchWindowSize() const noexcept { return pitchShifter.getWindowSize(); }
    int getGrainSize() const noexcept { return grainDelay.getGrainSize(); }
    int getGrainLineSize() const noexcept { return grainDelay.getLineSize(); }

private:
    static void sanitise (float* samples, int numSamples) noexcept;
    static void sanitise (float* left, float* right, int numSamples) noexcept;
    static bool allFinite (const float* left, const float* right, int numSamples) noexcept;
    static bool keepFinite (float& l, float& r) noexcept;

    // A block a scene plays in, out of line: the other blocks' loops compile as they would
    // without it.
    [[gnu::noinline]] bool runScene (float* left, float* right, int numSamples, int numChannels,
                                     const Settings& s, SamplePlayer& sample,
                                     const std::atomic<bool>& holdActive, ChainRandom& random,
                                     SceneCueSource* sceneCues) noexcept;

    // The optional stages a loop runs, for a loop specialised on them: each known on or off for
    // the whole block of a stereo block, or (testedStages) each tested once per block, for a block
    // of either width.
    static constexpr unsigned pitchStage = 1, filterStage = 2, grainStage = 4, testedStages = 8;

    /** The loop with the optional stages for the block's settings (and a scene's cues, when
        `scene`): for a stereo block, one specialised on the pitch shifter, the metafilter and the
        grain delay being on or off. */
    template <bool scene>
    bool runStages (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                    SamplePlayer& sample, const std::atomic<bool>& holdActive, ChainRandom& random) noexcept;

    template <bool optionalStages, bool glitchIdle, bool scene = false, unsigned stages = testedStages>
    bool run (float* left, float* right, int numSamples, int numChannels, const Settings& s,
              SamplePlayer& sample, const std::atomic<bool>& holdActive, ChainRandom& random) noexcept;

    AnalysisTaps& taps;
    SceneCueSource* blockCues = nullptr; // the cues of the block runScene runs

    MetaFilter metaFilter;
    SpatialBands spatialBands;
    PitchShifter pitchShifter;
    GrainDelay grainDelay;
    AutoPanner panner;
    GlitchEngine glitch;
};
