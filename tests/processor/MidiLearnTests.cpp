/*
 * Drives a processor with single MIDI controllers and checks which parameter each one plays, binds
 * or leaves alone. A controller passes through two stages: processBlock hears it on the audio side
 * and plays it at once, then handleLearnedControllers, the message thread's part, binds it or
 * assigns its value to the parameter. The tests call that second stage by hand with a time in
 * milliseconds, so they can look at the state between the two. Bindings are read back through the
 * processor, through its saved state and through a listener standing in for the host.
 */
#include "AllocationCounter.h"
#include "ParameterIndex.h"
#include "ProcessorFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using MidiLearnTest = ProcessorFixture;

// An id that is not in the table gives slot 0, which keeps indexOf's negative result from being
// used as an index.
int slotOf (const char* id)
{
    const auto index = indexOf (id);
    return index >= 0 ? parameterTable[(size_t) index].slot : 0;
}

// The order here is number then value, with the channel last, while JUCE's own call takes the
// channel first. Channels count from 1, and the sample is the event's offset within the block it
// is passed to.
juce::MidiBuffer controller (int number, int value, int channel = 1, int sample = 0)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), sample);
    return m;
}

// The MIDI is taken by value because processBlock wants a buffer it may change, and so a caller
// can hand over a temporary. The audio is silence: these blocks are run for their controllers, and
// the result is read from the block's slots, not from the samples.
void processBlockOf (VantorProcessor& p, juce::MidiBuffer midi = {}, int samples = 64)
{
    juce::AudioBuffer<float> b (2, samples);
    b.clear();
    p.processBlock (b, midi);
}

/** What the block just processed played for a parameter. */
float played (const VantorProcessor& p, const char* id)
{
    return p.getBlockSlots()[(size_t) slotOf (id)];
}

/** The map of all 128 controllers. */
std::array<int, 128> mapOf (const VantorProcessor& p)
{
    std::array<int, 128> map{};

    for (int c = 0; c < 128; ++c)
        map[(size_t) c] = p.getControllerParameter (c);

    return map;
}

// The same bytes a host would store. Tests compare these blocks directly, so two processors count
// as equal only if their saved states match byte for byte.
juce::MemoryBlock stateOf (VantorProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

// Written on a single line so that tests can look for an element with its neighbours as one piece
// of text. A block that does not hold XML gives an empty string.
juce::String textOf (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

// The reverse of textOf, for states written by hand. Text that does not parse gives an empty
// block, so a test with intricate XML should check the size before relying on it.
juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryBlock m;

    if (const auto parsed = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*parsed, m);

    return m;
}

/** What a host hears: value changes, gestures and state changes. */
struct HostListener final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The value is the host's normalised 0..1, not the plain value that plainValue gives.
        changes.push_back ({index, value});
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Parameter changes are reported through the other callbacks; this flag is how a changed
        // binding tells the host that there is something new to save.
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun.push_back (index);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended.push_back (index);
    }

    // Kept in the order they arrive, so a test can tell one gesture with several values from
    // several gestures.
    std::vector<std::pair<int, float>> changes;
    std::vector<int> begun, ended;
    int stateChanges = 0;
};
} // namespace

TEST_F (MidiLearnTest, AFreshProcessorPlaysAmountDryWetAndRateFromControllers1_7And74)
{
    for (int p = 0; p < (int) parameterTable.size(); ++p)
    {
        const auto* id = parameterTable[(size_t) p].id;
        // The table is walked in full so that a default binding on some other parameter would show
        // up as well; -1 stands for no controller.
        const auto expected = std::strcmp (id, "amount") == 0   ? 1
                              : std::strcmp (id, "drywet") == 0 ? 7
                              : std::strcmp (id, "rate") == 0   ? 74
                                                                : -1;
        EXPECT_EQ (processor->getMidiController (p), expected) << id;
    }

    EXPECT_EQ (processor->getParameterLearning(), -1);
    // A map equal to the default is not written, so the state carries no trace of it.
    EXPECT_FALSE (textOf (stateOf (*processor)).contains ("MidiMap"));
}

