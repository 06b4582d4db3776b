#include "VantorProcessor.h"

namespace
{
const juce::Identifier stateTag { "VantorState" };

juce::String attributeName (int slot)
{
    return "p" + juce::String (slot);
}
} // namespace

void VantorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (stateTag);

    for (int slot = 0; slot < numSlots; ++slot)
        state.setAttribute (attributeName (slot), (double) getSlotValue (slot));

    destData.reset();
    copyXmlToBinary (state, destData);
}

void VantorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto name = attributeName (slot);

        if (! state->hasAttribute (name))
            continue;

        // Text that is not a number reads as 0; a number that is not finite as a float (NaN,
        // infinities, "1e999") counts as missing: writeSlot ignores it.
        writeSlot (slot, (float) state->getDoubleAttribute (name));
    }

    if (prepared.load())
    {
        updateMetaFilter();
        updateBandFilters();
    }
}
