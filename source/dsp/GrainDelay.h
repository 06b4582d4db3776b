#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    Granular delay for a stereo pair: per channel a 524288-sample line read by up to four
    Hann-windowed grains. A grain starts every half grain at a randomly scattered point behind the
    writer, plays grainSize samples at its own speed and feeds back into the line. The two channels
    start and end their grains together; only the scattered start points differ. Audio thread only.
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

    /** Clears both lines and silences every grain. */
    void reset() noexcept;

    /** One stereo sample in; left and right are replaced by the grains' output (the caller mixes
        it). delay and spray are in samples, ratio is the grain playback speed. A new grain draws
        its left scatter before its right one. */
    void process (float& left, float& right, float delay, float feedback, float ratio, float spray,
                  juce::Random& random) noexcept
    {
        auto outLeft = 0.0f, outRight = 0.0f;

        for (auto& g : grains)
        {
            if (! g.active)
                continue;

            const auto w = window[(size_t) g.age];
            const auto whole = (int) g.offset;
            const auto fraction = (float) (g.offset - whole);
            const auto l = w * read (lines[0], g.start[0] + whole, fraction);
            const auto r = w * read (lines[1], g.start[1] + whole, fraction);

            g.offset += ratio;
            ++g.age;

            outLeft += l;
            outRight += r;

            if (g.age >= grainSize)
                g.active = false;
        }

        lines[0][(size_t) writePos] = left + outLeft * feedback;
        lines[1][(size_t) writePos] = right + outRight * feedback;

        if (--spawnCountdown <= 0)
        {
            spawn (delay, spray, random);
            spawnCountdown = std::max (1, grainSize / 2);
        }

        writePos = (writePos + 1) & bufferMask;
        left = outLeft;
        right = outRight;
    }

private:
    using Line = std::array<float, bufferSize>;

    // A grain's read position in each line is its whole start plus an offset that grows by the
    // ratio per sample, the same for both lines. Kept apart, the offset's precision does not
    // depend on where in the line the grain started: a single float position past 2^16 would
    // round every step to a multiple of 1/128 sample or coarser, and play the grain out of tune.
    struct Grain
    {
        bool active = false;
        std::array<int, 2> start {}; // line index of the first sample, 0..bufferMask
        double offset = 0.0;         // samples read past start, >= 0
        int age = 0;                 // samples played
    };

    /** The line between whole index i (any value >= 0, wrapped here) and the next, at 0 <= f < 1. */
    static float read (const Line& line, int i, float f) noexcept
    {
        const auto s0 = line[(size_t) (i & bufferMask)];
        const auto s1 = line[(size_t) ((i + 1) & bufferMask)];
        return s0 + (s1 - s0) * f;
    }

    void spawn (float delay, float spray, juce::Random& random) noexcept;

    std::array<Line, 2> lines {};
    std::array<Grain, numGrains> grains {};
    int writePos = 0;
    int spawnCountdown = 0;
    int grainSize = 2048;

    // The Hann window over a grain's life. Grain ages are whole numbers, so the table holds the
    // very values computing the window would.
    std::array<float, maxGrainSize> window {};
};
