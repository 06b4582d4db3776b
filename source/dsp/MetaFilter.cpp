/*
 * Turns a block's controls into one set of biquad coefficients shared by both channels. blockStep
 * moves the LFO and installs the design; the per-sample calls in the header then filter the pair
 * and update the envelope. That envelope reaches the cutoff only at the next blockStep, so it acts
 * in block steps.
 */
#include "MetaFilter.h"
#include "Phase.h"

MetaFilter::Settings MetaFilter::Settings::from (const ChainControls& c, float sampleRate) noexcept
{
    Settings s;
    s.cutoffHz = c.cutoffHz;
    s.resonance = c.resonance;
    s.lfoRateHz = c.lfoRateHz;
    s.lfoDepth = c.lfoDepth;
    s.type = c.filterType;
    s.envelopeAmount = c.envelopeAmount;
    s.on = c.filterOn;
    s.envelopeOn = c.envelopeAmount > 0.001f;
    s.attack = attackCoefficient (sampleRate);
    s.release = releaseCoefficient (sampleRate);
    return s;
}

MetaFilter::Type MetaFilter::typeFor (float typeControl) noexcept
{
    if (typeControl < 0.33f)
        return Type::lowPass;

    return typeControl < 0.66f ? Type::highPass : Type::bandPass;
}

BiquadCoefficients MetaFilter::design (double sampleRate, float cutoffHz, float q, Type type) noexcept
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto f = clampFilterFrequency (cutoffHz, sampleRate);
    q = juce::jlimit (0.1f, 20.0f, q);

    switch (type)
    {
        case Type::highPass:
            return Maker::makeHighPass (sampleRate, f, q);
        case Type::bandPass:
            return Maker::makeBandPass (sampleRate, f, q);
        case Type::lowPass:
        default:
            return Maker::makeLowPass (sampleRate, f, q);
    }
}

void MetaFilter::reset() noexcept
{
    filter.reset();
}

void MetaFilter::resetModulation() noexcept
{
    lfoPhase = 0.0f;
    envelope = 0.0f;
}

void MetaFilter::blockStep (const Settings& s, int numSamples, double sampleRate) noexcept
{
    lfoPhase = wrapPhase (lfoPhase + s.lfoRateHz * (float) numSamples / (float) sampleRate);

    const auto lfo = std::sin (juce::MathConstants<float>::twoPi * lfoPhase);
    // An envelope of 0.5 with amount 1 gives exp2 (2), four times the cutoff; at depth 1 the LFO
    // swings it between 0 and double.
    const auto cutoff =
        s.cutoffHz * (1.0f + lfo * s.lfoDepth) * std::exp2 (envelope * s.envelopeAmount * 4.0f);
    const Design wanted{sampleRate, cutoff, s.resonance, typeFor (s.type)};

    // The cutoff is compared before design() clamps it, so a sweep past the limits still designs
    // again; a NaN never compares equal and does too.
    if (steppedInstalled && wanted.sampleRate == stepped.sampleRate && wanted.cutoffHz == stepped.cutoffHz &&
        wanted.q == stepped.q && wanted.type == stepped.type)
        return;

    install (design (sampleRate, cutoff, s.resonance, wanted.type));
    stepped = wanted;
    // install() has just cleared this flag, so it is set only afterwards.
    steppedInstalled = true;
}

float MetaFilter::attackCoefficient (double sampleRate) noexcept
{
    // The share of the old envelope kept per sample: at 48 kHz, exp (-1 / 240), about 0.996.
    return std::exp (-1.0f / ((float) sampleRate * 0.005f));
}

float MetaFilter::releaseCoefficient (double sampleRate) noexcept
{
    return std::exp (-1.0f / ((float) sampleRate * 0.08f));
}

void MetaFilter::install (const BiquadCoefficients& c) noexcept
{
    steppedInstalled = false;
    filter.install (c);
}
