#include "ProcessorFixture.h"

namespace
{
constexpr double rate44 = 44100.0;

/** Input whose every sample tells its own index (the same on both sides, so the width stage is
    exactly transparent): x(i) = i × 1e-6. */
float encoded (int i)
{
    return (float) i * 1.0e-6f;
}

int decode (float v)
{
    return (int) std::lround (v * 1.0e6f);
}

Signal indexSignal()
{
    return [] (int, int i) { return encoded (i); };
}

Signal constant (float v)
{
    return [v] (int, int) { return v; };
}

class GlitchEngineTest : public ProcessorFixture
{
public:
    void SetUp() override
    {
        processor->setRandomSeed (1234);
        prepare (rate44);
    }

    void setGlitch (int mode, float amount, float rate)
    {
        setParameter ("mode", (float) mode);
        setParameter ("amount", amount);
        setParameter ("rate", rate);
    }

    /** Renders with a trigger request before each listed block. */
    juce::AudioBuffer<float> renderTriggered (const Signal& in, int numSamples,
                                              std::vector<int> triggerBlocks, int blockSize = 512)
    {
        return render (in, numSamples, blockSize, 2,
                       [this, triggerBlocks] (int block, juce::MidiBuffer&)
                       {
                           if (std::find (triggerBlocks.begin(), triggerBlocks.end(), block) !=
                               triggerBlocks.end())
                               processor->triggerRequested = true;
                       });
    }

    /** Runs of samples where the output differs from the input: (start, length). */
    static std::vector<std::pair<int, int>> changedRuns (const juce::AudioBuffer<float>& out,
                                                         const Signal& in)
    {
        std::vector<std::pair<int, int>> runs;
        int start = -1;

        for (int i = 0; i <= out.getNumSamples(); ++i)
        {
            const auto changed =
                i < out.getNumSamples() && std::abs (out.getSample (0, i) - in (0, i)) > 1e-6f;

            if (changed && start < 0)
                start = i;

            if (! changed && start >= 0)
            {
                runs.emplace_back (start, i - start);
                start = -1;
            }
        }

        return runs;
    }
};
} // namespace

TEST_F (GlitchEngineTest, EventLengthsFollowTheRate)
{
    // Crush at amount 0 changes a 0.5 DC level on every sample of an event.
    const auto in = constant (0.5f);

    setGlitch (CRSH, 0.0f, 10.0f);
    std::vector<int> triggers;
    for (int b = 0; b < 40; ++b)
        triggers.push_back (b * 20);

    auto runs = changedRuns (renderTriggered (in, 40 * 20 * 512, triggers), in);
    ASSERT_EQ (runs.size(), 40u);

    for (const auto& [start, length] : runs)
    {
        EXPECT_EQ (start % (20 * 512), 0);
        EXPECT_GE (length, (int) (0.045 * rate44));
        EXPECT_LE (length, (int) std::ceil (0.075 * rate44));
    }

    for (const float rate : {1.5f, 1.0f, 0.1f})
    {
        SCOPED_TRACE (rate);
        setGlitch (CRSH, 0.0f, rate);
        runs = changedRuns (renderTriggered (in, 3 * 40 * 512, {0, 40, 80}), in);
        ASSERT_EQ (runs.size(), 3u);

        // Always the 300 ms limit. As a float, 0.3 × 44100 is a hair above 13230, so the
        // countdown reaches zero one sample later.
        for (const auto& run : runs)
            EXPECT_EQ (run.second, (int) std::ceil (0.3f * 44100.0f));
    }
}

TEST_F (GlitchEngineTest, ATriggerRestartsARunningEvent)
{
    const auto in = constant (0.5f);
    setGlitch (CRSH, 0.0f, 1.0f);
    const auto runs = changedRuns (renderTriggered (in, 40000, {0, 10}), in);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].first, 0);
    EXPECT_EQ (runs[0].second, 10 * 512 + (int) std::ceil (0.3f * 44100.0f));
}

