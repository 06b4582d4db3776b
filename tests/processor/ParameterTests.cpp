#include "ProcessorFixture.h"

#include <cstring>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // In the parameter's own units, not normalised to 0..1.
    float minValue, maxValue, defaultValue;
    // Index into the slot table, which does not follow host order: "drywet" is fifth for the host
    // but sits in slot 19. Slots 22 and 31 to 34 appear in no row, as they have no parameter.
    int slot;
};

// Host order, IDs, names and ranges: what hosts store projects and automation by.
constexpr ExpectedParameter expectedParameters[] = {
    {"amount", "Amount", 0, 1, 0, 0},
    {"rate", "Rate", 0.1f, 10, 1, 1},
    {"crush", "Crush", 0, 1, 0, 2},
    {"pitch", "Pitch", -12, 12, 0, 3},
    {"drywet", "Dry/Wet", 0, 1, 1, 19},
    {"gain", "Gain", -40, 40, 0, 17},
    {"mode", "Mode", 0, 5, 0, 18},
    {"freeze", "Freeze", 0, 1, 0, 20},
    {"reverse", "Reverse", 0, 1, 0, 21},
    {"sfreq1", "Low Freq", 20, 20000, 200, 4},
    {"sfreq2", "Mid Freq", 20, 20000, 800, 5},
    {"sfreq3", "High Freq", 20, 20000, 3000, 6},
    {"sfreq4", "Air Freq", 20, 20000, 8000, 7},
    {"swid1", "Low Width", 0, 1, 0.5f, 8},
    {"swid2", "Mid Width", 0, 1, 0.5f, 9},
    {"swid3", "High Width", 0, 1, 0.5f, 10},
    {"swid4", "Air Width", 0, 1, 0.5f, 11},
    {"mfreq", "Filter Cutoff", 20, 20000, 1000, 12},
    {"mres", "Filter Reso", 0.1f, 10, 0.707f, 13},
    {"mlfo", "Filter LFO", 0.1f, 10, 0.5f, 14},
    {"mdepth", "Filter Depth", 0, 1, 0, 15},
    {"mtype", "Filter Mode", 0, 1, 0, 16},
    {"menv", "Filter Env", 0, 1, 0, 35},
    {"gmix", "Grain Mix", 0, 1, 0, 23},
    {"gtime", "Grain Time", 10, 1000, 250, 24},
    {"gfb", "Grain Fbk", 0, 0.95f, 0.3f, 25},
    {"gpitch", "Grain Pitch", -12, 12, 0, 26},
    {"gspray", "Grain Spray", 0, 1, 0.2f, 27},
    {"pan", "Pan", -1, 1, 0, 28},
    {"panrate", "Auto Pan Rate", 0, 10, 0, 29},
    {"pandep", "Auto Pan Depth", 0, 1, 0, 30},
};

constexpr float expectedInitialSlots[36] = {
    0, 1, 0, 0, 200, 800, 3000, 8000, 0.5f, 0.5f, 0.5f, 0.5f, 1000, 0.707f, 0.5f, 0, 0, 0,
    0, 1, 0, 0, 0,   0,   250,  0.3f, 0,    0.2f, 0,    0,    0,    60,     0,    0, 0, 0};

using ParameterTest = ProcessorFixture;
} // namespace

TEST_F (ParameterTest, PublishesThirtyOneParametersInHostOrder)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 35); // the 31 below, then those added since (tested on their own)

    for (int i = 0; i < 31; ++i)
    {
        const auto& e = expectedParameters[i];
        SCOPED_TRACE (e.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (e.id));
        EXPECT_EQ (p->getName (100), juce::String (e.name));
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, e.minValue);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, e.maxValue);
        // The host-side default is snapped to the 0.01 grid (0.707 reads 0.71 there); the value
        // itself starts exactly at the default.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue, 0.005f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()),
                         p->convertFrom0to1 (p->convertTo0to1 (e.defaultValue)));
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_TRUE (p->getLabel().isEmpty());
    }
}

