#include "dsp/MetaFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

// Both thresholds belong to the type above them: 0.33 is already a high pass and 0.66 a band pass.
TEST (MetaFilterUnit, TypeBoundaries)
{
    EXPECT_EQ (MetaFilter::typeFor (0.0f), MetaFilter::Type::lowPass);
    EXPECT_EQ (MetaFilter::typeFor (0.3299f), MetaFilter::Type::lowPass);
    EXPECT_EQ (MetaFilter::typeFor (0.33f), MetaFilter::Type::highPass);
    EXPECT_EQ (MetaFilter::typeFor (0.6599f), MetaFilter::Type::highPass);
    EXPECT_EQ (MetaFilter::typeFor (0.66f), MetaFilter::Type::bandPass);
    EXPECT_EQ (MetaFilter::typeFor (1.0f), MetaFilter::Type::bandPass);
}

namespace
{
std::array<float, 5> normalised (const BiquadCoefficients& c)
{
    return {c[0] / c[3], c[1] / c[3], c[2] / c[3], c[4] / c[3], c[5] / c[3]};
}

void expectInstalled (const MetaFilter& f, const BiquadCoefficients& expected)
{
    const auto got = f.getInstalled();
    const auto want = normalised (expected);

    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (got[i], want[i], 1e-5f) << i;
}
} // namespace

TEST (MetaFilterUnit, LfoAtFullDepthRestsAtTwentyHertzAtItsTrough)
{
    auto filter = std::make_unique<MetaFilter>();
    MetaFilter::Settings s;
    s.cutoffHz = 1000.0f;
    s.lfoRateHz = 1.0f;
    s.lfoDepth = 1.0f;

    // Three quarters of a second of blocks puts the phase at 0.75, where the sine is -1.
    filter->blockStep (s, 33075, 44100.0);
    // 33075 / 44100 is 0.75 of a cycle at 1 Hz. The step must advance the phase before it works
    // out the cutoff: designed from the starting phase of 0, the filter would sit at 1000 Hz
    // instead of 20 Hz.
    EXPECT_NEAR (filter->getLfoPhase(), 0.75f, 1e-6f);
    expectInstalled (*filter, MetaFilter::design (44100.0, 20.0f, 0.707f, MetaFilter::Type::lowPass));

    // A zero-sample block leaves the phase but still installs coefficients.
    s.lfoDepth = 0.0f;
    s.type = 0.7f;
    filter->blockStep (s, 0, 44100.0);
    EXPECT_NEAR (filter->getLfoPhase(), 0.75f, 1e-6f);
    // With the depth at 0 the cutoff is the plain 1000 Hz, although the sine still stands at -1.
    expectInstalled (*filter, MetaFilter::design (44100.0, 1000.0f, 0.707f, MetaFilter::Type::bandPass));

    // The phase wraps below 1.
    filter->blockStep (s, 22050, 44100.0);
    // 0.75 + 22050 / 44100 = 1.25, which wraps to 0.25. The depth is 0 by now, so the phase keeps
    // running even while it moves nothing.
    EXPECT_NEAR (filter->getLfoPhase(), 0.25f, 1e-6f);
}

