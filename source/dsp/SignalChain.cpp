#include "SignalChain.h"

#include <limits>

namespace
{
/** False for NaN and the infinities. */
bool isFinite (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max();
}

float finiteOrZero (float x) noexcept
{
    return isFinite (x) ? x : 0.0f;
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
                           SamplePlayer& sample, const std::atomic<bool>& holdActive, juce::Random& random,
                           SceneCueSource* sceneCues) noexcept
{
    // A block whose optional stages are all off or at rest (the defaults, and any setting that
    // only glitches) runs a loop without their tests; the other blocks test each stage per sample.
    // Both run the same arithmetic in the same order.
    const auto plain = ! s.crusher.on && ! s.pitch.on && ! s.filter.on && ! s.filter.envelopeOn &&
                       ! s.grain.on && ! panner.movesOrPans (s.panner) && s.output.dryWet >= 0.999f &&
                       ! sample.isPlaying();

    // A sample that is not finite (from the host, or in a loaded file) would stay in every
    // filter and delay it reaches: it enters as silence. The host's are made so here, a loaded
    // sample's as it is added.
    if (right != nullptr)
        sanitise (left, right, numSamples);
    else
        sanitise (left, numSamples);

    // The block's draws inline, from the generator's seed, which goes back to it after the
    // samples.
    ChainRandom draws (random.getSeed());
    const auto idle = glitch.staysIdle (s.glitch);
    auto finite =
        sceneCues != nullptr || glitch.inScene()
            ? runScene (left, right, numSamples, numChannels, s, sample, holdActive, draws, sceneCues)
        : plain
            ? (idle ? run<false, true> (left, right, numSamples, numChannels, s, sample, holdActive, draws)
                    : run<false, false> (left, right, numSamples, numChannels, s, sample, holdActive, draws))
            : runStages<false> (left, right, numSamples, numChannels, s, sample, holdActive, draws);

    random.setSeed (draws.getSeed());

    // A stereo block's output goes to the taps here, once it is all there (a one-channel block's
    // right side is the chain's own, so its samples go as they are made).
    if (right != nullptr)
    {
        if (! allFinite (left, right, numSamples))
        {
            for (int i = 0; i < numSamples; ++i)
                finite = keepFinite (left[i], right[i]) && finite;
        }

        taps.pushStereo (left, right, numSamples);
    }

    return finite;
}

bool SignalChain::allFinite (const float* left, const float* right, int numSamples) noexcept
{
    // Both sides in one pass, without an early exit, and counted in an int, so that the loop runs
    // four samples at a time.
    auto notFinite = 0;

    for (int i = 0; i < numSamples; ++i)
        notFinite |= (int) ! isFinite (left[i]) | (int) ! isFinite (right[i]);

    return notFinite == 0;
}

bool SignalChain::keepFinite (float& l, float& r) noexcept
{
    // Finite input can still overflow a stage (a full-scale pair near float's limit, made louder):
    // the host gets silence for that sample, and the caller starts the stages again clean.
    if (isFinite (l) && isFinite (r))
        return true;

    l = r = 0.0f;
    return false;
}

void SignalChain::sanitise (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = finiteOrZero (samples[i]);
}

void SignalChain::sanitise (float* left, float* right, int numSamples) noexcept
{
    // Both sides in one pass.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = finiteOrZero (left[i]);
        right[i] = finiteOrZero (right[i]);
    }
}

bool SignalChain::runScene (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                            SamplePlayer& sample, const std::atomic<bool>& holdActive, ChainRandom& random,
                            SceneCueSource* sceneCues) noexcept
{
    blockCues = sceneCues;
    const auto finite = runStages<true> (left, right, numSamples, numChannels, s, sample, holdActive, random);
    blockCues = nullptr;
    return finite;
}

template <bool scene>
bool SignalChain::runStages (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                             SamplePlayer& sample, const std::atomic<bool>& holdActive,
                             ChainRandom& random) noexcept
{
    // A one-channel block, rarer, runs the loop that tests each stage.
    if (right == nullptr)
        return run<true, false, scene> (left, right, numSamples, numChannels, s, sample, holdActive, random);

    const auto stages =
        (s.pitch.on ? pitchStage : 0u) | (s.filter.on ? filterStage : 0u) | (s.grain.on ? grainStage : 0u);

    switch (stages)
    {
        case 0:
            return run<true, false, scene, 0> (left, right, numSamples, numChannels, s, sample, holdActive,
                                               random);
        case pitchStage:
            return run<true, false, scene, pitchStage> (left, right, numSamples, numChannels, s, sample,
                                                        holdActive, random);
        case filterStage:
            return run<true, false, scene, filterStage> (left, right, numSamples, numChannels, s, sample,
                                                         holdActive, random);
        case pitchStage | filterStage:
            return run<true, false, scene, pitchStage | filterStage> (left, right, numSamples, numChannels, s,
                                                                      sample, holdActive, random);
        case grainStage:
            return run<true, false, scene, grainStage> (left, right, numSamples, numChannels, s, sample,
                                                        holdActive, random);
        case pitchStage | grainStage:
            return run<true, false, scene, pitchStage | grainStage> (left, right, numSamples, numChannels, s,
                                                                     sample, holdActive, random);
        case filterStage | grainStage:
            return run<true, false, scene, filterStage | grainStage> (left, right, numSamples, numChannels, s,
                                                                      sample, holdActive, random);
        default:
            return run<true, false, scene, pitchStage | filterStage | grainStage> (
                left, right, numSamples, numChannels, s, sample, holdActive, random);
    }
}

