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

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto name = attributeName (slot);

        if (! state->hasAttribute (name))
            continue;

        // Text that is not a number reads as 0; a number that is not finite as a float (NaN,
        // infinities, "1e999") counts as missing: writeSlot ignores it.
        writeSlot (slot, (float) withCappedExponent (state->getStringAttribute (name)).getDoubleValue());
    }

    if (prepared.load())
    {
        updateMetaFilter();
        updateBandFilters();
    }
}
