#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <thread>

// Scenes played through the real processor: where their events start and end, that no block split
// changes a sample, the fades, and that a processor whose scenes play nothing sounds as before.
namespace
{
/** A host's transport: ppq = ppqBase + (sample - sampleBase) × bpm / 60 / rate, bars of 4/4. The
    test moves `sample` before each block; a loop sets a new base. */
class HostTimeline final : public juce::AudioPlayHead
{
public:
    double bpm = 120.0, rate = 44100.0;
    juce::int64 sample = 0, sampleBase = 0;
    double ppqBase = 0.0;
    bool playing = true;
    bool barStarts = true; // report the bar's start (else the time signature alone places it)

    double ppq() const { return ppqBase + (double) (sample - sampleBase) * bpm / 60.0 / rate; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);

        if (playing)
        {
            info.setPpqPosition (ppq());
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});

            if (barStarts)
                info.setPpqPositionOfLastBarStart (std::floor (ppq() / 4.0) * 4.0);
        }

        return info;
    }
};

struct TimedMidi
{
    int sample;
    juce::MidiMessage message;
};

/** Every mode, ties, reverse, repeats, off steps and swing: what a split could upset. */
Scene everythingScene()
{
    Scene s;
    s.length = 16;
    s.stepSize = sixteenthSteps;
    s.swing = 0.3f;
    s.steps[0] = SceneStep::of (STTR, 3);
    s.steps[1] = SceneStep::of (STTR, 3, 1.0f, false, true);
    s.steps[3] = SceneStep::of (CRSH, 0, 0.8f);
    s.steps[4] = SceneStep::of (MODR, 0, 0.7f);
    s.steps[5] = SceneStep::of (GATE, 0, 0.9f);
    s.steps[6] = SceneStep::of (STRT, 0, 1.0f);
    s.steps[7] = SceneStep::of (SCAT, 0, 0.6f);
    s.steps[8] = SceneStep::of (STTR, 2, 0.5f, true);
    s.steps[10] = SceneStep::of (STTR, 5);
    s.steps[11] = SceneStep::of (STTR, 5, 1.0f, false, true);
    s.steps[12] = SceneStep::of (STTR, 5, 1.0f, false, true);
    s.steps[13] = SceneStep::of (GATE, 0, 1.0f);
    s.steps[15] = SceneStep::of (STRT, 0, 0.5f);
    return s;
}

/** Stutter steps on and off in turn: a square pattern, one pass of a step-long slice each. */
Scene squareScene (int stepSize = sixteenthSteps)
{
    Scene s;
    s.length = 16;
    s.stepSize = stepSize;

    for (int k = 0; k < 16; k += 2)
        s.steps[(size_t) k] = SceneStep::of (STTR);

    return s;
}

/** Every step a stutter: an event always runs. */
Scene solidScene()
{
    Scene s;
    s.length = 8;

    for (int k = 0; k < 8; ++k)
        s.steps[(size_t) k] = SceneStep::of (STTR, 1);

    return s;
}

SceneBank bankWith (int index, const Scene& scene)
{
    SceneBank bank;
    bank.scenes[(size_t) index] = scene;
    return bank;
}

inline float ramp (int, int i)
{
    return -0.9f + 1.0e-5f * (float) i;
}

class ScenePlayTest : public ProcessorFixture
{
public:
    HostTimeline host;
    bool useHost = true;

    /** Renders numSamples of the input in blocks of the sizes given (taken in turn), with the MIDI
        at its samples; beforeBlock (start) may move the host. Left then right, interleaved. */
    std::vector<float> play (const Signal& input, int numSamples, const std::vector<int>& sizes,
                             const std::vector<TimedMidi>& midiEvents = {},
                             const std::function<void (int)>& beforeBlock = {})
    {
        if (useHost)
            processor->setPlayHead (&host);

        std::vector<float> out;
        out.reserve ((size_t) numSamples * 2);

        for (int start = 0, turn = 0; start < numSamples; ++turn)
        {
            const auto n = std::min (sizes[(size_t) turn % sizes.size()], numSamples - start);
            juce::AudioBuffer<float> block (2, n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, input (ch, start + i));

            juce::MidiBuffer midi;

            for (const auto& e : midiEvents)
                if (e.sample >= start && e.sample < start + n)
                    midi.addEvent (e.message, e.sample - start);

            if (beforeBlock)
                beforeBlock (start);
            else
                host.sample = host.sampleBase + start;

            processor->processBlock (block, midi);

            for (int i = 0; i < n; ++i)
            {
                out.push_back (block.getSample (0, i));
                out.push_back (block.getSample (1, i));
            }

            start += n;
        }

        processor->setPlayHead (nullptr);
        return out;
    }

