#include "render/Renderer.h"

#include "presets/PresetLibrary.h"
#include "processor/FileAccess.h"
#include "processor/SteadyTransport.h"
#include "processor/VantorProcessor.h"
#include "processor/state/StateCodec.h"
#include "render/RenderCleanup.h"
#include "render/RenderPlatform.h"

namespace
{
/** Reports a fixed tempo to the processor, and no position, for --tempo without --scene. */
class TempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit TempoPlayHead (double bpmToReport)
        : bpm (bpmToReport)
    {
    }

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

/** The sample a time in seconds falls on: 0 for negative or NaN times, and no conversion out of
    int64's range for huge ones (a MIDI file's timing can be anything). */
juce::int64 sampleAt (double seconds, double sampleRate)
{
    const auto sample = seconds * sampleRate;
    return sample > 0.0 ? (juce::int64) std::min (sample, 9.0e18) : 0;
}

juce::String collectMidi (const RenderOptions& o, double sampleRate, std::vector<TimedEvent>& events)
{
    if (o.midiFile != juce::File())
    {
        // Read whole first: a named pipe or a device would be read for ever.
        const auto [bytes, problem] =
            fileAccess::readRegularFile (o.midiFile, o.midiFile.getFullPathName(), fileAccess::midiFormat);

        if (! bytes)
            return problem;

        juce::MemoryInputStream stream (*bytes, false);
        juce::MidiFile midi;

        if (! midi.readFrom (stream))
            return "Not a MIDI file: " + o.midiFile.getFileName();

        midi.convertTimestampTicksToSeconds();

        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* e : *midi.getTrack (t))
                if (e->message.isNoteOn() || e->message.isNoteOff() || e->message.isController())
                    events.push_back ({sampleAt (e->message.getTimeStamp(), sampleRate), e->message});
    }

    for (const auto seconds : o.triggerTimes)
        events.push_back (
            {sampleAt (seconds, sampleRate), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)});

    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
    return {};
}

/** Passes a WAV writer's output through to a file stream that stays ours, and remembers whether
    any write or seek failed: the writer's final flush and header rewrite happen in its destructor,
    which reports nothing. */
class CheckedOutput final : public juce::OutputStream
{
public:
    CheckedOutput (juce::FileOutputStream& fileStream, bool& failedFlag)
        : target (fileStream)
        , failed (failedFlag)
    {
    }

    void flush() override { target.flush(); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return note (target.setPosition (newPosition)); }
    bool write (const void* data, size_t numBytes) override { return note (target.write (data, numBytes)); }

private:
    bool note (bool ok) noexcept
    {
        failed = failed || ! ok;
        return ok;
    }

    juce::FileOutputStream& target;
    bool& failed; // outlives this stream, which the writer deletes
};

/** Where the rendered file goes. A missing path or a regular file is replaced at once by a
    finished temporary file beside it (so a failed render leaves the old file alone); a symbolic
    link is followed to that target; a device, a named pipe or standard output is written in place,
    from a finished temporary file, since it can be neither renamed over nor rewound. */
struct Destination
{
    enum class Kind
    {
        replaceFile,
        writeInPlace,
        standardOutput
    };

    Kind kind = Kind::replaceFile;
    juce::File file; // the file to replace or the node to write, links followed
};

juce::String findDestination (const RenderOptions& o, Destination& d)
{
    if (o.toStandardOutput)
    {
        d.kind = Destination::Kind::standardOutput;
        return {};
    }

    // Follow links one step at a time, so that a link to a path that does not exist yet still
    // names where the file goes.
    d.file = o.output;

    for (int hops = 0; d.file.isSymbolicLink(); ++hops)
    {
        if (hops == 40)
            return "Too many levels of symbolic links: " + o.output.getFullPathName();

        d.file = d.file.getLinkedTarget();
    }

    if (d.file.isDirectory())
        return "The output is a folder: " + o.output.getFullPathName();

    const auto node = renderPlatform::nodeAt (d.file);

    if (node == renderPlatform::Node::other)
    {
        d.kind = Destination::Kind::writeInPlace;
        return {};
    }

    if (! d.file.getParentDirectory().isDirectory())
        return "The output folder does not exist: " + d.file.getParentDirectory().getFullPathName();

    if (node == renderPlatform::Node::regularFile && renderPlatform::sameFile (o.input, d.file))
        return "The output would overwrite the input: " + o.input.getFullPathName();

    return {};
}

/** The path with its symbolic links followed, one step at a time, so that a link to a path that
    does not exist yet still names where a file goes; nothing when there are too many of them. */
std::optional<juce::File> followLinks (const juce::File& path)
{
    auto file = path;

    for (int hops = 0; file.isSymbolicLink(); ++hops)
    {
        if (hops == 40)
            return std::nullopt;

        file = file.getLinkedTarget();
    }

    return file;
}

/** True when the bytes are a saved state the processor takes: the framework's envelope around
    XML whose root is the state element. The processor ignores anything else without a word, as
    hosts expect; the renderer's user hears of it. */