// Follows a learning through its two stages: a block hears the controller, and only the following
// hand-over turns it into a binding. Channel 9 teaches it and channel 16 plays it, since the
// binding keeps the number and not the channel.
TEST_F (MidiLearnTest, LearningBindsTheNextControllerOnAnyChannel)
{
    prepare();
    HostListener host;
    processor->addListener (&host);
    processor->learnMidiController (indexOf ("crush"));
    EXPECT_EQ (processor->getParameterLearning(), indexOf ("crush"));

    // The controller that is learned plays nothing; the message thread binds it.
    processBlockOf (*processor, controller (20, 127, 9));
    // Between hearing and binding nothing has changed yet: crush is still at 0 and has no
    // controller, although 127 has come in.
    EXPECT_EQ (played (*processor, "crush"), 0.0f);
    EXPECT_EQ (processor->getMidiController (indexOf ("crush")), -1);

    processor->handleLearnedControllers (0);
    EXPECT_EQ (processor->getMidiController (indexOf ("crush")), 20);
    EXPECT_EQ (processor->getParameterLearning(), -1);
    EXPECT_GE (host.stateChanges, 1);

    // Another controller arriving first leaves the binding as it is; then 20 plays crush, on any
    // channel.
    processBlockOf (*processor, controller (21, 127, 1));
    processor->handleLearnedControllers (0);
    EXPECT_EQ (processor->getMidiController (indexOf ("crush")), 20);
    processBlockOf (*processor, controller (20, 127, 16));
    EXPECT_EQ (played (*processor, "crush"), 1.0f);
    // No hand-over has run since that block, so the slot's value already shows the learned value
    // while it is still on its way to the parameter.
    EXPECT_EQ (processor->getSlotValue (Slot::crush), 1.0f);

    // The processor holds a plain pointer to the listener, which lives on this stack, so it has to
    // be taken off before the test returns.
    processor->removeListener (&host);
}

TEST_F (MidiLearnTest, ALearnedControllerMovesItsParameterAsAHandWould)
{
    prepare();
    processor->bindMidiController (20, indexOf ("crush"));
    HostListener host;
    processor->addListener (&host);

    // Played from the block it arrives in, as the parameter holds it (0.787 on the 0.01 grid), and
    // held while it is on its way to the parameter.
    processBlockOf (*processor, controller (20, 100));
    EXPECT_FLOAT_EQ (played (*processor, "crush"), 0.79f);
    // The block plays the new value while the parameter still has its old one; assigning it is
    // left to the message thread.
    EXPECT_EQ (plainValue ("crush"), 0.0f);

    for (int block = 0; block < 4; ++block)
    {
        // Blocks without any MIDI: the value has to last for as long as the hand-over has not
        // come, or the sound would fall back to 0 in between.
        processBlockOf (*processor);
        EXPECT_FLOAT_EQ (played (*processor, "crush"), 0.79f) << block;
    }

    // The message thread assigns it as one gesture that stays open while the controller moves.
    processor->handleLearnedControllers (1000);
    EXPECT_FLOAT_EQ (plainValue ("crush"), 0.79f);
    // The gesture begins once and has no end yet, so a host recording automation sees one
    // continuous movement.
    ASSERT_EQ (host.begun, std::vector<int> ({indexOf ("crush")}));
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, indexOf ("crush"));
    EXPECT_TRUE (host.ended.empty());

    processBlockOf (*processor, controller (20, 127));
    // This second value joins the open gesture and restarts its rest. The end is therefore counted
    // from 1100, the last movement, and not from 1000.
    processor->handleLearnedControllers (1100);
    EXPECT_EQ (plainValue ("crush"), 1.0f);
    EXPECT_EQ (host.begun.size(), 1u);

    // One millisecond short of the rest the gesture is still open; at the full rest it ends,
    // exactly once.
    processor->handleLearnedControllers (1100 + VantorProcessor::gestureRestMilliseconds - 1);
    EXPECT_TRUE (host.ended.empty());
    processor->handleLearnedControllers (1100 + VantorProcessor::gestureRestMilliseconds);
    EXPECT_EQ (host.ended, std::vector<int> ({indexOf ("crush")}));

    // The value holds: the parameter plays it from now on.
    for (int block = 0; block < 3; ++block)
    {
        processBlockOf (*processor);
        EXPECT_EQ (played (*processor, "crush"), 1.0f);
    }

    processor->removeListener (&host);
}