    /** A fresh processor, seeded, prepared, with these scenes. */
    void restart (const SceneBank& bank, double rate = 44100.0)
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (7);
        processor->setScenes (bank);
        host.rate = rate;
        prepare (rate, 512);
    }

    /** Samples each start and end of an event fades over: 3 ms. */
    int fadeLength() const { return (int) std::lround (0.003 * sampleRate); }
};

/** The first sample of every run where a and b (interleaved pairs, left compared) differ. */
std::vector<int> runStarts (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<int> starts;
    auto differing = false;

    for (size_t i = 0; i < a.size() / 2; ++i)
    {
        const auto d = a[i * 2] != b[i * 2];

        if (d && ! differing)
            starts.push_back ((int) i);

        differing = d;
    }

    return starts;
}

//==============================================================================
struct SplitCase
{
    const char* name; // for the messages
    bool byKey;       // else the "Scene" parameter
    bool onGrid;      // the host's transport runs (else it is stopped and reports a tempo only)
};

class SceneBlockSplitTest : public ScenePlayTest, public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P (SceneBlockSplitTest, EverySplitPlaysTheSameSamples)
{
    const auto c = GetParam();
    constexpr int length = 60000;
    constexpr int scene = 4;
    const auto input = stereoPair (220.0f, 330.0f, 0.5f, 44100.0);

    const std::vector<TimedMidi> keys{
        {3001, juce::MidiMessage::noteOn (1, SceneBank::defaultFirstKey + scene, (juce::uint8) 100)},
        {51234, juce::MidiMessage::noteOff (1, SceneBank::defaultFirstKey + scene)},
    };

    const auto render = [&] (const std::vector<int>& sizes, bool withScene)
    {
        restart (withScene ? bankWith (scene, everythingScene()) : SceneBank());
        host.bpm = 123.0;
        host.playing = c.onGrid;
        host.sampleBase = 0;
        host.ppqBase = 5.3; // mid-bar

        if (! c.byKey)
            setParameter ("scene", (float) scene + 1);

        return play (input, length, sizes, c.byKey ? keys : std::vector<TimedMidi>{});
    };

    const auto reference = render ({512}, true);
    ASSERT_NE (reference, render ({512}, false)) << "the scene plays nothing";

    juce::Random splits (11);
    std::vector<int> randomSizes;

    for (int k = 0; k < 200; ++k)
        randomSizes.push_back (1 + splits.nextInt (3000));

    const std::vector<std::vector<int>> sizes{{1}, {7}, {64}, {4096}, randomSizes};

    for (const auto& s : sizes)
    {
        const auto out = render (s, true);
        ASSERT_EQ (out.size(), reference.size());

        size_t firstDifference = 0;

        while (firstDifference < out.size() && out[firstDifference] == reference[firstDifference])
            ++firstDifference;

        EXPECT_EQ (firstDifference, out.size())
            << c.name << ", blocks of " << s.front() << (s.size() > 1 ? " and on" : "")
            << ": first differs at frame " << firstDifference / 2;
    }
}

INSTANTIATE_TEST_SUITE_P (Scenes, SceneBlockSplitTest,
                          ::testing::Values (SplitCase{"parameter, on the grid", false, true},
                                             SplitCase{"parameter, transport stopped", false, false},
                                             SplitCase{"key, on the grid", true, true},
                                             SplitCase{"key, transport stopped", true, false}),
                          [] (const auto& test)
                          {
                              return std::string (test.param.byKey ? "Key" : "Parameter") +
                                     (test.param.onGrid ? "OnTheGrid" : "TransportStopped");
                          });