bool isKelvaneState (const juce::MemoryBlock& bytes)
{
    return StateCodec::parseBlob (bytes.getData(), bytes.getSize()) != nullptr;
}

/** Why --save-state may not write where it was told: it would destroy a file the render reads or
    writes, or it names something that is not a file. Empty when it may. */
juce::String saveStateProblem (const RenderOptions& o, const Destination& d)
{
    if (o.saveStateFile == juce::File())
        return {};

    const auto target = followLinks (o.saveStateFile);

    if (! target)
        return "Too many levels of symbolic links: " + o.saveStateFile.getFullPathName();

    if (target->isDirectory())
        return "The state file is a folder: " + o.saveStateFile.getFullPathName();

    if (target->exists() && renderPlatform::nodeAt (*target) != renderPlatform::Node::regularFile)
        return "Cannot write the state to " + o.saveStateFile.getFullPathName() +
               ": it is not a regular file";

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto presetFile = o.preset.isNotEmpty() ? cwd.getChildFile (o.preset) : juce::File();
    const std::pair<juce::File, const char*> readOrWritten[] = {
        {o.input, "input"},
        {d.kind == Destination::Kind::standardOutput ? juce::File() : d.file, "output"},
        {presetFile, "preset"},
        {o.midiFile, "MIDI file"},
        {o.sampleFile, "sample"},
    };

    for (const auto& [file, what] : readOrWritten)
    {
        if (file == juce::File())
            continue;

        const auto resolved = followLinks (file).value_or (file);

        if (resolved == *target || renderPlatform::sameFile (file, *target))
            return juce::String ("The saved state would overwrite the ") + what + ": " +
                   o.saveStateFile.getFullPathName();
    }

    return {};
}

juce::String deliver (const Destination& d, juce::TemporaryFile& temp)
{
    switch (d.kind)
    {
        case Destination::Kind::replaceFile:
            return temp.overwriteTargetFileWithTemporary() ? juce::String()
                                                           : "Cannot write " + d.file.getFullPathName();

        case Destination::Kind::standardOutput:
            return renderPlatform::copyToStandardOutput (temp.getFile())
                       ? juce::String()
                       : "Writing to standard output failed";

        case Destination::Kind::writeInPlace:
            switch (renderPlatform::copyIntoNode (temp.getFile(), d.file))
            {
                case renderPlatform::Copy::done:
                    return {};
                case renderPlatform::Copy::cannotOpen:
                    return "Cannot open " + d.file.getFullPathName() + " for writing";
                case renderPlatform::Copy::failed:
                    return "Writing failed: " + d.file.getFullPathName();
            }
            break;
    }

    return {};
}

