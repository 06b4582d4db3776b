/*
 * Checks the crusher's rounding in two stages, each leaning on the one before. The single-value
 * rounding function is first held against a reference worked in double. The one-sample process
 * then serves as the reference for the overload that crushes left and right together. Results are
 * compared as bytes, so a zero of the wrong sign fails, and the fixed seeds make a failure repeat.
 */
#include "dsp/BitCrusher.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST (BitCrusher, RoundsHalfAwayFromZeroExactly)
{
    // 0.49999997f is the largest float below a half: adding 0.5f to it in float gives exactly 1,
    // so a plain add-and-truncate would round it up. 8388607.5f is the last float with a fraction;
    // from 2^23 on, every float is whole and must come back unchanged.
    std::vector<float> values{0.0f,
                              -0.0f,
                              0.5f,
                              -0.5f,
                              1.5f,
                              -1.5f,
                              2.5f,
                              -2.5f,
                              0.49999997f,
                              -0.49999997f,
                              8388607.5f,
                              -8388607.5f,
                              8388608.0f,
                              1.0e9f,
                              -1.0e9f,
                              1.0e-30f,
                              -1.0e-30f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
    juce::Random random (12);

    // The exponents run from -20 to 19, so the magnitudes stay below 2^19, where fractions still
    // exist to be rounded.
    for (int i = 0; i < 200000; ++i)
        values.push_back ((random.nextFloat() * 2.0f - 1.0f) *
                          std::exp2 ((float) (random.nextInt (40) - 20)));

    for (const auto v : values)
    {
        // Half away from zero, worked in double, where v + 0.5 is exact. (The C library's roundf is
        // no reference: MinGW-w64's rounds 0.49999997f up to 1.)
        const auto expected = (float) std::trunc ((double) v + std::copysign (0.5, (double) v));
        const auto got = roundHalfAwayFromZero (v);
        // Compared as bytes because == takes -0.0f for 0.0f: -0.49999997f must round to -0.0f,
        // keeping its sign.
        ASSERT_EQ (std::memcmp (&expected, &got, sizeof (float)), 0) << v;
    }

    // NaN is kept out of the list above, as only its being NaN matters here, not its bits.
    EXPECT_TRUE (std::isnan (roundHalfAwayFromZero (std::numeric_limits<float>::quiet_NaN())));
}

TEST (BitCrusher, PairGivesEachSidesLevelBitForBit)
{
    // The pair's rounding (both sides at once) against the one-sample function, at the crush
    // amounts' extremes and between, on values at and around the halves, zeros of either sign,
    // values the rounding passes through (2^23 and up, infinities, NaN) and random audio.
    std::vector<float> values{0.0f,
                              -0.0f,
                              1.0e-30f,
                              -1.0e-30f,
                              0.5f,
                              -0.5f,
                              0.49999997f,
                              -0.49999997f,
                              0.50000006f,
                              -0.50000006f,
                              1.0f,
                              -1.0f,
                              1.5e-5f,
                              -7.6293945e-6f,
                              3.0e5f,
                              -3.0e5f,
                              1.0e9f,
                              -1.0e9f,
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::lowest(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    juce::Random random (31);

    for (int i = 0; i < 20000; ++i)
        values.push_back ((random.nextFloat() * 2.0f - 1.0f) *
                          std::exp2 ((float) (random.nextInt (30) - 20)));

    // With == a NaN would never match itself, and zeros of opposite sign would pass.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };

    for (const auto crush : {0.0015f, 0.25f, 0.5f, 0.9f, 1.0f})
    {
        BitCrusher::Settings s;
        s.on = true;
        s.steps = BitCrusher::stepsFor (crush);
        s.stepSize = 1.0f / s.steps;

        for (size_t i = 0; i < values.size(); ++i)
        {
            // The list holds 20023 values, which 7 does not divide, so the right side also meets
            // each entry once per crush amount, beside a different neighbour. The NaN at index 22,
            // for one, is paired with the random value at index 157, so a side that disturbed the
            // other would show.
            auto l = values[i], r = values[(i * 7 + 3) % values.size()];
            // Both references are taken first, since the pair call overwrites l and r in place.
            const auto wantL = BitCrusher::process (l, s.steps, s.stepSize);
            const auto wantR = BitCrusher::process (r, s.steps, s.stepSize);
            BitCrusher::process (l, r, s);
            ASSERT_TRUE (same (l, wantL)) << crush << " " << values[i];
            ASSERT_TRUE (same (r, wantR)) << crush << " " << values[(i * 7 + 3) % values.size()];
        }
    }
}