//==============================================================================
struct GridCase
{
    const char* name;
    juce::int64 firstHostSample; // where the host is at the first block, mid-bar
    bool barStarts;              // the host reports bar starts (else the time signature places them)
};

class SceneGridTest : public ScenePlayTest, public ::testing::WithParamInterface<GridCase>
{
};

// 130 BPM at 44.1 kHz: a sixteenth is 66150 / 13 samples, so most lines fall between samples. Line
// K (sixteenths from ppq 0) is on the first sample at or after K × 66150 / 13.
TEST_P (SceneGridTest, EveryStepStartsOnItsGridLineThroughALoop)
{
    const auto c = GetParam();
    constexpr int block = 480;
    const auto lineAfter = [] (juce::int64 sixteenths) { return (sixteenths * 66150 + 12) / 13; };

    // The host jumps back to bar 2 at a block start after an off step, so that the loop's first
    // step is a run of its own.
    auto loopAt = 96000;

    while (((c.firstHostSample + loopAt - 1) * 13 / 66150) % 2 == 0)
        loopAt += block;

    const auto length = loopAt + 60000;

    const auto render = [&] (bool withScene)
    {
        restart (withScene ? bankWith (0, squareScene()) : SceneBank());
        host.bpm = 130.0;
        host.barStarts = c.barStarts;
        setParameter ("scene", 1.0f);

        return play (ramp, length, {block}, {},
                     [&] (int start)
                     {
                         if (start < loopAt)
                         {
                             host.sampleBase = c.firstHostSample;
                             host.ppqBase = (double) c.firstHostSample * 13.0 / 264600.0;
                             host.sample = c.firstHostSample + start;
                         }
                         else
                         {
                             host.sampleBase = loopAt;
                             host.ppqBase = 4.0;
                             host.sample = start;
                         }
                     });
    };

    const auto starts = runStarts (render (true), render (false));

    // The even steps are on. Before the loop: the lines after the first host sample; after it,
    // bar 2 again from its first line, which the loop lands on.
    std::vector<int> expected;
    const auto first = c.firstHostSample;

    for (juce::int64 k = 0;; ++k)
    {
        const auto at = lineAfter (k) - first;

        if (at >= loopAt)
            break;

        if (k % 2 == 0 && at >= 0)
            expected.push_back ((int) at);
        else if (k % 2 == 0 && lineAfter (k + 1) - first > 0)
            expected.push_back (0); // the render starts inside an on step: its rest plays
    }

    for (juce::int64 k = 0;; ++k)
    {
        const auto at = loopAt + lineAfter (k);

        if (at >= length)
            break;

        if (k % 2 == 0)
            expected.push_back ((int) at);
    }

    EXPECT_EQ (starts, expected);
}

INSTANTIATE_TEST_SUITE_P (Scenes, SceneGridTest,
                          ::testing::Values (GridCase{"InAnOffStep", 200000, true},
                                             GridCase{"InAnOnStep", 185000, true},
                                             GridCase{"InAnOnStepBarsFromTheSignature", 185000, false},
                                             GridCase{"InAnOffStepBarsFromTheSignature", 200001, false}),
                          [] (const auto& test) { return std::string (test.param.name); });

