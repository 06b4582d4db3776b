#include "ProcessorFixture.h"

namespace
{
class SpatialBandsTest : public ProcessorFixture
{
public:
    void setWidths (float w)
    {
        for (const char* id : {"swid1", "swid2", "swid3", "swid4"})
            setParameter (id, w);
    }

    /** Side level of the output relative to the input's, at one frequency. */
    double sideGainAt (const juce::AudioBuffer<float>& out, double hz, double inputSide)
    {
        juce::AudioBuffer<float> side (1, out.getNumSamples());
        for (int i = 0; i < out.getNumSamples(); ++i)
            side.setSample (0, i, (out.getSample (0, i) - out.getSample (1, i)) * 0.5f);
        return toneLevel (side, 0, 8192, 8192, hz, sampleRate) / inputSide;
    }
};
} // namespace

TEST_F (SpatialBandsTest, HalfWidthsAreTransparent)
{
    prepare();
    const auto in = stereoPair (300.0f, 5000.0f, 0.5f, sampleRate);
    const auto out = render (in, 8192);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (out.getSample (ch, i), in (ch, i), 1e-5f);
}

TEST_F (SpatialBandsTest, ZeroWidthsGiveMono)
{
    prepare();
    setWidths (0.0f);
    const auto in = stereoPair (300.0f, 5000.0f, 0.5f, sampleRate);
    const auto out = render (in, 4096);

    for (int i = 0; i < 4096; ++i)
    {
        const auto mid = (in (0, i) + in (1, i)) * 0.5f;
        ASSERT_NEAR (out.getSample (0, i), mid, 1e-6f);
        ASSERT_NEAR (out.getSample (1, i), mid, 1e-6f);
    }
}

TEST_F (SpatialBandsTest, FullWidthsBoostTheSide)
{
    prepare();
    setWidths (1.0f);
    // Only a side signal: L = -R.
    const auto in = [this] (int ch, int i)
    {
        return (ch == 0 ? 0.05f : -0.05f) *
               (float) std::sin (juce::MathConstants<double>::twoPi * 800.0 * i / sampleRate);
    };
    const auto out = render (in, 16384);

    // At the Mid band's centre: +12 dB from its own bell (plus the neighbours' skirts), and the
    // mean-width factor of 2 on top.
    EXPECT_GT (sideGainAt (out, 800.0, 0.05), 2.0 * std::pow (10.0, 12.0 / 20.0));

    // One band at a time: Low width 1 boosts 200 Hz, not 8 kHz.
    processor = std::make_unique<VantorProcessor>();
    prepare();
    setParameter ("swid1", 1.0f);
    const auto lowIn = [this] (int ch, int i)
    {
        const auto t = (double) i / sampleRate;
        const auto v = 0.02 * std::sin (juce::MathConstants<double>::twoPi * 200.0 * t) +
                       0.02 * std::sin (juce::MathConstants<double>::twoPi * 8000.0 * t);
        return (float) (ch == 0 ? v : -v);
    };
    const auto lowOut = render (lowIn, 16384);
    const auto scale = 2.0 * (1.0 + 0.5 * 3) / 4.0; // mean width 0.625
    EXPECT_NEAR (sideGainAt (lowOut, 200.0, 0.02) / scale, std::pow (10.0, 12.0 / 20.0), 0.3);
    EXPECT_NEAR (sideGainAt (lowOut, 8000.0, 0.02) / scale, 1.0, 0.05);
}

TEST_F (SpatialBandsTest, BeforePrepareTheFiltersPassButTheWidthScaleApplies)
{
    setWidths (1.0f); // no coefficients yet: only the side × 2 of the mean width
    const auto in = stereoPair (300.0f, 700.0f, 0.25f, sampleRate);
    const auto out = render (in, 1024);

    for (int i = 0; i < 1024; ++i)
    {
        const auto mid = (in (0, i) + in (1, i)) * 0.5f;
        const auto side = (in (0, i) - in (1, i)) * 0.5f;
        ASSERT_NEAR (out.getSample (0, i), mid + 2.0f * side, 1e-6f);
        ASSERT_NEAR (out.getSample (1, i), mid - 2.0f * side, 1e-6f);
    }
}
