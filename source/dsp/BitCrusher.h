#pragma once

#include "ChainControls.h"
#include "PairLanes.h"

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

    /** Both sides of a pair: the same levels as process (x, steps, stepSize) on each. */
    static void process (float& l, float& r, const Settings& s) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        // roundHalfAwayFromZero on both sides at once, on the magnitude: its whole part, one
        // more from a fraction of a half up, and the sign put back (the same level and the same
        // zero's sign, in fewer steps). A lane at or past 2^23 (or NaN) keeps its value, as there.
        // The constants fill lanes 0 and 1 only, which are all that is read: GCC loads a
        // constant of four equal lanes as one float and spreads it with a shuffle every time.
        alignas (16) static constexpr float sign[4]{-0.0f, -0.0f, 0.0f, 0.0f};
        alignas (16) static constexpr float one[4]{1.0f, 1.0f, 0.0f, 0.0f};
        alignas (16) static constexpr float half[4]{0.5f, 0.5f, 0.0f, 0.0f};
        alignas (16) static constexpr float whole23[4]{8388608.0f, 8388608.0f, 0.0f, 0.0f};
        const auto signs = _mm_load_ps (sign);
        const auto x = PairLanes::pair (l * s.steps, r * s.steps).v;
        const auto magnitude = _mm_andnot_ps (signs, x);
        const auto inRange = _mm_cmplt_ps (magnitude, _mm_load_ps (whole23));
        const auto whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (magnitude));
        const auto up =
            _mm_and_ps (_mm_cmpge_ps (_mm_sub_ps (magnitude, whole), _mm_load_ps (half)), _mm_load_ps (one));
        const auto rounded = _mm_or_ps (_mm_add_ps (whole, up), _mm_and_ps (signs, x));
        const PairLanes q{_mm_or_ps (_mm_and_ps (inRange, rounded), _mm_andnot_ps (inRange, x))};
        l = q.lane0() * s.stepSize;
        r = q.lane1() * s.stepSize;
#else
        l = process (l, s.steps, s.stepSize);
        r = process (r, s.steps, s.stepSize);
#endif
    }
};
