#pragma once

#include "ChainControls.h"

#include <cmath>

/** The dry/wet blend with the chain's input and the output gain. Audio thread only. */
class OutputStage
{
public:
    struct Settings
    {
        float dryWet = 1.0f;   // 1: the processed pair alone (from 0.999 up)
        float gain = 1.0f;     // linear
        float dryShare = 0.0f; // 1 - dryWet, worked out once per block

        static Settings from (const ChainControls& c) noexcept
        {
            Settings s;
            s.dryWet = c.dryWet;
            s.dryShare = 1.0f - c.dryWet;
            s.gain = c.gainDb > -100.0f ? std::pow (10.0f, c.gainDb * 0.05f) : 0.0f;
            return s;
        }
    };

    /** Whether a block's pairs are blended with the dry pair: a dry/wet under 0.999. */
    static bool blends (const Settings& s) noexcept { return s.dryWet < 0.999f; }

    /** The blend (when blend, which the caller works out once a block as blends (s)) and the
        gain. */
    static void process (float& l, float& r, float dryL, float dryR, const Settings& s, bool blend) noexcept
    {
        if (blend)
        {
            l = s.dryShare * dryL + s.dryWet * l;
            r = s.dryShare * dryR + s.dryWet * r;
        }

        applyGain (l, r, s);
    }

    /** The gain alone, for a block whose dry/wet is at 0.999 or above. */
    static void applyGain (float& l, float& r, const Settings& s) noexcept
    {
        l *= s.gain;
        r *= s.gain;
    }
};
