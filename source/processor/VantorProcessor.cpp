#include "VantorProcessor.h"


namespace
{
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

//==============================================================================
void VantorProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate that is no rate (zero, negative, not finite, or beyond any audio interface's) would
    // make every rate-derived step infinite or every length overflow: the processor keeps the last
    // rate it could use, 44.1 kHz before any.
    constexpr double highestSampleRate = 1.0e6;

    if (sampleRate > 0.0 && sampleRate <= highestSampleRate)
        currentSampleRate.store (sampleRate);

    const auto* grainTime = parameterForSlot (Slot::grainTime);
    chain.prepare (currentSampleRate.load(), grainTime != nullptr ? grainTime->maxValue : 1000.0f);
    prepared.store (true);
}

void VantorProcessor::releaseResources()
{
    chain.release();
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

ChainControls VantorProcessor::controlsFrom (const std::array<float, numSlots>& slots) noexcept
{
    const auto slot = [&slots] (int k) { return slots[(size_t) k]; };
    ChainControls c;
    c.amount = slot (Slot::amount);
    c.rate = slot (Slot::rate);
    c.mode = (float) glitchModeFrom (slot (Slot::mode));
    c.freeze = slot (Slot::freeze) > 0.5f;
    c.reverse = slot (Slot::reverse) > 0.5f;
    c.autoTriggerOn = slot (Slot::autoTriggerOn) > 0.5f;
    c.autoTriggerBlocked = slot (Slot::autoTriggerBlock) > 0.5f;
    c.crush = slot (Slot::crush);
    c.pitch = slot (Slot::pitch);
    c.filterOn = slot (Slot::filterOn) > 0.5f;
    c.cutoffHz = slot (Slot::cutoff);
    c.resonance = slot (Slot::resonance);
    c.lfoRateHz = slot (Slot::lfoRate);
    c.lfoDepth = slot (Slot::lfoDepth);
    c.filterType = slot (Slot::filterType);
    c.envelopeAmount = slot (Slot::envelopeAmount);

    for (size_t b = 0; b < c.bandWidths.size(); ++b)
    {
        c.bandFrequenciesHz[b] = slot (Slot::bandFreq1 + (int) b);
        c.bandWidths[b] = slot (Slot::bandWidth1 + (int) b);
    }

    c.grainMix = slot (Slot::grainMix);
    c.grainTimeMs = slot (Slot::grainTime);
    c.grainFeedback = slot (Slot::grainFeedback);
    c.grainPitch = slot (Slot::grainPitch);
    c.grainSpray = slot (Slot::grainSpray);
    c.pan = slot (Slot::pan);
    c.panRateHz = slot (Slot::panRate);
    c.panDepth = slot (Slot::panDepth);
    c.dryWet = slot (Slot::dryWet);
    c.gainDb = slot (Slot::gain);
    return c;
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
    chainSettings = SignalChain::Settings::from (controlsFrom (blockSlots), sr);
    analysisTaps.setSpectrumShown (spectrumViewers.load (std::memory_order_relaxed) > 0);

    // The band filters follow the block's settings (and stay as they are until prepared).
    chain.beginBlock (chainSettings, numSamples, sr, prepared.load (std::memory_order_relaxed));

    // The loader swaps the sample under the lock: its size and rate are read only while it is held.
    const auto sampleLocked = sampleLock.tryEnter();

    if (sampleLocked && sampleLoaded.load() && sampleEnabled.load())
    {
        const SamplePlayer::Source source { sampleBuffer.getArrayOfReadPointers(), sampleBuffer.getNumChannels(),
                                            sampleBuffer.getNumSamples(), sampleFileRate / sr, &samplePosition };
        samplePlayer.begin (&source);
    }
    else
    {
        samplePlayer.begin (nullptr);
    }

    if (triggerRequested.exchange (false))
        chain.startEvent (chainSettings, random);

    auto finite = true;

    if (numChannels > 0)
        finite = chain.process (buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr, numSamples,
                                numChannels, chainSettings, samplePlayer, holdActive, random);

    if (sampleLocked)
        sampleLock.exit();

    if (! finite)
        chain.resetAfterAFault();
}
