#include "ProcessorFixture.h"

namespace
{
class SpatialBandsTest : public ProcessorFixture
{
public:
    void setWidths (float w)
    {
        for (const char* id : { "swid1", "swid2", "swid3", "swid4" })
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
    { return (ch == 0 ? 0.05f : -0.05f) * (float) std::sin (juce::MathConstants<double>::twoPi * 800.0 * i / sampleRate); };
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
        const auto v = 0.02 * std::sin (juce::MathConstants<double>::twoPi * 200.0 * t)
                       + 0.02 * std::sin (juce::MathConstants<double>::twoPi * 8000.0 * t);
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

TEST (SpatialBandsUnit, GainsFollowTheWidthsAndFrequenciesAreClamped)
{
    SpatialBands::Settings s;
    s.frequenciesHz = { 5.0f, 800.0f, 3000.0f, 30000.0f };
    s.widths = { 0.0f, 0.5f, 1.0f, 2.0f };
    const auto c = SpatialBands::design (44100.0, s);
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;

    EXPECT_EQ (c[0], Maker::makePeakFilter (44100.0, 20.0f, 1.0f, std::pow (10.0f, -12.0f * 0.05f)));
    EXPECT_EQ (c[1], Maker::makePeakFilter (44100.0, 800.0f, 1.0f, 1.0f));
    EXPECT_EQ (c[2], Maker::makePeakFilter (44100.0, 3000.0f, 1.0f, std::pow (10.0f, 12.0f * 0.05f)));
    EXPECT_EQ (c[3], Maker::makePeakFilter (44100.0, 20000.0f, 1.0f, std::pow (10.0f, 12.0f * 0.05f)));
    EXPECT_FLOAT_EQ (SpatialBands::widthScale (s), 0.875f);
}

TEST (SpatialBandsUnit, SkippingExactPassFiltersChangesNoSample)
{
    // Whatever the bands decide about skipping, the output equals running all four filters.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float width : { 0.5f, 0.3f })
        {
            SpatialBands::Settings s;
            s.widths = { width, 0.5f, 0.5f, 0.5f };
            const auto design = SpatialBands::design (rate, s);

            auto bands = std::make_unique<SpatialBands>();
            bands->install (design);
            std::array<Biquad, 4> reference;
            for (size_t b = 0; b < 4; ++b)
                reference[b].install (design[b]);

            juce::Random random (3);
            const auto scale = SpatialBands::widthScale (s);

            for (int i = 0; i < 4000; ++i)
            {
                auto l = random.nextFloat() - 0.5f, r = random.nextFloat() - 0.5f;
                const auto mid = (l + r) * 0.5f;
                auto side = (l - r) * 0.5f;
                for (auto& f : reference)
                    side = f.process (side);
                side = side * scale * 2.0f;

                bands->process (l, r, scale);
                ASSERT_EQ (l, mid + side) << rate << " " << width << " " << i;
                ASSERT_EQ (r, mid - side);
            }
        }
}
