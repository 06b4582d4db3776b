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
    buffer.fill (0.0f);
    writePos = 0;
    readPos1 = 0.0f;
    windowPos1 = 0.0f;
    readPos2 = (float) (windowSize / 2);
    windowPos2 = (float) (windowSize / 2);
}

float PitchShifter::tap (float& readPos, float& windowPos, float ratio) noexcept
{
    const auto t = windowPos;
    const auto r = readPos;
    const auto i = (int) r;
    const auto a = buffer[(size_t) (i & bufferMask)];
    const auto b = buffer[(size_t) ((i + 1) & bufferMask)];
    const auto w = window[(size_t) t];

    windowPos = t + 1.0f;
    readPos = r + ratio;

    if (readPos >= (float) bufferSize)
        readPos -= (float) bufferSize;

    if (readPos < 0.0f)
        readPos += (float) bufferSize;

    const auto out = w * (a + (b - a) * (r - (float) i));

    if ((int) (t + 1.0f) >= windowSize)
    {
        windowPos = 0.0f;
        readPos = (float) ((writePos - windowSize) & bufferMask);
    }

    return out;
}

float PitchShifter::process (float input, float ratio) noexcept
{
    buffer[(size_t) (writePos & bufferMask)] = input;

    auto out = tap (readPos1, windowPos1, ratio);
    out += tap (readPos2, windowPos2, ratio);

    writePos = (writePos + 1) & bufferMask;
    return out;
}
