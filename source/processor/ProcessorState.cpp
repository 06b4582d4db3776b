#include "VantorProcessor.h"
#include "XmlText.h"

namespace
{
const juce::Identifier stateTag { "VantorState" };

juce::String attributeName (int slot)
{
    return "p" + juce::String (slot);
}

/** False when the text inside the framework's binary envelope (magic number, length, text) would
    trip the framework's XML reader, which decodes and parses it unchecked:
    - text that is not valid UTF-8: the reader reads past the end of a sequence cut short;
    - a processing instruction ("<?...?>") after the XML declaration: followed by text inside an
      element, it sends the parser round the same spot for ever.
    A saved state holds neither, so such a blob is treated as the damaged data it is. Blobs the
    reader refuses by their header pass through to it. */
bool envelopeTextIsSafeToParse (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return true;

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto length = std::min ((int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4), sizeInBytes - 8);

    if (length <= 0)
        return true;

    return xmlTextFromUtf8 (bytes, (size_t) length).has_value();
}
/** The text with its exponent capped at 999 when it has more than nine significant digits. The
    framework's number reader gathers an exponent's digits in an int, which overflows (undefined)
    past nine; so long an exponent means infinity or zero either way, and so does 999, far beyond
    a float's range. The text is scanned as that reader scans it: white space, a sign, digits with
    one point, then the exponent. */
juce::String withCappedExponent (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    for (auto point = false; p.isDigit() || (! point && *p == '.'); ++p)
        point = point || *p == '.';

    if (*p != 'e' && *p != 'E')
        return text;

    if (*++p == '-' || *p == '+')
        ++p;

    const auto digits = p;

    while (*p == '0')
        ++p;

    auto significant = 0;

    for (; p.isDigit(); ++p)
        ++significant;

    if (significant <= 9)
        return text;

    return juce::String (text.getCharPointer(), digits) + "999" + juce::String (p);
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
    if (! envelopeTextIsSafeToParse (data, sizeInBytes))
        return;

    const auto state = getXmlFromBinary (data, sizeInBytes);

    if (state == nullptr || ! state->hasTagName (stateTag))
        return;

    // Text that is not a number reads as 0; a number that is not finite as a float (NaN,
    // infinities, "1e999") counts as missing, as writeSlot would ignore it.
    std::array<std::optional<float>, numSlots> restored;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto name = attributeName (slot);

        if (! state->hasAttribute (name))
            continue;

        const auto value = (float) withCappedExponent (state->getStringAttribute (name)).getDoubleValue();

        if (std::isfinite (value))
            restored[(size_t) slot] = value;
    }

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
