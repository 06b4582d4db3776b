#include "FuzzTargets.h"

#include "ChannelLayouts.h"

#include "presets/PresetLibrary.h"
#include "processor/VantorProcessor.h"
#include "render/RenderOptions.h"

#include <array>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzz
{
namespace
{
    /** Takes bytes off the front of the input; past the end it yields zeros. */
    class ByteReader
    {
    public:
        ByteReader (const std::uint8_t* d, std::size_t n)
            : data (d)
            , size (n)
        {
        }

        bool empty() const noexcept { return position >= size; }
        std::uint8_t byte() noexcept { return position < size ? data[position++] : 0; }
        int twoBytes() noexcept { return byte() | (byte() << 8); }

        /** Four raw bytes as a float: any bit pattern, NaNs, infinities and denormals included. */
        float rawFloat() noexcept
        {
            std::uint8_t b[4]{byte(), byte(), byte(), byte()};
            float f;
            std::memcpy (&f, b, sizeof (f));
            return f;
        }

    private:
        const std::uint8_t* data;
        std::size_t size, position = 0;
    };

    /** While it lives, the C locale is one whose decimal separator is a comma (German, else French),
        when the machine has one; active says whether it took. Text read or written then must give
        what it gives in the "C" locale: the number readers in the project's own code follow no locale. */
    class CommaLocale final
    {
    public:
        CommaLocale()
            : before (std::setlocale (LC_ALL, nullptr))
        {
            for (const auto* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de-DE", "German_Germany.1252"})
                if (std::setlocale (LC_ALL, name) != nullptr)
                {
                    active = std::localeconv()->decimal_point[0] == ',';
                    break;
                }
        }

        ~CommaLocale() { std::setlocale (LC_ALL, before.c_str()); }

        bool active = false;

    private:
        std::string before;
    };

    /** A play head whose tempo the script sets (any value, or none). */
    class ScriptedPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;

            if (hasTempo)
                info.setBpm (bpm);

            if (playing)
            {
                info.setIsPlaying (true);
                info.setPpqPosition (ppq);
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature{numerator, denominator});

                if (hasBarStart)
                    info.setPpqPositionOfLastBarStart (barStart);
            }

            return info;
        }

        bool hasTempo = false;
        double bpm = 120.0;

        // A running transport: any position, signature and bar start.
        bool playing = false, hasBarStart = false;
        double ppq = 0.0, barStart = 0.0;
        int numerator = 4, denominator = 4;
    };

    /** One scene of a bank, every value from the script (the processor brings them into range). */
    void scriptScene (SceneBank& bank, ByteReader& in)
    {
        auto& scene = bank.scenes[(size_t) (in.byte() % SceneBank::numScenes)];
        scene.length = (int) in.byte() - 100;
        scene.stepSize = (int) in.byte() % 5 - 1;
        scene.swing = in.rawFloat();

        for (auto& step : scene.steps)
        {
            const auto b = in.byte();
            step.mode = (int) (b % 9) - 2;
            step.repeat = (int) (b / 9) % 8 - 1;
            step.reverse = (b & 0x40) != 0;
            step.tie = (b & 0x80) != 0;
            step.level = (b & 1) != 0 ? in.rawFloat() : 1.0f;
        }

        if ((in.byte() & 1) != 0)
            bank.firstKey = (int) in.byte() - 8;
    }

    bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;

        return true;
    }

    /** Processes one block of quiet noise; false when any output sample is not finite. */
    bool processNoise (VantorProcessor& p, int channels, int samples, juce::Random& noise,
                       juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> b (channels, samples);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, noise.nextFloat() - 0.5f);

        p.processBlock (b, midi);
        return allFinite (b);
    }

    /** A processor made once per process and put back to a fresh one's settings, without a sample,
        for every input: building one (parameters, FFT plan, several megabytes of state) costs far
        more than running an input, and prepareToPlay clears what the chain holds. They are never
        destroyed: at exit the framework's own statics (the FFT planner's lock) may already be gone. */
    VantorProcessor& freshProcessor (int which = 0)
    {
        static auto* processors = new std::array<VantorProcessor*, 2>{};
        static auto* freshState = new juce::MemoryBlock();
        auto*& p = (*processors)[(size_t) which];

        if (p == nullptr)
        {
            p = new VantorProcessor();

            if (freshState->isEmpty())
                p->getStateInformation (*freshState);
        }

        p->releaseResources();
        p->setStateInformation (freshState->getData(), (int) freshState->getSize());

        // No sample from an earlier input plays into this one, and its memory (up to the loader's
        // 1 GiB) is not held while this input decodes another.
        {
            juce::AudioBuffer<float> previous;
            {
                const juce::SpinLock::ScopedLockType lock (p->sampleLock);
                std::swap (p->sampleBuffer, previous);
                p->samplePosition = 0.0;
                p->sampleFileRate = 44100.0;
            }
            p->sampleLoaded = false;
            p->sampleEnabled = false;
        }

        p->setScenes (SceneBank());
        p->auditionScene (-1);
        p->triggerRequested = false;
        p->holdActive = false;
        p->syncDivision = -1;
        p->hostBpm = 0.0f;
        p->setRandomSeed (0);
        return *p;
    }

    constexpr double sampleRates[] = {44100.0, 48000.0, 96000.0, 22050.0, 192000.0, 8000.0};
    constexpr int unboundSlots[] = {Slot::autoTriggerBlock, 31, 32, Slot::filterOn, Slot::autoTriggerOn};
    constexpr const char* sampleExtensions[] = {".wav", ".aiff", ".flac", ".ogg"};
} // namespace

