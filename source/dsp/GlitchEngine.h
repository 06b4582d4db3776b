#pragma once

#include "ChainControls.h"
#include "ChainRandom.h"
#include "SceneCues.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The glitch modes, in the order of the "mode" parameter and the editor's mode buttons. */
enum GlitchMode
{
    STTR = 0, // stutter: loops a slice captured from the input history
    CRSH = 1, // coarse quantisation with soft saturation
    MODR = 2, // ring modulation by a sine
    GATE = 3, // rhythmic square gate
    STRT = 4, // records a stretch of input, then replays it slowed down
    SCAT = 5  // scattered gain spikes and polarity flips
};

/**
    The glitch engine: keeps a history of the input and, while an event runs, transforms the signal
    by the current mode. Events start from a trigger, from freeze or from the auto-trigger trial;
    hold and freeze renew them.

    Audio thread only. The random source is the processor's, so a seeded run repeats sample for
    sample; draws happen in a fixed order (event length, auto-trigger trial, scatter gain, scatter
    polarity).
*/
class GlitchEngine
{
public:
    static constexpr int ringSize = 65536;
    static constexpr int ringMask = ringSize - 1;
    static constexpr int maxSliceLength = 32768;
    static constexpr int minSliceLength = 1024;

    /** Values fixed for one block, made by from(). */
    struct Settings
    {
        /** The block's values, with those the engine derives from them. */
        static Settings from (const ChainControls& c, float sampleRate) noexcept;

        float sampleRate = 44100.0f;
        float amount = 0.0f;
        float rate = 1.0f; // events per second
        int mode = STTR;   // 0..5
        bool freeze = false;
        bool reverse = false;
        bool autoTriggerOn = false;
        bool autoTriggerBlocked = false;

        // Derived from the values above by from(), once per block.
        int sliceLength = maxSliceLength;
        int sttrPasses = 1;
        float crushLevels = 32.0f, crushDrive = 1.0f, crushScale = 0.5f;
        float modStep = 0.0f, gateStep = 0.0f, tapeStep = 0.0f;
        int scatterPeriod = 20;
        float autoTriggerChance = 0.0f; // per idle sample
        float scatterFlipChance = 0.0f;
        bool autoTriggerArmed = false; // on, not blocked, and an amount above 0.001: trials run

    private:
        friend class GlitchEngine;

        /** Fills the derived values from the plain ones above. */
        void derive() noexcept;
    };

    /** The crossfade at each start and end of a scene's event, in seconds. 3 ms: a whole cycle of
        anything above 333 Hz, so a slice's first sample meets the dry signal without a click,
        while the shortest step (a thirty-second at 180 BPM lasts 42 ms) stays mostly wet and two
        neighbouring steps are apart for only 6 ms. */
    static constexpr float sceneFadeSeconds = 0.003f;

    /** The rings keep their contents; see prepare(). */
    void reset() noexcept { prepare(); }

    /** Back to idle with the history writer at 0; the recorded contents stay. */
    void prepare() noexcept;

    /** Starts (or restarts) an event with a fresh random length and the mode's initialisation. */
    void startEvent (const Settings& s, ChainRandom& random) noexcept;

    /** True when no event runs and none can start in a block of these settings: no freeze, no
        auto-trigger that may fire (a trigger starts its event before the block's first sample,
        and hold only renews a running event). Such a block only records its input. */
    bool staysIdle (const Settings& s) const noexcept
    {
        return ! eventActive && ! s.freeze && ! s.autoTriggerArmed;
    }

    /** One sample of a block that staysIdle: the history write alone, the pair unchanged. */
    void record (float l, float r) noexcept
    {
        historyLeft[(size_t) historyWritePos] = l;
        historyRight[(size_t) historyWritePos] = r;
        historyWritePos = (historyWritePos + 1) & ringMask;
    }