//==============================================================================
// Without a position the scene runs from the key's own sample at the host's tempo; it ends at the
// note-off's sample: from there the event fades out, and after the fade the input passes as if
// no scene had played.
TEST_F (ScenePlayTest, AKeyHeldAcrossBlocksPlaysFromItsNoteOnToItsNoteOff)
{
    constexpr int noteOn = 1000, noteOff = 70123, length = 90000;
    const auto key = SceneBank::defaultFirstKey + 2;
    const std::vector<TimedMidi> midi{
        {noteOn, juce::MidiMessage::noteOn (1, key, (juce::uint8) 90)},
        {30000, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)}, // an ordinary key: no event now
        {noteOff, juce::MidiMessage::noteOff (1, key)},
    };

    restart (SceneBank());
    host.playing = false;
    host.bpm = 97.0;
    setParameter ("amount", 1.0f);
    const auto dry = play (ramp, length, {512});

    restart (bankWith (2, solidScene()));
    host.playing = false;
    host.bpm = 97.0;
    setParameter ("amount", 1.0f);
    std::vector<int> playingAt;
    const auto played = play (ramp, length, {512}, midi,
                              [&] (int start)
                              {
                                  host.sample = start;
                                  playingAt.push_back (processor->playingScene.load());
                              });

    const auto differs = [&] (int i) { return played[(size_t) i * 2] != dry[(size_t) i * 2]; };

    for (int i = 0; i < noteOn; ++i)
        ASSERT_FALSE (differs (i)) << i;

    EXPECT_TRUE (differs (noteOn));
    EXPECT_TRUE (differs (noteOff - 1));
    EXPECT_TRUE (differs (noteOff));

    for (int i = noteOn; i < noteOff; ++i)
        ASSERT_TRUE (differs (i)) << "the held scene's events leave a gap at " << i;

    for (int i = noteOff + fadeLength(); i < length; ++i)
        ASSERT_FALSE (differs (i)) << "still playing at " << i;

    // What the window is told: the scene while the key is held, none after.
    EXPECT_EQ (playingAt[(size_t) (noteOn / 512 + 1)], 2);
    EXPECT_EQ (playingAt[(size_t) (noteOff / 512 - 1)], 2);
    EXPECT_EQ (playingAt.back(), -1);
}

// A host that stops with "all notes off" (or "all sound off") instead of note-offs stops the scene.
TEST_F (ScenePlayTest, AllNotesOffLetsGoOfTheSceneKeys)
{
    for (const auto controller : {123, 120})
    {
        restart (bankWith (0, solidScene()));
        host.playing = false;
        std::vector<int> playingAt;
        play (silence(), 512 * 20, {512},
              {{512 * 2, juce::MidiMessage::noteOn (1, SceneBank::defaultFirstKey, (juce::uint8) 100)},
               {512 * 8 + 5, juce::MidiMessage::controllerEvent (1, controller, 0)}},
              [&] (int start)
              {
                  host.sample = start;
                  playingAt.push_back (processor->playingScene.load());
              });

        EXPECT_EQ (playingAt[5], 0) << controller;
        EXPECT_EQ (playingAt[12], -1) << controller;
    }
}

// A tape-stop step slows the input down from its own speed to a halt over the step: it starts on
// the input, and t samples in it plays the input from level × t² / (2 × step) samples back.
TEST_F (ScenePlayTest, ATapeStopStepSlowsTheInputToAHalt)
{
    Scene tape;
    tape.length = 2;
    tape.stepSize = eighthSteps;
    tape.steps[0] = SceneStep::of (STRT, 0, 1.0f);
    restart (bankWith (0, tape));
    host.playing = false;
    host.bpm = 120.0;
    setParameter ("scene", 1.0f);

    // 120 BPM at 44.1 kHz: an eighth is 11025 samples, the first step from sample 0.
    const auto out = play (ramp, 4 * 11025, {512});
    constexpr double step = 11025.0;
    const auto fade = fadeLength();

    for (const auto t : {fade + 10, 2000, 5000, 8000, 11025 - fade - 10})
    {
        const auto lag = t * (t / (2.0 * step));
        const auto expected = -0.9 + 1.0e-5 * ((double) t - lag);
        EXPECT_NEAR (out[(size_t) t * 2], expected, 2.0e-6) << t;
    }

    // Near the step's end the tape has all but stopped: two samples 100 apart read nearly the same.
    const auto late = (size_t) (11025 - fade - 200);
    EXPECT_LT (std::abs (out[(late + 100) * 2] - out[late * 2]), 1.0e-5f * 100 * 0.05f);

    // The next step is off: the input again.
    EXPECT_EQ (out[(size_t) (11025 + 100) * 2], ramp (0, 11025 + 100));
}

