#include "dsp/BitCrusher.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST (BitCrusher, RoundsHalfAwayFromZeroExactly)
{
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

    for (int i = 0; i < 200000; ++i)
        values.push_back ((random.nextFloat() * 2.0f - 1.0f) *
                          std::exp2 ((float) (random.nextInt (40) - 20)));

    for (const auto v : values)
    {
        // Half away from zero, worked in double, where v + 0.5 is exact. (The C library's roundf is
        // no reference: MinGW-w64's rounds 0.49999997f up to 1.)
        const auto expected = (float) std::trunc ((double) v + std::copysign (0.5, (double) v));
        const auto got = roundHalfAwayFromZero (v);
        ASSERT_EQ (std::memcmp (&expected, &got, sizeof (float)), 0) << v;
    }

    EXPECT_TRUE (std::isnan (roundHalfAwayFromZero (std::numeric_limits<float>::quiet_NaN())));
}
