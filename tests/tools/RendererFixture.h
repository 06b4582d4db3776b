#pragma once

// The renderer's tests share this fixture: a scratch folder with a generated input file, and ways
// to run the built tool.

#include "ProcessorFixture.h"
#include "render/Renderer.h"

/** A scratch folder with a generated input file. */
class RendererTest : public ::testing::Test
{
public:
    juce::TemporaryFile folderHolder{"kelvane-render"};
    juce::File folder;
    juce::File input;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
        input = writeWav (
            "input.wav", 2, 44100, 44100.0,
            [] (int ch, int i)
            { return 0.4f * (float) std::sin (0.031 * i * (ch + 1)) + 0.05f * (float) std::sin (0.7 * i); });
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeWav (const juce::String& name, int channels, int frames, double rate,
                         const Signal& signal)
    {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned) channels, 32, {}, 0));
        stream.release();
        juce::AudioBuffer<float> b (channels, frames);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                b.setSample (ch, i, signal (ch, i));
        writer->writeFromAudioSampleBuffer (b, 0, frames);
        return file;
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file, unsigned* bits = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        if (bits != nullptr)
            *bits = reader->bitsPerSample;
        juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&b, 0, b.getNumSamples(), 0, true, true);
        return b;
    }

    RenderOptions options (const juce::StringArray& args) const
    {
        const auto [parsed, error] = parseRenderOptions (args);
        EXPECT_TRUE (parsed.has_value()) << error;
        return parsed.value_or (RenderOptions{});
    }

    /** A standard MIDI file of one track at 960 ticks a beat, in the test's folder. The track
        carries its own tempo. */
    juce::File writeMidiFile (const juce::String& name, const juce::MidiMessageSequence& track) const
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (stream.openedOk() && midi.writeTo (stream)) << name;
        return file;
    }

    /** Renders in-process; returns the output (empty on failure). */
    juce::AudioBuffer<float> renderWith (juce::StringArray args, const juce::String& outName = "out.wav")
    {
        const auto out = folder.getChildFile (outName);
        args.insert (0, input.getFullPathName());
        args.insert (1, out.getFullPathName());
        const auto message = renderFile (options (args));
        EXPECT_TRUE (message.isEmpty()) << message;
        return readWav (out);
    }

    /** The options of the renders that write one result to outputs of different kinds. */
    inline static const juce::StringArray outputOptions{"--seed",       "3",  "--set", "amount=0.5",
                                                        "--trigger-at", "0.1"};

    /** Runs the built tool on the input with outputOptions, writing to target. */
    std::pair<int, juce::String> renderTo (const juce::File& target) const
    {
        juce::StringArray args{input.getFullPathName(), target.getFullPathName()};
        args.addArray (outputOptions);
        return runTool (args);
    }

    /** Runs the built tool; returns (exit code, everything it printed). */
    static std::pair<int, juce::String> runTool (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command{KELVANE_RENDER};
        command.addArray (args);

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {-1, "could not start"};

        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return {(int) process.getExitCode(), text};
    }
};

/** Runs the built tool under sh with a preamble (limits, traps); returns (exit code, output). */
inline std::pair<int, juce::String> runToolUnderShell (const juce::String& preamble,
                                                       const juce::StringArray& args)
{
    juce::StringArray quoted;
    for (const auto& a : args)
        quoted.add ("'" + a + "'");

    juce::ChildProcess process;
    const juce::StringArray command{"/bin/sh", "-c",
                                    preamble + "; exec '" + juce::String (KELVANE_RENDER) + "' " +
                                        quoted.joinIntoString (" ")};

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {-1, "could not start"};

    const auto text = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return {(int) process.getExitCode(), text};
}

/** Runs the built tool and returns everything it wrote to standard output, as bytes. */
inline juce::MemoryBlock standardOutputOf (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command{KELVANE_RENDER};
    command.addArray (args);
    juce::MemoryBlock bytes;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return bytes;

    char chunk[65536];

    for (int n; (n = process.readProcessOutput (chunk, (int) sizeof (chunk))) > 0;)
        bytes.append (chunk, (size_t) n);

    process.waitForProcessToFinish (60000);
    return bytes;
}
