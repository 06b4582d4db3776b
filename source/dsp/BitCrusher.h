#pragma once

#include <cmath>

/** Sample-rate-free amplitude quantiser. Audio thread only. */
struct BitCrusher
{
    /** Crusher is worth running only above this crush amount. */
    static constexpr float threshold = 0.001f;

    /** Quantisation steps per unit of amplitude for a crush amount 0..1 (2^16 at 0, 2^1.5 at 1). */
    static float stepsFor (float crush) noexcept { return std::exp2 (16.0f - crush * 14.5f); }

    /** Rounds x to the nearest multiple of 1 / steps, halves away from zero; never clips. */
    static float process (float x, float steps) noexcept { return std::round (x * steps) / steps; }
};
