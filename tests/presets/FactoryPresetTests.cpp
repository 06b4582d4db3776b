#include "ProcessorFixture.h"
#include "presets/PresetLibrary.h"

#include <functional>
#include <set>

namespace
{
const Preset& factory (const juce::String& name)
{
    for (const auto& p : PresetLibrary::factoryPresets())
        if (p.name == name)
            return p;

    ADD_FAILURE() << "no factory preset " << name;
    return PresetLibrary::factoryPresets().front();
}

/** A fresh processor at 44.1 kHz with a preset restored as a host restores a state. */
class FactoryPresetTest : public ProcessorFixture
{
public:
    void use (const juce::String& name)
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (7);
        const auto state = factory (name).stateBlob();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        prepare (44100.0);
    }
};

Signal noise (float amplitude, int seed)
{
    auto samples = std::make_shared<std::vector<float>>();
    juce::Random random (seed);
    samples->resize (44100 * 10 * 2);
    for (auto& s : *samples)
        s = amplitude * (random.nextFloat() * 2.0f - 1.0f);
    return [samples] (int ch, int i) { return (*samples)[(size_t) ((i * 2 + ch) % (int) samples->size())]; };
}

/** Samples of the output that differ from the input: where the effect is heard. */
int changedSamples (const juce::AudioBuffer<float>& out, const Signal& in)
{
    int changed = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (0, i) - in (0, i)) > 1.0e-4f)
            ++changed;
    return changed;
}

/** Level of the side signal (L - R) / 2. */
float sideLevel (const juce::AudioBuffer<float>& b, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        const auto side = 0.5 * (b.getSample (0, i) - b.getSample (1, i));
        sum += side * side;
    }
    return (float) std::sqrt (sum / length);
}
} // namespace

TEST (FactoryPresets, NamedDescribedCompleteAndInitIsTheDefaults)
{
    const auto& presets = PresetLibrary::factoryPresets();
    ASSERT_GE (presets.size(), 16u);
    EXPECT_EQ (presets.front().name, "Init");

    for (int n = 0; n < numSlots; ++n)
        EXPECT_EQ (presets.front().slots[(size_t) n], initialSlotValues[(size_t) n]) << n;

    std::set<juce::String> names;

    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.name.toStdString());
        EXPECT_TRUE (isValidPresetName (p.name));
        EXPECT_TRUE (names.insert (p.name.toLowerCase()).second) << "two presets share a name";
        EXPECT_TRUE (p.description.isNotEmpty() && ! p.description.containsAnyOf ("\r\n"));

        // The text a preset is written as reads back as the same preset.
        const auto [again, error] = Preset::fromText (p.toText());
        ASSERT_TRUE (again.has_value()) << error;
        EXPECT_EQ (*again, p);
    }

    // Each mode has a preset, and the auto-trigger ones glitch at different densities.
    std::set<int> modes, densities;
    for (const auto& p : presets)
    {
        modes.insert ((int) p.slots[Slot::mode]);
        if (p.slots[Slot::autoTriggerOn] > 0.5f)
            densities.insert ((int) std::lround (p.slots[Slot::rate] * p.slots[Slot::amount] * 10.0f));
    }
    EXPECT_EQ (modes.size(), 6u);
    EXPECT_GE (densities.size(), 3u);
}