TEST_F (GlitchEngineTest, StutterSliceLength)
{
    struct Case
    {
        float rate;
        int sliceLength;
    };

    const Case cases[] = {{0.1f, 32768}, {1.0f, 32768}, {1.35f, 32666}, {2.0f, 22050}, {10.0f, 4410}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        setGlitch (STTR, 0.0f, c.rate);
        // The first played sample is the oldest of the slice, which ends with the current input.
        const auto trigger = 80;
        const auto out = renderTriggered (indexSignal(), 81 * 512, {trigger});
        const auto s = trigger * 512;
        const auto first = decode (out.getSample (0, s));
        EXPECT_EQ (s + 1 - first, c.sliceLength) << "first " << first;
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (1234);
        prepare (rate44);
    }
}

TEST_F (GlitchEngineTest, StutterRepeatsByAmount)
{
    struct Case
    {
        float amount;
        int passes;
    };

    // 1 + floor (7 × amount) passes per capture.
    const Case cases[] = {{0.0f, 1}, {0.5f, 4}, {1.0f, 8}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (5);
        prepare (rate44);
        setGlitch (STTR, c.amount, 10.0f); // slice of 4410 samples
        processor->holdActive = true;      // keeps the event going

        const auto s = 20 * 512;
        const auto n = 4410;
        const auto out = renderTriggered (indexSignal(), s + 10 * n, {20});

        for (int pass = 0; pass < 9; ++pass)
        {
            // The first capture ends with the trigger sample; each later one with the last sample
            // of the pass that completed the set.
            const auto capture = pass / c.passes;
            const auto expectedFirst = capture == 0 ? s - n + 1 : s - n + capture * c.passes * n;
            EXPECT_EQ (decode (out.getSample (0, s + pass * n)), expectedFirst) << "pass " << pass;
            EXPECT_EQ (decode (out.getSample (1, s + pass * n + n - 1)), expectedFirst + n - 1)
                << "pass " << pass;
        }
    }
}

TEST_F (GlitchEngineTest, ReverseStutterPlaysEachSliceBackwards)
{
    setGlitch (STTR, 0.0f, 10.0f);
    setParameter ("reverse", 1.0f);
    processor->holdActive = true;
    const auto s = 20 * 512;
    const auto out = renderTriggered (indexSignal(), s + 3000, {20});

    for (int t = 0; t < 3000; t += 111)
        EXPECT_EQ (decode (out.getSample (0, s + t)), s - t);
}

TEST_F (GlitchEngineTest, FreezeCapturesOnceAndLoops)
{
    setGlitch (STTR, 1.0f, 10.0f);
    const auto n = 4410;
    const auto freezeBlock = 30;
    const auto s = freezeBlock * 512;
    const auto releaseBlock = freezeBlock + 60;

    const auto out = render (indexSignal(), (releaseBlock + 4) * 512, 512, 2,
                             [this] (int block, juce::MidiBuffer&)
                             {
                                 if (block == freezeBlock)
                                     setParameter ("freeze", 1.0f);
                                 if (block == releaseBlock)
                                     setParameter ("freeze", 0.0f);
                             });

    // The slice loops unchanged for the whole freeze, far beyond 8 passes.
    for (int t = 0; t < (releaseBlock - freezeBlock) * 512; t += 97)
        ASSERT_EQ (decode (out.getSample (0, s + t)), s - n + 1 + t % n) << t;

    // Releasing ends the event at the first sample of the next block.
    const auto r = releaseBlock * 512;
    EXPECT_EQ (decode (out.getSample (0, r)), r);
    EXPECT_EQ (decode (out.getSample (0, r + 1000)), r + 1000);
}

TEST_F (GlitchEngineTest, HoldRenewsUntilCleared)
{
    const auto in = constant (0.5f);
    setGlitch (CRSH, 0.0f, 1.0f);
    processor->holdActive = true;
    const auto clearBlock = 200; // 2.3 s, long past the first 0.3 s run-out

    const auto out = render (in, (clearBlock + 10) * 512, 512, 2,
                             [this] (int block, juce::MidiBuffer&)
                             {
                                 if (block == 0)
                                     processor->triggerRequested = true;
                                 if (block == clearBlock)
                                     processor->holdActive = false;
                             });

    const auto runs = changedRuns (out, in);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].first, 0);
    EXPECT_EQ (runs[0].second, clearBlock * 512);
}

