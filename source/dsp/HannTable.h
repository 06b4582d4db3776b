#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** Fills the first `size` entries of a table with the periodic Hann window
    0.5 (1 − cos (2π t / size)), computed in float. The pitch shifter and the grain delay read it
    at whole-number positions, so it holds the very values computing the window there would. */
template <size_t capacity> void fillHannTable (std::array<float, capacity>& table, int size) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    for (int t = 0; t < size; ++t)
        table[(size_t) t] = 0.5f * (1.0f - std::cos (twoPi * (float) t / (float) size));
}

/** As fillHannTable, each value twice in a row (position t at 2t and 2t + 1): a table whose
    entry at t loads as a pair for the two sides of a stereo pair. */
template <size_t capacity> void fillHannPairs (std::array<float, capacity>& table, int size) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    for (int t = 0; t < size; ++t)
        table[2 * (size_t) t] = table[2 * (size_t) t + 1] =
            0.5f * (1.0f - std::cos (twoPi * (float) t / (float) size));
}
