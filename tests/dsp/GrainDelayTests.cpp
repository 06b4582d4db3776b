#include "dsp/GrainDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A line sized for the reads a grain makes plays exactly what the largest line plays: at the
// extremes of grain time, spray and speed, for longer than several passes of the writer through
// the short line, with feedback so that what the line holds comes back.
TEST (GrainDelayLineTest, ASizedLinePlaysWhatTheLargestLinePlays)
{
    struct Case
    {
        const char* name;
        double rate;
        float delayMs, ratio, spray;
    };

    const Case cases[] = {
        {"48 kHz, longest time and spray, half speed", 48000.0, 1000.0f, 0.5f, 1.0f},
        {"48 kHz, longest time, no spray, double speed", 48000.0, 1000.0f, 2.0f, 0.0f},
        {"44.1 kHz, a fifth down", 44100.0, 700.0f, std::exp2 (-7.0f / 12.0f), 0.6f},
        {"96 kHz, a tone up", 96000.0, 1000.0f, std::exp2 (2.0f / 12.0f), 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto grain = std::clamp ((int) (c.rate * 0.06), 256, 8192);
        const auto needed = c.rate * 1.05 + 2.0 * grain + 4.0;

        auto sized = std::make_unique<GrainDelay>();
        auto largest = std::make_unique<GrainDelay>();
        sized->setGrainSize (grain);
        largest->setGrainSize (grain);
        sized->setLineSize (needed);
        largest->setLineSize (GrainDelay::maxLineSize);
        ASSERT_LT (sized->getLineSize(), largest->getLineSize());

        ChainRandom randomA (5), randomB (5);
        const auto delay = c.delayMs * 0.001f * (float) c.rate;
        const auto spray = c.spray * 0.05f * (float) c.rate;
        const auto total = 4 * sized->getLineSize();

        for (int i = 0; i < total; ++i)
        {
            const auto in = 0.4f * (float) std::sin (0.013 * i) + 0.1f * (float) std::sin (0.31 * i);
            auto l1 = in, r1 = -in, l2 = in, r2 = -in;
            sized->process (l1, r1, delay, 0.9f, c.ratio, spray, randomA);
            largest->process (l2, r2, delay, 0.9f, c.ratio, spray, randomB);
            ASSERT_EQ (l1, l2) << i;
            ASSERT_EQ (r1, r2) << i;
        }
    }
}

TEST (GrainDelayLineTest, LineSizesArePowersOfTwoUpToTheLargest)
{
    EXPECT_EQ (GrainDelay::lineSizeFor (0.0), 2);
    EXPECT_EQ (GrainDelay::lineSizeFor (65536.0), 65536);
    EXPECT_EQ (GrainDelay::lineSizeFor (65536.5), 131072);
    EXPECT_EQ (GrainDelay::lineSizeFor (1.0e9), GrainDelay::maxLineSize);

    GrainDelay d;
    EXPECT_EQ (d.getLineSize(), GrainDelay::defaultLineSize);
    d.setLineSize (200000.0);
    EXPECT_EQ (d.getLineSize(), 262144);
}

// Grains half a grain apart under Hann windows add up to the input's level: a steady input comes
// back steady at its own level, at grain pitch 0 and an octave up alike.
TEST (GrainDelayUnit, ASteadyInputComesBackAtItsLevel)
{
    for (const auto ratio : {1.0f, 2.0f})
    {
        SCOPED_TRACE (ratio);
        auto delay = std::make_unique<GrainDelay>();
        delay->prepare (48000.0, 1000.0f);
        ChainRandom random (3);
        ChainControls c;
        c.grainMix = 1.0f;
        c.grainTimeMs = 100.0f;
        c.grainFeedback = 0.0f;
        c.grainPitch = ratio == 1.0f ? 0.0f : 12.0f;
        c.grainSpray = 0.0f;
        const auto s = GrainDelay::Settings::from (c, 48000.0f);
        EXPECT_TRUE (s.on);
        EXPECT_FLOAT_EQ (s.delay, 4800.0f);

        auto lowest = 10.0f, highest = -10.0f;

        for (int i = 0; i < 48000; ++i)
        {
            auto l = 0.5f, r = 0.5f;
            delay->process (l, r, s.delay, s.feedback, s.ratio, s.spray, random);

            if (i > 24000)
            {
                lowest = std::min (lowest, l);
                highest = std::max (highest, l);
            }
        }

        EXPECT_NEAR (lowest, 0.5f, 0.01f);
        EXPECT_NEAR (highest, 0.5f, 0.01f);
    }
}
