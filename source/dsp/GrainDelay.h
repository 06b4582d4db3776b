#pragma once

#include "ChainControls.h"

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

    struct Settings
    {
        bool on = false;      // the mix above 0.001
        float mix = 0.0f;     // 0..1 of the grains in the pair
        float delay = 1.0f;   // samples behind the writer
        float feedback = 0.0f;
        float ratio = 1.0f;   // grain playback speed
        float spray = 0.0f;   // samples of scatter

        static Settings from (const ChainControls& c, float sampleRate) noexcept;
    };

    GrainDelay() { setGrainSize (grainSize); }

    /** The grain length for a sample rate (60 ms, 256..8192 samples), and reset(). */
    void prepare (double sampleRate) noexcept;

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
            const auto l = w * read (lines[0], g.position[0]);
            const auto r = w * read (lines[1], g.position[1]);

            g.position[0] += ratio;
            g.position[1] += ratio;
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

    struct Grain
    {
        bool active = false;
        std::array<float, 2> position {}; // fractional read index into each line
        int age = 0;                      // samples played
    };

    static float read (const Line& line, float p) noexcept
    {
        const auto i = (int) p;
        const auto s0 = line[(size_t) (i & bufferMask)];
        const auto s1 = line[(size_t) ((i + 1) & bufferMask)];
        return s0 + (s1 - s0) * (p - (float) i);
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
