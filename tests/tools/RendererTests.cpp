/*
 * Checks the command-line renderer by its results: rendered samples are compared with an
 * in-process render, with another render that differs in one respect, or with values worked out by
 * hand, and refusals are judged by exit code, message and the absence of an output file. The tests
 * share the fixture's input and folder. A test may point input at a file of its own, and the
 * renderWith calls after that render the new one. Exact comparisons go through identical, while
 * firstDifference finds the moment a trigger or scene takes effect, so runs compared that way
 * carry the same seed.
 */
#include "Platform.h"
#include "presets/PresetLibrary.h"
#include "tools/RendererFixture.h"

namespace
{
// Compares raw bytes, not float values: 0.0 and -0.0 count as different, and two NaNs with the
// same bits count as equal. The shapes are checked first, because memcmp reads a's sample count
// from both buffers.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Looks at channel 0 alone and stops at the end of the shorter buffer, so a difference in length
// or in another channel goes unnoticed. With no difference it returns -1, which cannot equal the
// positive sample positions its callers expect.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
        if (a.getSample (0, i) != b.getSample (0, i))
            return i;
    return -1;
}
} // namespace

// Feeds the same input through a VantorProcessor in this process and expects the tool to add or
// lose nothing, not even a rounding. The settings on the two sides are written out separately, so
// a change to one must be made to the other.
TEST_F (RendererTest, MatchesADirectRenderBitForBit)
{
    const auto rendered = renderWith ({"--set", "amount=0.7", "--set", "mode=5", "--set", "gmix=0.4",
                                       "--slot", "34=1", "--seed", "5", "--block", "256"});

    auto processor = std::make_unique<VantorProcessor>();
    // Seed, parameters and slot are set before prepareToPlay, so that the processor is prepared
    // with the settings already in place, and its block size of 256 matches the tool's --block.
    processor->setRandomSeed (5);
    processor->setParameterById ("amount", 0.7f);
    processor->setParameterById ("mode", 5.0f);
    processor->setParameterById ("gmix", 0.4f);
    processor->setSlotValue (34, 1.0f);
    processor->prepareToPlay (44100.0, 256);

    auto direct = readWav (input);
    for (int start = 0; start < direct.getNumSamples(); start += 256)
    {
        // The input's 44100 samples make 172 full blocks (44032 samples) and a last one of 68, so
        // the length must be cut here or the final block would run past the buffer.
        const auto n = std::min (256, direct.getNumSamples() - start);
        // This buffer refers to the samples in direct and copies nothing, so processBlock replaces
        // the input with the output in place and direct ends up holding the whole render.
        juce::AudioBuffer<float> block (direct.getArrayOfWritePointers(), 2, start, n);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    EXPECT_TRUE (identical (rendered, direct));
    // Two silent renders would also be identical; this makes sure there was sound to compare.
    EXPECT_GT (rendered.getMagnitude (0, 0, rendered.getNumSamples()), 0.1f);
}

// The same arguments must give the same samples and also the same file bytes, headers included, so
// nothing that varies from run to run, such as a time stamp, may get into the file. A neighbouring
// seed must then give another result, which shows that the seed reaches the sound.
TEST_F (RendererTest, SameSeedSameFile)
{
    const juce::StringArray args{"--set", "amount=1", "--set",  "rate=10", "--slot",
                                 "34=1",  "--set",    "mode=5", "--seed",  "77"};
    const auto a = renderWith (args, "a.wav");
    const auto b = renderWith (args, "b.wav");
    EXPECT_TRUE (identical (a, b));

    juce::MemoryBlock fa, fb;
    folder.getChildFile ("a.wav").loadFileAsData (fa);
    folder.getChildFile ("b.wav").loadFileAsData (fb);
    EXPECT_EQ (fa, fb);

    auto other = args;
    // Replaces the last argument, so the value of --seed has to stay at the end of args.
    other.set (other.size() - 1, "78");
    EXPECT_FALSE (identical (a, renderWith (other, "c.wav")));
}

TEST_F (RendererTest, BadInputIsRefusedAndLeavesNothing)
{
    // A file with an audio extension but no audio in it. Together with the input it makes up the
    // two files that the count at the end of the test expects.
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("just words, not audio at all");
    const auto out = folder.getChildFile ("never.wav");
    const auto in = input.getFullPathName();

    struct Case
    {
        juce::StringArray args;
        // A fragment that the tool's printed text must contain, not the whole message.
        const char* message;
    };

    // Some rows sit on an edge: 1e999 is written as a number but is beyond the range of a double,
    // scene 13 is one past the last, and --sync is given without the --tempo it needs. The last
    // row leaves out the output path and gets the usage text.
    const Case cases[] = {
        {{in, out.getFullPathName(), "--set", "nope=1"}, "Unknown parameter ID \"nope\""},
        {{in, out.getFullPathName(), "--set", "gain=loud"}, "not a number"},
        {{in, out.getFullPathName(), "--set", "gain=1e999"}, "not a number"},
        {{folder.getChildFile ("missing.wav").getFullPathName(), out.getFullPathName()}, "File not found: "},
        {{text.getFullPathName(), out.getFullPathName()}, "Unsupported format: notes.wav"},
        {{in, in}, "would overwrite the input"},
        {{in, folder.getChildFile ("no/such/folder/out.wav").getFullPathName()},
         "output folder does not exist"},
        {{in, out.getFullPathName(), "--bits", "12"}, "--bits"},
        {{in, out.getFullPathName(), "--slot", "5=1"}, "--slot"},
        {{in, out.getFullPathName(), "--sync", "1/4"}, "--tempo"},
        {{in, out.getFullPathName(), "--scene", "13"}, "--scene takes a scene from 1 to 12"},
        {{in, out.getFullPathName(), "--scene", "-1"}, "--scene takes"},
        {{in, out.getFullPathName(), "--scene", "1.5"}, "--scene takes"},
        {{in, out.getFullPathName(), "--scene", "first"}, "--scene takes"},
        {{in}, "Usage"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto [code, printed] = runTool (c.args);
        EXPECT_NE (code, 0);
        EXPECT_TRUE (printed.contains (c.message)) << printed;
        EXPECT_FALSE (out.exists());
    }

    // The unknown-ID message lists the valid IDs.
    EXPECT_TRUE (runTool ({in, out.getFullPathName(), "--set", "nope=1"}).second.contains ("gspray"));

    // Nothing but the inputs is left in the folder (no half-written temporary files).
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

// The word list mixes option names with parameter IDs and a number from the parameter table, so
// the help must describe the parameters as well as the options. The test then makes a normal run,
// reading the bit depth back from the written file.
TEST_F (RendererTest, HelpListsOptionsAndParameters)
{
    const auto [code, text] = runTool ({"--help"});
    EXPECT_EQ (code, 0);

    for (const char* word : {"--set", "--slot", "--state", "--save-state", "--midi", "--trigger-at", "--hold",
                             "--sync", "--tempo", "--scene", "--sample", "--tail", "--block", "--seed",
                             "--bits", "gfb", "0.95", "panrate"})
        EXPECT_TRUE (text.contains (word)) << word;

    // A successful run through the tool writes the file.
    const auto out = folder.getChildFile ("tool.wav");
    EXPECT_EQ (runTool ({input.getFullPathName(), out.getFullPathName(), "--bits", "24"}).first, 0);
    unsigned bits = 0;
    EXPECT_EQ (readWav (out, &bits).getNumSamples(), 44100);
    EXPECT_EQ (bits, 24u);
}

// All three renders use one seed, so the first sample that departs from the plain render is where
// the stutter begins. A note and a time that name the same moment must give the same output.
TEST_F (RendererTest, TriggersFromMidiAndFromTimes)
{
    const auto plain = renderWith ({"--seed", "1"}, "plain.wav");

    // A note-on at 0.5 s starts a stutter in the block holding that time.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90),
                    960.0); // 0.5 s at 960 ticks per beat, 120 BPM
    const auto midiFile = writeMidiFile ("notes.mid", track);

    const auto fromMidi = renderWith ({"--seed", "1", "--midi", midiFile.getFullPathName()}, "midi.wav");
    const auto fromTime = renderWith ({"--seed", "1", "--trigger-at", "0.5"}, "time.wav");

    // Integer division rounds down to a block start: 22050 / 512 is 43, and 43 × 512 is 22016. The
    // trigger at sample 22050 therefore takes effect 34 samples early, at the start of the block
    // that contains it.
    const auto blockOfHalfSecond = 22050 / 512 * 512;
    EXPECT_EQ (firstDifference (plain, fromMidi), blockOfHalfSecond);
    EXPECT_EQ (firstDifference (plain, fromTime), blockOfHalfSecond);
    EXPECT_TRUE (identical (fromMidi, fromTime));
}

// The default state holds no scene with steps: --scene then plays nothing, a MIDI file's note-offs
// change nothing, and its scene keys are ordinary keys.
TEST_F (RendererTest, ScenesThatHoldNoStepsChangeNoSample)
{
    // At 960 ticks per beat and 120 BPM a second is 1920 ticks, so the note-ons at 480 and 1500
    // fall at 0.25 s and 0.78125 s, the two --trigger-at times of the plain render. The note-offs
    // have no counterpart there, which is how the test shows that they change nothing.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 480.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 36), 1200.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1500.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 64), 1600.0);
    const auto midiFile = writeMidiFile ("keys.mid", track);

    const auto plain =
        renderWith ({"--seed", "1", "--set", "amount=0.7", "--trigger-at", "0.25", "--trigger-at", "0.78125"},
                    "plain.wav");
    // The --tempo of 100 differs from the file's 120 on purpose: the notes must still fall where
    // the file's own tempo event puts them.
    const auto withScene = renderWith ({"--seed", "1", "--set", "amount=0.7", "--midi",
                                        midiFile.getFullPathName(), "--scene", "2", "--tempo", "100"},
                                       "scene.wav");
    EXPECT_TRUE (identical (plain, withScene));
}

// A preset that plays a scene from the start, with no position: its steps follow --tempo. Scene 1
// of "Beat Repeat Build" passes the first half bar and stutters from beat 2, which lies at 2 × 60 /
// 124 s at 124 BPM (at the default 120 it would be a whole second).
TEST_F (RendererTest, AScenePlayedWithoutATransportFollowsTheTempo)
{
    // Setting scene=0 on the same preset gives the baseline without a scene, so the first
    // difference marks the scene's first audible step.
    const auto plain = renderWith (
        {"--seed", "1", "--preset", "Beat Repeat Build", "--set", "scene=0", "--tempo", "124"}, "plain.wav");
    const auto played =
        renderWith ({"--seed", "1", "--preset", "Beat Repeat Build", "--tempo", "124"}, "played.wav");

    // 2 × 44100 × 60 / 124 is 42677.4, rounded up to 42678, with one sample of leeway either way.
    // At 120 BPM the beat would lie at 44100, just past the input's last sample, and
    // firstDifference would return -1.
    const auto beatTwo = (int) std::ceil (2.0 * 44100.0 * 60.0 / 124.0);
    EXPECT_NEAR (firstDifference (plain, played), beatTwo, 1);
}

// Checks the slice length through repetition: samples one slice apart must be exactly equal while
// a capture repeats. First the length comes from the rate, then from --sync and --tempo.
TEST_F (RendererTest, HoldAndSyncRepeatTheSlice)
{
    // Held from the first sample, the first capture holds only the (silent) history; at amount
    // 0.3 each capture plays 3 times, so the second one (of real input) repeats from 3 slices on.
    const auto held = renderWith ({"--hold", "0", "--set", "amount=0.3", "--set", "rate=10"}, "held.wav");
    const auto n = 4410; // slice at rate 10
    EXPECT_EQ (held.getMagnitude (0, 0, 3 * n - 1), 0.0f);
    EXPECT_GT (held.getMagnitude (0, 3 * n, n), 0.1f);

    // The second capture plays from slice 3 to the end of slice 5 (counted from 0), so t covers
    // slices 3 and 4 and t + n reaches into slice 5, up to sample 26459. Steps of 37 keep the
    // number of assertions small.
    for (int t = 3 * n; t < 5 * n; t += 37)
        ASSERT_EQ (held.getSample (0, t), held.getSample (0, t + n)) << t;

    // Synced to 1/8 at 120 BPM the rate is 4 events per second: slices of 11025 samples.
    const auto synced = renderWith (
        {"--hold", "0", "--set", "amount=0.3", "--sync", "1/8", "--tempo", "120", "--tail", "2"}, "sync.wav");
    // An eighth note at 120 BPM lasts 0.25 s, which is 11025 samples at 44100 Hz. The comparison
    // reaches up to 6 × 11025 = 66150, beyond the 44100 samples of input, so the render needs its
    // --tail.
    const auto m = 11025;
    EXPECT_GT (synced.getMagnitude (0, 3 * m, m), 0.1f);

    for (int t = 3 * m; t < 5 * m; t += 37)
        ASSERT_EQ (synced.getSample (0, t), synced.getSample (0, t + m)) << t;

    // Two points 4410 samples apart inside one synced slice must differ; they would match if the
    // slices still had the length that rate 10 gives.
    EXPECT_NE (synced.getSample (0, 3 * m + 100), synced.getSample (0, 3 * m + 100 + n));
}

TEST_F (RendererTest, SampleStateAndTail)
{
    const auto loop = writeWav ("loop.wav", 1, 1000, 44100.0, [] (int, int) { return 0.25f; });
    // From here on the fixture's input is silence, so whatever is heard in these renders comes
    // from the sample.
    input = writeWav ("silence.wav", 2, 4410, 44100.0, [] (int, int) { return 0.0f; });

    const auto withSample = renderWith ({"--sample", loop.getFullPathName(), "--tail", "0.5"}, "sample.wav");
    // The tail adds 0.5 × 44100 = 22050 samples to the 4410 of the input. Sample 20000, checked
    // below, thus lies in the tail and far beyond the 1000 samples of the loop, and finding 0.25
    // there in channel 1 shows that the mono sample feeds both channels.
    EXPECT_EQ (withSample.getNumSamples(), 4410 + 22050);
    EXPECT_NEAR (withSample.getSample (0, 100), 0.25f, 1e-6f);
    EXPECT_NEAR (withSample.getSample (1, 20000), 0.25f, 1e-6f); // still looping in the tail

    // A state saved after one render restores the same settings in the next.
    const auto state = folder.getChildFile ("kelvane.state");
    const auto louder = renderWith (
        {"--sample", loop.getFullPathName(), "--set", "gain=6", "--save-state", state.getFullPathName()},
        "louder.wav");
    ASSERT_TRUE (state.existsAsFile());
    // The gain is left out here and must come from the saved state, while --sample is given again
    // as in the first run.
    const auto restored =
        renderWith ({"--sample", loop.getFullPathName(), "--state", state.getFullPathName()}, "restored.wav");
    EXPECT_TRUE (identical (louder, restored));
    // A gain of 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995, so 0.25 becomes about 0.499.
    // This catches a gain lost in both renders, which would still leave them identical.
    EXPECT_NEAR (restored.getSample (0, 100), 0.25f * std::pow (10.0f, 0.3f), 1e-5f);
}

// With no options the render passes the input through: a mono file at 48 kHz keeps its one channel
// and its length. The input is a ramp that restarts after 100 samples, so sample 57 is 0.057 and a
// shift by even one sample would show.
TEST_F (RendererTest, MonoFilesStayMono)
{
    input = writeWav ("mono.wav", 1, 2000, 48000.0, [] (int, int i) { return 0.001f * (float) (i % 100); });
    const auto out = renderWith ({});
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_EQ (out.getNumSamples(), 2000);
    EXPECT_FLOAT_EQ (out.getSample (0, 57), 0.057f);
}

TEST_F (RendererTest, DemoLoopHasEveryDrum)
{
    const auto loop = makeDemoLoop (48000.0, 2.0);
    EXPECT_EQ (loop.getNumChannels(), 2);
    EXPECT_GT (loop.getMagnitude (0, 0, 2000), 0.3f);     // kick
    EXPECT_GT (loop.getMagnitude (0, 24000, 2000), 0.2f); // snare on beat 2
    EXPECT_LT (loop.getMagnitude (0, 23000, 500), 0.1f);  // quiet before it
}

// An input that holds less than its header promises is refused, not rendered with a silent end.
TEST_F (RendererTest, InputsCutShortAreRefused)
{
    const auto out = folder.getChildFile ("out.wav");
    juce::FlacAudioFormat flac;
    const auto flacFile = folder.getChildFile ("in.flac");
    {
        auto stream = flacFile.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        // The writer has taken over the stream and deletes it, so the unique_ptr must let go or it
        // would be deleted twice. The enclosing braces matter too: the writer's destructor
        // completes the FLAC file before it is read below.
        stream.release();
        writer->writeFromAudioSampleBuffer (readWav (input), 0, 44100);
    }

    for (const auto& whole : {input, flacFile})
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = folder.getChildFile ("cut-" + whole.getFileName());
        // Dropping the last quarter of the bytes leaves the header intact, so the file still opens
        // and announces its full length.
        cut.replaceWithData (bytes.getData(), bytes.getSize() * 3 / 4);

        const auto [code, printed] = runTool ({cut.getFullPathName(), out.getFullPathName()});
        EXPECT_NE (code, 0);
        EXPECT_TRUE (printed.contains ("Damaged or incomplete file: " + cut.getFileName())) << printed;
        EXPECT_FALSE (out.exists());

        // The uncut file must render, which shows that the refusal above is due to the cut and not
        // to the format.
        EXPECT_EQ (runTool ({whole.getFullPathName(), out.getFullPathName()}).first, 0)
            << whole.getFileName();
        // The next pass checks that its cut file left no output, so this one has to be gone by
        // then.
        EXPECT_TRUE (out.deleteFile());
    }
}

// "-" is standard output, which receives the bytes a plain file would; a folder, and the input
// itself, are refused.
TEST_F (RendererTest, StandardOutputFoldersAndTheInputAsOutputs)
{
    const auto plain = folder.getChildFile ("plain.wav");
    ASSERT_EQ (renderTo (plain).first, 0);
    juce::MemoryBlock expected;
    ASSERT_TRUE (plain.loadFileAsData (expected));

    // Standard output.
    juce::StringArray toStdout{input.getFullPathName(), "-"};
    // The two results are compared byte for byte, so these options must ask for the same render as
    // renderTo does.
    toStdout.addArray (outputOptions);
    EXPECT_EQ (standardOutputOf (toStdout), expected);
    EXPECT_FALSE (folder.getChildFile ("-").exists());

    // A folder, and the input itself.
    const auto [folderCode, folderPrinted] = renderTo (folder);
    EXPECT_NE (folderCode, 0);
    EXPECT_TRUE (folderPrinted.contains ("The output is a folder")) << folderPrinted;

    const auto [inputCode, inputPrinted] = renderTo (input);
    EXPECT_NE (inputCode, 0);
    EXPECT_TRUE (inputPrinted.contains ("would overwrite the input")) << inputPrinted;
}

// The Windows renderer's demo against the Linux renderer's for the same seed, within the bound
// Platform.h gives (check-under-wine renders the Linux one and names it in KELVANE_REFERENCE_DEMO).
TEST_F (RendererTest, DemoMatchesTheReferenceRender)
{
    const auto reference = juce::SystemStats::getEnvironmentVariable ("KELVANE_REFERENCE_DEMO", {});

    if (reference.isEmpty())
        GTEST_SKIP() << "KELVANE_REFERENCE_DEMO names no render to compare with";

    const auto out = folder.getChildFile ("demo.wav");
    const auto [code, printed] = runTool ({"--demo", out.getFullPathName(), "--seed", "1"});
    ASSERT_EQ (code, 0) << printed;

    const auto mine = readWav (out);
    const auto theirs = readWav (juce::File (reference));
    // The loops below take their bounds from one buffer and index both, so a mismatch in shape has
    // to end the test here.
    ASSERT_EQ (mine.getNumChannels(), theirs.getNumChannels());
    ASSERT_EQ (mine.getNumSamples(), theirs.getNumSamples());

    double worst = 0.0;
    int moved = 0;

    for (int ch = 0; ch < mine.getNumChannels(); ++ch)
        for (int i = 0; i < mine.getNumSamples(); ++i)
        {
            const auto kept = (double) theirs.getSample (ch, i);
            const auto difference = std::abs ((double) mine.getSample (ch, i) - kept);
            worst = std::max (worst, difference);
            // The allowed difference depends on the reference sample's value. Samples outside it
            // are counted instead of asserted one by one, so a mismatch gives a single failure
            // that names the largest difference.
            moved += difference > testPlatform::renderTolerance (kept);
        }

    EXPECT_EQ (moved, 0) << "largest difference " << worst;
}

// Times and seeds at the far ends of what the options take convert without overflow (checked
// under UBSan); a seed beyond a 64-bit integer is refused.
TEST_F (RendererTest, FarTriggerTimesAndLargeSeeds)
{
    // 1e300 seconds is far more samples than any integer type holds, and it must neither overflow
    // nor lengthen the render. The seed -9e18 still fits, as a signed 64-bit integer goes down to
    // about -9.22e18.
    const auto rendered = renderWith ({"--trigger-at", "1e300", "--seed", "-9e18"});
    EXPECT_EQ (rendered.getNumSamples(), 44100);

    const auto [parsed, error] = parseRenderOptions ({"in.wav", "out.wav", "--seed", "1e300"});
    EXPECT_FALSE (parsed.has_value());
    EXPECT_TRUE (error.contains ("--seed")) << error;
}

// Takes one factory preset into the tool by three routes and expects identical samples. The
// lower-case name also shows that the lookup ignores case.
TEST_F (RendererTest, PresetRendersAsItsStateRestored)
{
    // The same settings by name, by preset file and by saved state give the same file.
    const auto haze = *PresetLibrary().find ("Grain Haze").first;
    const auto state = folder.getChildFile ("haze.state");
    const auto blob = haze.stateBlob();
    ASSERT_TRUE (state.replaceWithData (blob.getData(), blob.getSize()));
    const auto presetFile = folder.getChildFile ("haze.kelvanepreset");
    ASSERT_TRUE (presetFile.replaceWithText (haze.toText()));

    const auto byState =
        renderWith ({"--state", state.getFullPathName(), "--seed", "3", "--tail", "0.5"}, "state.wav");
    const auto byName = renderWith ({"--preset", "grain haze", "--seed", "3", "--tail", "0.5"}, "name.wav");
    const auto byFile =
        renderWith ({"--preset", presetFile.getFullPathName(), "--seed", "3", "--tail", "0.5"}, "file.wav");
    // Empty buffers would count as identical, so the render must hold samples before the
    // comparisons mean anything.
    ASSERT_GT (byState.getNumSamples(), 0);
    EXPECT_TRUE (identical (byState, byName));
    EXPECT_TRUE (identical (byState, byFile));

    // --set changes the preset further.
    const auto quieter = renderWith (
        {"--preset", "Grain Haze", "--set", "gain=-6", "--seed", "3", "--tail", "0.5"}, "quieter.wav");
    // -6 dB is a factor of 10^-0.3, about 0.501, so the level of the whole render should be
    // roughly halved.
    EXPECT_NEAR (rms (quieter, 0), rms (byName, 0) * std::pow (10.0f, -0.3f), 1e-3f);

    // Unknown presets and a second whole state are refused, and leave nothing.
    const auto out = folder.getChildFile ("never.wav");
    for (const auto& args :
         {juce::StringArray{input.getFullPathName(), out.getFullPathName(), "--preset", "No Such Preset"},
          juce::StringArray{input.getFullPathName(), out.getFullPathName(), "--preset", "Init", "--state",
                            state.getFullPathName()}})
    {
        const auto [code, text] = runTool (args);
        EXPECT_NE (code, 0) << text;
        // One check serves both commands: the unknown name is answered by the first text, and
        // --preset together with --state by the second.
        EXPECT_TRUE (text.contains ("No preset named \"No Such Preset\"") ||
                     text.contains ("give one of them"))
            << text;
        EXPECT_FALSE (out.exists());
    }
}

// Lists a user folder with one good preset and one broken one: the good one follows the factory
// presets in their own order, and the broken one brings a complaint without making the run fail.
TEST_F (RendererTest, ListPresetsShowsFactoryThenUserPresets)
{
    const auto data = folder.getChildFile ("data");
    // The subfolder has to be the one the tool looks for under the user's data folder, since the
    // tool is told only the parent, through the environment.
    PresetLibrary user (data.getChildFile ("Kelvane/Presets"));
    auto mine = PresetLibrary::factoryPresets().front();
    mine.name = "My Loop";
    mine.description = "Made here";
    ASSERT_EQ (user.save (mine, false), PresetLibrary::SaveResult::saved);
    ASSERT_TRUE (user.getUserFolder().getChildFile ("Broken.kelvanepreset").replaceWithText ("<nope/>"));

    // The tool inherits the variable that names the user's data folder.
    const auto* variable = testPlatform::userDataVariable;
    const auto before = juce::SystemStats::getEnvironmentVariable (variable, {});
    testPlatform::setVariable (variable, data.getFullPathName().toRawUTF8());
    const auto [code, text] = runTool ({"--list-presets"});
    // Put back before the checks, so a failing one cannot leave the changed variable to later
    // tests in this process.
    testPlatform::setVariable (variable, before.toRawUTF8());
    EXPECT_EQ (code, 0) << text;

    juce::StringArray expected;
    for (const auto& p : PresetLibrary::factoryPresets())
        expected.add (p.name + "  " + p.description);
    expected.add ("My Loop  Made here");

    auto lines = juce::StringArray::fromLines (text.trimEnd());
    // The complaint is found and taken out wherever it stands, so the test does not depend on its
    // place among the listed names; the remaining lines must match exactly and in order.
    const auto complaint = lines.indexOf ("kelvane-render: Not a Kelvane preset: Broken.kelvanepreset");
    EXPECT_GE (complaint, 0) << text;
    lines.remove (complaint);
    EXPECT_EQ (lines, expected);
}
