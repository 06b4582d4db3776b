#include "AutoPanner.h"

#include "Phase.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

AutoPanner::Settings AutoPanner::Settings::from (const ChainControls& c, float sampleRate) noexcept
{
    Settings s;
    s.pan = juce::jlimit (-1.0f, 1.0f, c.pan);
    s.depth = juce::jlimit (0.0f, 1.0f, c.panDepth);
    s.step = c.panRateHz / sampleRate;
    return s;
}

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

// Below 0.0001 from the centre the pair passes unchanged.
constexpr float centre = 0.0001f;

/** sin (2π x) for x in [-0.25, 0.25]: the odd series in t = 2π x to t^11, within 6e-8 of the
    sine there before float rounding. */
float sineOfQuarterCycle (float x) noexcept
{
    const auto t = twoPi * x;
    const auto t2 = t * t;
    return t * (1.0f +
                t2 * (-1.0f / 6.0f +
                      t2 * (1.0f / 120.0f +
                            t2 * (-1.0f / 5040.0f + t2 * (1.0f / 362880.0f + t2 * (-1.0f / 39916800.0f))))));
}

/** sin (2π phase) for a phase in [0, 1], by the sine's symmetries, without a branch:
    sin 2π phase = -sin 2π u for u = phase - 1/2 in [-1/2, 1/2], and sin 2π u = sin 2π (1/2 - u). */
float sineOfCycle (float phase) noexcept
{
    const auto u = phase - 0.5f;
    const auto a = std::abs (u);
    return -sineOfQuarterCycle (std::copysign (std::min (a, 0.5f - a), u));
}

/** sin t for t in [0, π/2], by the odd series to t^13: within 1e-7 of the sine there, and close
    in proportion near 0, where a hard-panned side's small gain needs it. */
float sineOfQuarterTurn (float t) noexcept
{
    const auto t2 = t * t;
    return t * (1.0f + t2 * (-1.0f / 6.0f +
                             t2 * (1.0f / 120.0f +
                                   t2 * (-1.0f / 5040.0f +
                                         t2 * (1.0f / 362880.0f +
                                               t2 * (-1.0f / 39916800.0f + t2 * (1.0f / 6227020800.0f)))))));
}

/** The constant-power law's gains for a pan position p in [-1, 1]: the cosine and sine of the angle
    (p + 1) π/4, each as the sine of its own angle in [0, π/2] (the cosine's is (1 - p) π/4). */
void gainsOf (float p, float& left, float& right) noexcept
{
    left = sineOfQuarterTurn ((1.0f - p) * pi * 0.25f);
    right = sineOfQuarterTurn ((p + 1.0f) * pi * 0.25f);
}

/** True for 0..1 (not -0): the bits of such a float compare as its value does, and those of any
    other (negative, -0, past 1, NaN) compare higher. */
bool withinOneCycle (float phase) noexcept
{
    constexpr std::uint32_t oneBits = 0x3f800000; // the float 1.0f
    std::uint32_t bits;
    std::memcpy (&bits, &phase, sizeof (bits));
    return bits <= oneBits;
}

/** The phases of count steps from phase, into phases; returns the last. Four steps at a time
    while none leaves 0..1, where wrapPhase returns its phase as it is: steps of one sign move the
    phase one way, so the four lie between the first and the last. A group that leaves (or meets
    NaN) goes step by step, as every step did before. */
float stepPhases (float phase, float step, float* phases, int count) noexcept
{
    auto n = 0;

    for (; n + 4 <= count; n += 4)
    {
        const auto p0 = phase + step;
        const auto p1 = p0 + step;
        const auto p2 = p1 + step;
        const auto p3 = p2 + step;

        if (withinOneCycle (p0) && withinOneCycle (p3))
        {
            phases[n] = p0;
            phases[n + 1] = p1;
            phases[n + 2] = p2;
            phases[n + 3] = p3;
            phase = p3;
            continue;
        }

        for (int k = n; k < n + 4; ++k)
        {
            phase = wrapPhase (phase + step);
            phases[k] = phase;
        }
    }

    for (; n < count; ++n)
    {
        phase = wrapPhase (phase + step);
        phases[n] = phase;
    }

    return phase;
}
} // namespace

void AutoPanner::computeGains (const Settings& s, int count) noexcept
{
    // Without the LFO the position holds still, and so do its gains: worked out once, by the
    // library.
    if (! (s.depth > 0.001f))
    {
        const auto applying = std::abs (s.pan) > centre;
        auto left = 1.0f, right = 1.0f;

        if (applying)
        {
            const auto a = (s.pan + 1.0f) * pi * 0.25f;
            left = std::cos (a);
            right = std::sin (a);
        }

        std::fill_n (applies.begin(), count, applying ? 1 : 0);
        std::fill_n (leftGains.begin(), count, left);
        std::fill_n (rightGains.begin(), count, right);
        return;
    }

    // The phases one after the other; then the positions and their gains four at a time, from
    // series within 1e-6 of the library's functions.
    std::array<float, chunkSize> phases, positions;

    phase = stepPhases (phase, s.step, phases.data(), count);

    // Each loop on its own, so that each runs four samples at a time.
    for (int n = 0; n < count; ++n)
        positions[(size_t) n] =
            std::min (1.0f, std::max (-1.0f, s.pan + s.depth * sineOfCycle (phases[(size_t) n])));

    for (int n = 0; n < count; ++n)
        gainsOf (positions[(size_t) n], leftGains[(size_t) n], rightGains[(size_t) n]);

    for (int n = 0; n < count; ++n)
        applies[(size_t) n] = std::abs (positions[(size_t) n]) > centre ? 1 : 0;

    auto nearCentre = 0;

    for (int n = 0; n < count; ++n)
        nearCentre |= std::abs (std::abs (positions[(size_t) n]) - centre) < 1.0e-5f ? 1 : 0;

    // Whether a sample passes unchanged is decided on the position the library's sine gives, as it
    // always was: the series decides alone only where it cannot fall on the other side.
    if (nearCentre != 0)
    {
        for (int n = 0; n < count; ++n)
        {
            const auto k = (size_t) n;

            if (std::abs (std::abs (positions[k]) - centre) < 1.0e-5f)
            {
                const auto exact = juce::jlimit (-1.0f, 1.0f, s.pan + s.depth * std::sin (twoPi * phases[k]));
                applies[k] = std::abs (exact) > centre ? 1 : 0;
            }
        }
    }
}
