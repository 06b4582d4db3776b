#include "AutoPanner.h"

#include "Phase.h"

#include <juce_core/juce_core.h>

AutoPanner::Settings AutoPanner::Settings::from (const ChainControls& c, float sampleRate) noexcept
{
    Settings s;
    s.pan = juce::jlimit (-1.0f, 1.0f, c.pan);
    s.depth = juce::jlimit (0.0f, 1.0f, c.panDepth);
    s.step = c.panRateHz / sampleRate;
    return s;
}

void AutoPanner::computeGains (const Settings& s, int count) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float pi = juce::MathConstants<float>::pi;

    const auto gainsFor = [] (float p)
    {
        Gains g;
        g.applies = std::abs (p) > 0.0001f;

        if (g.applies)
        {
            const auto a = (p + 1.0f) * pi * 0.25f;
            g.left = std::cos (a);
            g.right = std::sin (a);
        }

        return g;
    };

    // Without the LFO the position holds still, and so do its gains.
    if (! (s.depth > 0.001f))
    {
        std::fill_n (gains.begin(), count, gainsFor (s.pan));
        return;
    }

    // The positions first, then their gains: each loop keeps little alive across its one library
    // call per sample.
    std::array<float, chunkSize> positions;

    for (int n = 0; n < count; ++n)
    {
        phase = wrapPhase (phase + s.step);
        positions[(size_t) n] = juce::jlimit (-1.0f, 1.0f, s.pan + s.depth * std::sin (twoPi * phase));
    }

    for (int n = 0; n < count; ++n)
        gains[(size_t) n] = gainsFor (positions[(size_t) n]);
}
