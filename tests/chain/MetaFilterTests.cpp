#include "ProcessorFixture.h"

namespace
{
class MetaFilterTest : public ProcessorFixture
{
public:
    void SetUp() override { prepare (44100.0); }

    /** Level of a tone after the filter, relative to its input level, once settled. */
    double gainAt (double hz)
    {
        const auto out = render (sine ((float) hz, 0.25f, sampleRate), 16384);
        return toneLevel (out, 0, 8192, 8192, hz, sampleRate) / 0.25;
    }
};
} // namespace

TEST_F (MetaFilterTest, EachTypeAttenuatesItsBand)
{
    struct Case
    {
        float type;
        double passHz;
        double stopHz[2];
    };

    // The exact thresholds (0.33 and 0.66) are checked on the type mapping below: a host's 0.33
    // snaps to a float just under it.
    const Case cases[] = {
        {0.0f, 100.0, {8000.0, 12000.0}},                                    // low-pass
        {0.32f, 100.0, {8000.0, 12000.0}}, {0.34f, 10000.0, {60.0, 100.0}},  // high-pass
        {0.65f, 10000.0, {60.0, 100.0}},   {0.67f, 1000.0, {60.0, 15000.0}}, // band-pass
        {1.0f, 1000.0, {60.0, 15000.0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        processor = std::make_unique<VantorProcessor>();
        prepare (44100.0);
        processor->setSlotValue (33, 1.0f);
        setParameter ("mfreq", 1000.0f);
        setParameter ("mres", 2.0f);
        setParameter ("mtype", c.type);

        EXPECT_NEAR (gainAt (c.passHz), 1.0, 0.1);
        EXPECT_LT (gainAt (c.stopHz[0]), 0.05);
        EXPECT_LT (gainAt (c.stopHz[1]), 0.05);
    }
}

TEST_F (MetaFilterTest, SwitchedOffTheSignalIsUntouched)
{
    setParameter ("mfreq", 100.0f);
    setParameter ("mdepth", 1.0f);
    setParameter ("menv", 1.0f);
    const auto in = sine (5000.0f, 0.5f, sampleRate);
    const auto out = render (in, 8192);

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (out.getSample (0, i), in (0, i)) << i;
}

TEST_F (MetaFilterTest, EnvelopeOpensTheCutoffOnlyWhenItHasAnAmount)
{
    processor->setSlotValue (33, 1.0f);
    setParameter ("mfreq", 200.0f);
    const auto closed = gainAt (2000.0);

    setParameter ("menv", 1.0f);
    const auto opened = gainAt (2000.0);

    // A 0.25 peak raises the cutoff by 2^(0.25 × 4) = one octave, to 400 Hz: 2 kHz is still
    // above it but much less attenuated by a 12 dB/octave slope.
    EXPECT_LT (closed, 0.02);
    EXPECT_GT (opened, 2.5 * closed);
}
