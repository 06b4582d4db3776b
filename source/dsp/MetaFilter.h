#pragma once

#include "ChainControls.h"
#include "StageFilters.h"

/**
    The resonant low-/high-/band-pass filter on both channels, with a block-rate sine LFO and a peak
    envelope follower on its cutoff.

    Thread rules: audio thread (or while no block runs). The coefficients are designed by
    blockStep() at every block start, from the block's own settings.
*/
class MetaFilter
{
public:
    enum class Type
    {
        lowPass,
        highPass,
        bandPass
    };

    /** Block values the filter reads (plain parameter values). */
    struct Settings
    {
        float cutoffHz = 1000.0f;
        float resonance = 0.707f;
        float lfoRateHz = 0.5f;
        float lfoDepth = 0.0f;
        float type = 0.0f;
        float envelopeAmount = 0.0f;

        bool on = false;         // the filter runs on the pair
        bool envelopeOn = false; // the follower runs (above 0.001)
        float attack = 0.0f, release = 0.0f;

        static Settings from (const ChainControls& c, float sampleRate) noexcept;
    };

    /** Type by thirds of the 0..1 type control: below 0.33 low-pass, below 0.66 high-pass, else band-pass. */
    static Type typeFor (float typeControl) noexcept;

    /** Coefficients for a cutoff (Hz) and Q; both are clamped here (20 Hz..20 kHz below Nyquist, Q 0.1..20).
     */
    static BiquadCoefficients design (double sampleRate, float cutoffHz, float q, Type type) noexcept;

    /** Clears both filters' states; keeps coefficients. */
    void reset() noexcept;

    /** LFO phase and envelope back to 0. */
    void resetModulation() noexcept;

    /** Audio thread, once per block: advances the LFO by the block's duration and installs the
        modulated coefficients (also for zero-sample blocks and while the filter is switched off). */
    void blockStep (const Settings& s, int numSamples, double sampleRate) noexcept;

    /** Envelope coefficients for 5 ms attack and 80 ms release at a sample rate. */
    static float attackCoefficient (double sampleRate) noexcept;
    static float releaseCoefficient (double sampleRate) noexcept;

    /** Audio thread, per sample while the envelope is on: one-pole peak follower. */
    void followEnvelope (float l, float r, float attack, float release) noexcept
    {
        const auto peak = std::max (std::abs (l), std::abs (r));
        const auto k = peak > envelope ? attack : release;
        envelope = (1.0f - k) * peak + k * envelope;
    }

    /** Audio thread, per sample while the filter switch is on. */
    void process (float& l, float& r) noexcept { filter.process (l, r); }

    float getLfoPhase() const noexcept { return lfoPhase; }
    float getEnvelope() const noexcept { return envelope; }
    std::array<float, 5> getInstalled() const noexcept { return filter.getNormalised(); }

private:
    void install (const BiquadCoefficients& c) noexcept;

    StereoBiquad filter; // the left and right filters, with the same coefficients

    // What blockStep last designed, while it is still what is installed: a block whose cutoff,
    // resonance, type and rate are the same keeps those coefficients rather than design them again.
    struct Design
    {
        double sampleRate = 0.0;
        float cutoffHz = 0.0f, q = 0.0f;
        Type type = Type::lowPass;
    };

    Design stepped;
    bool steppedInstalled = false;

    float lfoPhase = 0.0f; // 0..1
    float envelope = 0.0f; // linear peak level
};