    /** One sample through the engine. afterHistoryWrite (l, r) runs right after the history write,
        before any event logic, with the engine's unprocessed input. */
    template <typename AfterHistoryWrite>
    void process (float& l, float& r, const Settings& s, const std::atomic<bool>& holdActive,
                  ChainRandom& random, AfterHistoryWrite&& afterHistoryWrite) noexcept
    {
        historyLeft[(size_t) historyWritePos] = l;
        historyRight[(size_t) historyWritePos] = r;
        historyWritePos = (historyWritePos + 1) & ringMask;

        afterHistoryWrite (l, r);

        const auto hold = holdActive.load (std::memory_order_relaxed);

        if (eventActive)
            endUnheldRenewal (s, hold);

        // No event: freeze starts one, or else the auto-trigger's trial may.
        if (! eventActive)
        {
            if (s.freeze)
                startFreeze (s);
            else if (s.autoTriggerArmed && s.autoTriggerChance > random.nextFloat())
                startEvent (s, random);
        }

        if (eventActive)
        {
            // The stutter, the usual event, without the transform's dispatch.
            if (s.mode == STTR)
                stutter (l, r, s);
            else
                transform (l, r, s, random);

            countDown (s, hold);
        }
    }

    /** Samples an event lasts for a draw u in [0, 1): 8 ms .. 300 ms. */
    static float eventLength (const Settings& s, float u) noexcept;

    //==============================================================================
    // Scene events. While a scene owns the engine its cues alone start and end events: the
    // ordinary triggers, the auto-trigger, freeze and hold do nothing until it gives the engine
    // back. Each event fades in over its first and out over its last sceneFadeSeconds.

    /** True from a take (or start) cue until a release has faded out: such samples go through
        processScene. */
    bool inScene() const noexcept { return sceneOwned; }

    /** At the start of a block that runs processScene: the event under way follows the block's
        rate (the modulator's and the gate's speed). */
    void beginSceneBlock (const Settings& s) noexcept;

    /** A scene's cue, at the sample it is for (before that sample goes through processScene). */
    void applyCue (const SceneCue& cue, const Settings& s) noexcept;

    /** One sample of a block a scene plays in: the ordinary process() while no scene owns the
        engine, else the history write and the scene's event, if one runs, faded against the
        input. */
    template <typename AfterHistoryWrite>
    void processScene (float& l, float& r, const Settings& s, const std::atomic<bool>& holdActive,
                       ChainRandom& random, AfterHistoryWrite&& afterHistoryWrite) noexcept
    {
        if (! sceneOwned)
        {
            process (l, r, s, holdActive, random, afterHistoryWrite);
            return;
        }

        record (l, r);
        afterHistoryWrite (l, r);

        if (! sceneActive)
            return;

        const auto dryL = l, dryR = r;

        // The stutter, the scenes' usual step, without the transform's dispatch.
        if (sceneSettings.mode == STTR)
            stutter (l, r, sceneSettings);
        else if (sceneSettings.mode == STRT)
            tapeStop (l, r);
        else
            transform (l, r, sceneSettings, random);

        // Between the fades the event is all there is: a sample fades while it is among the first
        // sceneFadeLength or has fewer than that left (one comparison, see placeSceneFades).
        if ((unsigned) (sceneElapsed - sceneFadeLength) >= (unsigned) sceneSteadySamples)
        {
            const auto g =
                std::min ((float) std::min (sceneElapsed + 1, sceneRemaining) * sceneFadeStep, 1.0f);
            l = dryL + g * (l - dryL);
            r = dryR + g * (r - dryR);
        }

        ++sceneElapsed;

        if (--sceneRemaining <= 0)
            finishSceneEvent();
    }

private:
    /** An event's start for the modes that loop: the stutter captures anew, the modulator and
        the gate start their cycles. */
    void restartLoops (int mode) noexcept;
    void endUnheldRenewal (const Settings& s, bool hold) noexcept;
    void startFreeze (const Settings& s) noexcept;
    void countDown (const Settings& s, bool hold) noexcept;
    void endEvent() noexcept;
    void transform (float& l, float& r, const Settings& s, ChainRandom& random) noexcept;
    void stutter (float& l, float& r, const Settings& s) noexcept;
    void stutterAtAnEdge (float& l, float& r, const Settings& s) noexcept;
    void crush (float& x, const Settings& s) noexcept;
    void modulate (float& l, float& r, const Settings& s) noexcept;
    void gate (float& l, float& r, const Settings& s) noexcept;
    void stretch (float& l, float& r, const Settings& s) noexcept;
    void scatter (float& l, float& r, const Settings& s, ChainRandom& random) noexcept;
    void captureSlice() noexcept;
    void tapeStop (float& l, float& r) noexcept;
    void finishSceneEvent() noexcept;