// Each case goes through the whole path: the block that hears the controller, the assignment to
// the parameter, and a later block that plays the parameter itself. The three must agree, or the
// sound would jump at the hand-over.
TEST_F (MidiLearnTest, EachKindOfControlTakesTheControllerItsWay)
{
    prepare();

    struct Case
    {
        const char* id;
        int value;
        float expected;
    };

    // Worked examples: crush at 64 is 64 / 127 = 0.504, held as 0.5. The mode's values fit value ×
    // 6 / 128 rounded down: 21 gives 0.98 and so mode 0, 22 gives 1.03 and so mode 1, 106 gives
    // 4.97 and so mode 4, and 107 gives 5.02 and so mode 5.
    const Case cases[] = {
        // Knobs over their taper, as the parameter holds the value (its 0.01 grid).
        {"crush", 0, 0.0f},
        {"crush", 127, 1.0f},
        {"crush", 64, 0.5f},
        {"pitch", 0, -12.0f},
        {"pitch", 127, 12.0f},
        {"rate", 0, 0.1f},
        {"rate", 127, 10.0f},
        {"rate", 64, 1.02f}, // 0.1 × 100^(64/127) = 1.018
        {"gtime", 127, 1000.0f},
        {"sfreq1", 0, 20.0f},
        // Switches: on from 64.
        {"freeze", 64, 1.0f},
        {"freeze", 63, 0.0f},
        {"reverse", 127, 1.0f},
        {"filter", 64, 1.0f},
        {"filter", 0, 0.0f},
        {"autotrig", 100, 1.0f},
        // The mode: six equal parts of 0..127.
        {"mode", 0, 0.0f},
        {"mode", 21, 0.0f},
        {"mode", 22, 1.0f},
        {"mode", 43, 2.0f},
        {"mode", 64, 3.0f},
        {"mode", 106, 4.0f},
        {"mode", 107, 5.0f},
        {"mode", 127, 5.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        // Controller 30 moves from parameter to parameter, as a new binding takes it away from the
        // one before. The hand-over further down empties what is on its way, so no case leaks into
        // the next.
        processor->bindMidiController (30, indexOf (c.id));
        processBlockOf (*processor, controller (30, c.value));
        EXPECT_NEAR (played (*processor, c.id), c.expected, 1e-6f);

        processor->handleLearnedControllers (0);
        EXPECT_NEAR (plainValue (c.id), c.expected, 1e-6f);
        // There is no MIDI in this block, so what it plays comes from the value just assigned.
        processBlockOf (*processor);
        EXPECT_NEAR (played (*processor, c.id), c.expected, 1e-6f);
    }
}

TEST_F (MidiLearnTest, TheSoundFollowsInTheBlockTheControllerArrivesIn)
{
    // A learned controller at block 3 sounds as the parameter set before block 3 does, sample for
    // sample, and holds; the message thread never runs here.
    const auto input = stereoPair (330.0f, 550.0f, 0.5f, 44100.0);
    // Each run gets a new processor with the same random seed, because the comparison is exact and
    // any leftover sound or different random sequence would break it. The fixture's processor is
    // replaced, so it has to be prepared again, and bindings have to be made from within the
    // callback.
    const auto renderWith = [&] (const std::function<void (VantorProcessor&, int, juce::MidiBuffer&)>& before)
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (7);
        prepare();
        return render (input, 512 * 8, 512, 2,
                       [&] (int block, juce::MidiBuffer& midi) { before (*processor, block, midi); });
    };

    const auto learned = renderWith (
        [] (VantorProcessor& p, int block, juce::MidiBuffer& midi)
        {
            if (block == 0)
                p.bindMidiController (20, indexOf ("crush"));

            // The event sits at sample 300 of the block, yet the result must equal a parameter set
            // before the block. A learned controller thus counts for the whole block, not from its
            // own sample onwards.
            if (block == 3)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 300);
        });
    const auto byHand = renderWith (
        [] (VantorProcessor& p, int block, juce::MidiBuffer&)
        {
            if (block == 3)
                p.setParameterById ("crush", 1.0f);
        });
    // The control run. Without it the comparison above would also pass if crush had no effect on
    // the sound at all.
    const auto untouched = renderWith ([] (VantorProcessor&, int, juce::MidiBuffer&) {});

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < learned.getNumSamples(); ++i)
            ASSERT_EQ (learned.getSample (ch, i), byHand.getSample (ch, i)) << ch << " " << i;

    for (int ch = 0; ch < 2; ++ch)
    {
        // The first three blocks, 1536 samples, come before the controller and must be identical:
        // a binding alone changes nothing in the sound. From there on the peak difference has to
        // be clearly audible.
        for (int i = 0; i < 512 * 3; ++i)
            ASSERT_EQ (learned.getSample (ch, i), untouched.getSample (ch, i)) << ch << " " << i;

        auto difference = 0.0f;

        for (int i = 512 * 3; i < learned.getNumSamples(); ++i)
            difference =
                std::max (difference, std::abs (learned.getSample (ch, i) - untouched.getSample (ch, i)));

        EXPECT_GT (difference, 0.05f) << ch;
    }
}

