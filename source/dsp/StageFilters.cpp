#include "StageFilters.h"

Biquad::Biquad()
    : filter (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
}

void Biquad::install (const BiquadCoefficients& c) noexcept
{
    *filter.coefficients = c;
}

std::array<float, 5> Biquad::getNormalised() const noexcept
{
    const auto* raw = filter.coefficients->getRawCoefficients();
    return { raw[0], raw[1], raw[2], raw[3], raw[4] };
}

float clampFilterFrequency (float hz, double sampleRate) noexcept
{
    constexpr float lowest = 20.0f, highest = 20000.0f;
    const auto nyquist = (float) (sampleRate * 0.5);
    const auto upper = highest < nyquist ? highest : (float) (sampleRate * 0.45);
    return juce::jlimit (lowest, upper, hz);
}
