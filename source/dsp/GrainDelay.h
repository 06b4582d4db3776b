#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    Granular delay for one channel: a 524288-sample line read by up to four Hann-windowed grains.
    A grain starts every half grain at a randomly scattered point behind the writer, plays
    grainSize samples at its own speed and feeds back into the line. Audio thread only.
*/
class GrainDelay
{
public:
    static constexpr int bufferSize = 524288;
    static constexpr int bufferMask = bufferSize - 1;
    static constexpr int numGrains = 4;

    static constexpr int maxGrainSize = 8192;

    GrainDelay() { setGrainSize (grainSize); }

    /** Grain length in samples, 2..8192; prepare sets 60 ms clamped to 256..8192. */
    void setGrainSize (int samples) noexcept;
    int getGrainSize() const noexcept { return grainSize; }

    /** Clears the line and silences every grain. */
    void reset() noexcept;

    /** One sample in; returns the grains' output (the caller mixes it).
        delay and spray are in samples, ratio is the grain playback speed. */
    float process (float input, float delay, float feedback, float ratio, float spray, juce::Random& random) noexcept;

private:
    struct Grain
    {
        bool active = false;
        float position = 0.0f; // fractional read index into the line
        float age = 0.0f;      // samples played
    };

    std::array<float, bufferSize> buffer {};
    std::array<Grain, numGrains> grains {};
    int writePos = 0;
    int spawnCountdown = 0;
    int grainSize = 2048;

    // The Hann window over a grain's life. Grain ages are whole numbers, so the table holds the
    // very values computing the window would.
    std::array<float, maxGrainSize> window {};
};