TEST_F (MidiLearnTest, CancellingALearningBindsNothing)
{
    prepare();

    // Cancelled before a controller came, and after one came but before it was bound.
    for (const auto heardFirst : {false, true})
    {
        SCOPED_TRACE (heardFirst);
        processor->learnMidiController (indexOf ("crush"));

        // Leaves controller 20 heard but not bound, the state between the two stages in which a
        // cancel could come too late.
        if (heardFirst)
            processBlockOf (*processor, controller (20, 127));

        processor->cancelMidiLearning();
        EXPECT_EQ (processor->getParameterLearning(), -1);

        // Controller 1 plays amount as before.
        processBlockOf (*processor, controller (1, 127));
        EXPECT_EQ (played (*processor, "amount"), 1.0f);
        processor->handleLearnedControllers (0);
        EXPECT_EQ (processor->getMidiController (indexOf ("crush")), -1);
        EXPECT_EQ (processor->getMidiController (indexOf ("amount")), 1);
        EXPECT_EQ (processor->getControllerParameter (20), -1);
    }

    // A controller heard for a learning that was cancelled is not bound by the next one.
    processor->learnMidiController (indexOf ("crush"));
    // Controller 20 is heard for crush, then that learning is cancelled and one for pitch begins
    // before a hand-over has run. If the heard number outlived the cancel, the hand-over would
    // give 20 to pitch.
    processBlockOf (*processor, controller (20, 127));
    processor->cancelMidiLearning();
    processor->learnMidiController (indexOf ("pitch"));
    processor->handleLearnedControllers (0);
    EXPECT_EQ (processor->getMidiController (indexOf ("pitch")), -1);
    // The new learning is still waiting for a controller of its own.
    EXPECT_EQ (processor->getParameterLearning(), indexOf ("pitch"));
}

TEST_F (MidiLearnTest, AForgottenControllerPlaysNothing)
{
    prepare();
    processor->bindMidiController (20, indexOf ("crush"));

    struct Case
    {
        const char* id;
        int controller;
    };

    // The three default bindings and a learned one: forgetting has to work the same for both
    // kinds.
    for (const auto& c : {Case{"amount", 1}, Case{"drywet", 7}, Case{"rate", 74}, Case{"crush", 20}})
    {
        SCOPED_TRACE (c.id);
        const auto before = played (*processor, c.id);
        processor->forgetMidiController (indexOf (c.id));
        EXPECT_EQ (processor->getMidiController (indexOf (c.id)), -1);
        EXPECT_EQ (processor->getControllerParameter (c.controller), -1);

        // The controller is sent at 127 after it was forgotten, and then the hand-over runs, so
        // neither the block nor the parameter may have moved from the value before.
        processBlockOf (*processor, controller (c.controller, 127));
        EXPECT_EQ (played (*processor, c.id), before);
        processor->handleLearnedControllers (0);
        EXPECT_EQ (plainValue (c.id), before);
    }

    // An empty map is written as an empty element and not left out, because a state without one
    // loads the default map and would bring the forgotten controllers back.
    EXPECT_TRUE (textOf (stateOf (*processor)).contains ("<MidiMap/>"));
}

