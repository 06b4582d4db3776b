/*
 * Builds the window table and restarts the taps from the current window size.
 */
#include "PitchShifter.h"

#include "HannTable.h"

#include <algorithm>

void PitchShifter::setWindowSize (int samples) noexcept
{
    windowSize = std::clamp (samples, 2, maxWindowSize);
    fillHannTable (window, windowSize);
}

void PitchShifter::reset() noexcept
{
    for (auto& line : lines)
        line.fill (0.0f);

    writePos = 0;
    taps[0] = { 0.0f, 0 };
    // For even sizes the two Hann gains then sum to 1, up to rounding.
    taps[1] = { (float) (windowSize / 2), windowSize / 2 };
}
