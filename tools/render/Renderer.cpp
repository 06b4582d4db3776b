#include "render/Renderer.h"

#include "processor/VantorProcessor.h"

namespace
{
/** Reports a fixed tempo to the processor, for --sync. */
class TempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TempoPlayHead (double bpmToReport) : bpm (bpmToReport) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};

/** A timed MIDI event, in samples from the start. */
struct TimedEvent
{
    juce::int64 sample;
    juce::MidiMessage message;
};

juce::String collectMidi (const RenderOptions& o, double sampleRate, std::vector<TimedEvent>& events)
{
    if (o.midiFile != juce::File())
    {
        juce::FileInputStream stream (o.midiFile);

        if (! stream.openedOk())
            return "File not found: " + o.midiFile.getFullPathName();

        juce::MidiFile midi;

        if (! midi.readFrom (stream))
            return "Not a MIDI file: " + o.midiFile.getFileName();

        midi.convertTimestampTicksToSeconds();

        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* e : *midi.getTrack (t))
                if (e->message.isNoteOn() || e->message.isController())
                    events.push_back ({ (juce::int64) (e->message.getTimeStamp() * sampleRate), e->message });
    }

    for (const auto seconds : o.triggerTimes)
        events.push_back ({ (juce::int64) (seconds * sampleRate), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
    return {};
}

/** Settings that demonstrate every stage. */
void applyDemoSettings (RenderOptions& o)
{
    const std::pair<const char*, float> demo[] = {
        { "amount", 0.6f }, { "rate", 4.0f },   { "crush", 0.25f },  { "pitch", 3.0f },  { "mfreq", 2500.0f },
        { "mres", 2.0f },   { "mlfo", 0.3f },   { "mdepth", 0.5f },  { "menv", 0.4f },   { "swid1", 0.3f },
        { "swid4", 0.9f },  { "gmix", 0.35f },  { "gtime", 180.0f }, { "gfb", 0.5f },    { "gpitch", 7.0f },
        { "pandep", 0.4f }, { "panrate", 0.5f }, { "drywet", 0.85f },
    };

    for (const auto& [id, value] : demo)
        o.parameters.emplace_back (id, value);

    o.slots.emplace_back (Slot::filterOn, 1.0f);
    o.slots.emplace_back (Slot::autoTriggerOn, 1.0f);
}
} // namespace

juce::AudioBuffer<float> makeDemoLoop (double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> loop (2, length);
    loop.clear();
    juce::Random noise (1);
    const auto beat = sampleRate * 0.5; // 120 BPM
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < length; ++i)
    {
        const auto inBeat = std::fmod ((double) i, beat) / sampleRate;
        const auto beatIndex = (int) ((double) i / beat);
        const auto inEighth = std::fmod ((double) i, beat * 0.5) / sampleRate;

        // Kick on every beat: a falling sine.
        auto v = 0.8 * std::exp (-inBeat * 18.0) * std::sin (twoPi * (45.0 * inBeat + 1.5 * (1.0 - std::exp (-inBeat * 30.0))));

        // Snare on 2 and 4: a noise burst with a body.
        if (beatIndex % 2 == 1)
            v += std::exp (-inBeat * 25.0) * (0.35 * (noise.nextDouble() * 2.0 - 1.0) + 0.2 * std::sin (twoPi * 190.0 * inBeat));

        // Closed hats on the eighths, panned a little right.
        const auto hat = 0.15 * std::exp (-inEighth * 120.0) * (noise.nextDouble() * 2.0 - 1.0);

        loop.setSample (0, i, (float) (v + 0.6 * hat));
        loop.setSample (1, i, (float) (v + hat));
    }

    return loop;
}

