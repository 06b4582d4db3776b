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
        int delay;                 // samples: trunc (time × sr) + grain size, + 1 because a grain starts
                                   // reading on the sample after the one that spawned it
        std::vector<double> rates; // prepared at each in turn; none: the constructed processor
        int grain = 2646;
    };

    const Case cases[] = {
        {10.0f, 441 + 2646 + 1, {44100.0}},
        {250.0f, 11025 + 2646 + 1, {44100.0}},
        {1000.0f, 44100 + 2646 + 1, {44100.0}},
        // Never prepared: the constructed 44100 Hz and grain size.
        {1000.0f, 44100 + 2048 + 1, {}, 2048},
        // Prepared again at a higher rate, whose longest time needs longer lines.
        {1000.0f, 192000 + 8192 + 1, {44100.0, 192000.0}, 8192},
        {1000.0f, 96000 + 5760 + 1, {192000.0, 96000.0}, 5760},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.timeMs) + " ms, " +
                      juce::String (c.rates.empty() ? 0.0 : c.rates.back()) + " Hz");
        processor = std::make_unique<VantorProcessor>();

        for (const auto rate : c.rates)
            prepare (rate);

        const auto rate = c.rates.empty() ? 44100.0 : c.rates.back();
        setParameter ("gmix", 1.0f);
        setParameter ("gtime", c.timeMs);
        setParameter ("gfb", 0.0f);
        setParameter ("gspray", 0.0f);
        const auto in = sine (440.0f, 0.5f, rate);
        const auto total = c.delay + 2 * c.grain + 8192;
        const auto out = render (in, total);

        // Once two grains overlap, their windows sum to one.
        for (int i = c.delay + c.grain; i < total; ++i)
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

    // The shift is 441 + 2646 + 1 = 3088 samples at 10 ms. Grains overlap from 3088 + 2646 = 5734,
    // so checking starts at 6000.
    for (int i = 6000; i < 12000; i += 7)
        ASSERT_NEAR (out.getSample (1, i), 0.5f * in (1, i) + 0.5f * in (1, i - 3088), 2e-5f) << i;
}

TEST_F (GrainDelayTest, SkippedAtTinyMix)
{
    setParameter ("gmix", 0.0f);
    const auto in = sine (440.0f, 0.5f, sampleRate);
    const auto out = render (in, 8192);

    // Exact equality, with no tolerance: even a rounding change from blending in the delay would
    // fail.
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
    // Twelve semitones double 300 Hz to 600 Hz. Little may remain at 300 Hz, since the mix is
    // fully on the delay.
    EXPECT_GT (toneLevel (out, 0, 16384, 16384, 600.0, sampleRate), 0.2);
    EXPECT_LT (toneLevel (out, 0, 16384, 16384, 300.0, sampleRate), 0.05);
}

// Each grain plays at its ratio wherever in the line it starts. Without spray the grains start
// every half grain, and the input's frequency is chosen so that two neighbouring grains, which
// read (grain / 2) × (1 - ratio) samples apart, play in phase: the output is then one steady sine
// at the transposed frequency, measured on every half grain between two grain starts. The render
// runs past a whole cycle of the writer through the largest line, so grains start in every part
// of it.
TEST_F (GrainDelayTest, GrainsPlayInTuneAnywhereInTheLine)
{
    constexpr int grain = 2646, half = grain / 2;
    constexpr int total = 524288 + 16 * grain;

    for (const auto semitones : {1.0f, -2.0f, -7.0f})
    {
        SCOPED_TRACE (semitones);
        processor = std::make_unique<VantorProcessor>();
        prepare (44100.0);
        setParameter ("gmix", 1.0f);
        setParameter ("gtime", 10.0f);
        setParameter ("gfb", 0.0f);
        setParameter ("gspray", 0.0f);
        setParameter ("gpitch", semitones);

        const auto ratio = (double) std::exp2 (semitones / 12.0f);
        const auto apart = half * std::abs (1.0 - ratio);
        const auto cycles = std::max (1.0, std::round (500.0 * apart / sampleRate));
        const auto hz = cycles * sampleRate / apart;
        const auto out = render (sine ((float) hz, 0.5f, sampleRate), total);
        const auto* d = out.getReadPointer (0);

        auto worstCents = 0.0;
        auto worstAt = 0;

        for (int start = 8 * half + 2; start + half < total; start += half)
        {
            // The first and last rising zero crossings inside the half grain, interpolated.
            auto first = -1.0, last = -1.0;
            auto crossings = 0;

            for (int i = start + 1; i < start + half - 1; ++i)
            {
                if (d[i - 1] < 0.0f && d[i] >= 0.0f)
                {
                    const auto t = (i - 1) + (double) d[i - 1] / ((double) d[i - 1] - (double) d[i]);
                    first = first < 0.0 ? t : first;
                    last = t;
                    ++crossings;
                }
            }

            ASSERT_GE (crossings, 4) << start;
            const auto measured = (crossings - 1) * sampleRate / (last - first);
            const auto cents = std::abs (1200.0 * std::log2 (measured / (hz * ratio)));

            if (cents > worstCents)
                worstCents = cents, worstAt = start;
        }

        EXPECT_LT (worstCents, 1.0) << "on the half grain from sample " << worstAt;
    }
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
