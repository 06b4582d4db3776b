#include "VantorProcessor.h"

#include "dsp/BitCrusher.h"
#include "dsp/Phase.h"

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

float finiteOrZero (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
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
    {
        slotValues[i].store (initialSlotValues[i], std::memory_order_relaxed);
        restoredSlots[i].store (initialSlotValues[i], std::memory_order_relaxed);
    }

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
                auto*& named = info.slot == Slot::freeze     ? freezeParam
                               : info.slot == Slot::reverse  ? reverseParam
                               : info.slot == Slot::filterOn ? filterParam
                                                             : autoTriggerParam;
                named = p.get();
                addParameter (p.release());
                break;
            }
            case ParameterKind::choice:
            {
                auto p = std::make_unique<juce::AudioParameterChoice> (
                    id, info.name, juce::StringArray (info.choiceNames, info.numChoices), (int) info.defaultValue);
                syncParam = p.get();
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

juce::RangedAudioParameter* VantorProcessor::getSlotParameter (int slot) const noexcept
{
    switch (slot)
    {
        case Slot::amount: return amountParam;
        case Slot::rate: return rateParam;
        case Slot::crush: return crushParam;
        case Slot::pitch: return pitchParam;
        case Slot::gain: return gainParam;
        case Slot::dryWet: return drywetParam;
        case Slot::mode: return modeParam;
        case Slot::freeze: return freezeParam;
        case Slot::reverse: return reverseParam;
        case Slot::filterOn: return filterParam;
        case Slot::autoTriggerOn: return autoTriggerParam;
        default: return slot >= 0 && slot < numSlots ? slotParams[(size_t) slot] : nullptr;
    }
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
        case Slot::filterOn: if (filterParam != nullptr) *filterParam = value > 0.5f; break;
        case Slot::autoTriggerOn: if (autoTriggerParam != nullptr) *autoTriggerParam = value > 0.5f; break;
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
    writeSlot (index, value);
}

namespace
{
SpatialBands::Settings bandSettingsFrom (const std::array<float, numSlots>& slots) noexcept
{
    SpatialBands::Settings s;

    for (size_t b = 0; b < SpatialBands::numBands; ++b)
    {
        s.frequenciesHz[b] = slots[Slot::bandFreq1 + b];
        s.widths[b] = slots[Slot::bandWidth1 + b];
    }

    return s;
}
} // namespace

//==============================================================================
void VantorProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate that is no rate (zero, negative, not finite, or beyond any audio interface's) would
    // make every rate-derived step infinite or every length overflow: the processor keeps the last
    // rate it could use, 44.1 kHz before any.
    constexpr double highestSampleRate = 1.0e6;

    if (sampleRate > 0.0 && sampleRate <= highestSampleRate)
        currentSampleRate.store (sampleRate);

    sampleRate = currentSampleRate.load();

    metaFilter.reset();
    spatialBands.reset();

    const auto window = juce::jlimit (256, 4096, (int) (sampleRate * 0.04));

    pitchShifter.setWindowSize (window);
    pitchShifter.reset();

    grainDelay.setGrainSize (juce::jlimit (256, 8192, (int) (sampleRate * 0.06)));
    grainDelay.reset();

    panPhase = 0.0f;
    fftFifo.fill (0.0f);
    fftData.fill (0.0f);
    fftFifoIndex = 0;
    metaFilter.resetModulation();
    glitch.prepare();

    prepared.store (true);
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
float VantorProcessor::heldValue (int slot, float value) const noexcept
{
    // What the slot's parameter holds once assigned value as assignParameter assigns it: the
    // current value within round-off, else the value clamped and snapped by its range.
    const auto heldByFloat = [value] (const juce::AudioParameterFloat* p)
    { return p == nullptr ? value : withinRoundOff (p->get(), value) ? p->get() : p->convertFrom0to1 (p->convertTo0to1 (value)); };

    switch (slot)
    {
        case Slot::amount: return heldByFloat (amountParam);
        case Slot::rate: return heldByFloat (rateParam);
        case Slot::crush: return heldByFloat (crushParam);
        case Slot::pitch: return heldByFloat (pitchParam);
        case Slot::gain: return heldByFloat (gainParam);
        case Slot::dryWet: return heldByFloat (drywetParam);
        case Slot::mode: return modeParam == nullptr ? value : (float) glitchModeFrom (value);
        case Slot::freeze: return freezeParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::reverse: return reverseParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::filterOn: return filterParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::autoTriggerOn: return autoTriggerParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        default: return heldByFloat (slotParams[(size_t) slot]);
    }
}

void VantorProcessor::readParameters (std::array<float, numSlots>& into) const noexcept
{
    // The slots without a parameter as the table holds them; the others from their parameters.
    for (size_t k = 0; k < into.size(); ++k)
        into[k] = readSlot (slotValues[k]);

    // A host can hand a parameter NaN as its normalised value, and the framework keeps it; the slot
    // then keeps its value, brought into the parameter's range, rather than feed NaN to the chain.
    const auto fromFloat = [&into] (int slot, const juce::AudioParameterFloat* p)
    {
        if (p == nullptr)
            return;

        const auto v = p->get();
        auto& value = into[(size_t) slot];
        value = v == v ? v : juce::jlimit (p->range.start, p->range.end, value);
    };

    fromFloat (Slot::amount, amountParam);
    fromFloat (Slot::rate, rateParam);
    fromFloat (Slot::crush, crushParam);
    fromFloat (Slot::pitch, pitchParam);
    fromFloat (Slot::dryWet, drywetParam);
    fromFloat (Slot::gain, gainParam);

    if (modeParam != nullptr)
        into[Slot::mode] = (float) modeParam->get();

    if (freezeParam != nullptr)
        into[Slot::freeze] = freezeParam->get() ? 1.0f : 0.0f;

    if (reverseParam != nullptr)
        into[Slot::reverse] = reverseParam->get() ? 1.0f : 0.0f;

    if (filterParam != nullptr)
        into[Slot::filterOn] = filterParam->get() ? 1.0f : 0.0f;

    if (autoTriggerParam != nullptr)
        into[Slot::autoTriggerOn] = autoTriggerParam->get() ? 1.0f : 0.0f;

    for (size_t k = 0; k < slotParams.size(); ++k)
        fromFloat ((int) k, slotParams[k]);
}

void VantorProcessor::takeSnapshot (const juce::MidiBuffer& midi) noexcept
{
    // The parameters, or the set of a restore that is assigning them: read whole, or, when
    // restores moved on meanwhile (three times running), the last block's values again.
    std::array<float, numSlots> base;

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = restoreSequence.load (std::memory_order_acquire);
        const auto restoreAssigning = (before & 3u) == 2u;

        if (restoreAssigning)
            for (size_t k = 0; k < base.size(); ++k)
                base[k] = restoredSlots[k].load (std::memory_order_relaxed);
        else
            readParameters (base);

        std::atomic_thread_fence (std::memory_order_acquire);
        const auto after = restoreSequence.load (std::memory_order_relaxed);

        // Read whole when nothing moved, or when what moved did not touch what was read: a restore
        // that only began writing its set assigned no parameter yet, and one that finished
        // assigning leaves its set as it was until the next one begins.
        const auto whole = after == before || (after == before + 1u && (before & 3u) == 0u)
                           || (after == before + 2u && restoreAssigning);

        if (whole)
        {
            baseSlots = base;
            break;
        }
    }

    blockSlots = baseSlots;

    // The "Sync" parameter and syncDivision agree: a change of the parameter (the host's
    // automation, the window's bar) sets the division; a division stored without it (the renderer,
    // a test) holds until the parameter changes.
    if (syncParam != nullptr)
    {
        if (const auto choice = syncParam->getIndex(); choice != lastSyncChoice)
        {
            lastSyncChoice = choice;
            syncDivision.store (choice - 1, std::memory_order_relaxed);
        }
    }

    const auto division = syncDivision.load (std::memory_order_relaxed);
    const auto bpm = hostBpm.load (std::memory_order_relaxed);

    if (division >= 0 && division < (int) syncDivisionFactors.size() && bpm > 0.0f)
        blockSlots[Slot::rate] = bpm / 60.0f * syncDivisionFactors[(size_t) division];

    applyMidi (midi);

    // Every value in the stages' ranges, whatever wrote it: a parameter's range for the slots with
    // one, and for the rate the range the tempo sync can reach (a tempo of 7500 BPM at 1/32).
    constexpr float highestRate = 1000.0f;

    for (const auto& info : parameterTable)
    {
        if (info.slot == noSlot)
            continue;

        auto& v = blockSlots[(size_t) info.slot];
        const auto highest = info.slot == Slot::rate ? highestRate : info.maxValue;
        const auto lowest = info.slot == Slot::rate ? 0.0f : info.minValue;
        v = v == v ? juce::jlimit (lowest, highest, v) : info.defaultValue;

        // The table holds what the block plays for the slots with a parameter (the next block
        // reads the parameters again); the others keep what was written to them.
        slotValues[(size_t) info.slot].store (v, std::memory_order_relaxed);
    }
}

void VantorProcessor::applyMidi (const juce::MidiBuffer& midi) noexcept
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
        else if (status == 0xb0 && data1 < controllerParameters.size())
        {
            if (const auto* info = controllerParameters[data1])
                blockSlots[(size_t) info->slot] = plainFromTravel (*info, (float) data2 / 127.0f);
        }
    }
}