TEST_F (GlitchEngineTest, OrdinaryEventRunsToItsEndWhenHoldIsClearedEarly)
{
    const auto in = constant (0.5f);
    setGlitch (CRSH, 0.0f, 1.0f);
    processor->holdActive = true;
    const auto out = render (in, 40 * 512, 512, 2,
                             [this] (int block, juce::MidiBuffer&)
                             {
                                 if (block == 0)
                                     processor->triggerRequested = true;
                                 if (block == 5)
                                     processor->holdActive = false;
                             });
    const auto runs = changedRuns (out, in);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].second, (int) std::ceil (0.3f * 44100.0f));
}

TEST_F (GlitchEngineTest, StretcherUnderHold)
{
    const auto rate = 1.0f;
    setGlitch (STRT, 0.0f, rate);
    processor->holdActive = true;
    const auto s = 2 * 512;
    const auto tape = 52920;
    const auto total = s + 13231 + 441000 + 20000;
    const auto out = renderTriggered (indexSignal(), total, {2});

    // Recording: the input passes unchanged.
    for (int t = 0; t < tape; t += 101)
        ASSERT_EQ (decode (out.getSample (0, s + t)), s + t) << t;

    // Playback loops the recording at 0.05 + 0.095 × rate of normal speed, from its start, with
    // the read position kept in single precision.
    const auto speed = rate / 10.0f * 0.95f + 0.05f;
    auto readPos = 0.0f;
    for (int t = 0; t < 100000; ++t, readPos += speed)
        ASSERT_EQ (decode (out.getSample (0, s + tape + t)), s + (int) readPos % tape) << t;

    // About 0.145 × normal speed over a long stretch.
    EXPECT_NEAR ((decode (out.getSample (0, s + tape + 90000)) - s) / 90000.0, 0.145, 0.001);

    // The first renewal comes when the triggered 300 ms run out; every 10 s after it the
    // playback starts again from the top of the recording.
    const auto restart = s + (int) std::ceil (0.3f * 44100.0f) + 441000;
    EXPECT_GT (decode (out.getSample (0, restart - 1)), s + 1000);
    EXPECT_EQ (decode (out.getSample (0, restart)), s);
    EXPECT_NEAR (decode (out.getSample (0, restart + 1000)), s + (int) (1000 * speed), 2);
}

// A frozen stretcher plays its tape for as long as the freeze lasts (9999 s before it renews).
// At full rate the tape moves one sample a step; past 2^24 steps (6.3 minutes at 44.1 kHz) a read
// position that only ever grew stopped moving, and later left int's range.
TEST_F (GlitchEngineTest, FrozenStretcherKeepsPlayingTheTapeForMinutes)
{
    setGlitch (STRT, 0.0f, 10.0f);
    setParameter ("freeze", 1.0f);
    processor->triggerRequested = true;

    const auto tape = 52920; // 1.2 s
    const auto speed = 10.0f / 10.0f * 0.95f + 0.05f;
    ASSERT_EQ (speed, 1.0f);

    // 2^24 steps of playback and some more, streamed: the whole render would take 130 MB.
    const auto blockSize = 4096;
    const auto total = tape + (1 << 24) + 40 * blockSize;
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, start + i < tape ? encoded (start + i) : 0.0f);

        processBlock (block);

        // The tape holds the first 1.2 s; playback loops it from its start at normal speed.
        if (start > total - 4 * blockSize)
        {
            for (int i = 0; i < blockSize; i += 7)
                ASSERT_EQ (decode (block.getSample (0, i)), (start + i - tape) % tape) << start + i;
        }
    }
}

TEST_F (GlitchEngineTest, SwitchingToStretcherWithoutARecordingPassesTheSignal)
{
    setGlitch (CRSH, 0.0f, 1.0f);
    const auto out = render (indexSignal(), 20 * 512, 512, 2,
                             [this] (int block, juce::MidiBuffer&)
                             {
                                 if (block == 1)
                                     processor->triggerRequested = true;
                                 if (block == 3)
                                     setParameter ("mode", (float) STRT);
                             });

    EXPECT_NE (decode (out.getSample (0, 2 * 512 + 7)), 2 * 512 + 7); // crushed
    for (int i = 3 * 512; i < 20 * 512; i += 53)
        ASSERT_EQ (decode (out.getSample (0, i)), i);
}