// Two keys: the one pressed last plays; releasing it gives the scene back to the one still held.
TEST_F (ScenePlayTest, TheKeyPressedLastPlaysAndTheParameterWaitsUnderTheKeys)
{
    SceneBank bank;
    bank.scenes[1] = solidScene();
    bank.scenes[5] = squareScene();
    restart (bank);
    host.playing = false;
    setParameter ("scene", 6.0f);
    const auto first = SceneBank::defaultFirstKey;
    std::vector<std::pair<int, int>> seen; // block start, playing scene

    play (silence(), 512 * 40, {512},
          {{512 * 5, juce::MidiMessage::noteOn (1, first + 1, (juce::uint8) 100)},
           {512 * 10, juce::MidiMessage::noteOn (1, first + 7, (juce::uint8) 100)},
           {512 * 20, juce::MidiMessage::noteOff (1, first + 7)},
           {512 * 30, juce::MidiMessage::noteOff (1, first + 1)}},
          [&] (int start)
          {
              if (start > 0)
                  seen.emplace_back (start - 512, processor->playingScene.load());
          });

    // Before any key the parameter's scene 6 (index 5); scene 8 is empty and plays nothing.
    EXPECT_EQ (seen[2].second, 5);
    EXPECT_EQ (seen[7].second, 1);
    EXPECT_EQ (seen[15].second, -1);
    EXPECT_EQ (seen[25].second, 1);
    EXPECT_EQ (seen[35].second, 5);
}

//==============================================================================
// The fades: a square pattern of stutter steps on a sine changes from one sample to the next by no
// more than the sine itself does plus the fade's share of the jump between input and slice.
TEST_F (ScenePlayTest, StutterStepsOnASineChangeNoFasterThanTheFadeAllows)
{
    constexpr float amplitude = 0.5f;
    constexpr double hz = 440.0;

    for (const auto rate : {44100.0, 96000.0})
    {
        for (const auto stepSize : {eighthSteps, sixteenthSteps, thirtySecondSteps})
        {
            restart (bankWith (0, squareScene (stepSize)), rate);
            host.bpm = 140.0;
            setParameter ("scene", 1.0f);
            const auto out = play (sine ((float) hz, amplitude, rate), (int) rate * 2, {512});
            const auto sineStep = (float) (juce::MathConstants<double>::twoPi * hz * amplitude / rate);
            const auto fadeStep = 2.0f * amplitude / (float) fadeLength();

            float largest = 0.0f, largestFromInput = 0.0f;

            for (size_t i = 1; i < out.size() / 2; ++i)
            {
                largest = std::max (largest, std::abs (out[i * 2] - out[(i - 1) * 2]));
                largestFromInput = std::max (
                    largestFromInput,
                    std::abs (out[i * 2] - amplitude * (float) std::sin (juce::MathConstants<double>::twoPi *
                                                                         hz * (double) i / rate)));
            }

            EXPECT_LE (largest, sineStep + fadeStep + 1.0e-5f) << rate << " Hz, step size " << stepSize;
            EXPECT_GT (largestFromInput, 0.3f) << "the scene did not play";
        }
    }
}

//==============================================================================
// No scene in use: the scene keys are ordinary keys while every scene is empty, and a bank with
// steps that nothing chooses changes no sample and no random draw.
TEST_F (ScenePlayTest, ScenesThatDoNotPlayChangeNothing)
{
    const auto input = stereoPair (200.0f, 300.0f, 0.4f, 44100.0);
    const auto withKey = [&] (const SceneBank& bank, int key)
    {
        restart (bank);
        setParameter ("amount", 0.9f);
        setParameter ("rate", 8.0f);
        setParameter ("mode", 5.0f); // scatter: its draws show any change of the random source
        processor->setSlotValue (Slot::autoTriggerOn, 1.0f);
        return play (input, 30000, {256},
                     {{700, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100)},
                      {9000, juce::MidiMessage::noteOff (1, key)},
                      {12000, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100)}});
    };

    const auto ordinary = withKey (SceneBank(), 60);
    EXPECT_EQ (withKey (SceneBank(), SceneBank::defaultFirstKey), ordinary);
    EXPECT_EQ (withKey (SceneBank(), SceneBank::defaultFirstKey + 11), ordinary);
    EXPECT_EQ (withKey (bankWith (3, everythingScene()), 60), ordinary);

    // With steps in a scene its key is a scene key: it plays the scene and triggers nothing.
    EXPECT_NE (withKey (bankWith (3, everythingScene()), SceneBank::defaultFirstKey + 3), ordinary);
}