bool restoreState (const std::uint8_t* data, std::size_t size)
{
    auto& p = freshProcessor (0);
    p.setStateInformation (data, (int) std::min<std::size_t> (size, 1 << 20));

    // Whatever was restored saves and restores to the same slots, scenes and "Scene".
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    auto& q = freshProcessor (1);
    q.setStateInformation (saved.getData(), (int) saved.getSize());

    for (int k = 0; k < VantorProcessor::numSlots; ++k)
        if (q.getSlotValue (k) != p.getSlotValue (k))
            return false;

    if (q.getScenes() != p.getScenes() || q.sceneParam->get() != p.sceneParam->get())
        return false;

    p.prepareToPlay (48000.0, 256);
    juce::Random noise (1);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    return processNoise (p, 2, 256, noise) && processNoise (p, 2, 256, noise, note);
}

bool loadSample (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;

    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("kelvane-fuzz-" + juce::String ((int) getpid()) + sampleExtensions[data[0] % 4]);
    file.replaceWithData (data + 1, size - 1);

    auto& p = freshProcessor();
    p.prepareToPlay (44100.0, 512);
    const auto message = p.loadSampleFile (file);
    file.deleteFile();

    if (message.isNotEmpty())
        return true;

    // The sample plays into silence: whatever the file held, the output stays finite.
    juce::AudioBuffer<float> b (2, 512);

    for (int n = 0; n < 3; ++n)
    {
        b.clear();
        juce::MidiBuffer midi;
        p.processBlock (b, midi);

        if (! allFinite (b))
            return false;
    }

    return true;
}