// A controller plays one parameter and a parameter has one controller, so each new binding may
// undo up to two old ones. The test also tells the two kinds of binding apart: a learned one holds
// its value and reaches the parameter, while controllers 1, 7 and 74 on their default parameters
// play for a single block.
TEST_F (MidiLearnTest, Controllers1_7And74CanBeRebound)
{
    prepare();

    // Controller 1 to crush: it moves crush as a learned controller, and amount has none.
    processor->bindMidiController (1, indexOf ("crush"));
    EXPECT_EQ (processor->getMidiController (indexOf ("amount")), -1);
    processBlockOf (*processor, controller (1, 127));
    EXPECT_EQ (played (*processor, "crush"), 1.0f);
    EXPECT_EQ (played (*processor, "amount"), 0.0f);
    // A block without MIDI shows that controller 1 now holds its value, which it would not do on
    // amount.
    processBlockOf (*processor);
    EXPECT_EQ (played (*processor, "crush"), 1.0f);
    processor->handleLearnedControllers (0);
    EXPECT_EQ (plainValue ("crush"), 1.0f);

    // Amount to controller 33, learned: it holds.
    processor->bindMidiController (33, indexOf ("amount"));
    processBlockOf (*processor, controller (33, 127));
    processBlockOf (*processor);
    EXPECT_EQ (played (*processor, "amount"), 1.0f);
    processor->handleLearnedControllers (0);
    EXPECT_EQ (plainValue ("amount"), 1.0f);

    // Rate to controller 7, which dry/wet lets go; dry/wet to 74, which rate let go.
    processor->bindMidiController (7, indexOf ("rate"));
    EXPECT_EQ (processor->getMidiController (indexOf ("drywet")), -1);
    processor->bindMidiController (74, indexOf ("drywet"));
    processBlockOf (*processor, controller (7, 0));
    EXPECT_FLOAT_EQ (played (*processor, "rate"), 0.1f);
    processBlockOf (*processor, controller (74, 0));
    EXPECT_EQ (played (*processor, "drywet"), 0.0f);
    processor->handleLearnedControllers (0);
    EXPECT_FLOAT_EQ (plainValue ("rate"), 0.1f);
    EXPECT_EQ (plainValue ("drywet"), 0.0f);

    // Back on amount, controller 1 plays for one block only again.
    processor->setParameterById ("amount", 0.25f);
    processor->bindMidiController (1, indexOf ("amount"));
    EXPECT_EQ (processor->getMidiController (indexOf ("crush")), -1);
    // Amount had 33 until now; taking 1 back has let it go.
    EXPECT_EQ (processor->getControllerParameter (33), -1);
    processBlockOf (*processor, controller (1, 127));
    EXPECT_EQ (played (*processor, "amount"), 1.0f);
    processBlockOf (*processor);
    EXPECT_EQ (played (*processor, "amount"), 0.25f);
    processor->handleLearnedControllers (0);
    // The default binding never reached the parameter: 127 was played for one block and the 0.25
    // set by hand is still there.
    EXPECT_EQ (plainValue ("amount"), 0.25f);
}

TEST_F (MidiLearnTest, TheTimerRunsWhileThereIsSomethingToHandOver)
{
    prepare();
    EXPECT_FALSE (processor->isHandingOverControllers());

    // A learning, then nothing: it stops once nothing has been left to do for a while.
    processor->learnMidiController (indexOf ("crush"));
    EXPECT_TRUE (processor->isHandingOverControllers());
    processor->cancelMidiLearning();
    // Taken after the learning, so the times passed below lie ahead of it and stand in for
    // waiting. Ten milliseconds later the timer still runs, and after five seconds without work it
    // has stopped.
    const auto now = juce::Time::getMillisecondCounter();
    processor->handleLearnedControllers (now + 10);
    EXPECT_TRUE (processor->isHandingOverControllers());
    processor->handleLearnedControllers (now + 5000);
    EXPECT_FALSE (processor->isHandingOverControllers());

    // A value sent just before its binding went still reaches the parameter, and the gesture ends.
    processor->bindMidiController (20, indexOf ("crush"));
    EXPECT_TRUE (processor->isHandingOverControllers());
    processBlockOf (*processor, controller (20, 127));
    // The binding goes between the block that played the value and the hand-over. The value must
    // already be tied to crush by then, not looked up again through controller 20.
    processor->forgetMidiController (indexOf ("crush"));
    processor->handleLearnedControllers (now + 6000);
    EXPECT_EQ (plainValue ("crush"), 1.0f);
    processor->handleLearnedControllers (now + 6000 + VantorProcessor::gestureRestMilliseconds);
    // Ending the gesture was itself work, so the timer does not stop in the same call but only
    // after a further quiet time.
    EXPECT_TRUE (processor->isHandingOverControllers());
    processor->handleLearnedControllers (now + 9000);
    EXPECT_FALSE (processor->isHandingOverControllers());

    // With nothing left on its way, a value set by hand is heard again and is not covered by the
    // old 127.
    processor->setParameterById ("crush", 0.5f);
    processBlockOf (*processor);
    EXPECT_EQ (played (*processor, "crush"), 0.5f);

    // A state with a learned binding starts it; one without leaves it to stop.
    auto learner = std::make_unique<VantorProcessor>();
    learner->bindMidiController (30, indexOf ("pan"));
    const auto state = stateOf (*learner);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (processor->isHandingOverControllers());
}

TEST_F (MidiLearnTest, ParametersWithoutASlotTakeNoController)
{
    // These two have no slot for a block to play, so both learning and binding are ignored, and no
    // learning is left waiting.
    for (const auto* id : {"sync", "scene"})
    {
        processor->learnMidiController (indexOf (id));
        EXPECT_EQ (processor->getParameterLearning(), -1) << id;
        processor->bindMidiController (20, indexOf (id));
        EXPECT_EQ (processor->getControllerParameter (20), -1) << id;
    }

    // Just below, just past and far past the table. An index or controller number out of range is
    // ignored and changes no binding, so callers need not check first.
    for (const auto index : {-1, (int) parameterTable.size(), 1000})
    {
        processor->bindMidiController (20, index);
        EXPECT_EQ (processor->getControllerParameter (20), -1);
    }

    for (const auto number : {-1, 128, 1000})
    {
        processor->bindMidiController (number, indexOf ("crush"));
        EXPECT_EQ (processor->getMidiController (indexOf ("crush")), -1);
    }
}

