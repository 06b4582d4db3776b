#include "VantorProcessor.h"

VantorProcessor::VantorProcessor (EditorFactory makeEditor)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , editorFactory (makeEditor)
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

VantorProcessor::~VantorProcessor()
{
    // A host hears the end of every gesture it heard begin.
    controllerTimer.stopTimer();
    closeControllerGestures();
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

    // The chain works in place, so input and output must have the same channels: mono to stereo is
    // refused. No input at all is accepted, as the loaded sample can supply sound by itself.
    const auto in = layouts.getMainInputChannelSet();
    return in.size() == 0 || in == out;
}

juce::AudioProcessorEditor* VantorProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

//==============================================================================
float VantorProcessor::getSlotValue (int index) const noexcept
{
    if (index < 0 || index >= numSlots)
        return 0.0f;

    return readSlot (slotValues[(size_t) index]);
}

void VantorProcessor::writeSlot (int index, float value)
{
    // A value that is not finite would poison the chain; it is ignored, as a restore ignores it.
    if (index < 0 || index >= numSlots || ! std::isfinite (value))
        return;

    // Released, as a restore's values are: a block that reads it also sees how far the restore
    // had got (see takeSnapshot).
    slotValues[(size_t) index].store (value, std::memory_order_release);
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
    scenePlayer.reset();
    playingScene.store (-1);
    playingStep.store (-1);
    prepared.store (true);
}

void VantorProcessor::releaseResources()
{
    chain.release();
    prepared.store (false);
}

//==============================================================================
void VantorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto stereo = numChannels == 2;

    for (auto ch = numChannels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // The host's position, read once for the tempo and the scenes.
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* hostPlayHead = getPlayHead())
        position = hostPlayHead->getPosition();

    if (position)
        if (const auto bpm = position->getBpm())
            hostBpm.store ((float) *bpm, std::memory_order_relaxed);

    // The scenes as they are for the whole block; their keys are found before the snapshot, which
    // passes every other note on as a trigger.
    blockScenes = &sceneExchange.acquire();
    firstSceneKey = scenePlayer.keysPlay (*blockScenes) ? blockScenes->firstKey : noSceneKeys;

    if (firstSceneKey != noSceneKeys)
        scanSceneKeys (midiMessages, numSamples);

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
        const SamplePlayer::Source source{sampleBuffer.getArrayOfReadPointers(),
                                          sampleBuffer.getNumChannels(), sampleBuffer.getNumSamples(),
                                          sampleFileRate / sr, &samplePosition};
        samplePlayer.begin (&source);
    }
    else
    {
        samplePlayer.begin (nullptr);
    }

    auto* sceneCues = planScenes (position, numSamples);

    // While a scene plays it alone starts the glitch engine's events: a trigger is dropped.
    if (triggerRequested.exchange (false) && sceneCues == nullptr && ! chain.glitchInScene())
        chain.startEvent (chainSettings, random);

    auto finite = true;

    if (numChannels > 0)
        finite = chain.process (buffer.getWritePointer (0), stereo ? buffer.getWritePointer (1) : nullptr,
                                numSamples, numChannels, chainSettings, samplePlayer, holdActive, random,
                                sceneCues);

    scenePlayer.endBlock();
    playingScene.store (scenePlayer.playingScene(), std::memory_order_relaxed);
    playingStep.store (scenePlayer.playingStep(), std::memory_order_relaxed);

    if (sampleLocked)
        sampleLock.exit();

    if (! finite)
        chain.resetAfterAFault();
}
