#include "dsp/ChainRandom.h"

#include <gtest/gtest.h>

#include <cstring>

// The chain's draws are the framework generator's, float for float, and leave the same seed
// behind: a seeded render repeats whichever of the two made its draws.
TEST (ChainRandomUnit, DrawsAsTheFrameworkGeneratorDoes)
{
    for (const juce::int64 seed :
         {juce::int64{0}, juce::int64{1}, juce::int64{11}, juce::int64{-1}, juce::int64{0x7fffffffffffffff},
          juce::int64{-0x123456789abcdef}, juce::int64{0xffffffffffff}, juce::int64{987654321}})
    {
        SCOPED_TRACE (seed);
        juce::Random framework (seed);
        ChainRandom chain (seed);
        EXPECT_EQ (chain.getSeed(), framework.getSeed());

        for (int i = 0; i < 200000; ++i)
        {
            const auto expected = framework.nextFloat();
            const auto drawn = chain.nextFloat();
            ASSERT_EQ (std::memcmp (&expected, &drawn, sizeof (float)), 0) << "draw " << i;
            ASSERT_LT (drawn, 1.0f);
        }

        EXPECT_EQ (chain.getSeed(), framework.getSeed());
    }
}
