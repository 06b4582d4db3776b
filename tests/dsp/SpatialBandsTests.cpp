/*
 * Checks the band design against JUCE's own peak filters, and the running bands against a plain
 * reference that sends the side signal through all four filters in a row. Both get the same random
 * stereo input and the same scale, and their outputs must be exactly equal, sample by sample. The
 * bands take their filters through follow() or install(), while the scale is handed to process()
 * with each sample.
 */
#include "dsp/SpatialBands.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SpatialBandsUnit, GainsFollowTheWidthsAndFrequenciesAreClamped)
{
    SpatialBands::Settings s;
    // The first and last frequencies lie outside 20 to 20000 Hz, so their expected filters are
    // built at those limits.
    s.frequenciesHz = {5.0f, 800.0f, 3000.0f, 30000.0f};
    s.widths = {0.0f, 0.5f, 1.0f, 2.0f};
    const auto c = SpatialBands::design (44100.0, s);
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;

    // Width 0 means -12 dB, a factor of about 0.25; width 0.5 means 0 dB, a factor of 1.
    EXPECT_EQ (c[0], Maker::makePeakFilter (44100.0, 20.0f, 1.0f, std::pow (10.0f, -12.0f * 0.05f)));
    EXPECT_EQ (c[1], Maker::makePeakFilter (44100.0, 800.0f, 1.0f, 1.0f));
    EXPECT_EQ (c[2], Maker::makePeakFilter (44100.0, 3000.0f, 1.0f, std::pow (10.0f, 12.0f * 0.05f)));
    // Width 2 gets the same +12 dB as width 1.
    EXPECT_EQ (c[3], Maker::makePeakFilter (44100.0, 20000.0f, 1.0f, std::pow (10.0f, 12.0f * 0.05f)));
    // The mean of the widths as given: (0 + 0.5 + 1 + 2) / 4 = 0.875. With the last one limited to
    // 1 it would be 0.625.
    EXPECT_FLOAT_EQ (SpatialBands::widthScale (s), 0.875f);
}

namespace
{
/** Four filters in a row, never skipped: what the bands must sound like. */
struct ReferenceBands
{
    std::array<Biquad, SpatialBands::numBands> filters;

    void install (const SpatialBands::Coefficients& c)
    {
        for (size_t b = 0; b < filters.size(); ++b)
            filters[b].install (c[b]);
    }

    void process (float& l, float& r, float scale)
    {
        const auto mid = (l + r) * 0.5f;
        auto side = (l - r) * 0.5f;

        for (auto& f : filters)
            side = f.process (side);

        // A scale of 0.5, the result when every width is 0.5, leaves the side level unchanged
        // because of the factor 2.
        side = side * scale * 2.0f;
        l = mid + side;
        r = mid - side;
    }
};

// The frequencies keep their defaults, so sets made here differ in width only.
SpatialBands::Settings withWidths (std::array<float, SpatialBands::numBands> widths)
{
    SpatialBands::Settings s;
    s.widths = widths;
    return s;
}
} // namespace

TEST (SpatialBandsUnit, SkippingExactPassFiltersChangesNoSample)
{
    // Whatever the bands decide about skipping (all, some or none of the bands at width 0.5, and
    // a change of settings in the middle of the signal), the output equals running all four.
    const std::array<float, 4> widthSets[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.2f, 0.5f},
        {0.5f, 0.9f, 0.5f, 0.1f}, {0.1f, 0.2f, 0.3f, 0.4f},
    };

    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const auto& first : widthSets)
            for (const auto& second : widthSets)
            {
                auto bands = std::make_unique<SpatialBands>();
                ReferenceBands reference;
                juce::Random random (3);

                // Neither object is rebuilt between the two sets, so the second meets filters that
                // have already run, and a band can turn from skipped to active or back.
                for (const auto& widths : {first, second})
                {
                    const auto s = withWidths (widths);
                    const auto scale = SpatialBands::widthScale (s);
                    bands->follow (rate, s);
                    reference.install (SpatialBands::design (rate, s));

                    for (int i = 0; i < 2000; ++i)
                    {
                        auto l = random.nextFloat() - 0.5f, r = random.nextFloat() - 0.5f;
                        auto refL = l, refR = r;
                        reference.process (refL, refR, scale);
                        bands->process (l, r, scale);
                        ASSERT_EQ (l, refL) << rate << " " << widths[0] << " " << widths[1] << " " << i;
                        ASSERT_EQ (r, refR);
                    }
                }
            }
}

TEST (SpatialBandsUnit, FollowingDesignsAgainAfterAnotherSetWasInstalled)
{
    // follow() keeps the filters when its settings have not changed; a set installed in between
    // (a posted one) must not make it keep that set instead.
    constexpr double rate = 48000.0;
    const auto followed = withWidths ({0.9f, 0.5f, 0.5f, 0.1f});
    // Bands 0, 2 and 3 differ from the followed set, so keeping these filters would show in the
    // output.
    const auto other = SpatialBands::design (rate, withWidths ({0.1f, 0.5f, 0.9f, 0.5f}));

    auto bands = std::make_unique<SpatialBands>();
    ReferenceBands reference;
    reference.install (SpatialBands::design (rate, followed));
    // No sample runs between these three calls, so only the coefficients left at the end matter.
    bands->follow (rate, followed);
    bands->install (other);
    bands->follow (rate, followed);

    juce::Random random (4);
    const auto scale = SpatialBands::widthScale (followed);

    for (int i = 0; i < 2000; ++i)
    {
        auto l = random.nextFloat() - 0.5f, r = random.nextFloat() - 0.5f;
        auto refL = l, refR = r;
        reference.process (refL, refR, scale);
        bands->process (l, r, scale);
        ASSERT_EQ (l, refL) << i;
        ASSERT_EQ (r, refR) << i;
    }
}