bool processBlocks (const std::uint8_t* data, std::size_t size)
{
    ByteReader in (data, size);
    auto* p = &freshProcessor();
    ScriptedPlayHead playHead;
    p->setPlayHead (&playHead);

    auto rate = sampleRates[in.byte() % std::size (sampleRates)];
    const auto channels = 1 + in.byte() % 2;
    setMonoOrStereo (*p, channels);
    p->setRandomSeed (in.byte());
    p->prepareToPlay (rate, 4096);

    const auto& parameters = p->getParameters();
    juce::Random noise (2);
    juce::MidiBuffer midi;
    auto ok = true;

    SceneBank scenes;

    for (int blocks = 0; ok && ! in.empty() && blocks < 48;)
    {
        // The operations of the scenes take the top values of the first byte, so that the inputs
        // made before them mostly mean what they meant.
        const auto op = in.byte();

        if (op >= 250)
        {
            switch (op)
            {
                case 250:
                case 251: // the window edits a scene
                    scriptScene (scenes, in);
                    p->setScenes (scenes);
                    break;
                case 252: // the window auditions a scene, or none (or asks for one that is not there)
                    p->auditionScene ((int) (in.byte() % 16) - 2);
                    break;
                case 253: // the host's transport runs, or stops, anywhere
                {
                    const auto b = in.byte();
                    playHead.playing = (b & 1) != 0;
                    playHead.hasBarStart = (b & 2) != 0;
                    playHead.ppq = (double) in.rawFloat();
                    playHead.barStart =
                        (b & 4) != 0 ? (double) in.rawFloat() : std::floor (playHead.ppq / 4.0) * 4.0;
                    playHead.numerator = (int) in.byte() - 8;
                    playHead.denominator = (int) in.byte() - 8;
                    break;
                }
                default: // a scene key, on or off, at any sample
                {
                    const auto key = std::clamp (scenes.firstKey, 0, 116) + (int) (in.byte() % 14) - 1;
                    const auto b = in.byte();
                    midi.addEvent (juce::MidiMessage ((b & 1) != 0 ? 0x90 : 0x80, std::clamp (key, 0, 127),
                                                      (int) (b >> 1)),
                                   in.twoBytes() % 4097);
                    break;
                }
            }

            continue;
        }

        switch (op % 8)
        {
            case 0: // a host sets a parameter to any normalised value
            {
                auto* parameter = parameters[in.byte() % parameters.size()];
                parameter->setValue (in.rawFloat());
                break;
            }
            case 1: // the editor writes a slot
            {
                const auto slot = in.byte() % VantorProcessor::numSlots;
                p->setSlotValue (slot, in.rawFloat());
                break;
            }
            case 2: // a slot with no parameter, written straight into the table
                p->slotValues[(size_t) unboundSlots[in.byte() % std::size (unboundSlots)]].store (
                    in.rawFloat());
                break;
            case 3: // MIDI bytes, whatever they are
            {
                std::array<std::uint8_t, 8> bytes{};
                const auto length = 1 + in.byte() % 8;

                for (size_t i = 0; i < bytes.size(); ++i)
                    if ((int) i < length)
                        bytes[i] = in.byte();

                midi.addEvent (bytes.data(), length, in.twoBytes() % 4097);
                break;
            }
            case 4:
            {
                const auto samples = in.twoBytes() % 4097;
                ok = processNoise (*p, channels, samples, noise, midi);
                midi.clear();
                ++blocks;
                break;
            }
            case 5: // the editor's requests
            {
                const auto b = in.byte();
                p->triggerRequested = (b & 1) != 0;
                p->holdActive = (b & 2) != 0;
                p->syncDivision = (b >> 2) % 8 - 2;
                break;
            }
            case 6:
                playHead.hasTempo = (in.byte() & 1) != 0;
                playHead.bpm = (double) in.rawFloat();
                break;
            case 7:
                p->releaseResources();
                rate = sampleRates[in.byte() % std::size (sampleRates)];
                p->prepareToPlay (rate, 4096);
                break;
        }
    }

    p->setPlayHead (nullptr);
    return ok;
}