TEST (MetaFilterUnit, EnvelopeRaisesTheCutoffByFourOctavesPerUnit)
{
    auto filter = std::make_unique<MetaFilter>();
    const auto attack = MetaFilter::attackCoefficient (44100.0);
    const auto release = MetaFilter::releaseCoefficient (44100.0);
    // These are one-pole factors per sample: at 44100 Hz, 220.5 samples are 5 ms and 3528 samples
    // are 80 ms.
    EXPECT_NEAR (attack, std::exp (-1.0 / 220.5), 1e-6);
    EXPECT_NEAR (release, std::exp (-1.0 / 3528.0), 1e-6);

    for (int i = 0; i < 44100; ++i)
        filter->followEnvelope (0.5f, -0.25f, attack, release);

    // One second is 200 attack time constants, so the envelope has settled. It rests on the larger
    // magnitude of the two channels, 0.5, and not on their mean of 0.375.
    EXPECT_NEAR (filter->getEnvelope(), 0.5f, 1e-4f);

    MetaFilter::Settings s;
    s.cutoffHz = 500.0f;
    s.envelopeAmount = 0.5f; // 2^(0.5 × 0.5 × 4) = 2
    filter->blockStep (s, 0, 44100.0);
    expectInstalled (*filter, MetaFilter::design (44100.0, 1000.0f, 0.707f, MetaFilter::Type::lowPass));

    // The envelope still stands at 0.5, but an amount of 0 makes the exponent 0 and the factor 1.
    s.envelopeAmount = 0.0f;
    filter->blockStep (s, 0, 44100.0);
    expectInstalled (*filter, MetaFilter::design (44100.0, 500.0f, 0.707f, MetaFilter::Type::lowPass));

    // Release: 80 ms to fall to 1/e.
    for (int i = 0; i < 3528; ++i)
        filter->followEnvelope (0.0f, 0.0f, attack, release);
    EXPECT_NEAR (filter->getEnvelope(), 0.5f * std::exp (-1.0f), 1e-3f);
}

TEST (MetaFilterUnit, BlockStepDesignsForEachNewSetting)
{
    // A block step whose settings are unchanged keeps the coefficients it designed; a new cutoff,
    // resonance, type or rate is a new design.
    auto filter = std::make_unique<MetaFilter>();
    MetaFilter::Settings s;
    s.cutoffHz = 2000.0f;
    s.resonance = 2.0f;
    const auto own = MetaFilter::design (48000.0, 2000.0f, 2.0f, MetaFilter::Type::lowPass);

    filter->blockStep (s, 0, 48000.0);
    expectInstalled (*filter, own);
    filter->blockStep (s, 0, 48000.0);
    expectInstalled (*filter, own);

    auto other = s;
    other.cutoffHz = 300.0f;
    other.resonance = 0.7f;
    other.type = 0.5f;
    filter->blockStep (other, 0, 48000.0);
    expectInstalled (*filter, MetaFilter::design (48000.0, 300.0f, 0.7f, MetaFilter::Type::highPass));
    filter->blockStep (s, 0, 48000.0);
    expectInstalled (*filter, own);

    // A new rate with the same settings is a new design.
    filter->blockStep (s, 0, 96000.0);
    expectInstalled (*filter, MetaFilter::design (96000.0, 2000.0f, 2.0f, MetaFilter::Type::lowPass));
}

// However large the LFO's step (a rate or a block length that no control gives), a block step
// returns at once with the phase inside one cycle and coefficients a filter can run.
TEST (MetaFilterUnit, AnyLfoStepWrapsAtOnce)
{
    const float rates[] = {0.5f,
                           1.0e4f,
                           1.6777216e7f,
                           3.0e7f,
                           1.0e30f,
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -1.0e30f};

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        auto filter = std::make_unique<MetaFilter>();
        MetaFilter::Settings s;
        s.lfoRateHz = rate;
        s.lfoDepth = 1.0f;

        for (int block = 0; block < 4; ++block)
        {
            filter->blockStep (s, 4096, 48000.0);
            EXPECT_GE (filter->getLfoPhase(), 0.0f);
            EXPECT_LE (filter->getLfoPhase(), 1.0f);

            for (const auto c : filter->getInstalled())
                EXPECT_TRUE (std::isfinite (c));
        }
    }
}

TEST (MetaFilterUnit, DesignClampsCutoffAndQ)
{
    using T = MetaFilter::Type;
    const auto n = [] (const BiquadCoefficients& c) { return normalised (c); };
    EXPECT_EQ (n (MetaFilter::design (44100.0, 5.0f, 0.05f, T::lowPass)),
               n (MetaFilter::design (44100.0, 20.0f, 0.1f, T::lowPass)));
    EXPECT_EQ (n (MetaFilter::design (44100.0, 1000.0f, 50.0f, T::highPass)),
               n (MetaFilter::design (44100.0, 1000.0f, 20.0f, T::highPass)));
    EXPECT_EQ (n (MetaFilter::design (48000.0, 30000.0f, 1.0f, T::bandPass)),
               n (MetaFilter::design (48000.0, 20000.0f, 1.0f, T::bandPass)));
}