// Apart from the three IDs singled out, every parameter has to be a linear float with a 0.01 step.
// That includes "mtype", a float over 0 to 1 and not a choice.
TEST_F (ParameterTest, KindsAndSteps)
{
    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE (e.id);
        auto* p = parameter (e.id);
        const juce::String id (e.id);

        if (id == "mode")
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr);
        }
        else if (id == "freeze" || id == "reverse")
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        }
        else
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (f, nullptr);
            EXPECT_FLOAT_EQ (f->range.interval, 0.01f);
            EXPECT_FLOAT_EQ (f->range.skew, 1.0f);
        }
    }

    // Hosts snap to the 0.01 grid from the range start.
    setParameter ("gtime", 250.123f);
    // 250.123 lies 240.123 above the range start of 10, which snaps to 240.12. The tolerance is
    // below the 0.003 that snapping removes, so an unsnapped value fails.
    EXPECT_NEAR (plainValue ("gtime"), 250.12f, 1e-3f);
    // "mres" starts exactly at 0.707, off the grid.
    EXPECT_FLOAT_EQ (processor->slotParams[13]->get(), 0.707f);
}

// A parameter is reached either by a named pointer or through slotParams, not both: the nine named
// ones belong to slots 0 to 3 and 17 to 21, where slotParams must be null.
TEST_F (ParameterTest, NamedAndSlotPointers)
{
    auto& p = *processor;
    EXPECT_EQ (p.amountParam, parameter ("amount"));
    EXPECT_EQ (p.rateParam, parameter ("rate"));
    EXPECT_EQ (p.crushParam, parameter ("crush"));
    EXPECT_EQ (p.pitchParam, parameter ("pitch"));
    EXPECT_EQ (p.drywetParam, parameter ("drywet"));
    EXPECT_EQ (p.gainParam, parameter ("gain"));
    EXPECT_EQ (p.modeParam, parameter ("mode"));
    EXPECT_EQ (p.freezeParam, parameter ("freeze"));
    EXPECT_EQ (p.reverseParam, parameter ("reverse"));

    for (int slot = 0; slot < 36; ++slot)
    {
        SCOPED_TRACE (slot);
        // 13 + 8 + 1 = 22 bound slots, which with the nine named pointers make up the 31
        // parameters.
        const auto bound = (slot >= 4 && slot <= 16) || (slot >= 23 && slot <= 30) || slot == 35;

        if (! bound)
        {
            EXPECT_EQ (p.slotParams[(size_t) slot], nullptr);
            continue;
        }

        for (const auto& e : expectedParameters)
        {
            if (e.slot == slot)
            {
                EXPECT_EQ (p.slotParams[(size_t) slot], parameter (e.id));
            }
        }
    }
}

TEST_F (ParameterTest, FreshSlotTable)
{
    for (int slot = 0; slot < 36; ++slot)
        EXPECT_FLOAT_EQ (processor->getSlotValue (slot), expectedInitialSlots[slot]) << "slot " << slot;

    // The first index past the end and a negative one both read as zero.
    EXPECT_EQ (processor->getSlotValue (36), 0.0f);
    EXPECT_EQ (processor->getSlotValue (-1), 0.0f);
}

