#include "dsp/SpatialBands.h"

#include <gtest/gtest.h>

#include <cmath>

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