bool parseCommandLine (const std::uint8_t* data, std::size_t size)
{
    juce::StringArray args;
    std::size_t start = 0;

    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i == size || data[i] == 0)
        {
            // As main() takes them: text that is not UTF-8 stops the tool before any parsing.
            const auto arg = argumentFromUtf8 (reinterpret_cast<const char*> (data + start), i - start);

            if (! arg)
                return true;

            args.add (*arg);
            start = i + 1;
        }
    }

    const auto [options, error] = parseRenderOptions (args);

    // The same command line means the same where the decimal separator is a comma.
    if (const CommaLocale comma; comma.active)
    {
        const auto [again, errorAgain] = parseRenderOptions (args);

        if (again.has_value() != options.has_value() || errorAgain != error ||
            (again && (again->parameters != options->parameters || again->slots != options->slots ||
                       again->tempo != options->tempo || again->tailSeconds != options->tailSeconds ||
                       again->triggerTimes != options->triggerTimes)))
            return false;
    }

    if (! options)
        return error.isNotEmpty();

    // What the renderer relies on from a parse that succeeded.
    const auto& o = *options;

    if (o.showHelp || o.listPresets)
        return true;

    for (const auto& [slot, value] : o.slots)
        if (std::find (std::begin (unboundSlots), std::end (unboundSlots), slot) == std::end (unboundSlots) ||
            ! std::isfinite (value))
            return false;

    for (const auto& [id, value] : o.parameters)
        if (! std::isfinite (value))
            return false;

    return (o.bits == 16 || o.bits == 24 || o.bits == 32) && o.blockSize >= 1 && o.blockSize <= 65536 &&
           o.holdMode >= -1 && o.holdMode <= 5 && o.syncDivision >= -1 && o.syncDivision <= 4 &&
           o.tailSeconds >= 0.0 && o.tailSeconds <= 3600.0 && (o.syncDivision < 0 || o.tempo > 0.0) &&
           o.scene >= -1 && o.scene <= 12;
}

bool readPreset (const std::uint8_t* data, std::size_t size)
{
    const auto [preset, error] = Preset::fromBytes (data, size);

    // The same file reads the same where the decimal separator is a comma, and writes the same text.
    if (const CommaLocale comma; comma.active)
    {
        const auto [again, errorAgain] = Preset::fromBytes (data, size);

        if (again.has_value() != preset.has_value() || errorAgain != error ||
            (again && ! (*again == *preset)) || (again && again->toText() != preset->toText()))
            return false;
    }

    if (! preset)
        return error.isNotEmpty();

    // Written back and read again, it is the same preset.
    const auto again = Preset::fromText (preset->toText()).first;

    if (! again || ! (*again == *preset))
        return false;

    // Restored, the processor holds exactly its slots (before a block copies the host parameters,
    // which clamp, back into them).
    auto& p = freshProcessor();
    const auto state = preset->stateBlob();
    p.setStateInformation (state.getData(), (int) state.getSize());

    for (int slot = 0; slot < numSlots; ++slot)
        if (p.getSlotValue (slot) != preset->slots[(size_t) slot])
            return false;

    if (p.getScenes() != preset->scenes || p.sceneParam->get() != preset->scene)
        return false;

    p.prepareToPlay (48000.0, 256);
    juce::Random noise (1);
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    return processNoise (p, 2, 256, noise, note) && processNoise (p, 2, 256, noise);
}

//==============================================================================
namespace
{
    void writeSeed (const juce::File& folder, const juce::String& name, const void* data, std::size_t size)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (data, size);
    }

    juce::MemoryBlock stateBlob (const juce::String& attributes)
    {
        juce::MemoryBlock m;

        if (const auto xml = juce::parseXML ("<VantorState " + attributes + "/>"))
            juce::AudioProcessor::copyXmlToBinary (*xml, m);

        return m;
    }

    juce::MemoryBlock audioFile (juce::AudioFormat& format, int channels, int frames, int bits)
    {
        juce::MemoryBlock bytes;
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, 44100.0, (unsigned) channels, bits, {}, 0));

        if (writer == nullptr)
        {
            delete stream;
            return bytes;
        }

        juce::AudioBuffer<float> b (channels, frames);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                b.setSample (ch, i, 0.3f * (float) std::sin (0.05 * i * (ch + 1)));

        writer->writeFromAudioSampleBuffer (b, 0, frames);
        writer.reset(); // finishes the file
        return bytes;
    }
} // namespace