/** Counts host notifications per parameter index. */
struct NotificationCounter final : juce::AudioProcessorListener
{
    std::map<int, int> changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes[index];
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

TEST_F (ParameterTest, SetSlotValueWritesSlotAndParameter)
{
    struct Case
    {
        int slot;
        float value;
        const char* id; // parameter expected to change, or nullptr
        float expectedParameter;
        float expectedSlot;
    };

    const Case cases[] = {
        {0, 0.25f, "amount", 0.25f, 0.25f},    {18, 2.7f, "mode", 2.0f, 2.7f}, // mode truncates toward zero
        {20, 0.5f, nullptr, 0.0f, 0.5f}, // freeze needs strictly above 0.5
        {20, 0.51f, "freeze", 1.0f, 0.51f},    {21, 1.0f, "reverse", 1.0f, 1.0f},
        {13, 20.0f, "mres", 10.0f, 20.0f}, // parameter clamps, slot does not
        {24, 500.0f, "gtime", 500.0f, 500.0f}, {35, 0.4f, "menv", 0.4f, 0.4f},
        {33, 1.0f, "filter", 1.0f, 1.0f},   // the filter switch's parameter
        {34, 0.7f, "autotrig", 1.0f, 0.7f}, // the auto-trigger's
        {22, 1.0f, nullptr, 0.0f, 1.0f},    // the auto-trigger block has no parameter
        {31, 42.0f, nullptr, 0.0f, 42.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        processor = std::make_unique<VantorProcessor>();
        NotificationCounter counter;
        processor->addListener (&counter);
        processor->setSlotValue (c.slot, c.value);
        processor->removeListener (&counter);

        EXPECT_FLOAT_EQ (processor->getSlotValue (c.slot), c.expectedSlot);

        if (c.id != nullptr)
        {
            EXPECT_FLOAT_EQ (plainValue (c.id), c.expectedParameter);
            EXPECT_EQ (counter.changes.size(), 1u);
        }
        else
        {
            EXPECT_TRUE (counter.changes.empty());
        }
    }
}

TEST_F (ParameterTest, SetSlotValueIgnoresIndicesOutsideTheTable)
{
    NotificationCounter counter;
    processor->addListener (&counter);

    for (const int index : {-1, 36, 1000, std::numeric_limits<int>::min()})
        processor->setSlotValue (index, 3.0f);

    processor->removeListener (&counter);
    EXPECT_TRUE (counter.changes.empty());

    for (int slot = 0; slot < 36; ++slot)
        EXPECT_FLOAT_EQ (processor->getSlotValue (slot), expectedInitialSlots[slot]);
}

TEST_F (ParameterTest, NearlyEqualAssignmentDoesNotNotify)
{
    NotificationCounter counter;
    processor->addListener (&counter);
    // Floats near 250 are about 1.5e-5 apart, so this sum rounds to the very next float above 250.
    // The line below does the same one step above 1000.
    processor->setSlotValue (24, 250.0f + 1.0e-5f);
    processor->setSlotValue (12, std::nextafter (1000.0f, 2000.0f));
    processor->removeListener (&counter);
    EXPECT_TRUE (counter.changes.empty());
}

// Round-off on either side of the current value, for parameters whose values are negative as well
// as positive: none of these may reach the host.
TEST_F (ParameterTest, RoundOffOfNegativeValuesDoesNotNotify)
{
    struct Case
    {
        const char* id;
        int slot;
        float value;
    };

    const Case cases[] = {
        {"pitch", Slot::pitch, -7.3f}, {"gain", Slot::gain, -12.5f}, {"gpitch", Slot::grainPitch, -0.01f},
        {"pan", Slot::pan, -0.75f},    {"pitch", Slot::pitch, 7.3f}, {"gain", Slot::gain, -40.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        processor = std::make_unique<VantorProcessor>();
        processor->setSlotValue (c.slot, c.value);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameter (c.id));
        ASSERT_NE (p, nullptr);
        const auto current = p->get();

        NotificationCounter counter;
        processor->addListener (&counter);

        for (const auto towards : {-1.0e9f, 1.0e9f})
            processor->setSlotValue (c.slot, std::nextafter (current, towards));

        processor->removeListener (&counter);
        EXPECT_TRUE (counter.changes.empty());
    }
}

// Values a host or a damaged file can hand over: the mode is truncated toward zero and then
// clamped, with no undefined conversion on the way (checked under UBSan), and values that are not
// finite never reach a slot.
TEST_F (ParameterTest, ExtremeSlotValuesAreConvertedSafely)
{
    struct Case
    {
        float value;
        int mode;
    };

    const Case cases[] = {{3.0e9f, 5}, {1.0e20f, 5}, {-1.0e20f, 0}, {-0.9f, 0}, {5.99f, 5}, {4.5f, 4}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        processor->setSlotValue (Slot::mode, c.value);
        EXPECT_EQ (processor->modeParam->get(), c.mode);
        EXPECT_EQ (processor->getSlotValue (Slot::mode), c.value);

        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        processBlock (b);
        EXPECT_EQ (processor->getSlotValue (Slot::mode), (float) c.mode);
    }

    for (const auto bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()})
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setSlotValue (Slot::cutoff, bad);
        processor->setSlotValue (Slot::filterOn, bad);
        EXPECT_EQ (processor->getSlotValue (Slot::cutoff), 1000.0f);
        EXPECT_EQ (processor->getSlotValue (Slot::filterOn), 0.0f);
    }
}

