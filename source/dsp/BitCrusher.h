#pragma once

#include "ChainControls.h"

#include <cmath>

/** std::round for floats (halves away from zero), the same value bit for bit but without a library
    call: below 2^23 it works on the integer part, from there on every float is whole already. */
inline float roundHalfAwayFromZero (float v) noexcept
{
    if (! (std::abs (v) < 8388608.0f)) // also passes NaN and infinities through, as std::round does
        return v;

    const auto whole = (float) (int) v; // toward zero
    const auto fraction = v - whole;    // exact at these magnitudes

    // Selects rather than branches: on audio the fraction's side is a coin toss. All sums are
    // exact, and copysign keeps the sign of -0.4 → -0, as std::round does.
    const auto up = fraction >= 0.5f ? 1.0f : 0.0f;
    const auto down = fraction <= -0.5f ? 1.0f : 0.0f;
    return std::copysign (whole + up - down, v);
}

/** Sample-rate-free amplitude quantiser. Audio thread only. */
struct BitCrusher
{
    /** Crusher is worth running only above this crush amount. */
    static constexpr float threshold = 0.001f;

    struct Settings
    {
        bool on = false;
        float steps = 65536.0f, stepSize = 1.0f / 65536.0f;

        static Settings from (const ChainControls& c) noexcept
        {
            Settings s;
            s.on = c.crush > threshold;
            s.steps = stepsFor (c.crush);
            s.stepSize = 1.0f / s.steps;
            return s;
        }
    };

    /** Quantisation steps per unit of amplitude for a crush amount 0..1 (2^16 at 0, 2^1.5 at 1). */
    static float stepsFor (float crush) noexcept { return std::exp2 (16.0f - crush * 14.5f); }

    /** Rounds x to the nearest multiple of 1 / steps, halves away from zero; never clips. stepSize
        is 1 / steps, worked out once per block: multiplying by it instead of dividing by steps
        gives the same level within one float rounding, for less work. */
    static float process (float x, float steps, float stepSize) noexcept
    {
        return roundHalfAwayFromZero (x * steps) * stepSize;
    }

    /** Both sides of a pair. */
    static void process (float& l, float& r, const Settings& s) noexcept
    {
        l = process (l, s.steps, s.stepSize);
        r = process (r, s.steps, s.stepSize);
    }
};