template <bool optionalStages, bool glitchIdle, bool scene, unsigned stages>
bool SignalChain::run (float* left, float* right, int numSamples, int numChannels, const Settings& s,
                       SamplePlayer& sample, const std::atomic<bool>& holdActive,
                       ChainRandom& random) noexcept
{
    // The block's stage switches, read once: those a specialised loop knows are constants (and
    // its blocks are stereo).
    constexpr auto tested = (stages & testedStages) != 0;
    const auto stereo = ! tested || right != nullptr;
    auto finite = true;
    const auto pitchOn = optionalStages && (tested ? s.pitch.on : (stages & pitchStage) != 0);
    const auto filterOn = optionalStages && (tested ? s.filter.on : (stages & filterStage) != 0);
    const auto grainOn = optionalStages && (tested ? s.grain.on : (stages & grainStage) != 0);
    const auto crusherOn = optionalStages && s.crusher.on;
    const auto envelopeOn = optionalStages && s.filter.envelopeOn;
    const auto samplePlays = optionalStages && sample.isPlaying(); // fixed for the block
    const auto blendsDry = OutputStage::blends (s.output);

    // A scene's cues, taken one ahead: nextCueAt is the sample of the one in hand.
    SceneCue cue;
    auto nextCueAt = std::numeric_limits<int>::max();
    auto* const sceneCues = blockCues;

    if (scene)
    {
        glitch.beginSceneBlock (s.glitch);

        if (sceneCues != nullptr && sceneCues->nextCue (cue))
            nextCueAt = cue.offset;
    }

    const auto followEnvelope = [&] (float l, float r)
    {
        if (envelopeOn)
            metaFilter.followEnvelope (l, r, s.filter.attack, s.filter.release);
    };

    // The samples in the panner's chunks, each chunk's gains worked out ahead of its samples.
    const auto chunkSize = optionalStages ? AutoPanner::chunkSize : numSamples;

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkSize)
    {
        const auto chunkLength = std::min (chunkSize, numSamples - chunkStart);

        if (optionalStages)
            panner.computeGains (s.panner, chunkLength);

        for (int chunkIndex = 0; chunkIndex < chunkLength; ++chunkIndex)
        {
            const auto i = chunkStart + chunkIndex;
            auto l = left[i];
            auto r = stereo ? right[i] : l;

            if (samplePlays)
            {
                sample.addTo (l, r, numChannels);
                l = finiteOrZero (l);
                r = finiteOrZero (r);
            }

            const auto dryL = l, dryR = r;

            // The engine works on a copy of the pair: the pair itself then stays in registers for
            // the stages after it, where the engine's calls that are not inlined would take its
            // address.
            auto el = l, er = r;

            if (scene)
            {
                while (nextCueAt <= i)
                {
                    glitch.applyCue (cue, s.glitch);
                    nextCueAt = sceneCues->nextCue (cue) ? cue.offset : std::numeric_limits<int>::max();
                }

                glitch.processScene (el, er, s.glitch, holdActive, random, followEnvelope);
            }
            else if (glitchIdle)
                glitch.record (el, er);
            else
                glitch.process (el, er, s.glitch, holdActive, random, followEnvelope);

            l = el;
            r = er;

            if (crusherOn)
                BitCrusher::process (l, r, s.crusher);

            if (pitchOn)
                pitchShifter.process (l, r, s.pitch.ratio);

            if (filterOn)
                metaFilter.process (l, r);

            if (stereo)
                spatialBands.process (l, r, s.widthScale);
            else
                r = l;

            if (optionalStages)
            {
                if (grainOn)
                {
                    auto gl = l, gr = r;
                    grainDelay.process (gl, gr, s.grain.delay, s.grain.feedback, s.grain.ratio, s.grain.spray,
                                        random);
                    l = (1.0f - s.grain.mix) * l + s.grain.mix * gl;
                    r = (1.0f - s.grain.mix) * r + s.grain.mix * gr;
                }

                panner.process (l, r, chunkIndex);
                OutputStage::process (l, r, dryL, dryR, s.output, blendsDry);
            }
            else
            {
                OutputStage::applyGain (l, r, s.output);
            }

            if (stereo)
            {
                left[i] = l;
                right[i] = r;
            }
            else
            {
                finite = keepFinite (l, r) && finite;
                left[i] = l;
                taps.push ((l + r) * 0.5f);
            }
        }
    }

    return finite;
}

void SignalChain::resetAfterAFault() noexcept
{
    release();
    metaFilter.resetModulation();
}
