#pragma once

#include "ChainControls.h"
#include "StageFilters.h"

/**
    Four-band stereo width: splits the pair into mid and side, runs the side through four bell
    filters (Low, Mid, High, Air) whose gains follow the band widths, scales the side by the mean
    width and recombines.

    Thread rules: audio thread (or while no block runs). follow() designs the coefficients at
    every block start, from the block's own settings.
*/
class SpatialBands
{
public:
    static constexpr int numBands = 4;
    using Coefficients = std::array<BiquadCoefficients, numBands>;

    struct Settings
    {
        std::array<float, numBands> frequenciesHz{200.0f, 800.0f, 3000.0f, 8000.0f};
        std::array<float, numBands> widths{0.5f, 0.5f, 0.5f, 0.5f};

        static Settings from (const ChainControls& c) noexcept
        {
            Settings s;
            s.frequenciesHz = c.bandFrequenciesHz;
            s.widths = c.bandWidths;
            return s;
        }
    };

    /** Bell filters (Q 1) at the band frequencies; width 0.5 is 0 dB, 0 is -12 dB, 1 is +12 dB. */
    static Coefficients design (double sampleRate, const Settings& s) noexcept;

    /** Mean of the four widths. */
    static float widthScale (const Settings& s) noexcept;

    void reset() noexcept;

    /** Audio thread (or while no block runs). */
    void install (const Coefficients& c) noexcept;

    /** Audio thread, once per block: installs the design for these settings, unless it is the
        one installed already (same rate and settings, and nothing installed since), which it
        leaves as it is: the same coefficients, without designing them again. */
    void follow (double sampleRate, const Settings& s) noexcept;

    /** Audio thread, per stereo sample. */
    void process (float& l, float& r, float scale) noexcept
    {
        const auto mid = (l + r) * 0.5f;
        auto side = (l - r) * 0.5f;

        // In a row rather than in a loop: a block has at most four, most often one or two.
        if (numWorkingFilters > 0)
        {
            side = working[0].process (side);

            if (numWorkingFilters > 1)
            {
                side = working[1].process (side);

                if (numWorkingFilters > 2)
                {
                    side = working[2].process (side);

                    if (numWorkingFilters > 3)
                        side = working[3].process (side);
                }
            }
        }

        side = side * scale * 2.0f;
        l = mid + side;
        r = mid - side;
    }

private:
    void findWorkingFilters() noexcept;
    void handBackStates() noexcept;

    std::array<Biquad, numBands> filters;
    // The filters that would not return the side signal unchanged, in band order. A band at width
    // 0.5 (at most frequencies) passes it exactly, and keeps a cleared state while it does:
    // skipping it then gives the same samples for less work. Updated at every install and reset.
    std::array<int, numBands> workingFilters{0, 1, 2, 3};
    int numWorkingFilters = numBands;
    // The working filters side by side, in that order, as process() runs them: their states live
    // here from one install or reset to the next, which hand them back to the filters first.
    std::array<PlainBiquad, numBands> working{};

    // What follow() last designed, while it is still what is installed.
    Settings followed;
    double followedRate = 0.0;
    bool followedInstalled = false;
};