/** Settings that demonstrate every stage. */
void applyDemoSettings (RenderOptions& o)
{
    const std::pair<const char*, float> demo[] = {
        {"amount", 0.6f}, {"rate", 4.0f},    {"crush", 0.25f},  {"pitch", 3.0f}, {"mfreq", 2500.0f},
        {"mres", 2.0f},   {"mlfo", 0.3f},    {"mdepth", 0.5f},  {"menv", 0.4f},  {"swid1", 0.3f},
        {"swid4", 0.9f},  {"gmix", 0.35f},   {"gtime", 180.0f}, {"gfb", 0.5f},   {"gpitch", 7.0f},
        {"pandep", 0.4f}, {"panrate", 0.5f}, {"drywet", 0.85f},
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
        auto v = 0.8 * std::exp (-inBeat * 18.0) *
                 std::sin (twoPi * (45.0 * inBeat + 1.5 * (1.0 - std::exp (-inBeat * 30.0))));

        // Snare on 2 and 4: a noise burst with a body.
        if (beatIndex % 2 == 1)
            v += std::exp (-inBeat * 25.0) *
                 (0.35 * (noise.nextDouble() * 2.0 - 1.0) + 0.2 * std::sin (twoPi * 190.0 * inBeat));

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
    std::unique_ptr<AudioFileReader> reader;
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

        inputLength = reader->getLengthInSamples();
        const auto fileRate = reader->getSampleRate();
        sampleRate = fileRate > 0.0 && std::isfinite (fileRate) ? fileRate : 44100.0;
        channels = reader->getNumChannels() >= 2 ? 2 : 1;
    }

    // Found before the output is touched: an unknown preset leaves nothing behind.
    juce::MemoryBlock presetState;

    if (o.preset.isNotEmpty())
    {
        const auto found = PresetLibrary().find (o.preset);

        if (! found.first)
            return found.second;

        presetState = found.first->stateBlob();
    }

    // Read and checked before the output is touched, as the preset is.
    juce::MemoryBlock restoredState;

    if (o.stateFile != juce::File())
    {
        const auto shown = o.stateFile.getFullPathName();
        const auto [bytes, problem] =
            fileAccess::readRegularFile (o.stateFile, shown, fileAccess::stateFormat);

        if (! bytes)
            return problem;

        if (! isKelvaneState (*bytes))
            return "Not a Kelvane state: " + shown;

        restoredState = *bytes;
    }

    Destination destination;

    if (const auto message = findDestination (o, destination); message.isNotEmpty())
        return message;

    if (const auto message = saveStateProblem (o, destination); message.isNotEmpty())
        return message;

    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (mono);
    }

    if (o.seed)
        processor->setRandomSeed (*o.seed);

    if (presetState.getSize() > 0)
        processor->setStateInformation (presetState.getData(), (int) presetState.getSize());

    if (restoredState.getSize() > 0)
        processor->setStateInformation (restoredState.getData(), (int) restoredState.getSize());

    if (o.sampleFile != juce::File())
        if (const auto message = processor->loadSampleFile (o.sampleFile); message.isNotEmpty())
            return message;

    if (o.demo)
    {
        // A preset is the settings to hear the loop through; the demo's own are for when none is given.
        if (o.preset.isEmpty())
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

    // A render that plays a scene has a running transport; the others report the tempo alone (for
    // --sync, and for the scenes a preset, a state or a MIDI file's keys play from their triggers)
    // or nothing.
    std::unique_ptr<juce::AudioPlayHead> playHead;
    SteadyTransport* transport = nullptr;

    if (o.scene >= 0)
    {
        auto t = std::make_unique<SteadyTransport> (o.tempo > 0.0 ? o.tempo : 120.0, sampleRate);
        transport = t.get();
        playHead = std::move (t);
        processor->setParameterById ("scene", (float) o.scene);
    }
    else if (o.tempo > 0.0)
    {
        playHead = std::make_unique<TempoPlayHead> (o.tempo);
    }

    if (playHead != nullptr)
        processor->setPlayHead (playHead.get());

    if (o.syncDivision >= 0)
        processor->syncDivision = o.syncDivision;

    if (o.holdMode >= 0)
    {
        // As a mode button does: the mode, then hold, then a trigger.
        processor->writeSlot (Slot::mode, (float) o.holdMode);
        processor->holdActive = true;
        processor->triggerRequested = true;
    }

    processor->setRateAndBufferSizeDetails (sampleRate, o.blockSize);
    processor->prepareToPlay (sampleRate, o.blockSize);

    // The file is finished beside its target, or for a node written in place in the temporary
    // folder. Unbuffered, so that every failed write is seen where it happens.
    auto temp = destination.kind == Destination::Kind::replaceFile
                    ? std::make_unique<juce::TemporaryFile> (destination.file)
                    : std::make_unique<juce::TemporaryFile> (".wav");
    const renderCleanup::ScopedRemoval removedOnSignals (temp->getFile());
    auto file = std::make_unique<juce::FileOutputStream> (temp->getFile(), 0);

    if (file->failedToOpen())
        return "Cannot write to " + temp->getFile().getParentDirectory().getFullPathName();

    bool writeFailed = false;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<CheckedOutput> (*file, writeFailed);
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned) channels, o.bits, {}, 0));

        if (writer == nullptr)
            return "Cannot write a " + juce::String (o.bits) + "-bit WAV file at " +
                   juce::String (sampleRate) + " Hz";

        stream.release(); // the writer owns it now
    }

    const auto outputName =
        o.toStandardOutput ? juce::String ("standard output") : o.output.getFullPathName();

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
            {
                if (! reader->read (buffer, 0, available, start, true, channels == 2))
                    return VantorProcessor::damagedFileMessage (o.input);
            }
            else
                for (int ch = 0; ch < channels; ++ch)
                    buffer.copyFrom (ch, 0, demoInput, ch, (int) start, available);
        }

        juce::MidiBuffer midi;

        for (; nextEvent < events.size() && events[nextEvent].sample < start + n; ++nextEvent)
            midi.addEvent (events[nextEvent].message,
                           (int) std::max<juce::int64> (0, events[nextEvent].sample - start));

        if (transport != nullptr)
            transport->sample = start;

        processor->processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n) || writeFailed)
            return "Writing failed: " + outputName;

        if (progress)
            progress ((double) (start + n) / (double) total);
    }

    // The writer's destructor rewrites the header with the final sizes; the data must all be on
    // the disk before the file takes the output's place.
    writer.reset();
    processor->setPlayHead (nullptr);
    file->flush();

    if (writeFailed || file->getStatus().failed())
        return "Writing failed: " + outputName;

    // Closed before it moves: Windows renames no file that is still open.
    file.reset();

    if (const auto message = deliver (destination, *temp); message.isNotEmpty())
        return message;

    if (o.saveStateFile != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);

        // Written through a link to its target, as the output is.
        const auto target = followLinks (o.saveStateFile).value_or (o.saveStateFile);

        if (const auto message = fileAccess::replaceFile (target, state.getData(), state.getSize());
            message.isNotEmpty())
            return message;
    }

    return {};
}
