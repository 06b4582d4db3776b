#include "ProcessorFixture.h"
#include "processor/state/StateCodec.h"

namespace
{
// A fresh processor's state as the first release wrote it, byte for byte after the envelope's
// header: what every state without an extension still is.
const char* const firstReleaseDefaults =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VantorState p0=\"0.0\" p1=\"1.0\" p2=\"0.0\" p3=\"0.0\" "
    "p4=\"200.0\" p5=\"800.0\" p6=\"3000.0\" p7=\"8000.0\" p8=\"0.5\" p9=\"0.5\" p10=\"0.5\" p11=\"0.5\" "
    "p12=\"1000.0\" p13=\"0.7070000171661377\" p14=\"0.5\" p15=\"0.0\" p16=\"0.0\" p17=\"0.0\" p18=\"0.0\" "
    "p19=\"1.0\" p20=\"0.0\" p21=\"0.0\" p22=\"0.0\" p23=\"0.0\" p24=\"250.0\" p25=\"0.300000011920929\" "
    "p26=\"0.0\" p27=\"0.2000000029802322\" p28=\"0.0\" p29=\"0.0\" p30=\"0.0\" p31=\"60.0\" p32=\"0.0\" "
    "p33=\"0.0\" p34=\"0.0\" p35=\"0.0\"/>";

juce::String textOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

juce::XmlElement extension (int version, const juce::String& payload)
{
    juce::XmlElement e (StateCodec::extensionTag);
    e.setAttribute ("version", version);
    e.createNewChildElement ("Scenes")->setAttribute ("count", payload);
    return e;
}

std::array<float, numSlots> someSlots()
{
    auto slots = initialSlotValues;
    slots[Slot::amount] = 0.25f;
    slots[31] = 61.0f;
    slots[Slot::filterOn] = 1.0f;
    return slots;
}
} // namespace

TEST (StateCodec, WithoutAnExtensionAStateIsTheFirstReleasesBytes)
{
    const auto blob = StateCodec::toBlob (initialSlotValues);
    EXPECT_EQ (textOf (blob), juce::String (firstReleaseDefaults));

    const auto processor = std::make_unique<VantorProcessor>(); // larger than a Windows thread's stack
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    EXPECT_EQ (saved, blob);
}

// What a later feature keeps travels in the extension, and comes back as it went; the 36 slots
// around it read as before.
TEST (StateCodec, AnExtensionRoundTripsBesideTheSlots)
{
    const auto ext = extension (StateCodec::extensionVersion, "12");
    const auto blob = StateCodec::toBlob (someSlots(), &ext);
    const auto contents = StateCodec::fromBlob (blob.getData(), blob.getSize());
    ASSERT_TRUE (contents.has_value());

    for (size_t k = 0; k < (size_t) numSlots; ++k)
        EXPECT_EQ (contents->slots[k], someSlots()[k]) << k;

    ASSERT_NE (contents->extension, nullptr);
    EXPECT_TRUE (contents->extension->isEquivalentTo (&ext, false));
}

// A state from a later build (a newer extension) or with an extension this build cannot read still
// restores its 36 slots, into the processor too, and the rest is left.
TEST (StateCodec, NewerOrUnreadableExtensionsLeaveTheSlotsToRestore)
{
    juce::XmlElement unversioned (StateCodec::extensionTag);
    unversioned.createNewChildElement ("Whatever");
    juce::XmlElement garbled (StateCodec::extensionTag);
    garbled.setAttribute ("version", "two");
    const juce::XmlElement cases[] = {extension (StateCodec::extensionVersion + 1, "3"), extension (999, "x"),
                                      unversioned, garbled};

    for (const auto& ext : cases)
    {
        SCOPED_TRACE (ext.toString());
        const auto blob = StateCodec::toBlob (someSlots(), &ext);
        const auto contents = StateCodec::fromBlob (blob.getData(), blob.getSize());
        ASSERT_TRUE (contents.has_value());
        EXPECT_EQ (contents->extension, nullptr);
        EXPECT_EQ (contents->slots[Slot::amount], 0.25f);

        const auto processor = std::make_unique<VantorProcessor>();
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        for (int k = 0; k < numSlots; ++k)
            EXPECT_EQ (processor->getSlotValue (k), someSlots()[(size_t) k]) << k;
    }
}

// A user's file must name every slot with a plain number; a host's blob may leave slots out.
TEST (StateCodec, CompleteSlotsAreWhatFilesNeed)
{
    auto state = StateCodec::toElement (someSlots());
    EXPECT_TRUE (StateCodec::completeSlotsOf (*state).first.has_value());

    state->removeAttribute ("p7");
    const auto [missing, why] = StateCodec::completeSlotsOf (*state);
    EXPECT_FALSE (missing.has_value());
    EXPECT_EQ (why, "its state has no value for slot 7");

    const auto contents = StateCodec::fromElement (*state);
    EXPECT_FALSE (contents.slots[7].has_value());
    EXPECT_EQ (contents.slots[8], 0.5f);

    state->setAttribute ("p7", "loud");
    EXPECT_EQ (StateCodec::completeSlotsOf (*state).second, "slot 7 is not a number");
    EXPECT_EQ (StateCodec::fromElement (*state).slots[7], 0.0f); // as the framework's reader gives it
}

// The tempo sync's division lives outside the 36 slots: a state keeps it in the extension (only
// while it is on), and a restore brings it back with the host's "Sync" parameter.
TEST (StateCodec, TheTempoSyncTravelsInTheExtension)
{
    const auto synced = std::make_unique<VantorProcessor>();
    synced->setSyncDivision (3);
    EXPECT_EQ (synced->syncParam->getIndex(), 4);

    juce::MemoryBlock saved;
    synced->getStateInformation (saved);
    const auto contents = StateCodec::fromBlob (saved.getData(), saved.getSize());
    ASSERT_TRUE (contents.has_value());
    ASSERT_NE (contents->extension, nullptr);

    const auto restored = std::make_unique<VantorProcessor>();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored->syncDivision.load(), 3);
    EXPECT_EQ (restored->syncParam->getIndex(), 4);

    // A preset is a sound: it leaves the sync as it is. A whole state without one (saved with the
    // sync off, or by the first release) turns it off, and saving then writes no extension.
    const auto firstRelease = StateCodec::toBlob (initialSlotValues);
    restored->applyPreset (firstRelease.getData(), (int) firstRelease.getSize());
    EXPECT_EQ (restored->syncDivision.load(), 3);

    restored->setStateInformation (firstRelease.getData(), (int) firstRelease.getSize());
    EXPECT_EQ (restored->syncDivision.load(), -1);
    EXPECT_EQ (restored->syncParam->getIndex(), 0);

    juce::MemoryBlock off;
    restored->getStateInformation (off);
    EXPECT_EQ (off, firstRelease);
}
