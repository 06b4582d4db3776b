// kelvane-render with hostile or mistaken files: nesting that would crash the XML reader, states
// that are not states, a saved state aimed at a file the render reads or writes, a full disk
// (injected), and numbers on the command line where the locale's decimal separator is a comma.
#include "CraftedText.h"
#include "Locales.h"
#include "Platform.h"
#include "presets/PresetLibrary.h"
#include "processor/FileAccess.h"
#include "tools/RendererFixture.h"

// The tool itself, on a preset, a state and a user folder nested 30 000 levels deep: it exits
// with a message, where the framework's reader would overflow its stack.
TEST_F (RendererTest, DeeplyNestedPresetsAndStatesAreRefused)
{
    const auto deep = "<KelvanePreset name=\"Deep\">" + repeated ("<a>", 30000);
    const auto preset = folder.getChildFile ("deep.kelvanepreset");
    ASSERT_TRUE (preset.replaceWithData (deep.data(), deep.size()));
    const auto state = folder.getChildFile ("deep.state");
    const auto blob = envelope ("<?xml version=\"1.0\"?><VantorState p0=\"1\">" + repeated ("<a>", 30000));
    ASSERT_TRUE (state.replaceWithData (blob.getData(), blob.getSize()));
    const auto out = folder.getChildFile ("never.wav");

    const std::pair<juce::StringArray, juce::String> cases[] = {
        {{input.getFullPathName(), out.getFullPathName(), "--preset", preset.getFullPathName()},
         "Not a Kelvane preset: deep.kelvanepreset"},
        {{input.getFullPathName(), out.getFullPathName(), "--state", state.getFullPathName()},
         "Not a Kelvane state: " + state.getFullPathName()},
    };

    for (const auto& [args, message] : cases)
    {
        const auto [code, printed] = runTool (args);
        EXPECT_EQ (code, 1) << printed;
        EXPECT_TRUE (printed.contains (message)) << printed;
        EXPECT_FALSE (out.exists());
    }

    // The same file among the user's presets: listed as unreadable, after every good one.
    const auto data = folder.getChildFile ("data");
    const auto presets = data.getChildFile ("Kelvane/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (preset.copyFileTo (presets.getChildFile ("Deep.kelvanepreset")));

    const auto* variable = testPlatform::userDataVariable;
    const auto before = juce::SystemStats::getEnvironmentVariable (variable, {});
    testPlatform::setVariable (variable, data.getFullPathName().toRawUTF8());
    const auto [code, printed] = runTool ({"--list-presets"});
    testPlatform::setVariable (variable, before.toRawUTF8());
    EXPECT_EQ (code, 0) << printed;
    EXPECT_TRUE (printed.contains ("kelvane-render: Not a Kelvane preset: Deep.kelvanepreset")) << printed;
    EXPECT_TRUE (printed.contains (PresetLibrary::factoryPresets().back().name)) << printed;
}

// --state takes only a Kelvane state; anything else is refused by name, and a huge file is not
// read whole. (The plug-in ignores such data silently; a user typing a command hears of it.)
TEST_F (RendererTest, StatesThatAreNotKelvaneStatesAreRefused)
{
    const auto out = folder.getChildFile ("never.wav");
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPluginState"), foreign);

    const auto presetText = PresetLibrary::factoryPresets().front().toText();
    juce::MemoryBlock wav;
    ASSERT_TRUE (
        writeWav ("small.wav", 1, 1000, 44100.0, [] (int, int) { return 0.1f; }).loadFileAsData (wav));

    const std::pair<const char*, juce::MemoryBlock> notStates[] = {
        {"empty.state", {}},
        {"random.state", noise},
        {"input-copy.wav", wav},
        {"preset.state", juce::MemoryBlock (presetText.toRawUTF8(), presetText.getNumBytesAsUTF8())},
        {"foreign.state", foreign},
    };

    for (const auto& [name, bytes] : notStates)
    {
        SCOPED_TRACE (name);
        const auto f = folder.getChildFile (name);
        ASSERT_TRUE (f.create()); // replaceWithData deletes a file it is to make empty
        ASSERT_TRUE (bytes.isEmpty() || f.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto message = renderFile (
            options ({input.getFullPathName(), out.getFullPathName(), "--state", f.getFullPathName()}));
        EXPECT_EQ (message, "Not a Kelvane state: " + f.getFullPathName());
        EXPECT_FALSE (out.exists());
    }

    // Far larger than any state: refused by its size, unread.
    const auto huge = folder.getChildFile ("huge.state");
    {
        juce::FileOutputStream stream (huge);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (stream.setPosition (64 << 20));
        ASSERT_TRUE (stream.writeByte (0));
    }
    const auto message = renderFile (
        options ({input.getFullPathName(), out.getFullPathName(), "--state", huge.getFullPathName()}));
    EXPECT_EQ (message, huge.getFullPathName() + " is too large for a saved state (more than 256 KB)");

    // A state written by the tool, and one that sets only some slots (a host may keep such), restore.
    const auto partial = folder.getChildFile ("partial.state");
    juce::MemoryBlock partialBlob;
    juce::XmlElement element ("VantorState");
    element.setAttribute ("p0", 0.5);
    juce::AudioProcessor::copyXmlToBinary (element, partialBlob);
    ASSERT_TRUE (partial.replaceWithData (partialBlob.getData(), partialBlob.getSize()));
    EXPECT_EQ (renderFile (options (
                   {input.getFullPathName(), out.getFullPathName(), "--state", partial.getFullPathName()})),
               "");
}

// --save-state aimed at a file the render reads or writes: refused before anything is written.
TEST_F (RendererTest, SavedStateNeverOverwritesTheRendersFiles)
{
    const auto out = folder.getChildFile ("out.wav");
    const auto presetFile = folder.getChildFile ("mine.kelvanepreset");
    ASSERT_TRUE (presetFile.replaceWithText (PresetLibrary::factoryPresets()[3].toText()));
    const auto midi = folder.getChildFile ("notes.mid");
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::FileOutputStream stream (midi);
        ASSERT_TRUE (file.writeTo (stream));
    }
    ASSERT_TRUE (out.replaceWithText ("an old output"));

    juce::MemoryBlock inputBefore, presetBefore, midiBefore;
    ASSERT_TRUE (input.loadFileAsData (inputBefore));
    ASSERT_TRUE (presetFile.loadFileAsData (presetBefore));
    ASSERT_TRUE (midi.loadFileAsData (midiBefore));

    const auto in = input.getFullPathName();
    const std::pair<juce::StringArray, const char*> cases[] = {
        {{in, out.getFullPathName(), "--save-state", in}, "The saved state would overwrite the input"},
        {{in, out.getFullPathName(), "--save-state", out.getFullPathName()},
         "The saved state would overwrite the output"},
        {{in, out.getFullPathName(), "--preset", presetFile.getFullPathName(), "--save-state",
          presetFile.getFullPathName()},
         "The saved state would overwrite the preset"},
        {{in, out.getFullPathName(), "--midi", midi.getFullPathName(), "--save-state",
          midi.getFullPathName()},
         "The saved state would overwrite the MIDI file"},
        {{in, out.getFullPathName(), "--save-state", folder.getFullPathName()}, "The state file is a folder"},
    };

    for (const auto& [args, message] : cases)
    {
        SCOPED_TRACE (message);
        EXPECT_TRUE (renderFile (options (args)).startsWith (message));
        const auto [code, printed] = runTool (args);
        EXPECT_EQ (code, 1) << printed;
        EXPECT_TRUE (printed.contains (message)) << printed;
    }

    juce::MemoryBlock inputAfter, presetAfter, midiAfter;
    ASSERT_TRUE (input.loadFileAsData (inputAfter));
    ASSERT_TRUE (presetFile.loadFileAsData (presetAfter));
    ASSERT_TRUE (midi.loadFileAsData (midiAfter));
    EXPECT_EQ (inputAfter, inputBefore);
    EXPECT_EQ (presetAfter, presetBefore);
    EXPECT_EQ (midiAfter, midiBefore);
    EXPECT_EQ (out.loadFileAsString(), "an old output");
}

// A disk that fills while the state is saved (the failure injected where the write happens): the
// tool reports it and the state it was to replace stays whole.
TEST_F (RendererTest, AFailedStateSaveLeavesTheOldStateWhole)
{
    const auto state = folder.getChildFile ("kelvane.state");
    const auto out = folder.getChildFile ("out.wav");
    const auto args = juce::StringArray{input.getFullPathName(), out.getFullPathName(),  "--set", "gain=3",
                                        "--save-state",          state.getFullPathName()};
    ASSERT_EQ (renderFile (options (args)), "");
    juce::MemoryBlock before;
    ASSERT_TRUE (state.loadFileAsData (before));

    fileAccess::failWritesAfterForTesting = 20;
    auto changed = args;
    changed.set (3, "gain=-3");
    const auto message = renderFile (options (changed));
    fileAccess::failWritesAfterForTesting = -1;

    EXPECT_TRUE (message.startsWith ("Cannot write " + state.getFullPathName())) << message;
    juce::MemoryBlock after;
    ASSERT_TRUE (state.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3)
        << "the input, the output and the state only";
}

// Numbers on the command line read with a point wherever the decimal separator is a comma.
TEST_F (RendererTest, OptionsReadTheSameInCommaLocales)
{
    const juce::StringArray args{"in.wav", "out.wav", "--set",  "amount=0.25",  "--tempo",
                                 "120.5",  "--sync",  "1/8",    "--trigger-at", "0.75",
                                 "--tail", "1.5",     "--slot", "22=0.5"};
    const auto expected = options (args);

    KELVANE_FOR_EACH_COMMA_LOCALE (locale)
    {
        SCOPED_TRACE (locale.active);
        const auto [parsed, error] = parseRenderOptions (args);
        ASSERT_TRUE (parsed.has_value()) << error;
        EXPECT_EQ (parsed->parameters, expected.parameters);
        EXPECT_EQ (parsed->tempo, 120.5);
        EXPECT_EQ (parsed->triggerTimes, expected.triggerTimes);
        EXPECT_EQ (parsed->tailSeconds, 1.5);
        EXPECT_EQ (parsed->slots, expected.slots);
    }
}
