#include "VantorProcessor.h"
#include "state/SceneCodec.h"
#include "state/StateCodec.h"

namespace
{
const juce::Identifier tempoSyncTag{"TempoSync"}, divisionAttribute{"division"};
} // namespace

void VantorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::array<float, numSlots> slots;

    for (int slot = 0; slot < numSlots; ++slot)
        slots[(size_t) slot] = getSlotValue (slot);

    // What the slots do not hold goes in the extension, and only while it differs from a fresh
    // processor's: so a state without it is still the first release's. The tempo sync's division,
    // the MIDI controllers' map, then the scenes and the "Scene" parameter's value.
    juce::XmlElement extension (StateCodec::extensionTag);
    extension.setAttribute ("version", StateCodec::extensionVersion);

    if (const auto division = syncDivision.load();
        division >= 0 && division < (int) syncDivisionFactors.size())
        extension.createNewChildElement (tempoSyncTag)->setAttribute (divisionAttribute, division);

    if (! midiLearn.isDefault())
        extension.addChildElement (midiLearn.toXml().release());

    SceneCodec::addTo (extension, editedScenes, sceneParam != nullptr ? sceneParam->get() : 0);

    destData = StateCodec::toBlob (slots, extension.getNumChildElements() > 0 ? &extension : nullptr);
}

void VantorProcessor::setSyncDivision (int division)
{
    if (division < -1 || division >= (int) syncDivisionFactors.size())
        return;

    syncDivision.store (division);

    // The host's "Sync" follows (the next block then stores the same division).
    if (syncParam != nullptr)
        *syncParam = division + 1;
}

void VantorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restore (data, sizeInBytes, true);
}

void VantorProcessor::applyPreset (const void* data, int sizeInBytes)
{
    restore (data, sizeInBytes, false);
}

void VantorProcessor::restore (const void* data, int sizeInBytes, bool wholeState)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Damaged, foreign or unsafe data is ignored, as hosts expect: nothing changes.
    const auto contents = StateCodec::fromBlob (data, (size_t) sizeInBytes);

    if (! contents)
        return;

    const auto& restored = contents->slots;

    // Learned controllers' values not yet assigned give way to what the state assigns.
    midiLearn.discardValues();

    // The blocks play the whole restored set while the slots and parameters take it one by one
    // (each assignment tells the host), so that no block plays part of the old state and part of
    // the new. A restore begun from a host's notification inside this one just assigns its values.
    const juce::ScopedLock writers (restoreLock);
    const auto outermost = ++restoreDepth == 1;
    const auto sequence = restoreSequence.load (std::memory_order_relaxed);

    if (outermost)
    {
        restoreSequence.store (sequence + 1u, std::memory_order_relaxed);

        // A slot the state leaves out keeps what the block would read for it now.
        std::array<float, numSlots> now;
        readParameters (now);

        for (size_t slot = 0; slot < restored.size(); ++slot)
        {
            const auto& value = restored[slot];
            restoredSlots[slot].store (value ? heldValue ((int) slot, *value) : now[slot],
                                       std::memory_order_release);
        }

        restoreSequence.store (sequence + 2u, std::memory_order_release);
    }

    for (size_t slot = 0; slot < restored.size(); ++slot)
        if (const auto& value = restored[slot])
            writeSlot ((int) slot, *value);

    // A whole state brings its tempo sync, off when it holds none (a state saved with it off, or by
    // the first release, which kept none); a preset is a sound and leaves it as it is.
    if (wholeState)
    {
        const auto* sync =
            contents->extension != nullptr ? contents->extension->getChildByName (tempoSyncTag) : nullptr;
        setSyncDivision (sync != nullptr ? sync->getIntAttribute (divisionAttribute, -1) : -1);

        // And its MIDI controllers' map, a fresh processor's when it keeps none; a preset leaves the
        // map as it is.
        midiLearn.restoreFrom (contents->extension != nullptr
                                   ? contents->extension->getChildByName (MidiLearn::mapTag)
                                   : nullptr);
        updateControllerTimer();
    }

    // Both bring their scenes and the "Scene" parameter's value: a preset is a whole sound. Without
    // any (an older state or preset), the scenes are empty and "Scene" is 0.
    setScenes (SceneCodec::bankOf (contents->extension.get()));

    if (sceneParam != nullptr)
        *sceneParam = SceneCodec::sceneValueOf (contents->extension.get());

    if (outermost)
        restoreSequence.store (sequence + 4u, std::memory_order_release);

    --restoreDepth;
}