// A host may hand a parameter NaN as its normalised value; the framework keeps it, and the slot
// keeps its last value instead, so the output stays finite.
TEST_F (ParameterTest, NaNFromTheHostLeavesTheSlotAsItWas)
{
    prepare();
    setParameter ("pitch", 5.0f);
    setParameter ("rate", 4.0f);
    render (silence(), 64);

    for (const auto* id : {"pitch", "rate", "gfb", "mfreq"})
        parameter (id)->setValue (std::numeric_limits<float>::quiet_NaN());

    processor->setSlotValue (Slot::filterOn, 1.0f);
    const auto out = render (sine (440.0f, 0.5f, sampleRate), 8192);

    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::pitch), 5.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::rate), 4.0f);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i))) << i;

    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.1f);
}

// "Sync" set to any normalised value a host may send (one that is not a number, with any payload,
// infinite, or far outside 0..1): the framework's parameter rounds it to an index of its own making,
// far below 0 for some not-a-numbers, and the division stays one of the divisions.
TEST_F (ParameterTest, AnyValueFromTheHostLeavesTheSyncADivision)
{
    prepare();
    const auto withBits = [] (juce::uint32 bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    };
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            withBits (0x7fc00004), // rounds to the lowest int
                            withBits (0xffffffff),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3.0e38f,
                            -3.0e38f,
                            1.0e-40f,
                            2.5f,
                            -0.5f};

    for (const auto value : values)
    {
        SCOPED_TRACE (value);
        setParameter ("sync", 3.0f);
        render (silence(), 64);
        ASSERT_EQ (processor->syncDivision.load(), 2);

        parameter ("sync")->setValue (value);
        render (silence(), 64);
        EXPECT_GE (processor->syncDivision.load(), -1);
        EXPECT_LT (processor->syncDivision.load(), (int) VantorProcessor::syncDivisionFactors.size());
    }

    // A real value afterwards is followed again.
    setParameter ("sync", 1.0f);
    render (silence(), 64);
    EXPECT_EQ (processor->syncDivision.load(), 0);
}

TEST_F (ParameterTest, SnapshotSettlesSlotsFromParameters)
{
    prepare();
    processor->setSlotValue (18, 2.7f);
    processor->setSlotValue (20, 0.5f);
    processor->setSlotValue (13, 20.0f);
    processor->setSlotValue (33, 1.0f);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    processBlock (buffer);

    EXPECT_FLOAT_EQ (processor->getSlotValue (18), 2.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (20), 0.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (13), 10.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (33), 1.0f); // its parameter, switched on with it
}