//==============================================================================
TEST_F (MidiLearnTest, TheMapRoundTripsThroughTheState)
{
    processor->bindMidiController (20, indexOf ("crush"));
    processor->bindMidiController (1, indexOf ("mode"));
    // 0 and 127 are the two ends of the controller range, and 0 must not be taken for having no
    // controller, which is -1.
    processor->bindMidiController (0, indexOf ("freeze"));
    processor->bindMidiController (127, indexOf ("filter"));
    processor->forgetMidiController (indexOf ("drywet"));
    const auto state = stateOf (*processor);

    auto restored = std::make_unique<VantorProcessor>();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (mapOf (*restored), mapOf (*processor));
    // Saving the restored processor gives the same bytes, so repeated saving and loading does not
    // drift.
    EXPECT_EQ (stateOf (*restored), state);
    EXPECT_EQ (restored->getMidiController (indexOf ("rate")), 74);
    EXPECT_EQ (restored->getMidiController (indexOf ("drywet")), -1);
    // Amount lost controller 1 to mode. The restored map must not fill such gaps from the default
    // one.
    EXPECT_EQ (restored->getMidiController (indexOf ("amount")), -1);
}

TEST_F (MidiLearnTest, ADefaultMapLeavesTheStateAsAFreshProcessorsIs)
{
    const auto fresh = stateOf (*processor);

    // Changed and changed back.
    processor->bindMidiController (20, indexOf ("crush"));
    // What counts is whether the map differs from the default now, not whether it was ever
    // touched.
    processor->forgetMidiController (indexOf ("crush"));
    processor->forgetMidiController (indexOf ("amount"));
    processor->bindMidiController (1, indexOf ("amount"));
    EXPECT_EQ (stateOf (*processor), fresh);

    // With the tempo sync on, the extension holds the sync alone.
    processor->setSyncDivision (2);
    EXPECT_EQ (
        textOf (stateOf (*processor)).fromFirstOccurrenceOf ("<KelvaneExtension", true, false),
        "<KelvaneExtension version=\"1\"><TempoSync division=\"2\"/></KelvaneExtension></VantorState>");
}

TEST_F (MidiLearnTest, OldStatesAndStatesWithoutAMapLoadTheDefaultMap)
{
    // Taken before the loop changes anything, as the map to come back to.
    const auto fresh = mapOf (*processor);
    const juce::String slots = "p0=\"0.5\" p1=\"2.0\"";
    const juce::String states[] = {
        "<VantorState " + slots + "/>",
        "<VantorState " + slots +
            "><KelvaneExtension version=\"1\"><TempoSync division=\"1\"/>"
            "</KelvaneExtension></VantorState>",
        // A newer extension is not read, its map with it.
        "<VantorState " + slots +
            "><KelvaneExtension version=\"2\"><MidiMap/></KelvaneExtension></VantorState>",
    };

    for (const auto& xml : states)
    {
        SCOPED_TRACE (xml);
        // The map is moved away from the default before each load, so an unchanged map cannot pass
        // for a restored one.
        processor->bindMidiController (20, indexOf ("crush"));
        processor->forgetMidiController (indexOf ("rate"));
        const auto blob = blobOf (xml);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (mapOf (*processor), fresh);
        // The slots are read even when the extension is of a newer version; only the extension's
        // own content is passed over.
        EXPECT_EQ (processor->getSlotValue (0), 0.5f);
    }
}

TEST_F (MidiLearnTest, PresetsLeaveTheMapAsItIs)
{
    processor->bindMidiController (20, indexOf ("crush"));
    processor->forgetMidiController (indexOf ("rate"));
    const auto map = mapOf (*processor);

    const auto other = std::make_unique<VantorProcessor>();
    other->bindMidiController (5, indexOf ("pitch"));
    const auto withAMap = stateOf (*other);
    const auto withoutAMap = stateOf (*std::make_unique<VantorProcessor>());

    // One preset brings a map and the other has none. A full restore would take over the first and
    // load the default map for the second; a preset does neither.
    for (const auto* preset : {&withAMap, &withoutAMap})
    {
        processor->applyPreset (preset->getData(), (int) preset->getSize());
        EXPECT_EQ (mapOf (*processor), map);
    }
}

