#pragma once

#include "ChainControls.h"
#include "ChainRandom.h"
#include "PairLanes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/**
    Granular delay for a stereo pair: per channel a line of a power-of-two length (up to 524288
    samples) read by up to four Hann-windowed grains. A grain starts every half grain at a randomly
    scattered point behind the writer, plays grainSize samples at its own speed and feeds back into
    the line. The two channels start and end their grains together; only the scattered start
    points differ.

    Threads: setLineSize and setGrainSize on the message thread while no block runs (the host's
    prepare); reset and process on the audio thread, which never allocates here.
*/
class GrainDelay
{
public:
    static constexpr int maxLineSize = 524288;
    static constexpr int numGrains = 4;

    static constexpr int maxGrainSize = 8192;

    struct Settings
    {
        bool on = false;    // the mix above 0.001
        float mix = 0.0f;   // 0..1 of the grains in the pair
        float delay = 1.0f; // samples behind the writer
        float feedback = 0.0f;
        float ratio = 1.0f; // grain playback speed
        float spray = 0.0f; // samples of scatter

        static Settings from (const ChainControls& c, float sampleRate) noexcept;
    };

    /** The constructed lines: 65536 samples, which hold the longest grain time and spray at
        44100 Hz with the constructed grain size. */
    static constexpr int defaultLineSize = 65536;

    GrainDelay();

    /** For a sample rate: the grain length (60 ms, 256..8192 samples), and lines that hold what a
        grain can read with delays up to longestDelayMs; then reset(). Allocates when the lines'
        length changes: never while process may run. */
    void prepare (double sampleRate, float longestDelayMs);

    /** Grain length in samples, 2..8192; prepare sets 60 ms clamped to 256..8192. */
    void setGrainSize (int samples) noexcept;
    int getGrainSize() const noexcept { return grainSize; }

    /** The smallest power of two of at least `samples`, 2..maxLineSize: a line that long holds
        every sample a grain reads when no read reaches further behind the writer than that. */
    static int lineSizeFor (double samples) noexcept;

    /** Makes both lines lineSizeFor (samples) long and resets. Allocates only when the length
        changes; the old lines are released. Never while process may run. */
    void setLineSize (double samples);
    int getLineSize() const noexcept { return lineSize; }

    /** Clears both lines and silences every grain. */
    void reset() noexcept;

    /** One stereo sample in; left and right are replaced by the grains' output (the caller mixes
        it). delay and spray are in samples, ratio is the grain playback speed. A new grain draws
        its left scatter before its right one. */
    void process (float& left, float& right, float delay, float feedback, float ratio, float spray,
                  ChainRandom& random) noexcept
    {
        // Each grain's two reads in one set of lanes, {left s0, left s1, right s0, right s1}: the
        // left side's output gathers in lane 0 and the right side's in lane 2, grain by grain.
        auto out = PairLanes::all (0.0f);
        const auto step = (double) ratio; // what g.offset += ratio adds
        const auto mask = (unsigned) lineMask;

        for (auto& g : grains)
        {
            if (! g.active)
                continue;

            const auto w = window[(size_t) g.age];
            const auto whole = (int) g.offset;
            const auto fraction = (float) (g.offset - whole);
            const auto s =
                PairLanes::load2x2 (lines[0] + (((unsigned) g.start[0] + (unsigned) whole) & mask),
                                    lines[1] + (((unsigned) g.start[1] + (unsigned) whole) & mask));
            out = out + PairLanes::all (w) * (s + (s.nextDown() - s) * PairLanes::all (fraction));

            g.offset += step;
            ++g.age;

            if (g.age >= grainSize)
                g.active = false;
        }

        const auto grainsOut = out.evens();
        const auto written = PairLanes::pair (left, right) + grainsOut * PairLanes::all (feedback);
        write (writePos, written);

        if (writePos == 0)
            write (lineSize, written);

        if (--spawnCountdown <= 0)
        {
            spawn (delay, spray, random);
            spawnCountdown = std::max (1, grainSize / 2);
        }

        writePos = (writePos + 1) & lineMask;
        left = grainsOut.lane0();
        right = grainsOut.lane1();
    }

private:
    // A grain's read position in each line is its whole start plus an offset that grows by the
    // ratio per sample, the same for both lines. Kept apart, the offset's precision does not
    // depend on where in the line the grain started: a single float position past 2^16 would
    // round every step to a multiple of 1/128 sample or coarser, and play the grain out of tune.
    struct Grain
    {
        bool active = false;
        std::array<int, 2> start{}; // line index of the first sample, 0..lineMask
        double offset = 0.0;        // samples read past start, >= 0
        int age = 0;                // samples played
    };

    /** Lanes 0 and 1 of a pair into each line's sample at index i (0..lineSize). */
    void write (int i, PairLanes pair) noexcept
    {
        lines[0][i] = pair.lane0();
        lines[1][i] = pair.lane1();
    }

    void spawn (float delay, float spray, ChainRandom& random) noexcept;

    // Both lines in one allocation: lines[0] and lines[1] point into storage, lineSize + 1 each.
    // The last sample repeats the first (written with it), so that a read of index lineMask and
    // the next is one read of two neighbours.
    std::unique_ptr<float[]> storage;
    std::array<float*, 2> lines{};
    int lineSize = 0;
    int lineMask = 0;
    std::array<Grain, numGrains> grains{};
    int writePos = 0;
    int spawnCountdown = 0;
    int grainSize = 2048;

    // The Hann window over a grain's life. Grain ages are whole numbers, so the table holds the
    // very values computing the window would.
    std::array<float, maxGrainSize> window{};
};
