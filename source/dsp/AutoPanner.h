#pragma once

#include "ChainControls.h"

#include <array>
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

    struct Gains
    {
        bool applies = false; // false: the pair passes unchanged
        float left = 1.0f, right = 1.0f;
    };

    /** The LFO back to its start. */
    void reset() noexcept { phase = 0.0f; }

    /** Works out the gains of the next count (<= chunkSize) samples, advancing the LFO. */
    void computeGains (const Settings& s, int count) noexcept;

    /** One sample's gains from the last computeGains, by its index in the chunk. */
    const Gains& gainsAt (int index) const noexcept { return gains[(std::size_t) index]; }

    /** Applies one sample's gains. */
    static void process (float& l, float& r, const Gains& g) noexcept
    {
        constexpr float sqrtTwo = 1.4142135f;

        if (g.applies)
        {
            l = l * g.left * sqrtTwo;
            r = r * g.right * sqrtTwo;
        }
    }

private:
    float phase = 0.0f; // 0..1
    std::array<Gains, chunkSize> gains {};
};