TEST_F (MidiLearnTest, AMapFromOutsideRestoresWhatItNamesWell)
{
    const auto xml = juce::String ("<VantorState p0=\"0\"><KelvaneExtension version=\"1\"><MidiMap") +
                     // Numbers that are not plain digits 0..127, IDs that take no controller or none.
                     " crush=\"abc\" pitch=\"128\" gain=\"-1\" mode=\"\" freeze=\"0x10\" reverse=\"1e1\""
                     " sync=\"41\" scene=\"42\" CRUSH=\"43\" nothing=\"44\" p0=\"45\""
                     // Good ones; of two naming one controller, the later keeps it.
                     " gmix=\" 12 \" pan=\"0\" mres=\"9\" gfb=\"9\" swid2=\"007\""
                     "/></KelvaneExtension></VantorState>";
    const auto blob = blobOf (xml);
    // Guards the test itself: a slip in the XML would give an empty block, and nothing below would
    // test the attributes.
    ASSERT_GT (blob.getSize(), 0u);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    std::array<int, 128> expected;
    // A map that is present stands for the whole map, so parameters it does not name well end up
    // without a controller, the default ones included.
    expected.fill (-1);
    expected[12] = indexOf ("gmix");
    expected[0] = indexOf ("pan");
    // Both mres and gfb name 9, and the later attribute wins. Of the others, " 12 " loses its
    // spaces and "007" reads as 7, while names must match in case, so CRUSH binds nothing.
    expected[9] = indexOf ("gfb");
    expected[7] = indexOf ("swid2");
    EXPECT_EQ (mapOf (*processor), expected);
}

TEST_F (MidiLearnTest, AFullMapFitsTheState)
{
    // Every parameter that takes a controller bound, and the tempo sync on beside it.
    auto controller = 0;

    // Numbers are handed out from 0 in table order, which is why the text below starts with amount
    // at 0 and rate at 1. This needs no more than 128 such parameters, as higher numbers are
    // ignored.
    for (int p = 0; p < (int) parameterTable.size(); ++p)
        if (VantorProcessor::canLearnController (p))
            processor->bindMidiController (controller++, p);

    processor->setSyncDivision (4);
    const auto state = stateOf (*processor);
    EXPECT_TRUE (textOf (state).contains ("<MidiMap amount=\"0\" rate=\"1\""));

    auto restored = std::make_unique<VantorProcessor>();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (mapOf (*restored), mapOf (*processor));
    EXPECT_EQ (restored->syncDivision.load(), 4);
}

// A value that was played but not yet assigned must not overwrite what a restore has just set. It
// would do so at the next hand-over, long after the user saw the restored value.
TEST_F (MidiLearnTest, ARestoreReplacesLearnedValuesStillOnTheirWay)
{
    prepare();
    processor->bindMidiController (20, indexOf ("crush"));
    processBlockOf (*processor, controller (20, 127));
    EXPECT_EQ (played (*processor, "crush"), 1.0f);

    auto source = std::make_unique<VantorProcessor>();
    source->bindMidiController (20, indexOf ("crush"));
    source->setParameterById ("crush", 0.3f);
    source->setSlotValue (Slot::crush, 0.3f);
    const auto state = stateOf (*source);

    for (const auto whole : {true, false})
    {
        SCOPED_TRACE (whole);
        // Sent again in each round so that 127 is on its way when the restore comes. The state
        // carries the same binding of 20 to crush, so the first round's full restore leaves it in
        // place for the second.
        processBlockOf (*processor, controller (20, 127));

        if (whole)
            processor->setStateInformation (state.getData(), (int) state.getSize());
        else
            processor->applyPreset (state.getData(), (int) state.getSize());

        processBlockOf (*processor);
        EXPECT_FLOAT_EQ (played (*processor, "crush"), 0.3f);

        // Added only after the restore, whose own changes would otherwise be counted. What is left
        // to hear is the hand-over, which must have nothing to send.
        HostListener host;
        processor->addListener (&host);
        processor->handleLearnedControllers (0);
        EXPECT_FLOAT_EQ (plainValue ("crush"), 0.3f);
        EXPECT_TRUE (host.changes.empty());
        processor->removeListener (&host);
    }
}

