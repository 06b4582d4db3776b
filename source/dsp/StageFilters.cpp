/*
 * Normalises and caches biquad coefficients, and limits filter frequencies to the range the sample
 * rate allows.
 */
#include "StageFilters.h"

Biquad::Biquad()
    : normaliser (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)
{
}

void Biquad::install (const BiquadCoefficients& coefficients) noexcept
{
    normaliser = coefficients;
    const auto* raw = normaliser.getRawCoefficients();
    std::copy (raw, raw + 5, c.begin());
}

float clampFilterFrequency (float hz, double sampleRate) noexcept
{
    constexpr float lowest = 20.0f, highest = 20000.0f;
    const auto nyquist = (float) (sampleRate * 0.5);
    // At 32 kHz Nyquist is 16 kHz, so the limit becomes 14.4 kHz; at 44.1 kHz it stays 20 kHz.
    const auto upper = highest < nyquist ? highest : (float) (sampleRate * 0.45);
    return juce::jlimit (lowest, upper, hz);
}