TEST_F (GlitchEngineTest, CrushLevelsAndDrive)
{
    struct Case
    {
        float amount, input;
    };

    const Case cases[] = {{0.0f, 0.5f}, {0.0f, 0.3f}, {0.0f, -0.77f},
                          {1.0f, 0.3f}, {1.0f, 0.2f}, {1.0f, -0.9f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.amount) + " " + std::to_string (c.input));
        const auto levels = c.amount == 0.0f ? 32.0f : 2.0f;
        const auto drive = 1.0f + 5.0f * c.amount;
        const auto expected =
            std::tanh (drive * std::round (c.input * levels) / levels) * 0.5f / std::sqrt (drive);
        setGlitch (CRSH, c.amount, 1.0f);
        const auto out = renderTriggered (constant (c.input), 2 * 512, {1});
        EXPECT_NEAR (out.getSample (0, 600), expected, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 600), expected, 1e-6f);
    }
}

TEST_F (GlitchEngineTest, CrushMatchesItsFormulaOnEveryLevelAsTheAmountMoves)
{
    // A ramp over -6 .. 6 reaches levels far beyond the quantiser's usual range; the amount
    // changes between blocks, so every level's value must follow the new setting at once.
    constexpr int length = 8192, blockSize = 512;
    const auto ramp = [] (int, int i) { return -6.0f + 12.0f * (float) i / (float) length; };
    const float amounts[] = {0.0f, 0.37f, 1.0f, 0.37f, 0.8f, 0.0f, 0.55f, 1.0f,
                             0.2f, 0.2f,  0.9f, 0.0f,  0.6f, 0.1f, 0.45f, 0.7f};

    std::vector<float> slotAmounts; // each block's amount as the processor read it
    setGlitch (CRSH, amounts[0], 1.0f);
    processor->holdActive = true;
    const auto out = render (ramp, length, blockSize, 2,
                             [&] (int block, juce::MidiBuffer&)
                             {
                                 if (block > 0)
                                     slotAmounts.push_back (processor->getSlotValue (0));

                                 setParameter ("amount", amounts[block]);
                                 processor->triggerRequested = block == 0;
                             });
    slotAmounts.push_back (processor->getSlotValue (0));

    for (int i = 0; i < length; ++i)
    {
        const auto amount = slotAmounts[(size_t) (i / blockSize)];
        const auto levels = std::exp2 (std::max (1.0f + 4.0f * (1.0f - amount), 1.0f));
        const auto drive = 1.0f + 5.0f * amount;
        const auto expected =
            std::tanh (drive * std::round (ramp (0, i) * levels) / levels) * (0.5f / std::sqrt (drive));
        ASSERT_EQ (out.getSample (0, i), expected) << i;
        ASSERT_EQ (out.getSample (1, i), expected) << i;
    }
}

TEST_F (GlitchEngineTest, RingModulatorFrequencyAndClipping)
{
    setGlitch (MODR, 1.0f, 2.0f); // 20 + 200 × 2 = 420 Hz
    processor->holdActive = true;
    auto out = renderTriggered (constant (0.9f), 44100, {0});
    EXPECT_NEAR (zeroCrossingFrequency (out, 0, 100, 44100, rate44), 420.0, 2.0);
    EXPECT_NEAR (out.findMinMax (0, 0, 44100).getEnd(), 0.9f, 1e-3f);

    // Above full scale: every output sample is clipped to -1..1.
    processor->holdActive = false;
    setGlitch (MODR, 0.3f, 2.0f);
    out = renderTriggered (constant (3.0f), 4096, {0});
    const auto range = out.findMinMax (0, 0, 4096);
    EXPECT_GE (range.getStart(), -1.0f);
    EXPECT_LE (range.getEnd(), 1.0f);
    EXPECT_EQ (out.getSample (0, 10), 1.0f);
}

// A tempo-synced rate follows whatever tempo the host reports: at an absurd one the event rate
// is beyond anything audible, and every mode still plays finite samples (the ring modulator's
// step overflowed to infinity, and its phase to NaN).
TEST_F (GlitchEngineTest, EveryModeStaysFiniteAtAbsurdHostTempos)
{
    for (const auto bpm : {1.7e38, 1.0e300, std::numeric_limits<double>::infinity()})
    {
        for (const auto mode : {STTR, CRSH, MODR, GATE, STRT, SCAT})
        {
            SCOPED_TRACE (juce::String (bpm) + " BPM, mode " + juce::String (mode));
            FixedTempoPlayHead playHead (bpm);
            processor->setPlayHead (&playHead);
            prepare (rate44);
            setGlitch (mode, 0.7f, 2.0f);
            processor->syncDivision = 4;
            processor->holdActive = true;
            const auto out =
                renderTriggered ([] (int, int i) { return 0.5f * std::sin (0.01f * (float) i); }, 8192, {0});
            processor->setPlayHead (nullptr);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << ch << ", " << i;
        }
    }
}

