#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

/** Biquad coefficients in the order the framework's coefficient makers return them:
    b0, b1, b2, a0, a1, a2 (not yet normalised by a0). */
using BiquadCoefficients = std::array<float, 6>;

/** b0 = a0 = 1, everything else 0. */
inline constexpr BiquadCoefficients passThroughBiquad { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

/**
    A framework IIR filter kept at second order for its whole life, so that installing new
    coefficients on the audio thread never reallocates its state or coefficient storage.
    It starts as pass-through.
*/
class Biquad
{
public:
    Biquad();

    /** Audio thread (or while no block runs). Keeps the filter state. */
    void install (const BiquadCoefficients& c) noexcept;

    /** Clears the filter state; keeps the coefficients. */
    void reset() noexcept { filter.reset(); }

    float process (float x) noexcept { return filter.processSample (x); }

    /** The installed coefficients, normalised: b0, b1, b2, a1, a2 (a0 = 1). */
    std::array<float, 5> getNormalised() const noexcept;

private:
    juce::dsp::IIR::Filter<float> filter;
};

/** Clamps a filter frequency to 20 Hz .. 20 kHz, and below Nyquist (at most 0.45 × sampleRate) at
    sample rates where 20 kHz would reach or pass it. */
float clampFilterFrequency (float hz, double sampleRate) noexcept;
