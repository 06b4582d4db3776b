#include "SignalChain.h"

#include <limits>

namespace
{
float finiteOrZero (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}
} // namespace

SignalChain::Settings SignalChain::Settings::from (const ChainControls& c, double sampleRate) noexcept
{
    const auto sr = (float) sampleRate;
    Settings s;
    s.glitch = GlitchEngine::Settings::from (c, sr);
    s.crusher = BitCrusher::Settings::from (c);
    s.pitch = PitchShifter::Settings::from (c);
    s.filter = MetaFilter::Settings::from (c, sr);
    s.bands = SpatialBands::Settings::from (c);
    s.widthScale = SpatialBands::widthScale (s.bands);
    s.grain = GrainDelay::Settings::from (c, sr);
    s.panner = AutoPanner::Settings::from (c, sr);
    s.output = OutputStage::Settings::from (c);
    return s;
}

void SignalChain::prepare (double sampleRate, float longestGrainDelayMs)
{
    metaFilter.reset();
    spatialBands.reset();
    pitchShifter.prepare (sampleRate);
    grainDelay.prepare (sampleRate, longestGrainDelayMs);
    panner.reset();
    taps.reset();
    metaFilter.resetModulation();
    glitch.reset();
}

void SignalChain::release() noexcept
{
    metaFilter.reset();
    spatialBands.reset();
    pitchShifter.reset();
    grainDelay.reset();
}

void SignalChain::beginBlock (const Settings& s, int numSamples, double sampleRate, bool bandsFollow) noexcept
{
    if (bandsFollow)
        spatialBands.follow (sampleRate, s.bands);

    metaFilter.blockStep (s.filter, numSamples, sampleRate);
}

bool SignalChain::process (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                           SamplePlayer& sample, const std::atomic<bool>& holdActive, juce::Random& random) noexcept
{
    const auto stereo = right != nullptr;
    auto finite = true;

    const auto followEnvelope = [this, &s] (float l, float r)
    {
        if (s.filter.envelopeOn)
            metaFilter.followEnvelope (l, r, s.filter.attack, s.filter.release);
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto chunkIndex = i % AutoPanner::chunkSize;

        if (chunkIndex == 0)
            panner.computeGains (s.panner, std::min (AutoPanner::chunkSize, numSamples - i));

        auto l = left[i];
        auto r = stereo ? right[i] : l;

        sample.addTo (l, r, numChannels);

        // A sample that is not finite (from the host, or in a loaded file) would stay in every
        // filter and delay it reaches: it enters as silence.
        l = finiteOrZero (l);
        r = finiteOrZero (r);

        const auto dryL = l, dryR = r;

        glitch.process (l, r, s.glitch, holdActive, random, followEnvelope);

        if (s.crusher.on)
            BitCrusher::process (l, r, s.crusher);

        if (s.pitch.on)
            pitchShifter.process (l, r, s.pitch.ratio);

        if (s.filter.on)
            metaFilter.process (l, r);

        if (stereo)
            spatialBands.process (l, r, s.widthScale);
        else
            r = l;

        if (s.grain.on)
        {
            auto gl = l, gr = r;
            grainDelay.process (gl, gr, s.grain.delay, s.grain.feedback, s.grain.ratio, s.grain.spray, random);
            l = (1.0f - s.grain.mix) * l + s.grain.mix * gl;
            r = (1.0f - s.grain.mix) * r + s.grain.mix * gr;
        }

        AutoPanner::process (l, r, panner.gainsAt (chunkIndex));
        OutputStage::process (l, r, dryL, dryR, s.output);

        // Finite input can still overflow a stage (a full-scale pair near float's limit, made
        // louder): the host gets silence for that sample, and the stages start again clean.
        if (! (std::abs (l) <= std::numeric_limits<float>::max() && std::abs (r) <= std::numeric_limits<float>::max()))
        {
            l = r = 0.0f;
            finite = false;
        }

        left[i] = l;

        if (stereo)
            right[i] = r;

        taps.push ((l + r) * 0.5f);
    }

    return finite;
}

void SignalChain::resetAfterAFault() noexcept
{
    metaFilter.reset();
    metaFilter.resetModulation();
    spatialBands.reset();
    pitchShifter.reset();
    grainDelay.reset();
}
