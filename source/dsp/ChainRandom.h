#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>

/**
    The chain's random source while a block runs: the very sequence of juce::Random (the same
    48-bit linear congruential step and the same floats from it), with its draws inline, so that
    a sample's draws cost no call. Made from the processor's generator's seed at a block's start;
    the seed goes back to it at the block's end. Audio thread only.
*/
class ChainRandom
{
public:
    explicit ChainRandom (juce::int64 seedValue) noexcept
        : seed ((std::uint64_t) seedValue)
    {
    }

    juce::int64 getSeed() const noexcept { return (juce::int64) seed; }

    /** 0 <= value < 1, as juce::Random::nextFloat() gives it from the same seed. */
    float nextFloat() noexcept
    {
        seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        const auto bits = (std::uint32_t) (seed >> 16); // the draw's int, as unsigned
        const auto result = (float) bits / ((float) std::numeric_limits<std::uint32_t>::max() + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    std::uint64_t seed;
};
