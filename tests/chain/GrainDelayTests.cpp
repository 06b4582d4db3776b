#include "ProcessorFixture.h"

namespace
{
class GrainDelayTest : public ProcessorFixture
{
public:
    void SetUp() override
    {
        processor->setRandomSeed (11);
        prepare (44100.0);
    }
};
} // namespace

TEST_F (GrainDelayTest, PlainGrainsReplayTheInputDelayed)
{
    struct Case
    {
        float timeMs;
        int delay; // samples: trunc (time × sr) + grain size 2646, + 1 because a grain starts
                   // reading on the sample after the one that spawned it
    };

    const Case cases[] = { { 10.0f, 441 + 2646 + 1 }, { 250.0f, 11025 + 2646 + 1 }, { 1000.0f, 44100 + 2646 + 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.timeMs);
        processor = std::make_unique<VantorProcessor>();
        prepare (44100.0);
        setParameter ("gmix", 1.0f);
        setParameter ("gtime", c.timeMs);
        setParameter ("gfb", 0.0f);
        setParameter ("gspray", 0.0f);
        const auto in = sine (440.0f, 0.5f, sampleRate);
        const auto total = c.delay + 2 * 2646 + 8192;
        const auto out = render (in, total);

        // Once two grains overlap, their windows sum to one.
        for (int i = c.delay + 2646; i < total; ++i)
            ASSERT_NEAR (out.getSample (0, i), in (0, i - c.delay), 2e-5f) << i;
    }
}

TEST_F (GrainDelayTest, MixBlendsWithTheDirectSignal)
{
    setParameter ("gmix", 0.5f);
    setParameter ("gtime", 10.0f);
    setParameter ("gfb", 0.0f);
    setParameter ("gspray", 0.0f);
    const auto in = sine (440.0f, 0.5f, sampleRate);
    const auto out = render (in, 12000);

    for (int i = 6000; i < 12000; i += 7)
        ASSERT_NEAR (out.getSample (1, i), 0.5f * in (1, i) + 0.5f * in (1, i - 3088), 2e-5f) << i;
}

TEST_F (GrainDelayTest, SkippedAtTinyMix)
{
    setParameter ("gmix", 0.0f);
    const auto in = sine (440.0f, 0.5f, sampleRate);
    const auto out = render (in, 8192);

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (out.getSample (0, i), in (0, i));
}

TEST_F (GrainDelayTest, FeedbackRepeatsDecay)
{
    setParameter ("gmix", 1.0f);
    setParameter ("gtime", 100.0f);
    setParameter ("gfb", 0.95f);
    setParameter ("gspray", 0.0f);
    // A short burst, then silence.
    const auto burst = [] (int, int i) { return i < 2000 ? 0.5f * (float) std::sin (0.05 * i) : 0.0f; };
    const auto out = render (burst, 20 * 44100);
    const auto period = 4410 + 2646;

    const auto first = out.getMagnitude (0, period, period);
    const auto later = out.getMagnitude (0, 19 * 44100, 44100 / 4);
    EXPECT_GT (first, 0.2f);
    EXPECT_GT (later, 0.0f);
    EXPECT_LT (later, first * 0.9f);
    EXPECT_TRUE (std::isfinite (out.getMagnitude (0, 0, out.getNumSamples())));
}

TEST_F (GrainDelayTest, GrainPitchTransposes)
{
    setParameter ("gmix", 1.0f);
    setParameter ("gtime", 50.0f);
    setParameter ("gfb", 0.0f);
    setParameter ("gspray", 0.0f);
    setParameter ("gpitch", 12.0f);
    const auto out = render (sine (300.0f, 0.5f, sampleRate), 44100);
    EXPECT_GT (toneLevel (out, 0, 16384, 16384, 600.0, sampleRate), 0.2);
    EXPECT_LT (toneLevel (out, 0, 16384, 16384, 300.0, sampleRate), 0.05);
}

TEST_F (GrainDelayTest, SprayScattersGrainsDifferentlyLeftAndRight)
{
    setParameter ("gmix", 1.0f);
    setParameter ("gspray", 1.0f);
    setParameter ("gfb", 0.0f);
    const auto in = sine (440.0f, 0.5f, sampleRate);
    const auto out = render (in, 22050);

    // Same input on both sides, but the right delay draws after the left one.
    float difference = 0.0f;
    for (int i = 15000; i < 22050; ++i)
        difference = std::max (difference, std::abs (out.getSample (0, i) - out.getSample (1, i)));
    EXPECT_GT (difference, 0.05f);
}