// After the 31 of the first release come the window's switches, so that hosts can automate them:
// the filter and the auto-trigger (bound to slots 33 and 34) and the tempo sync's division; then the
// scene that plays, none by default.
TEST_F (ParameterTest, TheWindowsSwitchesFollowTheFirstReleaseParameters)
{
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 35);

    struct Expected
    {
        const char* id;
        const char* name;
    };

    const Expected added[] = {
        {"filter", "Filter"}, {"autotrig", "Auto Trigger"}, {"sync", "Sync"}, {"scene", "Scene"}};

    for (int i = 0; i < 4; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[31 + i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), juce::String (added[i].id));
        EXPECT_EQ (p->getName (100), juce::String (added[i].name));
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getValue(), 0.0f); // off
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[31]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[32]), nullptr);
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (params[33]);
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->choices, juce::StringArray ({"Off", "1/2", "1/4", "1/8", "1/16", "1/32"}));
    auto* scene = dynamic_cast<juce::AudioParameterInt*> (params[34]);
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->getRange(), juce::Range<int> (0, 12));
    EXPECT_EQ (processor->sceneParam, scene);
    EXPECT_EQ (processor->getSlotParameter (Slot::filterOn), params[31]);
    EXPECT_EQ (processor->getSlotParameter (Slot::autoTriggerOn), params[32]);
}

// A host that automates the switches is heard: the filter's cutoff takes a high tone away once
// "Filter" is on, "Auto Trigger" glitches without a note, "Sync" locks the rate to the tempo.
TEST_F (ParameterTest, HostAutomationOfTheSwitchesReachesTheSound)
{
    prepare (44100.0, 512);
    setParameter ("mfreq", 300.0f);
    const auto tone = sine (5000.0f, 0.5f, sampleRate);

    auto out = render (tone, 8192);
    EXPECT_NEAR (toneLevel (out, 0, 4096, 4096, 5000.0, sampleRate), 0.5, 0.01);

    setParameter ("filter", 1.0f);
    out = render (tone, 8192);
    EXPECT_EQ (processor->getSlotValue (Slot::filterOn), 1.0f);
    EXPECT_LT (toneLevel (out, 0, 4096, 4096, 5000.0, sampleRate), 0.01);

    setParameter ("filter", 0.0f);
    setParameter ("amount", 1.0f);
    setParameter ("rate", 10.0f);
    const auto changed = [&tone] (const juce::AudioBuffer<float>& b)
    {
        int n = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            n += std::abs (b.getSample (0, i) - tone (0, i)) > 1.0e-3f ? 1 : 0;
        return n;
    };
    EXPECT_EQ (changed (render (tone, 44100)), 0);

    setParameter ("autotrig", 1.0f);
    EXPECT_GT (changed (render (tone, 44100)), 1000);
    EXPECT_EQ (processor->getSlotValue (Slot::autoTriggerOn), 1.0f);

    FixedTempoPlayHead head (120.0);
    processor->setPlayHead (&head);
    setParameter ("sync", 3.0f); // "1/8": two events a beat
    render (tone, 512);
    EXPECT_EQ (processor->syncDivision.load(), 2);
    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::rate), 4.0f);

    // A division stored without the parameter (the window's bar stores both) holds until the
    // parameter moves again.
    processor->syncDivision = 4;
    render (tone, 512);
    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::rate), 16.0f);
    setParameter ("sync", 0.0f);
    render (tone, 512);
    EXPECT_EQ (processor->syncDivision.load(), -1);
    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::rate), 10.0f);
    processor->setPlayHead (nullptr);
}

// States saved before the switches had parameters switch them on through their slots, and a
// state saved now is the same 36 slots.
TEST_F (ParameterTest, StatesSwitchTheNewParametersThroughTheirSlots)
{
    juce::XmlElement state ("VantorState");
    state.setAttribute ("p33", 1.0);
    state.setAttribute ("p34", 1.0);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (plainValue ("filter"), 1.0f);
    EXPECT_EQ (plainValue ("autotrig"), 1.0f);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 36);
    EXPECT_EQ (xml->getStringAttribute ("p33"), "1.0");
}