TEST (MetaFilterUnit, CutoffStaysBelowNyquistAtLowSampleRates)
{
    for (const double rate : {8000.0, 16000.0, 22050.0, 32000.0, 40000.0})
    {
        SCOPED_TRACE (rate);
        const auto top = MetaFilter::design (rate, 20000.0f, 10.0f, MetaFilter::Type::lowPass);
        const auto expected =
            MetaFilter::design (rate, (float) (rate * 0.45), 10.0f, MetaFilter::Type::lowPass);
        EXPECT_EQ (normalised (top), normalised (expected));

        // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
        const auto c = normalised (top);
        EXPECT_LT (std::abs (c[4]), 1.0f);
        EXPECT_LT (std::abs (c[3]), 1.0f + c[4]);
    }

    // Where 20 kHz is below Nyquist it is used as it is.
    const auto c44 = normalised (MetaFilter::design (44100.0, 20000.0f, 1.0f, MetaFilter::Type::lowPass));
    const auto want =
        normalised (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (44100.0, 20000.0f, 1.0f));
    EXPECT_EQ (c44, want);
}

TEST (Biquad, SamplesMatchTheFrameworkFilterExactly)
{
    // The stages' filter must give the framework IIR filter's samples bit for bit.
    juce::Random random (8);
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const BiquadCoefficients designs[] = {
        Maker::makeLowPass (44100.0, 800.0f, 3.0f), Maker::makeHighPass (48000.0, 60.0f, 0.5f),
        Maker::makeBandPass (96000.0, 5000.0f, 8.0f), Maker::makePeakFilter (44100.0, 200.0f, 1.0f, 3.98f)};

    Biquad ours;
    juce::dsp::IIR::Filter<float> reference (
        new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));

    for (const auto& d : designs)
    {
        // A new design mid-stream keeps the state, in both.
        ours.install (d);
        *reference.coefficients = d;

        for (int i = 0; i < 5000; ++i)
        {
            const auto x = random.nextFloat() * 2.0f - 1.0f;
            ASSERT_EQ (ours.process (x), reference.processSample (x)) << i;
        }
    }

    ours.reset();
    reference.reset();
    EXPECT_EQ (ours.process (0.5f), reference.processSample (0.5f));
}

TEST (StereoBiquad, EachSideMatchesABiquadExactly)
{
    // The pair of filters against two Biquads with the same coefficients, on different signals
    // left and right (one of them with zeros of both signs and large values), across new designs
    // mid-stream and a reset.
    juce::Random random (44);
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const BiquadCoefficients designs[] = {
        Maker::makeLowPass (44100.0, 800.0f, 3.0f), Maker::makeHighPass (48000.0, 60.0f, 0.5f),
        Maker::makeBandPass (96000.0, 5000.0f, 8.0f), Maker::makeLowPass (48000.0, 20.0f, 20.0f),
        Maker::makeHighPass (44100.0, 19000.0f, 0.1f)};

    StereoBiquad pair;
    Biquad left, right;
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };

    for (int round = 0; round < 2; ++round)
    {
        for (const auto& d : designs)
        {
            pair.install (d);
            left.install (d);
            right.install (d);
            ASSERT_EQ (pair.getNormalised(), left.getNormalised());

            for (int i = 0; i < 4000; ++i)
            {
                auto l = random.nextFloat() * 2.0f - 1.0f;
                auto r = i % 97 == 0 ? -0.0f : (i % 89 == 0 ? 3.0e4f : (random.nextFloat() - 0.5f) * 1.0e-3f);
                const auto wantL = left.process (l);
                const auto wantR = right.process (r);
                pair.process (l, r);
                ASSERT_TRUE (same (l, wantL)) << i;
                ASSERT_TRUE (same (r, wantR)) << i;
            }
        }

        pair.reset();
        left.reset();
        right.reset();
    }
}
