#include "PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307179586f;
}

void PitchShifter::setWindowSize (int samples) noexcept
{
    windowSize = std::clamp (samples, 2, maxWindowSize);

    for (int t = 0; t < windowSize; ++t)
        window[(size_t) t] = 0.5f * (1.0f - std::cos (twoPi * (float) t / (float) windowSize));
}

void PitchShifter::reset() noexcept
{
    for (auto& line : lines)
        line.fill (0.0f);

    writePos = 0;
    taps[0] = { 0.0f, 0.0f };
    taps[1] = { (float) (windowSize / 2), (float) (windowSize / 2) };
}
