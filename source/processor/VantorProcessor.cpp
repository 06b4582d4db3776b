#include "VantorProcessor.h"

#include "dsp/BitCrusher.h"

namespace
{
constexpr float sqrtTwo = 1.4142135f;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

/** True when a and b differ by no more than float round-off: within epsilon of the larger
    magnitude, or both (nearly) zero. The framework's own test scales by the larger signed value,
    so for two negative values it would accept only exact equality. */
bool withinRoundOff (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference < std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

/** The framework's plain-value assignment, skipped when the value is the current one within float
    round-off, so that round-off never notifies the host. */
void assignFloat (juce::AudioParameterFloat& p, float value)
{
    if (! withinRoundOff (p.get(), value))
        p = value;
}
/** position modulo length, for a position at or past the end. One subtraction covers ordinary
    steps; a step of many lengths (a short sample with a very high file rate) takes one fmod
    instead of a loop as long as the step. Both are exact (integer length, positions below 2^53),
    so this equals subtracting the length until the position is inside. */
double wrapSamplePosition (double position, int length) noexcept
{
    position -= length;
    return position < length ? position : std::fmod (position, (double) length);
}
} // namespace


VantorProcessor::VantorProcessor (EditorFactory makeEditor)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      editorFactory (makeEditor)
{
    for (auto& bin : spectrumBins)
        bin.store (0.0f, std::memory_order_relaxed);

    for (auto& s : scopeBuffer)
        s.store (0.0f, std::memory_order_relaxed);

    for (size_t j = 0; j < fftWindow.size(); ++j)
        fftWindow[j] = 0.5f * (1.0f - std::cos (twoPi * (float) j / (float) (fftSize - 1)));

    formatManager.registerBasicFormats();

    for (size_t i = 0; i < slotValues.size(); ++i)
        slotValues[i].store (initialSlotValues[i], std::memory_order_relaxed);

    createParameters();
}

VantorProcessor::~VantorProcessor() = default;

void VantorProcessor::createParameters()
{
    for (const auto& info : parameterTable)
    {
        const juce::ParameterID id { info.id, 0 };

        switch (info.kind)
        {
            case ParameterKind::integer:
            {
                auto p = std::make_unique<juce::AudioParameterInt> (id, info.name, (int) info.minValue,
                                                                     (int) info.maxValue, (int) info.defaultValue);
                modeParam = p.get();
                addParameter (p.release());
                break;
            }
            case ParameterKind::toggle:
            {
                auto p = std::make_unique<juce::AudioParameterBool> (id, info.name, info.defaultValue > 0.5f);
                (info.slot == Slot::freeze ? freezeParam : reverseParam) = p.get();
                addParameter (p.release());
                break;
            }
            case ParameterKind::floating:
            {
                auto p = std::make_unique<juce::AudioParameterFloat> (id, info.name, info.minValue, info.maxValue,
                                                                       info.defaultValue);
                auto* raw = p.get();
                addParameter (p.release());

                switch (info.slot)
                {
                    case Slot::amount: amountParam = raw; break;
                    case Slot::rate: rateParam = raw; break;
                    case Slot::crush: crushParam = raw; break;
                    case Slot::pitch: pitchParam = raw; break;
                    case Slot::dryWet: drywetParam = raw; break;
                    case Slot::gain: gainParam = raw; break;
                    default: slotParams[(size_t) info.slot] = raw; break;
                }
                break;
            }
        }
    }
}

//==============================================================================
const juce::String VantorProcessor::getName() const
{
    return JucePlugin_Name;
}

const juce::String VantorProcessor::getProgramName (int index)
{
    // One unnamed program would show as a blank entry in hosts and fails VST3 validation.
    return index == 0 ? "Default" : juce::String();
}

double VantorProcessor::getTailLengthSeconds() const
{
    // A loaded sample loops for as long as the processor runs.
    return sampleEnabled.load() ? 3600.0 : 0.0;
}

bool VantorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::stereo() && out != juce::AudioChannelSet::mono())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    return in.size() == 0 || in == out;
}

juce::AudioProcessorEditor* VantorProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

juce::RangedAudioParameter* VantorProcessor::getParameterById (const juce::String& id) const
{
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;

    return nullptr;
}

