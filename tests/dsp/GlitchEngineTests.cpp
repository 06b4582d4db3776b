#include "dsp/GlitchEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
ChainControls controls (float amount, float rate, float mode)
{
    ChainControls c;
    c.amount = amount;
    c.rate = rate;
    c.mode = mode;
    return c;
}

/** A ramp that never repeats within a ring, so a replayed sample names where it came from. */
float rampAt (int i)
{
    return (float) (i % 100000) * 1.0e-5f;
}
} // namespace

// The block's settings come from the controls alone: nothing is left at a default for a caller to
// forget. Worked by hand at 48 kHz: a slice of one event period (at least 1024, at most 32768
// samples), 1 + trunc(7 × amount) passes, the mode truncated into 0..5.
TEST (GlitchEngineUnit, SettingsComeFromTheControls)
{
    struct Case
    {
        float amount, rate, mode;
        int sliceLength, passes, expectedMode;
    };

    const Case cases[] = {
        {0.0f, 4.0f, 0.0f, 12000, 1, STTR},           {0.5f, 1.0f, 2.9f, 32768, 4, MODR},
        {1.0f, 100.0f, 7.0f, 1024, 8, SCAT},          {0.3f, 0.2f, -1.0f, 32768, 3, STTR},
        {0.75f, 8.0f, std::nanf (""), 6000, 6, STTR},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.amount) + " " + std::to_string (c.rate) + " " +
                      std::to_string (c.mode));
        const auto s = GlitchEngine::Settings::from (controls (c.amount, c.rate, c.mode), 48000.0f);
        EXPECT_EQ (s.sliceLength, c.sliceLength);
        EXPECT_EQ (s.sttrPasses, c.passes);
        EXPECT_EQ (s.mode, c.expectedMode);
        EXPECT_EQ (s.sampleRate, 48000.0f);
        EXPECT_FLOAT_EQ (s.modStep, (c.rate * 200.0f + 20.0f) / 48000.0f);
    }
}

// With no event the engine only records: every sample passes as it came.
TEST (GlitchEngineUnit, AnIdleEnginePassesTheSignal)
{
    auto engine = std::make_unique<GlitchEngine>();
    ChainRandom random (1);
    std::atomic<bool> hold{false};
    const auto s = GlitchEngine::Settings::from (controls (1.0f, 10.0f, 0.0f), 48000.0f);

    for (int i = 0; i < 100000; ++i)
    {
        auto l = rampAt (i), r = -rampAt (i);
        engine->process (l, r, s, hold, random, [] (float, float) {});
        ASSERT_EQ (l, rampAt (i)) << i;
        ASSERT_EQ (r, -rampAt (i)) << i;
    }
}

// A stutter event replays the slice of input just before it, sample by sample from its start (an
// event of this rate, 0.45 to 0.75 of a slice long, ends inside the first pass), and once its
// length has run the signal passes again; held, the event goes on.
TEST (GlitchEngineUnit, AStutterPlaysTheSliceBeforeItAndEndsUnlessHeld)
{
    for (const auto held : {false, true})
    {
        SCOPED_TRACE (held);
        auto engine = std::make_unique<GlitchEngine>();
        ChainRandom random (2);
        std::atomic<bool> hold{held};
        const auto s = GlitchEngine::Settings::from (controls (1.0f, 4.0f, 0.0f), 48000.0f); // slice 12000

        int i = 0;
        const auto step = [&]
        {
            auto l = rampAt (i), r = rampAt (i);
            engine->process (l, r, s, hold, random, [] (float, float) {});
            ++i;
            return l;
        };

        while (i < 30000)
            step();

        engine->startEvent (s, random);
        const auto start = i;

        // The slice ends with the sample the event starts on.
        for (int k = 0; k < 5400; ++k)
            ASSERT_EQ (step(), rampAt (start - s.sliceLength + 1 + k)) << k;

        while (i < start + 24000)
            step();

        const auto now = i;
        EXPECT_EQ (step() == rampAt (now), ! held);
    }
}