void writeSeedCorpora (const juce::File& folder)
{
    // Saved states: a fresh processor's, one with every stage on, and damaged ones.
    {
        const auto dir = folder.getChildFile ("state");
        // On the heap: the processor holds its DSP state by value, more than Windows' 2 MiB stack.
        const auto processor = std::make_unique<VantorProcessor>();
        auto& p = *processor;
        juce::MemoryBlock fresh;
        p.getStateInformation (fresh);
        writeSeed (dir, "fresh", fresh.getData(), fresh.getSize());

        for (const auto& [slot, value] : std::initializer_list<std::pair<int, float>>{{0, 0.8f},
                                                                                      {1, 6.0f},
                                                                                      {2, 0.4f},
                                                                                      {3, -5.0f},
                                                                                      {18, 4.0f},
                                                                                      {20, 1.0f},
                                                                                      {21, 1.0f},
                                                                                      {23, 0.5f},
                                                                                      {25, 0.9f},
                                                                                      {26, 7.0f},
                                                                                      {27, 1.0f},
                                                                                      {29, 3.0f},
                                                                                      {30, 0.8f},
                                                                                      {33, 1.0f},
                                                                                      {34, 1.0f},
                                                                                      {15, 0.7f},
                                                                                      {35, 0.5f},
                                                                                      {8, 1.0f},
                                                                                      {11, 0.0f}})
            p.setSlotValue (slot, value);

        juce::MemoryBlock busy;
        p.getStateInformation (busy);
        writeSeed (dir, "every-stage", busy.getData(), busy.getSize());

        // Scenes in every one of the twelve, "Scene" and the tempo sync: the largest extension.
        SceneBank bank;
        bank.firstKey = 60;

        for (int s = 0; s < SceneBank::numScenes; ++s)
            for (int k = 0; k < Scene::maxSteps; ++k)
                bank.scenes[(size_t) s].steps[(size_t) k] = {(s + k) % 6, k % 6, k % 2 == 0, k % 3 == 1,
                                                             (float) k / 31.0f};

        p.setScenes (bank);
        *p.sceneParam = 3;
        p.setSyncDivision (2);
        juce::MemoryBlock scenes;
        p.getStateInformation (scenes);
        writeSeed (dir, "scenes", scenes.getData(), scenes.getSize());

        // A MIDI map learned, rebound and forgotten, beside the tempo sync.
        const auto indexOf = [] (int slot) { return parameterIndexOf (*parameterForSlot (slot)); };
        const auto learner = std::make_unique<VantorProcessor>();
        learner->bindMidiController (20, indexOf (Slot::crush));
        learner->bindMidiController (1, indexOf (Slot::mode));
        learner->forgetMidiController (indexOf (Slot::dryWet));
        learner->setSyncDivision (2);
        juce::MemoryBlock learned;
        learner->getStateInformation (learned);
        writeSeed (dir, "midi-map", learned.getData(), learned.getSize());

        const auto extreme = stateBlob (
            "p18=\"3e9\" p24=\"5000\" p1=\"nan\" p12=\"-1e20\" p13=\"0\" p33=\"1\" p2=\"1e-45\" p17=\"inf\"");
        writeSeed (dir, "extreme", extreme.getData(), extreme.getSize());
        const auto oddCase = stateBlob ("p0=\"0.5\" p99=\"1\" P1=\"2\" p18=\"-0.5\" p34=\"1\" p22=\"0\"");
        writeSeed (dir, "odd-names", oddCase.getData(), oddCase.getSize());

        // Nested far deeper than a state is: the framework's recursive reader must never see it.
        std::string deep = "<?xml version=\"1.0\"?><VantorState p0=\"0.5\">";
        for (int i = 0; i < 1000; ++i)
            deep += "<a>";
        juce::MemoryBlock nested ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) deep.size() + 1);
        nested.append (&length, 4);
        nested.append (deep.c_str(), deep.size() + 1);
        writeSeed (dir, "nested", nested.getData(), nested.getSize());
    }

    // Audio files: the first byte picks the extension the loader sees.
    {
        const auto dir = folder.getChildFile ("sample");
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;

        struct Seed
        {
            const char* name;
            std::uint8_t extension;
            juce::AudioFormat* format;
            int channels, frames, bits;
        };

        const Seed seeds[] = {
            {"mono16.wav", 0, &wav, 1, 64, 16},      {"stereo-float.wav", 0, &wav, 2, 48, 32},
            {"stereo24.aiff", 1, &aiff, 2, 40, 24},  {"mono16.flac", 2, &flac, 1, 300, 16},
            {"stereo24.flac", 2, &flac, 2, 200, 24}, {"mono.ogg", 3, &ogg, 1, 2000, 16},
        };

        for (const auto& s : seeds)
        {
            juce::MemoryBlock bytes (&s.extension, 1);
            const auto file = audioFile (*s.format, s.channels, s.frames, s.bits);
            bytes.append (file.getData(), file.getSize());
            writeSeed (dir, s.name, bytes.getData(), bytes.getSize());
        }
    }

    // Scripts of host calls (see processBlocks for the operations).
    {
        const auto dir = folder.getChildFile ("process");
        const auto script = [&dir] (const char* name, std::initializer_list<std::uint8_t> bytes)
        {
            const std::vector<std::uint8_t> v (bytes);
            writeSeed (dir, name, v.data(), v.size());
        };

        script ("blocks", {1, 1, 7, 4, 0, 2, 4, 0x40, 0, 4, 1, 0, 4, 0, 0});
        script ("every-stage", {0, 1,  3, 1, 2,    0,    0, 0x80, 0x3e, // crush 0.25
                                1, 3,  0, 0, 0x40, 0x40,                // pitch 3
                                1, 23, 0, 0, 0,    0x3f,                // grain mix 0.5
                                1, 33, 0, 0, 0x80, 0x3f,                // filter on
                                1, 15, 0, 0, 0,    0x3f,                // LFO depth 0.5
                                1, 30, 0, 0, 0,    0x3f,                // pan depth 0.5
                                5, 3,  4, 0, 2,    4,    0, 2,    4,    0, 2});
        script ("midi",
                {1, 1, 9, 3, 3, 0x90, 60,   100, 0, 0, 3, 3, 0xb0, 1, 127, 5, 0,    3, 3, 0xb0, 74,   10, 0,
                 1, 4, 0, 2, 3, 2,    0xc0, 5,   0, 0, 3, 5, 0xf0, 1, 2,   3, 0xf7, 0, 0, 4,    0x11, 1});
        // A scene edited, auditioned and keyed, on a running transport, stopped, then edited again.
        script ("scenes",
                {0,    1,    3,    0xfa, 2,    0x74, 1,    0,    0,    0,    0,    11, 0,    5,    0,
                 11,   0x8b, 0,    0x4b, 0x1d, 0,    13,   0,    11,   0x8b, 0x8b, 0,  6,    0,    8,
                 0,    7,    0,    11,   0,    11,   0x8b, 0,    0,    14,   0,    11, 0,    0,    0xfc,
                 4,    0xfd, 3,    0,    0,    0x20, 0x40, 12,   12,   4,    0,    2,  4,    0,    2,
                 0xfe, 1,    0xc9, 0x64, 0,    4,    0,    2,    0xfe, 1,    0,    10, 1,    4,    0,
                 2,    0xfd, 0,    0,    0,    0,    0,    12,   12,   4,    0,    2,  0xfb, 2,    0x68,
                 2,    0,    0,    0x80, 0x3e, 11,   11,   11,   11,   11,   11,   11, 11,   11,   11,
                 11,   11,   11,   11,   11,   11,   11,   11,   11,   11,   11,   11, 11,   11,   11,
                 11,   11,   11,   11,   11,   11,   11,   1,    0x1e, 0xfd, 7,    0,  0,    0xa0, 0x40,
                 0,    0,    0x80, 0x40, 11,   12,   4,    0x40, 0x1f, 4,    7,    0});
        script ("host-values", {2, 1, 4,    0,    1, 0, 0, 0xc0, 0x7f, 0,    3, 0, 0, 0x80, 0x7f, 0, 24,
                                0, 0, 0x80, 0xff, 6, 1, 0, 0,    0x80, 0x7f, 5, 8, 4, 0,    4,    0, 5,
                                0, 1, 0,    1,    0, 0, 0, 4,    0,    1,    7, 4, 4, 0x20, 0});
    }

    // Command lines, arguments separated by zero bytes.
    {
        const auto dir = folder.getChildFile ("cli");
        const auto line = [&dir] (const char* name, const juce::StringArray& args)
        {
            juce::MemoryBlock bytes;

            for (const auto& a : args)
            {
                if (! bytes.isEmpty())
                    bytes.append ("", 1);

                bytes.append (a.toRawUTF8(), a.getNumBytesAsUTF8());
            }

            writeSeed (dir, name, bytes.getData(), bytes.getSize());
        };

        line ("plain", {"in.wav", "out.wav"});
        line ("options",
              {"in.wav", "out.wav", "--bits", "24", "--set", "amount=0.5", "--slot", "34=1", "--seed", "7",
               "--block", "333", "--tail", "1.5", "--trigger-at", "0.25", "--hold", "3"});
        line ("sync",
              {"--demo", "-", "--sync", "1/16", "--tempo", "128", "--midi", "x.mid", "--sample", "s.flac"});
        line ("help", {"--help"});
        // Numbers as a comma locale writes them (refused), and with a point (read in every locale).
        line ("locale", {"in.wav", "out.wav", "--set", "amount=0,5", "--tempo", "120.5", "--tail", "1,5",
                         "--trigger-at", "2.25e-1"});
    }

    // Preset files: every factory preset, and damaged ones.
    {
        const auto dir = folder.getChildFile ("preset");

        for (const auto& preset : PresetLibrary::factoryPresets())
        {
            const auto text = preset.toText().toStdString();
            writeSeed (dir, preset.name.replaceCharacter (' ', '-').toLowerCase(), text.data(), text.size());
        }

        const auto text = [&dir] (const char* name, const char* content)
        { writeSeed (dir, name, content, std::strlen (content)); };
        text ("missing-slot", "<KelvanePreset name=\"x\"><VantorState p0=\"1\"/></KelvanePreset>");
        text ("not-a-number",
              "<KelvanePreset name=\"x\"><VantorState p0=\"0x1p3\" p1=\"1e999\"/></KelvanePreset>");
        text ("foreign", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

        // Nested far deeper than a preset is, and numbers written as a comma locale writes them.
        std::string deep = "<KelvanePreset name=\"x\">";
        for (int i = 0; i < 1000; ++i)
            deep += "<a>";
        writeSeed (dir, "nested", deep.data(), deep.size());

        auto comma = PresetLibrary::factoryPresets()[11].toText().toStdString();
        const auto first = comma.find ("p0=\"");
        auto point = comma.find ('.', first);
        comma[point] = ',';
        writeSeed (dir, "comma-decimal", comma.data(), comma.size());
        auto withExponent = PresetLibrary::factoryPresets()[11].toText().toStdString();
        const auto value = withExponent.find ("p1=\"") + 4;
        withExponent.replace (value, withExponent.find ('"', value) - value, "0.0025e3");
        writeSeed (dir, "point-exponent", withExponent.data(), withExponent.size());
    }
}
} // namespace fuzz
