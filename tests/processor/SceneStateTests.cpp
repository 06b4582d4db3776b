// The scenes and the "Scene" parameter in the saved state: what is written, what an older or a
// damaged state restores.
#include "CraftedText.h"
#include "ProcessorFixture.h"
#include "SceneBanks.h"
#include "processor/state/SceneCodec.h"
#include "processor/state/StateCodec.h"
#include "processor/state/XmlText.h"

#include <cstring>

namespace
{
using SceneStateTest = ProcessorFixture;

juce::String textOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

juce::MemoryBlock stateOf (VantorProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

void restore (VantorProcessor& p, const juce::MemoryBlock& m)
{
    p.setStateInformation (m.getData(), (int) m.getSize());
}

std::array<float, numSlots> slotsOf (const VantorProcessor& p)
{
    std::array<float, numSlots> s{};

    for (int i = 0; i < numSlots; ++i)
        s[(size_t) i] = p.getSlotValue (i);

    return s;
}

std::array<float, numSlots> someSlots()
{
    auto slots = initialSlotValues;
    slots[Slot::amount] = 0.625f;
    slots[Slot::mode] = 3.0f;
    slots[12] = 1234.5f;
    slots[31] = 97.0f;
    return slots;
}

/** Counts the host's notifications of one parameter. */
struct ParameterChanges final : juce::AudioProcessorListener
{
    explicit ParameterChanges (int indexToCount)
        : index (indexToCount)
    {
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override
    {
        count += parameterIndex == index ? 1 : 0;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int index, count = 0;
};

/** A state's text with this extension inside, as a host or a hand-edited file may hand it back. */
juce::MemoryBlock stateWithExtension (const std::string& inside)
{
    return envelope ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VantorState p0=\"0.75\" p31=\"88.0\">"
                     "<KelvaneExtension version=\"1\">" +
                     inside + "</KelvaneExtension></VantorState>");
}
} // namespace

// Every value of a full bank of twelve 32-step scenes, and the "Scene" parameter, come back as they
// went; the host hears of the parameter's new value.
TEST_F (SceneStateTest, AFullBankRoundTrips)
{
    const auto bank = fullSceneBank();
    processor->setScenes (bank);
    ASSERT_EQ (processor->getScenes(), bank); // already in range: what is saved is this bank
    *processor->sceneParam = 7;

    const auto saved = stateOf (*processor);
    ASSERT_TRUE (xmlTextFromUtf8 (static_cast<const char*> (saved.getData()) + 8, saved.getSize() - 9))
        << "a full bank must pass the text guard";

    const auto restored = std::make_unique<VantorProcessor>();
    ParameterChanges changes (restored->sceneParam->getParameterIndex());
    restored->addListener (&changes);
    restore (*restored, saved);
    restored->removeListener (&changes);

    EXPECT_EQ (restored->getScenes(), bank);
    EXPECT_EQ (restored->sceneParam->get(), 7);
    EXPECT_GE (changes.count, 1);

    // And again: saving what was restored gives the same bytes.
    EXPECT_EQ (stateOf (*restored), saved);

    // The codec alone, element to bank.
    const auto element = SceneCodec::toElement (bank);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (SceneCodec::fromElement (element.get()), bank);
}

// Only what differs from a fresh processor is written: the scenes that hold something, the steps
// that are not plain off steps, a step's values where they are not its defaults.
TEST_F (SceneStateTest, OnlyWhatDiffersIsWritten)
{
    processor->setScenes (sparseSceneBank());
    const auto contents =
        StateCodec::fromBlob (stateOf (*processor).getData(), stateOf (*processor).getSize());
    ASSERT_TRUE (contents.has_value());
    ASSERT_NE (contents->extension, nullptr);
    EXPECT_EQ (contents->extension->getChildByName (SceneCodec::sceneParameterTag), nullptr); // "Scene" is 0

    const auto* scenes = contents->extension->getChildByName (SceneCodec::scenesTag);
    ASSERT_NE (scenes, nullptr);
    ASSERT_EQ (scenes->getNumChildElements(), 1);
    const auto* scene = scenes->getChildElement (0);
    EXPECT_EQ (scene->getIntAttribute ("index"), 4);
    EXPECT_EQ (scene->getIntAttribute ("length"), 8);
    ASSERT_EQ (scene->getNumChildElements(), 4);
    EXPECT_EQ (
        scene->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        "<Step index=\"0\" mode=\"0\"/>");
    EXPECT_EQ (
        scene->getChildElement (3)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        "<Step index=\"6\" mode=\"1\" reverse=\"1\" level=\"0.5\"/>");

    // A bank whose only change is its first key is kept too.
    SceneBank moved;
    moved.firstKey = 60;
    processor->setScenes (moved);
    EXPECT_TRUE (textOf (stateOf (*processor)).contains ("<Scenes firstKey=\"60\"/>"));
}

// With no scenes and "Scene" at 0, a state is what it was before scenes, byte for byte: without an
// extension, or with the tempo sync alone in it; also after scenes were set and cleared again.
TEST_F (SceneStateTest, AStateWithoutScenesKeepsItsBytes)
{
    juce::XmlElement syncOnly (StateCodec::extensionTag);
    syncOnly.setAttribute ("version", 1);
    syncOnly.createNewChildElement ("TempoSync")->setAttribute ("division", 2);

    for (const auto synced : {false, true})
    {
        SCOPED_TRACE (synced);
        processor->setSyncDivision (synced ? 2 : -1);
        const auto before = StateCodec::toBlob (initialSlotValues, synced ? &syncOnly : nullptr);
        EXPECT_EQ (stateOf (*processor), before);

        processor->setScenes (fullSceneBank());
        *processor->sceneParam = 3;
        EXPECT_NE (stateOf (*processor), before);

        processor->setScenes ({});
        *processor->sceneParam = 0;
        EXPECT_EQ (stateOf (*processor), before);
    }

    EXPECT_TRUE (textOf (StateCodec::toBlob (initialSlotValues, &syncOnly))
                     .endsWith ("p35=\"0.0\"><KelvaneExtension version=\"1\"><TempoSync division=\"2\"/>"
                                "</KelvaneExtension></VantorState>"));

    // "Scene" alone, with no scenes, is kept too.
    *processor->sceneParam = 5;
    EXPECT_TRUE (textOf (stateOf (*processor)).contains ("<SceneParameter value=\"5\"/>"));
}

// An older state (none of the extension, or the tempo sync alone) empties the scenes, sets "Scene"
// to 0 and restores its slots bit for bit.
TEST_F (SceneStateTest, AnOlderStateLoadsWithoutScenes)
{
    juce::XmlElement syncOnly (StateCodec::extensionTag);
    syncOnly.setAttribute ("version", 1);
    syncOnly.createNewChildElement ("TempoSync")->setAttribute ("division", 1);

    for (const juce::XmlElement* extension :
         {(const juce::XmlElement*) nullptr, (const juce::XmlElement*) &syncOnly})
    {
        SCOPED_TRACE (extension != nullptr);
        processor->setScenes (fullSceneBank());
        *processor->sceneParam = 9;

        const auto older = StateCodec::toBlob (someSlots(), extension);
        restore (*processor, older);

        EXPECT_EQ (processor->getScenes(), SceneBank{});
        EXPECT_EQ (processor->sceneParam->get(), 0);
        EXPECT_EQ (processor->syncDivision.load(), extension != nullptr ? 1 : -1);

        const auto slots = slotsOf (*processor);

        for (size_t k = 0; k < (size_t) numSlots; ++k)
            EXPECT_EQ (std::memcmp (&slots[k], &someSlots()[k], sizeof (float)), 0) << k;

        EXPECT_EQ (stateOf (*processor), older);
    }
}

// Scene data a host or an editor damaged: bad numbers take their defaults, values out of range the
// nearest they may be, scenes and steps without a usable place are left out; the slots restore.
TEST_F (SceneStateTest, DamagedSceneDataLoadsSafely)
{
    struct Case
    {
        const char* what;
        std::string inside;
        std::function<void (SceneBank&)> expect; // changes a fresh bank into the one expected
        int scene = 0;
    };

    const std::string manySteps = []
    {
        std::string s = "<Scenes><Scene index=\"0\">";

        for (int k = 39; k >= 0; --k)
            s += "<Step index=\"" + std::to_string (k) + "\" mode=\"" + std::to_string (k % 6) + "\"/>";

        return s + "</Scene></Scenes>";
    }();

    const Case cases[] = {
        {"not numbers",
         "<Scenes firstKey=\"banana\"><Scene index=\"2\" length=\"x\" size=\"\" swing=\"nan\">"
         "<Step index=\"1\" mode=\"2x\" repeat=\"inf\" reverse=\"maybe\" level=\"0,5\"/></Scene></Scenes>"
         "<SceneParameter value=\"three\"/>",
         [] (SceneBank&) {}},
        {"out of range",
         "<Scenes firstKey=\"500\"><Scene index=\"1\" length=\"99\" size=\"-4\" swing=\"3\">"
         "<Step index=\"0\" mode=\"17\" repeat=\"-3\" level=\"-1\" tie=\"2\"/></Scene></Scenes>"
         "<SceneParameter value=\"13\"/>",
         [] (SceneBank& b)
         {
             b.firstKey = SceneBank::highestFirstKey;
             b.scenes[1].length = 32;
             b.scenes[1].stepSize = 0;
             b.scenes[1].swing = 0.75f;
             b.scenes[1].steps[0] = {5, 0, false, true, 0.0f};
         },
         12},
        {"numbers too large for anything",
         "<Scenes firstKey=\"-99999999999999999999\"><Scene index=\"3\" length=\"1e999\" swing=\"1e-999\">"
         "<Step index=\"2\" mode=\"99999999999999\" level=\"1e40\"/></Scene></Scenes>"
         "<SceneParameter value=\"-7\"/>",
         [] (SceneBank& b)
         {
             b.firstKey = 0;
             b.scenes[3].steps[2].mode = 5;
         }},
        {"no usable place",
         "<Scenes><Scene index=\"12\"><Step index=\"0\" mode=\"1\"/></Scene><Scene index=\"-1\"/>"
         "<Scene><Step index=\"0\" mode=\"1\"/></Scene><Scene index=\"one\"/>"
         "<Scene index=\"5\"><Step index=\"32\" mode=\"1\"/><Step mode=\"1\"/><Step index=\"3\" mode=\"2\"/>"
         "<Step index=\"3\" mode=\"4\"/></Scene><Scene index=\"5\" length=\"2\"/></Scenes>",
         [] (SceneBank& b) { b.scenes[5].steps[3].mode = 2; }},
        {"more steps than a scene has", manySteps,
         [] (SceneBank& b)
         {
             for (int k = 0; k < Scene::maxSteps; ++k)
                 b.scenes[0].steps[(size_t) k].mode = k % 6;
         }},
        {"other elements and text around them",
         "<Scenes>text<Other/><Scene index=\"0\" length=\"4\"><Other mode=\"1\"/>more</Scene></Scenes>"
         "<SceneParameter value=\"2.6\"/><SceneParameter value=\"9\"/>",
         [] (SceneBank& b) { b.scenes[0].length = 4; }, 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setScenes (sparseSceneBank());
        *processor->sceneParam = 4;
        restore (*processor, stateWithExtension (c.inside));

        SceneBank expected;
        c.expect (expected);
        EXPECT_EQ (processor->getScenes(), expected);
        EXPECT_EQ (processor->sceneParam->get(), c.scene);
        EXPECT_EQ (processor->getSlotValue (Slot::amount), 0.75f);
        EXPECT_EQ (processor->getSlotValue (31), 88.0f);
    }
}

// Scene data past what the text guard allows (nested deeper than a state is, more elements than a
// full bank has) is damaged data: the whole state is ignored and nothing changes.
TEST_F (SceneStateTest, HostileSceneDataIsIgnored)
{
    const std::string cases[] = {
        "<Scenes><Scene index=\"0\"><Step index=\"0\" mode=\"1\">" + repeated ("<a>", 20) +
            repeated ("</a>", 20) + "</Step></Scene></Scenes>",
        "<Scenes><Scene index=\"0\">" + repeated ("<Step index=\"1\" mode=\"1\"/>", 600) +
            "</Scene></Scenes>",
        "<Scenes>" + repeated ("<Scene index=\"0\">", 30000) + "</Scenes>",
    };

    for (const auto& inside : cases)
    {
        processor->setScenes (sparseSceneBank());
        *processor->sceneParam = 4;
        processor->setSlotValue (Slot::amount, 0.3f);
        restore (*processor, stateWithExtension (inside));

        EXPECT_EQ (processor->getScenes(), sparseSceneBank());
        EXPECT_EQ (processor->sceneParam->get(), 4);
        EXPECT_EQ (processor->getSlotValue (Slot::amount), 0.3f);
    }
}

// "Scene" set by a host to a value that is not a number holds whatever whole number the framework's
// rounding makes of it: the state keeps a scene from 1 to 12 or none, never a value out of range
// nor an empty "Scene" of 0.
TEST_F (SceneStateTest, AHostsOddSceneValueSavesAsASceneOrNone)
{
    const auto withBits = [] (juce::uint32 bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    };

    for (const auto bits : {0x7fc00000u, 0x7fc00004u, 0xffffffffu, 0x7f800000u, 0xff800000u})
    {
        SCOPED_TRACE (bits);
        static_cast<juce::AudioProcessorParameter*> (processor->sceneParam)->setValue (withBits (bits));
        const auto contents =
            StateCodec::fromBlob (stateOf (*processor).getData(), stateOf (*processor).getSize());
        ASSERT_TRUE (contents.has_value());

        if (contents->extension == nullptr)
            continue;

        const auto* scene = contents->extension->getChildByName (SceneCodec::sceneParameterTag);
        ASSERT_NE (scene, nullptr);
        EXPECT_GE (scene->getIntAttribute ("value"), 1);
        EXPECT_LE (scene->getIntAttribute ("value"), 12);
    }
}