//==============================================================================
TEST_F (MidiLearnTest, BlocksWithLearnedControllersAllocateNothing)
{
    prepare (48000.0, 256);
    processor->bindMidiController (20, indexOf ("crush"));
    processor->bindMidiController (21, indexOf ("mode"));
    processor->bindMidiController (22, indexOf ("freeze"));
    processor->bindMidiController (1, indexOf ("gmix"));
    processor->bindMidiController (74, indexOf ("rate"));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (5);
    std::size_t allocations = 0;

    // Fixed seeds and a made-up clock make the run repeatable: the hand-over comes at each seventh
    // block, 35 milliseconds apart, and a learning begins at each hundredth, by turns for pitch
    // and pan.
    for (int block = 0; block < 2000; ++block)
    {
        // The message thread's part between blocks: learnings begun and bound, the hand-over.
        if (block % 100 == 0)
            processor->learnMidiController (indexOf (block % 200 == 0 ? "pitch" : "pan"));

        if (block % 7 == 0)
            processor->handleLearnedControllers ((juce::uint32) block * 5);

        juce::MidiBuffer midi;

        for (int e = 0; e < 8; ++e)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), random.nextInt (128),
                                                               random.nextInt (128)),
                           random.nextInt (256));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        // Only processBlock is counted. The MIDI buffer and the learnings around it may allocate,
        // as they belong to the message thread's side.
        AllocationCounter::start();
        processor->processBlock (buffer, midi);
        allocations += AllocationCounter::stop();
        ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
    }

    EXPECT_EQ (allocations, 0u);
}

// The message thread learns, binds, forgets, saves, restores and hands values over while the audio
// thread plays controllers: under ThreadSanitizer, no data race; in every build, every block plays
// values in range and the last value sent is the one the parameter ends with.
TEST_F (MidiLearnTest, LearningAndHandOverWhileBlocksRun)
{
    prepare (48000.0, 128);
    processor->bindMidiController (20, indexOf ("crush"));
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};

    std::thread audio (
        [this, &done, &blocks]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::Random random (9);

            // Goes on until the other thread is done and at least 300 blocks have run, so a late
            // start of this thread still leaves enough blocks to check.
            while (! done.load() || blocks.load() < 300)
            {
                juce::MidiBuffer midi;

                for (int e = 0; e < 4; ++e)
                    midi.addEvent (
                        juce::MidiMessage::controllerEvent (1, random.nextInt (128), random.nextInt (128)),
                        e);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 128; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                processor->processBlock (buffer, midi);
                // A failed assertion returns from this lambda only, so the thread ends and the
                // join below still comes back.
                ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 128)));

                for (const auto& info : parameterTable)
                {
                    // A parameter without a slot has to be left out before its slot is used as an
                    // index just below.
                    if (info.slot == noSlot || info.slot == Slot::rate)
                        continue;

                    const auto v = processor->getBlockSlots()[(size_t) info.slot];
                    ASSERT_TRUE (v >= info.minValue && v <= info.maxValue) << info.id;
                }

                ++blocks;
            }
        });

    juce::Random random (10);

    for (int i = 0; i < 3000; ++i)
    {
        // Drawn from the whole table, so parameters that take no controller are tried here too and
        // must be ignored while blocks run.
        const auto p = random.nextInt ((int) parameterTable.size());

        switch (i % 6)
        {
            case 0:
                processor->learnMidiController (p);
                break;
            case 1:
                processor->cancelMidiLearning();
                break;
            case 2:
                processor->bindMidiController (random.nextInt (128), p);
                break;
            case 3:
                processor->forgetMidiController (p);
                break;
            case 4:
            {
                // The processor is given its own state back, which makes the restore write the map
                // and the slots while the audio thread reads them.
                const auto state = stateOf (*processor);
                processor->setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            default:
                break;
        }

        // Runs after each step, whichever it was, with a clock that advances one millisecond per
        // step. The yield gives the audio thread a chance to get in between.
        processor->handleLearnedControllers ((juce::uint32) i);
        std::this_thread::yield();
    }

    done = true;
    // The blocks below run on this thread, and processBlock must not run on two threads at once,
    // so the audio thread has to be finished first.
    audio.join();

    // A quiet end: the last learned value reaches its parameter.
    processor->cancelMidiLearning();
    // The random steps may have left 20 on another parameter or on none, and an open learning
    // would swallow the controller instead of playing it; hence the cancel and the new binding.
    processor->bindMidiController (20, indexOf ("crush"));
    processBlockOf (*processor, controller (20, 77));
    processor->handleLearnedControllers (0);
    // 77 / 127 = 0.606, which the parameter holds as 0.61 on its 0.01 grid.
    EXPECT_FLOAT_EQ (plainValue ("crush"), valueFromController (*parameterForSlot (Slot::crush), 77));
    processBlockOf (*processor);
    EXPECT_FLOAT_EQ (played (*processor, "crush"), plainValue ("crush"));
}
