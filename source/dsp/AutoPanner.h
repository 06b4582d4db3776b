#pragma once

#include "ChainControls.h"

#include <array>
#include <cmath>
#include <cstddef>

/**
    The pan position and its sine LFO, as a constant-power law with unity gain at the centre. The
    gains depend on no audio, so they are worked out for a chunk of samples ahead of the sample
    loop, which then never waits on the trigonometry. Audio thread only.
*/
class AutoPanner
{
public:
    static constexpr int chunkSize = 256;

    struct Settings
    {
        float pan = 0.0f;   // -1..1
        float depth = 0.0f; // 0..1; the LFO runs above 0.001
        float step = 0.0f;  // LFO phase advance per sample

        static Settings from (const ChainControls& c, float sampleRate) noexcept;
    };

    /** False when the block's gains all leave the pair unchanged and the LFO stands still: no LFO,
        and a pan position within 0.0001 of the centre. */
    static bool movesOrPans (const Settings& s) noexcept
    {
        return s.depth > 0.001f || std::abs (s.pan) > 0.0001f;
    }

    /** The LFO back to its start. */
    void reset() noexcept { phase = 0.0f; }

    /** Works out the gains of the next count (<= chunkSize) samples, advancing the LFO. */
    void computeGains (const Settings& s, int count) noexcept;

    /** Applies the gains of one sample of the last computeGains, by its index in the chunk. */
    void process (float& l, float& r, int index) const noexcept
    {
        constexpr float sqrtTwo = 1.4142135f;
        const auto k = (std::size_t) index;

        if (applies[k] != 0)
        {
            l = l * leftGains[k] * sqrtTwo;
            r = r * rightGains[k] * sqrtTwo;
        }
    }

private:
    float phase = 0.0f; // 0..1

    // The chunk's gains, each array on its own so that they are worked out four at a time; a
    // sample whose pan position lies within 0.0001 of the centre passes unchanged (applies 0).
    std::array<int, chunkSize> applies{};
    std::array<float, chunkSize> leftGains{}, rightGains{};
};
