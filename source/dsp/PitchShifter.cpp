/*
 * Sizes the window from the sample rate and restarts both taps, which process() in the header then
 * moves.
 */
#include "PitchShifter.h"

#include "HannTable.h"

#include <algorithm>

void PitchShifter::setWindowSize (int samples) noexcept
{
    windowSize = std::clamp (samples, 2, maxWindowSize);
    fillHannPairs (window, windowSize);
}

PitchShifter::Settings PitchShifter::Settings::from (const ChainControls& c) noexcept
{
    Settings s;
    s.on = std::abs (c.pitch) > 0.05f;
    s.ratio = std::exp2 (c.pitch / 12.0f);
    return s;
}

void PitchShifter::prepare (double sampleRate) noexcept
{
    setWindowSize (std::clamp ((int) (sampleRate * 0.04), 256, 4096));
    reset();
}

void PitchShifter::reset() noexcept
{
    frames.fill (0.0f);

    writePos = 0;
    taps[0] = {0.0f, 0};
    // Hann weights half an even window apart sum to 1, so the two taps together keep a steady
    // level.
    taps[1] = {(float) (windowSize / 2), windowSize / 2};
}