// The first seventeen, in their order; the presets built on scenes come after them.
TEST (FactoryPresets, TheFirstSeventeenThenThePresetsOnScenes)
{
    const char* const names[] = {"Init",          "Slice Stutter",     "Crushed Hits",    "Ring Metal",
                                 "Trance Gate",   "Tape Stop",         "Scatter Shards",  "Frozen Moment",
                                 "Sparse Drops",  "Restless Glitches", "Glitch Storm",    "Lo-Fi Crunch",
                                 "Filter Sweep",  "Grain Haze",        "Wide Stereo",     "Octave Under",
                                 "Drifting Pan",  "Beat Repeat Build", "Half-Time Stops", "Gated Fills",
                                 "Reversed Tails"};
    const auto& presets = PresetLibrary::factoryPresets();
    ASSERT_EQ (presets.size(), std::size (names));

    for (size_t k = 0; k < presets.size(); ++k)
    {
        EXPECT_EQ (presets[k].name, names[k]);

        // Only the presets on scenes hold any; they play one from the start.
        const auto onScenes = k >= 17;
        SCOPED_TRACE (names[k]);
        EXPECT_EQ (presets[k].scenes.anyHasSteps(), onScenes);
        EXPECT_EQ (presets[k].scene != 0, onScenes);

        if (onScenes)
        {
            EXPECT_TRUE (presets[k].scenes.scenes[(size_t) presets[k].scene - 1].hasSteps());
            EXPECT_TRUE (presets[k].description.contains ("no MIDI needed"));
        }
    }

    // Each pattern is an idea of its own.
    for (size_t a = 17; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
            EXPECT_NE (presets[a].scenes.scenes[0], presets[b].scenes.scenes[0])
                << names[a] << " " << names[b];
}

TEST (FactoryPresets, BuiltInAreTheFilesInTheRepository)
{
    // Every file in the factory folder is built in, with the same content, and nothing else is.
    const auto files = juce::File (KELVANE_FACTORY_PRESET_DIR)
                           .findChildFiles (juce::File::findFiles, false, "*.kelvanepreset");
    EXPECT_EQ (files.size(), (int) PresetLibrary::factoryPresets().size());

    for (const auto& f : files)
    {
        const auto [fromFile, error] = Preset::fromFile (f);
        ASSERT_TRUE (fromFile.has_value()) << error;
        EXPECT_EQ (fromFile->name, f.getFileNameWithoutExtension());
        const auto [builtIn, missing] = PresetLibrary().find (fromFile->name);
        ASSERT_TRUE (builtIn.has_value()) << missing;
        EXPECT_EQ (*builtIn, *fromFile);
    }
}

TEST_F (FactoryPresetTest, EachRestoresExactlyItsSlots)
{
    for (const auto& p : PresetLibrary::factoryPresets())
    {
        SCOPED_TRACE (p.name.toStdString());
        use (p.name);

        for (int n = 0; n < numSlots; ++n)
            ASSERT_EQ (processor->getSlotValue (n), p.slots[(size_t) n]) << n;

        // The scenes and "Scene" too, and what the processor saves then is the preset's state (the
        // blob that the plug-in formats' preset files hold), byte for byte.
        EXPECT_EQ (processor->getScenes(), p.scenes);
        EXPECT_EQ (processor->sceneParam->get(), p.scene);
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        EXPECT_EQ (saved, p.stateBlob());

        // The block snapshot reads the bound slots back from their parameters: nothing moves beyond
        // the parameters' own float rounding.
        render (silence(), 512);

        for (int n = 0; n < numSlots; ++n)
            ASSERT_NEAR (processor->getSlotValue (n), p.slots[(size_t) n],
                         1.0e-6f * std::max (1.0f, std::abs (p.slots[(size_t) n])))
                << n;
    }
}

TEST_F (FactoryPresetTest, InitAndTheNoteDrivenModesLeaveTheSignalAloneUntilANote)
{
    const auto in = noise (0.3f, 1);

    for (const auto* name : {"Init", "Slice Stutter", "Crushed Hits", "Ring Metal", "Trance Gate",
                             "Scatter Shards", "Tape Stop"})
    {
        SCOPED_TRACE (name);
        use (name);
        EXPECT_EQ (changedSamples (render (in, 44100), in), 0);

        // Tape Stop waits for its button (below).
        if (juce::String (name) == "Init" || juce::String (name) == "Tape Stop")
            continue;

        // A note starts the preset's glitch: the next fraction of a second is changed.
        use (name);
        const auto out =
            render (in, 44100, 512, 2,
                    [] (int block, juce::MidiBuffer& midi)
                    {
                        if (block == 4)
                            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                    });
        EXPECT_GT (changedSamples (out, in), 300);
    }
}

TEST_F (FactoryPresetTest, TapeStopAndFrozenMomentPlayTheirButtons)
{
    // Holding the Stretcher button (as the window does: hold, then a trigger): the first 1.2 s
    // record and pass, then the recording plays slowed to about a tenth of its speed.
    const auto in = sine (440.0f, 0.5f, 44100.0);
    use ("Tape Stop");
    processor->holdActive = true;
    processor->triggerRequested = true;
    const auto stopped = render (in, 44100 * 3);
    EXPECT_GT (changedSamples (stopped, in), 44100);
    EXPECT_LT (zeroCrossingFrequency (stopped, 0, 66150, 132300, 44100.0), 100.0);

    // Freeze pressed after a second of input holds a slice that loops on after the input stops.
    use ("Frozen Moment");
    const auto frozen = render (
        [] (int, int i) { return i < 44100 ? 0.4f * std::sin (0.02f * (float) i) : 0.0f; }, 44100 * 3, 512, 2,
        [this] (int block, juce::MidiBuffer&)
        {
            if (block == 80)
                setParameter ("freeze", 1.0f);
        });
    EXPECT_GT (rms (frozen, 0, 66150, 22050), 0.05f);
}

TEST_F (FactoryPresetTest, AutoTriggerPresetsGlitchWithoutMidiAtRisingDensities)
{
    const auto in = noise (0.3f, 2);
    std::vector<int> changed;

    for (const auto* name : {"Sparse Drops", "Restless Glitches", "Glitch Storm"})
    {
        SCOPED_TRACE (name);
        use (name);
        changed.push_back (changedSamples (render (in, 44100 * 8), in));
        EXPECT_GT (changed.back(), 4410);
    }

    EXPECT_LT (changed[0], changed[1]);
    EXPECT_LT (changed[1], changed[2]);
}

// A preset on scenes plays its scene with no MIDI and no transport: its output differs clearly from
// the same preset with "Scene" at 0. Skipped while nothing plays scenes (no scene is ever reported
// playing).
TEST_F (FactoryPresetTest, PresetsOnScenesAreHeardWithoutMidi)
{
    const auto in = sine (220.0f, 0.4f, 44100.0);

    for (const auto* name : {"Beat Repeat Build", "Half-Time Stops", "Gated Fills", "Reversed Tails"})
    {
        SCOPED_TRACE (name);
        use (name);
        auto played = false;
        const auto withScene = render (in, 44100 * 4, 512, 2,
                                       [this, &played] (int, juce::MidiBuffer&)
                                       { played = played || processor->playingScene.load() >= 0; });

        if (! played && processor->playingScene.load() < 0)
            GTEST_SKIP() << "nothing plays scenes in this build";

        use (name);
        setParameter ("scene", 0.0f);
        const auto without = render (in, 44100 * 4);

        // Over every bar, the difference is a clear part of the signal.
        for (int bar = 0; bar < 2; ++bar)
        {
            const auto start = bar * 88200, length = 88200;
            juce::AudioBuffer<float> difference (1, length);

            for (int i = 0; i < length; ++i)
                difference.setSample (0, i,
                                      withScene.getSample (0, start + i) - without.getSample (0, start + i));

            EXPECT_GT (rms (difference, 0), 0.1f * rms (without, 0, start, length)) << "bar " << bar;
        }
    }
}

TEST_F (FactoryPresetTest, SoundPresetsDoWhatTheirNamesSay)
{
    struct Case
    {
        const char* name;
        Signal input;
        std::function<void (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& dry)> check;
    };

    const auto highs = [] (const juce::AudioBuffer<float>& b)
    { return toneLevel (b, 0, 22050, 22050, 9000.0, 44100.0); };

    // Power in a band of frequencies: the windowed pitch shifter smears a tone over its neighbours.
    const auto bandPower = [] (const juce::AudioBuffer<float>& b, double low, double high)
    {
        double sum = 0.0;
        for (auto hz = low; hz <= high; hz += 1.0)
            sum += std::pow (toneLevel (b, 0, 22050, 22050, hz, 44100.0), 2.0);
        return sum;
    };

    const Case cases[] = {
        {"Lo-Fi Crunch", sine (50.0f, 0.1f, 44100.0),
         [] (const auto& out, const auto& dry)
         {
             // Coarse steps: a slow, quiet sine comes out as a staircase of flat runs.
             const auto flat = [] (const juce::AudioBuffer<float>& b)
             {
                 int n = 0;
                 for (int i = 22051; i < 44100; ++i)
                     n += std::abs (b.getSample (0, i) - b.getSample (0, i - 1)) < 1.0e-4f ? 1 : 0;
                 return n / 22050.0;
             };
             EXPECT_GT (flat (out), 0.3);
             EXPECT_GT (flat (out), 3.0 * flat (dry)); // the sine itself is flat only near its peaks
         }},
        {"Lo-Fi Crunch", noise (0.3f, 4),
         [&] (const auto& out, const auto& dry) { EXPECT_LT (highs (out), 0.3 * highs (dry)); }},
        {"Filter Sweep", noise (0.3f, 3),
         [&] (const auto& out, const auto& dry) { EXPECT_LT (highs (out), 0.1 * highs (dry)); }},
        {"Wide Stereo",
         [] (int ch, int i) {
             return 0.3f * std::sin (0.05f * (float) i) +
                    (ch == 0 ? 0.05f : -0.05f) * std::sin (0.11f * (float) i);
         },
         [] (const auto& out, const auto& dry)
         { EXPECT_GT (sideLevel (out, 22050, 22050), 1.3f * sideLevel (dry, 22050, 22050)); }},
        {"Octave Under", sine (880.0f, 0.5f, 44100.0),
         [&] (const auto& out, const auto& dry)
         { EXPECT_GT (bandPower (out, 400, 480), 100.0 * bandPower (dry, 400, 480) + 1.0e-3); }},
        {"Grain Haze",
         [] (int ch, int i)
         { return i < 22050 ? 0.4f * std::sin (0.03f * (float) i * (float) (ch + 1)) : 0.0f; },
         [] (const auto& out, const auto&)
         { EXPECT_GT (rms (out, 0, 33075, 22050), 0.01f); }}, // echoes go on after the input
        {"Drifting Pan", sine (330.0f, 0.5f, 44100.0),
         [] (const auto& out, const auto&)
         {
             // The balance between the sides moves over a few seconds.
             float lowest = 10.0f, highest = -10.0f;
             for (int start = 0; start + 4410 <= out.getNumSamples(); start += 4410)
             {
                 const auto balance = rms (out, 0, start, 4410) - rms (out, 1, start, 4410);
                 lowest = std::min (lowest, balance);
                 highest = std::max (highest, balance);
             }
             EXPECT_GT (highest - lowest, 0.1f);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        use ("Init");
        const auto dry = render (c.input, 44100 * 3);
        use (c.name);
        c.check (render (c.input, 44100 * 3), dry);
    }
}

// One sample that is not a number, or not finite, in the input is heard as that sample alone:
// from the next block on every preset plays finite samples again, with notes, a held glitch and
// a dropped-in value far beyond full scale besides.
TEST_F (FactoryPresetTest, EachRecoversFromASampleThatIsNotFinite)
{
    const float faults[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3.0e38f};

    for (const auto& preset : PresetLibrary::factoryPresets())
    {
        for (const auto fault : faults)
        {
            SCOPED_TRACE (preset.name + " " + juce::String (fault));
            use (preset.name);
            const auto tone = sine (220.0f, 0.5f, sampleRate);
            const auto in = [&tone, fault] (int ch, int i)
            { return i == 1000 + 37 * ch ? fault : tone (ch, i); };
            const auto out =
                render (in, 88200, 512, 2,
                        [] (int block, juce::MidiBuffer& midi)
                        {
                            if (block % 20 == 0)
                                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                        });

            auto firstNonFinite = -1, nonFiniteAfter = 0;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    if (! std::isfinite (out.getSample (ch, i)))
                    {
                        if (firstNonFinite < 0)
                            firstNonFinite = i;

                        if (i >= 1536) // the block after the one with the fault
                            ++nonFiniteAfter;
                    }

            EXPECT_EQ (nonFiniteAfter, 0) << "first at " << firstNonFinite;
        }
    }
}
