#include "VantorProcessor.h"
#include "state/StateCodec.h"

void VantorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::array<float, numSlots> slots;

    for (int slot = 0; slot < numSlots; ++slot)
        slots[(size_t) slot] = getSlotValue (slot);

    destData = StateCodec::toBlob (slots);
}

void VantorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Damaged, foreign or unsafe data is ignored, as hosts expect: nothing changes.
    const auto contents = StateCodec::fromBlob (data, (size_t) sizeInBytes);

    if (! contents)
        return;

    const auto& restored = contents->slots;

    // The blocks play the whole restored set while the slots and parameters take it one by one
    // (each assignment tells the host), so that no block plays part of the old state and part of
    // the new. A restore begun from a host's notification inside this one just assigns its values.
    const juce::ScopedLock writers (restoreLock);
    const auto outermost = ++restoreDepth == 1;
    const auto sequence = restoreSequence.load (std::memory_order_relaxed);

    if (outermost)
    {
        restoreSequence.store (sequence + 1u, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        // A slot the state leaves out keeps what the block would read for it now.
        std::array<float, numSlots> now;
        readParameters (now);

        for (size_t slot = 0; slot < restored.size(); ++slot)
        {
            const auto& value = restored[slot];
            restoredSlots[slot].store (value ? heldValue ((int) slot, *value) : now[slot], std::memory_order_relaxed);
        }

        restoreSequence.store (sequence + 2u, std::memory_order_release);
        std::atomic_thread_fence (std::memory_order_release);
    }

    for (size_t slot = 0; slot < restored.size(); ++slot)
        if (const auto& value = restored[slot])
            writeSlot ((int) slot, *value);

    if (outermost)
        restoreSequence.store (sequence + 4u, std::memory_order_release);

    --restoreDepth;
}