void VantorProcessor::setParameterById (const juce::String& id, float plainValue)
{
    if (auto* p = getParameterById (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

//==============================================================================
float VantorProcessor::getSlotValue (int index) const noexcept
{
    if (index < 0 || index >= numSlots)
        return 0.0f;

    return readSlot (slotValues[(size_t) index]);
}

void VantorProcessor::assignParameter (int slot, float value)
{
    switch (slot)
    {
        case Slot::amount: if (amountParam != nullptr) assignFloat (*amountParam, value); break;
        case Slot::rate: if (rateParam != nullptr) assignFloat (*rateParam, value); break;
        case Slot::crush: if (crushParam != nullptr) assignFloat (*crushParam, value); break;
        case Slot::pitch: if (pitchParam != nullptr) assignFloat (*pitchParam, value); break;
        case Slot::gain: if (gainParam != nullptr) assignFloat (*gainParam, value); break;
        case Slot::dryWet: if (drywetParam != nullptr) assignFloat (*drywetParam, value); break;
        case Slot::mode: if (modeParam != nullptr) *modeParam = glitchModeFrom (value); break;
        case Slot::freeze: if (freezeParam != nullptr) *freezeParam = value > 0.5f; break;
        case Slot::reverse: if (reverseParam != nullptr) *reverseParam = value > 0.5f; break;
        default:
            if (auto* p = slotParams[(size_t) slot])
                assignFloat (*p, value);
            break;
    }
}

void VantorProcessor::writeSlot (int index, float value)
{
    // A value that is not finite would poison the chain; it is ignored, as a restore ignores it.
    if (index < 0 || index >= numSlots || ! std::isfinite (value))
        return;

    slotValues[(size_t) index].store (value, std::memory_order_relaxed);
    assignParameter (index, value);
}

void VantorProcessor::setSlotValue (int index, float value)
{
    if (index < 0 || index >= numSlots)
        return;

    writeSlot (index, value);

    if (! prepared.load())
        return;

    if (index == Slot::cutoff || index == Slot::resonance || index == Slot::filterType)
        updateMetaFilter();
    else if (index >= Slot::bandFreq1 && index <= Slot::bandWidth1 + 3)
        updateBandFilters();
}

//==============================================================================
void VantorProcessor::updateMetaFilter()
{
    if (! prepared.load())
        return;

    metaFilter.post (MetaFilter::design (currentSampleRate.load(), readSlot (slotValues[Slot::cutoff]),
                                         readSlot (slotValues[Slot::resonance]),
                                         MetaFilter::typeFor (readSlot (slotValues[Slot::filterType]))));
}

namespace
{
SpatialBands::Settings bandSettingsFrom (const std::array<std::atomic<float>, numSlots>& slots)
{
    SpatialBands::Settings s;

    for (size_t b = 0; b < SpatialBands::numBands; ++b)
    {
        s.frequenciesHz[b] = slots[Slot::bandFreq1 + b].load (std::memory_order_relaxed);
        s.widths[b] = slots[Slot::bandWidth1 + b].load (std::memory_order_relaxed);
    }

    return s;
}
} // namespace

void VantorProcessor::updateBandFilters()
{
    if (! prepared.load())
        return;

    spatialBands.post (SpatialBands::design (currentSampleRate.load(), bandSettingsFrom (slotValues)));
}

//==============================================================================
void VantorProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);

    metaFilter.reset();
    spatialBands.reset();

    const auto window = juce::jlimit (256, 4096, (int) (sampleRate * 0.04));

    pitchShifter.setWindowSize (window);
    pitchShifter.reset();

    const auto grainSize = juce::jlimit (256, 8192, (int) (sampleRate * 0.06));
    grainDelay.setGrainSize (grainSize);
    // The lines hold what a grain can read: the longest grain time and spray (50 ms) behind the
    // writer, the grain's own length, and as much again for a grain that reads at half speed.
    // setLineSize also resets.
    const auto longestGrainTime = slotParams[Slot::grainTime] != nullptr ? slotParams[Slot::grainTime]->range.end : 1000.0f;
    grainDelay.setLineSize (sampleRate * (longestGrainTime * 0.001 + 0.05) + 2.0 * grainSize + 4.0);

    panPhase = 0.0f;
    fftFifo.fill (0.0f);
    fftFifoIndex = 0;
    metaFilter.resetModulation();
    glitch.prepare();

    prepared.store (true);
    updateMetaFilter();
    updateBandFilters();
}

void VantorProcessor::releaseResources()
{
    metaFilter.reset();
    spatialBands.reset();

    pitchShifter.reset();
    grainDelay.reset();

    prepared.store (false);
}

//==============================================================================
void VantorProcessor::snapshotParameters()
{
    auto store = [this] (int slot, float v) { slotValues[(size_t) slot].store (v, std::memory_order_relaxed); };

    // A host can hand a parameter NaN as its normalised value, and the framework keeps it; the slot
    // then keeps its value, brought into the parameter's range, rather than feed NaN to the chain.
    auto storeFloat = [this, &store] (int slot, const juce::AudioParameterFloat* p)
    {
        if (p == nullptr)
            return;

        const auto v = p->get();
        store (slot, v == v ? v : juce::jlimit (p->range.start, p->range.end, readSlot (slotValues[(size_t) slot])));
    };

    storeFloat (Slot::amount, amountParam);
    storeFloat (Slot::rate, rateParam);

    const auto division = syncDivision.load (std::memory_order_relaxed);
    const auto bpm = hostBpm.load (std::memory_order_relaxed);

    if (division >= 0 && division < (int) syncDivisionFactors.size() && bpm > 0.0f)
        store (Slot::rate, bpm / 60.0f * syncDivisionFactors[(size_t) division]);

    storeFloat (Slot::crush, crushParam);
    storeFloat (Slot::pitch, pitchParam);
    storeFloat (Slot::dryWet, drywetParam);
    storeFloat (Slot::gain, gainParam);

    if (modeParam != nullptr)
        store (Slot::mode, (float) modeParam->get());

    if (freezeParam != nullptr)
        store (Slot::freeze, freezeParam->get() ? 1.0f : 0.0f);

    if (reverseParam != nullptr)
        store (Slot::reverse, reverseParam->get() ? 1.0f : 0.0f);

    for (size_t k = 0; k < slotParams.size(); ++k)
        storeFloat ((int) k, slotParams[k]);
}

void VantorProcessor::readMidi (const juce::MidiBuffer& midi)
{
    // Raw bytes: building MidiMessage objects could allocate for long system-exclusive events.
    for (const auto event : midi)
    {
        if (event.numBytes < 3)
            continue;

        const auto status = event.data[0] & 0xf0;
        const auto data1 = event.data[1];
        const auto data2 = event.data[2];

        if (status == 0x90 && data2 > 0)
        {
            triggerRequested.store (true);
        }
        else if (status == 0xb0)
        {
            const auto v = (float) data2 / 127.0f;

            if (data1 == 1)
                slotValues[Slot::amount].store (v, std::memory_order_relaxed);
            else if (data1 == 7)
                slotValues[Slot::dryWet].store (v, std::memory_order_relaxed);
            else if (data1 == 74)
                slotValues[Slot::rate].store (0.1f * std::pow (100.0f, v), std::memory_order_relaxed);
        }
    }
}

VantorProcessor::BlockValues VantorProcessor::deriveBlockValues() const
{
    const auto slot = [this] (int k) { return readSlot (slotValues[(size_t) k]); };
    const auto sr = (float) currentSampleRate.load (std::memory_order_relaxed);
    BlockValues b;

    auto& g = b.glitch;
    g.sampleRate = sr;
    g.amount = slot (Slot::amount);
    g.rate = slot (Slot::rate);
    g.mode = glitchModeFrom (slot (Slot::mode));
    g.freeze = slot (Slot::freeze) > 0.5f;
    g.reverse = slot (Slot::reverse) > 0.5f;
    g.autoTriggerOn = slot (Slot::autoTriggerOn) > 0.5f;
    g.autoTriggerBlocked = slot (Slot::autoTriggerBlock) > 0.5f;
    g.derive();

    const auto crush = slot (Slot::crush);
    b.crushOn = crush > BitCrusher::threshold;
    b.crushSteps = BitCrusher::stepsFor (crush);
    b.crushStepSize = 1.0f / b.crushSteps;

    const auto pitch = slot (Slot::pitch);
    b.pitchOn = std::abs (pitch) > 0.05f;
    b.pitchRatio = std::exp2 (pitch / 12.0f);

    b.filterOn = slot (Slot::filterOn) > 0.5f;
    b.envelopeOn = slot (Slot::envelopeAmount) > 0.001f;
    b.attack = MetaFilter::attackCoefficient (sr);
    b.release = MetaFilter::releaseCoefficient (sr);

    b.dryWet = slot (Slot::dryWet);
    const auto gainDb = slot (Slot::gain);
    b.outputGain = gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;
    b.widthScale = SpatialBands::widthScale (bandSettingsFrom (slotValues));

    b.grainMix = slot (Slot::grainMix);
    b.grainOn = b.grainMix > 0.001f;
    b.grainDelay = juce::jlimit (1.0f, 524284.0f, slot (Slot::grainTime) * 0.001f * sr);
    b.grainFeedback = juce::jlimit (0.0f, 0.95f, slot (Slot::grainFeedback));
    b.grainRatio = std::exp2 (slot (Slot::grainPitch) / 12.0f);
    b.grainSpray = juce::jlimit (0.0f, 1.0f, slot (Slot::grainSpray)) * 0.05f * sr;

    b.pan = juce::jlimit (-1.0f, 1.0f, slot (Slot::pan));
    b.panDepth = juce::jlimit (0.0f, 1.0f, slot (Slot::panDepth));
    b.panStep = slot (Slot::panRate) / sr;
    return b;
}

void VantorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto stereo = numChannels == 2;

    for (auto ch = numChannels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm.store ((float) *bpm, std::memory_order_relaxed);

    snapshotParameters();

    const auto sr = currentSampleRate.load (std::memory_order_relaxed);

    // The band filters follow the slot table at every block; a set handed over by another thread
    // since the last block is superseded here.
    spatialBands.collectPosted();

    if (prepared.load (std::memory_order_relaxed))
        spatialBands.follow (sr, bandSettingsFrom (slotValues));

    readMidi (midiMessages);

    // The loader swaps the sample under the lock: its size and rate are read only while it is held.
    const auto sampleLocked = sampleLock.tryEnter();
    const auto sampleLength = sampleLocked ? sampleBuffer.getNumSamples() : 0;
    const auto sampleChannels = sampleLocked ? sampleBuffer.getNumChannels() : 0;
    const auto sampleStep = sampleLocked ? sampleFileRate / sr : 0.0;
    const auto samplePlaying = sampleLocked && sampleLoaded.load() && sampleEnabled.load() && sampleLength > 0
                               && sampleChannels > 0 && sampleStep > 0.0 && std::isfinite (sampleStep);

    metaFilter.collectPosted();
    MetaFilter::Settings filterSettings;
    filterSettings.cutoffHz = readSlot (slotValues[Slot::cutoff]);
    filterSettings.resonance = readSlot (slotValues[Slot::resonance]);
    filterSettings.lfoRateHz = readSlot (slotValues[Slot::lfoRate]);
    filterSettings.lfoDepth = readSlot (slotValues[Slot::lfoDepth]);
    filterSettings.type = readSlot (slotValues[Slot::filterType]);
    filterSettings.envelopeAmount = readSlot (slotValues[Slot::envelopeAmount]);
    metaFilter.blockStep (filterSettings, numSamples, sr);

    // Kept in the processor rather than on the stack: the sample loop reads it throughout, and
    // where it lies then no longer depends on the calling thread's stack.
    blockValues = deriveBlockValues();
    const auto& b = blockValues;

    if (triggerRequested.exchange (false))
        glitch.startEvent (b.glitch, random);

    if (numChannels > 0)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = stereo ? buffer.getWritePointer (1) : nullptr;
        spectrumShown = spectrumViewers.load (std::memory_order_relaxed) > 0;

        const auto followEnvelope = [this, &b] (float l, float r)
        {
            if (b.envelopeOn)
                metaFilter.followEnvelope (l, r, b.attack, b.release);
        };

        for (int i = 0; i < numSamples; ++i)
        {
            const auto chunkIndex = i % panChunkSize;

            if (chunkIndex == 0)
                computePanGains (b, std::min (panChunkSize, numSamples - i));

            auto l = left[i];
            auto r = stereo ? right[i] : l;

            if (samplePlaying)
            {
                const auto k0 = (int) samplePosition;
                const auto k1 = k0 + 1 >= sampleLength ? 0 : k0 + 1;
                const auto f = (float) (samplePosition - k0);

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    const auto* s = sampleBuffer.getReadPointer (std::min (ch, sampleChannels - 1));
                    const auto v = s[k0] + f * (s[k1] - s[k0]);
                    (ch == 0 ? l : r) += v;
                }

                samplePosition += sampleStep;

                if (samplePosition >= sampleLength)
                    samplePosition = wrapSamplePosition (samplePosition, sampleLength);
            }

            const auto dryL = l, dryR = r;

            glitch.process (l, r, b.glitch, holdActive, random, followEnvelope);

            if (b.crushOn)
            {
                l = BitCrusher::process (l, b.crushSteps, b.crushStepSize);
                r = BitCrusher::process (r, b.crushSteps, b.crushStepSize);
            }

            if (b.pitchOn)
                pitchShifter.process (l, r, b.pitchRatio);

            if (b.filterOn)
                metaFilter.process (l, r);

            if (stereo)
                spatialBands.process (l, r, b.widthScale);
            else
                r = l;

            if (b.grainOn)
            {
                auto gl = l, gr = r;
                grainDelay.process (gl, gr, b.grainDelay, b.grainFeedback, b.grainRatio, b.grainSpray, random);
                l = (1.0f - b.grainMix) * l + b.grainMix * gl;
                r = (1.0f - b.grainMix) * r + b.grainMix * gr;
            }

            if (const auto& gains = panGains[(size_t) chunkIndex]; gains.applies)
            {
                l = l * gains.left * sqrtTwo;
                r = r * gains.right * sqrtTwo;
            }

            if (b.dryWet < 0.999f)
            {
                l = (1.0f - b.dryWet) * dryL + b.dryWet * l;
                r = (1.0f - b.dryWet) * dryR + b.dryWet * r;
            }

            l *= b.outputGain;
            r *= b.outputGain;

            left[i] = l;

            if (stereo)
                right[i] = r;

            const auto mono = (l + r) * 0.5f;
            scopeBuffer[(size_t) scopeWritePos].store (mono, std::memory_order_relaxed);
            scopeWritePos = (scopeWritePos + 1) % scopeSize;

            fftFifo[(size_t) fftFifoIndex] = mono;

            if (++fftFifoIndex == fftSize)
            {
                if (spectrumShown)
                    runSpectrumFrame();

                fftFifoIndex = 0;
            }
        }
    }

    if (sampleLocked)
        sampleLock.exit();
}