juce::String renderFile (const RenderOptions& options, const std::function<void (double)>& progress)
{
    auto o = options;
    auto processor = std::make_unique<VantorProcessor>();
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> demoInput;
    double sampleRate = 48000.0;
    int channels = 2;
    juce::int64 inputLength = 0;

    if (o.demo)
    {
        demoInput = makeDemoLoop (sampleRate, 8.0);
        inputLength = demoInput.getNumSamples();
    }
    else
    {
        juce::String error;
        reader = processor->openAudioFile (o.input, error);

        if (reader == nullptr)
            return error;

        if (o.output == o.input)
            return "The output would overwrite the input: " + o.input.getFullPathName();

        inputLength = reader->lengthInSamples;
        sampleRate = reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;
        channels = reader->numChannels >= 2 ? 2 : 1;
    }

    if (! o.output.getParentDirectory().isDirectory())
        return "The output folder does not exist: " + o.output.getParentDirectory().getFullPathName();

    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (mono);
    }

    if (o.seed)
        processor->setRandomSeed (*o.seed);

    if (o.stateFile != juce::File())
    {
        juce::MemoryBlock state;

        if (! o.stateFile.loadFileAsData (state))
            return "File not found: " + o.stateFile.getFullPathName();

        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    if (o.sampleFile != juce::File())
        if (const auto message = processor->loadSampleFile (o.sampleFile); message.isNotEmpty())
            return message;

    if (o.demo)
    {
        applyDemoSettings (o);
        for (double t = 0.0; t < 8.0; t += 1.0)
            o.triggerTimes.push_back (t + 0.25);
    }

    for (const auto& [id, value] : o.parameters)
        processor->setParameterById (id, value);

    for (const auto& [slot, value] : o.slots)
        processor->setSlotValue (slot, value);

    std::vector<TimedEvent> events;

    if (const auto message = collectMidi (o, sampleRate, events); message.isNotEmpty())
        return message;

    std::unique_ptr<TempoPlayHead> playHead;

    if (o.syncDivision >= 0)
    {
        playHead = std::make_unique<TempoPlayHead> (o.tempo);
        processor->setPlayHead (playHead.get());
        processor->syncDivision = o.syncDivision;
    }

    if (o.holdMode >= 0)
    {
        // As a mode button does: the mode, then hold, then a trigger.
        processor->writeSlot (Slot::mode, (float) o.holdMode);
        processor->holdActive = true;
        processor->triggerRequested = true;
    }

    processor->setRateAndBufferSizeDetails (sampleRate, o.blockSize);
    processor->prepareToPlay (sampleRate, o.blockSize);

    juce::TemporaryFile temp (o.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr)
            return "Cannot write to " + o.output.getParentDirectory().getFullPathName();

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels, o.bits, {}, 0));

        if (writer == nullptr)
            return "Cannot write a " + juce::String (o.bits) + "-bit WAV file at " + juce::String (sampleRate) + " Hz";

        stream.release(); // the writer owns it now
    }

    const auto total = inputLength + (juce::int64) (o.tailSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, o.blockSize);
    size_t nextEvent = 0;

    for (juce::int64 start = 0; start < total; start += o.blockSize)
    {
        const auto n = (int) std::min<juce::int64> (o.blockSize, total - start);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();

        if (start < inputLength)
        {
            const auto available = (int) std::min<juce::int64> (n, inputLength - start);

            if (reader != nullptr)
                reader->read (&buffer, 0, available, start, true, channels == 2);
            else
                for (int ch = 0; ch < channels; ++ch)
                    buffer.copyFrom (ch, 0, demoInput, ch, (int) start, available);
        }

        juce::MidiBuffer midi;

        for (; nextEvent < events.size() && events[nextEvent].sample < start + n; ++nextEvent)
            midi.addEvent (events[nextEvent].message, (int) std::max<juce::int64> (0, events[nextEvent].sample - start));

        processor->processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return "Writing failed: " + o.output.getFullPathName();

        if (progress)
            progress ((double) (start + n) / (double) total);
    }

    writer.reset();
    processor->setPlayHead (nullptr);

    if (! temp.overwriteTargetFileWithTemporary())
        return "Cannot write " + o.output.getFullPathName();

    if (o.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        if (! o.saveStateFile.replaceWithData (state.getData(), state.getSize()))
            return "Cannot write " + o.saveStateFile.getFullPathName();
    }

    return {};
}