// While a scene plays it owns the engine: freeze, hold and the ordinary triggers wait until it ends.
TEST_F (ScenePlayTest, FreezeAndTriggersWaitWhileASceneOwnsTheEngine)
{
    const auto input = stereoPair (200.0f, 300.0f, 0.4f, 44100.0);
    const auto render = [&] (bool freezeAndTriggers)
    {
        restart (bankWith (0, squareScene()));
        host.playing = false;
        setParameter ("scene", 1.0f);
        setParameter ("amount", 1.0f);

        if (freezeAndTriggers)
        {
            setParameter ("freeze", 1.0f);
            processor->holdActive = true;
        }

        return play (
            input, 40000, {512},
            freezeAndTriggers
                ? std::vector<TimedMidi>{{5000, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)}}
                : std::vector<TimedMidi>{});
    };

    EXPECT_EQ (render (true), render (false));
}

//==============================================================================
TEST_F (ScenePlayTest, BlocksWithScenesPlayingAllocateNothing)
{
    SceneBank bank;
    bank.scenes[0] = everythingScene();
    bank.scenes[1] = solidScene();
    bank.scenes[2] = squareScene (thirtySecondSteps);
    restart (bank);
    processor->setPlayHead (&host);
    setParameter ("amount", 0.8f);
    setParameter ("crush", 0.3f);
    setParameter ("gmix", 0.4f);
    setParameter ("pandep", 0.5f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random noise (5);
    std::size_t allocations = 0;
    const auto firstKey = SceneBank::defaultFirstKey;

    for (int block = 0; block < 3000; ++block)
    {
        if (block % 200 == 0)
        {
            setParameter ("scene", (float) ((block / 200) % 4));
            host.playing = (block / 400) % 2 == 0;
            host.sampleBase = block * 512;
            host.ppqBase = 3.7 * block;
        }

        host.sample = block * 512;
        juce::MidiBuffer midi;

        if (block % 17 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, firstKey + (block / 17) % 3, (juce::uint8) 100),
                           100);

        if (block % 17 == 9)
            midi.addEvent (juce::MidiMessage::noteOff (1, firstKey + (block / 17) % 3), 300);

        if (block % 23 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 7);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, noise.nextFloat() * 0.5f - 0.25f);

        AllocationCounter::start();
        processor->processBlock (buffer, midi);
        allocations += AllocationCounter::stop();
    }

    processor->setPlayHead (nullptr);
    EXPECT_EQ (allocations, 0u);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
}

// The window changes the scenes while blocks run: every block plays a whole bank, one or the other.
TEST_F (ScenePlayTest, ScenesChangedWhileBlocksRunPlayWhole)
{
    SceneBank a = bankWith (0, solidScene());
    SceneBank b = bankWith (0, everythingScene());
    b.scenes[0].length = 5;
    restart (a);
    setParameter ("scene", 1.0f);
    host.playing = false;

    std::atomic<bool> done{false};
    std::thread editor (
        [&]
        {
            for (int k = 0; ! done.load(); ++k)
                processor->setScenes (k % 2 == 0 ? b : a);
        });

    juce::AudioBuffer<float> buffer (2, 64);
    auto stepsInRange = true;

    for (int block = 0; block < 6000; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.01f * (float) (block * 64 + i)));

        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        const auto step = processor->playingStep.load();
        stepsInRange = stepsInRange && step >= 0 && step < 8;
        ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 64)));
    }

    done = true;
    editor.join();
    EXPECT_TRUE (stepsInRange);
}
} // namespace