void VantorProcessor::computePanGains (const BlockValues& b, int count) noexcept
{
    const auto gainsFor = [] (float p)
    {
        PanGains g;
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
    if (! (b.panDepth > 0.001f))
    {
        std::fill_n (panGains.begin(), count, gainsFor (b.pan));
        return;
    }

    // The positions first, then their gains: each loop keeps little alive across its one library
    // call per sample.
    std::array<float, panChunkSize> positions;

    for (int n = 0; n < count; ++n)
    {
        panPhase += b.panStep;

        while (panPhase > 1.0f)
            panPhase -= 1.0f;

        positions[(size_t) n] = juce::jlimit (-1.0f, 1.0f, b.pan + b.panDepth * std::sin (twoPi * panPhase));
    }

    for (int n = 0; n < count; ++n)
        panGains[(size_t) n] = gainsFor (positions[(size_t) n]);
}

void VantorProcessor::runSpectrumFrame() noexcept
{
    auto* input = spectrumTransform.input();

    for (size_t j = 0; j < (size_t) fftSize; ++j)
        input[j] = fftFifo[j] * fftWindow[j];

    // Only bins 0..511 are used: the transform's non-negative half, as interleaved (re, im) pairs.
    spectrumTransform.perform();
    const auto* fftData = spectrumTransform.output();

    // The level of |X| / fftSize in dB, floored at -80 dB. From the power it is
    // 10 log10 (re² + im²) - 20 log10 (fftSize): one logarithm and no square root per bin, the
    // same level to float rounding; below the floor no logarithm is needed at all.
    constexpr float floorDb = -80.0f;
    const auto sizeDb = 20.0f * std::log10 ((float) fftSize);
    constexpr float floorMagnitude = 1.0e-4f * (float) fftSize; // -80 dB, times the transform's gain
    constexpr float floorPower = floorMagnitude * floorMagnitude;

    for (size_t bin = 0; bin < (size_t) spectrumSize; ++bin)
    {
        const auto re = fftData[2 * bin], im = fftData[2 * bin + 1];
        const auto power = re * re + im * im;
        const auto level = power > floorPower ? std::max (10.0f * std::log10 (power) - sizeDb, floorDb) : floorDb;
        spectrumBins[bin].store (juce::jlimit (0.0f, 1.0f, (level - floorDb) / -floorDb), std::memory_order_relaxed);
    }

    spectrumReady.store (true, std::memory_order_release);
}
