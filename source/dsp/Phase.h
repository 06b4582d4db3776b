#pragma once

#include <cmath>

/** An oscillator's phase (in cycles) brought back into 0..1 after a step.

    A phase just past 1 loses one cycle, exactly as a loop of subtractions would give (each of them
    is exact); one that a step took several cycles on keeps its fraction in one go, and one that is
    negative or not finite (a step of infinity, or NaN) starts again at 0. So no step, however
    large, costs more than a few operations, and the phase never leaves 0..1. Any thread. */
inline float wrapPhase (float phase) noexcept
{
    if (phase > 1.0f)
    {
        phase -= 1.0f;

        if (phase > 1.0f)
            phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;

        return phase;
    }

    if (phase >= 0.0f)
        return phase;

    return std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
}