VantorProcessor::BlockValues VantorProcessor::deriveBlockValues (const std::array<float, numSlots>& slots,
                                                                 double sampleRate) noexcept
{
    const auto slot = [&slots] (int k) { return slots[(size_t) k]; };
    const auto sr = (float) sampleRate;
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
    b.widthScale = SpatialBands::widthScale (bandSettingsFrom (slots));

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

    // Every slot is read once, here; nothing later in the block reads the table.
    takeSnapshot (midiMessages);

    const auto sr = currentSampleRate.load (std::memory_order_relaxed);

    // The band filters follow the block's settings (and stay as they are until prepared).
    if (prepared.load (std::memory_order_relaxed))
        spatialBands.follow (sr, bandSettingsFrom (blockSlots));

    // The loader swaps the sample under the lock: its size and rate are read only while it is held.
    const auto sampleLocked = sampleLock.tryEnter();
    const auto sampleLength = sampleLocked ? sampleBuffer.getNumSamples() : 0;
    const auto sampleChannels = sampleLocked ? sampleBuffer.getNumChannels() : 0;
    const auto sampleStep = sampleLocked ? sampleFileRate / sr : 0.0;
    const auto samplePlaying = sampleLocked && sampleLoaded.load() && sampleEnabled.load() && sampleLength > 0
                               && sampleChannels > 0 && sampleStep > 0.0 && std::isfinite (sampleStep);

    MetaFilter::Settings filterSettings;
    filterSettings.cutoffHz = blockSlots[Slot::cutoff];
    filterSettings.resonance = blockSlots[Slot::resonance];
    filterSettings.lfoRateHz = blockSlots[Slot::lfoRate];
    filterSettings.lfoDepth = blockSlots[Slot::lfoDepth];
    filterSettings.type = blockSlots[Slot::filterType];
    filterSettings.envelopeAmount = blockSlots[Slot::envelopeAmount];
    metaFilter.blockStep (filterSettings, numSamples, sr);

    // Kept in the processor rather than on the stack: the sample loop reads it throughout, and
    // where it lies then no longer depends on the calling thread's stack.
    blockValues = deriveBlockValues (blockSlots, sr);
    const auto& b = blockValues;

    if (triggerRequested.exchange (false))
        glitch.startEvent (b.glitch, random);

    auto stageFault = false;

    if (numChannels > 0)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = stereo ? buffer.getWritePointer (1) : nullptr;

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

            // A sample that is not finite (from the host, or in a loaded file) would stay in every
            // filter and delay it reaches: it enters as silence.
            l = finiteOrZero (l);
            r = finiteOrZero (r);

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

            // Finite input can still overflow a stage (a full-scale pair near float's limit, made
            // louder): the host gets silence for that sample, and the stages start again clean.
            if (! (std::abs (l) <= std::numeric_limits<float>::max() && std::abs (r) <= std::numeric_limits<float>::max()))
            {
                l = r = 0.0f;
                stageFault = true;
            }

            left[i] = l;

            if (stereo)
                right[i] = r;

            const auto mono = (l + r) * 0.5f;
            scopeBuffer[(size_t) scopeWritePos].store (mono, std::memory_order_relaxed);
            scopeWritePos = (scopeWritePos + 1) % scopeSize;

            fftFifo[(size_t) fftFifoIndex] = mono;

            if (++fftFifoIndex == fftSize)
            {
                runSpectrumFrame();
                fftFifoIndex = 0;
            }
        }
    }

    if (sampleLocked)
        sampleLock.exit();

    if (stageFault)
        resetStagesAfterAFault();
}

void VantorProcessor::resetStagesAfterAFault() noexcept
{
    metaFilter.reset();
    metaFilter.resetModulation();
    spatialBands.reset();
    pitchShifter.reset();
    grainDelay.reset();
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
        panPhase = wrapPhase (panPhase + b.panStep);

        positions[(size_t) n] = juce::jlimit (-1.0f, 1.0f, b.pan + b.panDepth * std::sin (twoPi * panPhase));
    }

    for (int n = 0; n < count; ++n)
        panGains[(size_t) n] = gainsFor (positions[(size_t) n]);
}

void VantorProcessor::runSpectrumFrame() noexcept
{
    for (size_t j = 0; j < (size_t) fftSize; ++j)
        fftData[j] = fftFifo[j] * fftWindow[j];

    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);

    // Only bins 0..511 are used: the transform's non-negative half, as interleaved (re, im) pairs.
    fft.performRealOnlyForwardTransform (fftData.data(), true);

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
