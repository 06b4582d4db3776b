#pragma once

#include "PairLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

/** Biquad coefficients in the order the framework's coefficient makers return them:
    b0, b1, b2, a0, a1, a2 (not yet normalised by a0). */
using BiquadCoefficients = std::array<float, 6>;

/** b0 = a0 = 1, everything else 0. */
inline constexpr BiquadCoefficients passThroughBiquad{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

/**
    A second-order IIR filter in transposed direct form II, computed exactly as the framework's
    IIR filter computes its samples (same normalisation, same order of operations, so the same
    output bit for bit), but inline and without the framework filter's per-sample order check.
    It starts as pass-through; installing coefficients never allocates and keeps the state.
*/
class Biquad
{
public:
    Biquad();

    /** Audio thread (or while no block runs). Keeps the filter state. */
    void install (const BiquadCoefficients& c) noexcept;

    /** Clears the filter state; keeps the coefficients. */
    void reset() noexcept { s0 = s1 = 0.0f; }

    float process (float x) noexcept
    {
        const auto y = (c[0] * x) + s0;
        s0 = (c[1] * x) - (c[3] * y) + s1;
        s1 = (c[2] * x) - (c[4] * y);
        return y;
    }

    /** The installed coefficients, normalised: b0, b1, b2, a1, a2 (a0 = 1). */
    std::array<float, 5> getNormalised() const noexcept { return c; }

    /** The filter state, for a stage that runs the filter elsewhere for a while (PlainBiquad)
        and hands it back. */
    std::array<float, 2> getState() const noexcept { return {s0, s1}; }
    void setState (const std::array<float, 2>& state) noexcept
    {
        s0 = state[0];
        s1 = state[1];
    }

    /** True when process() would return its input exactly, now and for as long as these
        coefficients stay: numerator equal to denominator with b0 exactly 1, and a cleared state
        (which such a filter keeps at zero). */
    bool passesExactly() const noexcept
    {
        return c[0] == 1.0f && c[1] == c[3] && c[2] == c[4] && s0 == 0.0f && s1 == 0.0f;
    }

private:
    // The framework's coefficient set does the normalisation (each value times 1 / a0), so the
    // cached values below are the very numbers its filter would multiply by.
    juce::dsp::IIR::Coefficients<float> normaliser;
    std::array<float, 5> c{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float s0 = 0.0f, s1 = 0.0f;
};

/**
    A Biquad's normalised coefficients and state as plain values: the same samples as the Biquad
    it was taken from, for a stage that keeps the filters it runs side by side.
*/
struct PlainBiquad
{
    std::array<float, 5> c{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float s0 = 0.0f, s1 = 0.0f;

    static PlainBiquad of (const Biquad& b) noexcept
    {
        const auto state = b.getState();
        return {b.getNormalised(), state[0], state[1]};
    }

    /** Biquad::process, operation for operation. */
    float process (float x) noexcept
    {
        const auto y = (c[0] * x) + s0;
        s0 = (c[1] * x) - (c[3] * y) + s1;
        s1 = (c[2] * x) - (c[4] * y);
        return y;
    }
};

/**
    Two Biquads with the same coefficients, one for each side of a stereo pair, computed together:
    each side's samples are the ones a Biquad with those coefficients gives, bit for bit. Starts as
    pass-through; installing keeps both states.
*/
class StereoBiquad
{
public:
    /** Audio thread (or while no block runs). Keeps the filter states. */
    void install (const BiquadCoefficients& c) noexcept
    {
        coefficients.install (c);
        const auto n = coefficients.getNormalised();

        for (size_t k = 0; k < n.size(); ++k)
            pairs[k] = {n[k], n[k]};
    }

    /** Clears both states; keeps the coefficients. */
    void reset() noexcept { s0 = s1 = {}; }

    void process (float& l, float& r) noexcept
    {
        // Biquad::process on each lane: the same products, sums and order.
        const auto x = PairLanes::pair (l, r);
        const auto y = coefficient (0) * x + PairLanes::load2 (s0.data());
        const auto next0 = coefficient (1) * x - coefficient (3) * y + PairLanes::load2 (s1.data());
        const auto next1 = coefficient (2) * x - coefficient (4) * y;
        next0.store2 (s0.data());
        next1.store2 (s1.data());
        l = y.lane0();
        r = y.lane1();
    }

    /** The installed coefficients, normalised: b0, b1, b2, a1, a2 (a0 = 1). */
    std::array<float, 5> getNormalised() const noexcept { return coefficients.getNormalised(); }

private:
    PairLanes coefficient (size_t k) const noexcept { return PairLanes::load2 (pairs[k].data()); }

    // Normalises the coefficients as Biquad does; its own state is never used.
    Biquad coefficients;
    // Each normalised coefficient twice, for both lanes; the states {left, right}.
    std::array<std::array<float, 2>, 5> pairs{{{1.0f, 1.0f}, {}, {}, {}, {}}};
    std::array<float, 2> s0{}, s1{};
};

/** Clamps a filter frequency to 20 Hz .. 20 kHz, and below Nyquist (at most 0.45 × sampleRate) at
    sample rates where 20 kHz would reach or pass it. */
float clampFilterFrequency (float hz, double sampleRate) noexcept;