    bool eventActive = false;
    float eventRemaining = 0.0f;

    std::array<float, ringSize> tapeLeft{}, tapeRight{};
    int tapeLength = 0;
    int tapeWritePos = 0;
    bool tapeFull = false;
    float tapeReadPos = 0.0f;

    std::array<float, ringSize> historyLeft{}, historyRight{};
    std::array<float, ringSize> sliceLeft{}, sliceRight{};
    int historyWritePos = 0;
    int sliceLength = 0;
    int slicePos = 0;
    int sliceRepeats = 0;
    bool sliceCaptured = false;

    float modPhase = 0.0f;
    float gatePhase = 0.0f;

    // The crush mode's output takes one value per quantisation level, so each level's tanh is
    // computed once and kept until the crush settings change (levels outside the table are
    // computed every time). Filled on the audio thread as levels turn up.
    static constexpr int crushTableHalf = 128;
    std::array<float, 2 * crushTableHalf + 2> crushTable{};
    std::array<bool, 2 * crushTableHalf + 2> crushTableFilled{};
    float crushTableLevels = 0.0f, crushTableDrive = 0.0f;

    // Unsigned so that it wraps, well defined, after 2^32 samples (27 hours at 44.1 kHz).
    uint32_t scatterCounter = 0;

    // The scene's event: its settings (the block's, with the step's mode, level, reverse and
    // slice), samples played and left, and the fade's gain step (1 / fade length).
    bool sceneOwned = false;
    bool sceneReleasing = false; // gives the engine back once the event under way has faded out
    bool sceneActive = false;
    SceneEvent sceneEvent;
    Settings sceneSettings;
    int sceneElapsed = 0;
    int sceneRemaining = 0;
    int sceneFadeLength = 1;
    int sceneSteadySamples = 0; // from sample sceneFadeLength of the event on, those that need no fade
    float sceneFadeStep = 1.0f;

    /** After the event's length changed: the samples between its fade-in and its fade-out. */
    void placeSceneFades() noexcept
    {
        sceneSteadySamples = std::max (0, sceneElapsed + sceneRemaining - 2 * sceneFadeLength + 1);
    }
};

// Per-sample steps, inline so that the sample loop pays no call for them.
inline void GlitchEngine::stutter (float& l, float& r, const Settings& s) noexcept
{
    // Within a captured slice of the block's length, short of its last sample: the next sample
    // alone. A capture, the slice's last sample and its wrap take the call.
    if (sliceCaptured && sliceLength == s.sliceLength && slicePos + 1 < sliceLength)
    {
        const auto k = (size_t) (s.reverse ? sliceLength - 1 - slicePos : slicePos);
        l = sliceLeft[k];
        r = sliceRight[k];
        ++slicePos;
        return;
    }

    stutterAtAnEdge (l, r, s);
}

inline void GlitchEngine::endEvent() noexcept
{
    eventActive = false;
    tapeFull = false;
}

inline void GlitchEngine::endUnheldRenewal (const Settings& s, bool hold) noexcept
{
    // Only freeze starts and renewals leave more than a second; an ordinary event runs to its end.
    if (! s.freeze && ! hold && eventRemaining > s.sampleRate)
    {
        endEvent();
        eventRemaining = 0.0f;
    }
}

inline void GlitchEngine::startFreeze (const Settings& s) noexcept
{
    eventActive = true;
    sliceCaptured = false;
    eventRemaining = 9999.0f * s.sampleRate;
}

inline void GlitchEngine::countDown (const Settings& s, bool hold) noexcept
{
    eventRemaining -= 1.0f;

    if (eventRemaining > 0.0f)
        return;

    if (s.freeze)
    {
        eventRemaining = 9999.0f * s.sampleRate;
    }
    else if (hold)
    {
        eventRemaining = 10.0f * s.sampleRate;

        if (s.mode == STRT)
            tapeReadPos = 0.0f;
    }
    else
    {
        endEvent();
    }
}