TEST_F (GlitchEngineTest, GatePeriodAndAttenuation)
{
    setGlitch (GATE, 0.75f, 1.0f); // 6 cycles per second, closed half at 1 - 0.75
    processor->holdActive = true;
    const auto out = renderTriggered (constant (0.5f), 44100, {0});

    int openToClosed = 0;
    for (int i = 1; i < 44100; ++i)
    {
        const auto a = out.getSample (0, i - 1), b = out.getSample (0, i);
        EXPECT_TRUE (std::abs (b - 0.5f) < 1e-6f || std::abs (b - 0.125f) < 1e-6f) << i;
        if (a > 0.3f && b < 0.3f)
            ++openToClosed;
    }

    EXPECT_EQ (openToClosed, 6);
    // The phase starts at 0, so the gate is open for the first half period (3675 samples).
    EXPECT_FLOAT_EQ (out.getSample (0, 3670), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (0, 3680), 0.125f);
}

TEST_F (GlitchEngineTest, ScatterFlipsEverySampleAtFullAmountAndRate)
{
    setGlitch (SCAT, 1.0f, 10.0f);
    const auto out = renderTriggered (constant (0.1f), 4096, {0});

    // The event lasts 40 ms (1764 samples); every other sample also gets a gain spike.
    for (int i = 0; i < 1764; ++i)
    {
        ASSERT_LT (out.getSample (0, i), 0.0f) << i;
        ASSERT_GE (out.getSample (0, i), -0.6f) << i;
        if (i % 2 == 0)
        {
            ASSERT_FLOAT_EQ (out.getSample (0, i), -0.1f) << i; // counter odd: no spike
        }
    }

    EXPECT_FLOAT_EQ (out.getSample (0, 1764), 0.1f);

    // Amount 0 leaves signals within -1..1 alone.
    setGlitch (SCAT, 0.0f, 10.0f);
    const auto in = sine (300.0f, 0.9f, rate44);
    const auto quiet = renderTriggered (in, 4096, {0});
    for (int i = 0; i < 4096; ++i)
        ASSERT_FLOAT_EQ (quiet.getSample (0, i), in (0, i)) << i;
}

TEST_F (GlitchEngineTest, AutoTrigger)
{
    const auto in = constant (0.5f);
    const auto seconds = 60;
    setGlitch (CRSH, 1.0f, 10.0f);

    // Off unless slot 34 is on.
    auto runs = changedRuns (render (in, 5 * 44100, 4096), in);
    EXPECT_TRUE (runs.empty());

    processor->setSlotValue (34, 1.0f);
    runs = changedRuns (render (in, seconds * 44100, 4096), in);
    ASSERT_GT (runs.size(), 200u);

    // Mean wait between an event's end and the next start: rate × amount = 10 per second.
    double idle = 0;
    for (size_t k = 1; k < runs.size(); ++k)
        idle += runs[k].first - (runs[k - 1].first + runs[k - 1].second);

    EXPECT_NEAR (idle / (double) (runs.size() - 1) / rate44, 0.1, 0.015);

    // Slot 22 blocks it.
    processor->setSlotValue (22, 1.0f);
    render (in, 44100, 4096); // let a running event finish
    runs = changedRuns (render (in, 10 * 44100, 4096), in);
    EXPECT_TRUE (runs.empty());
}

TEST_F (GlitchEngineTest, SeededRunsRepeatSampleForSample)
{
    auto renderSeeded = [this]
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (99);
        prepare (rate44);
        processor->setSlotValue (34, 1.0f);
        setGlitch (SCAT, 0.7f, 6.0f);
        setParameter ("gmix", 0.5f);
        setParameter ("gspray", 1.0f);
        return render (sine (220.0f, 0.5f, rate44), 3 * 44100);
    };

    const auto a = renderSeeded();
    const auto b = renderSeeded();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
}
