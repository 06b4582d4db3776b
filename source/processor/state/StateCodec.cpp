#include "StateCodec.h"

#include "DecimalText.h"
#include "XmlText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::String attributeName (int slot)
{
    return "p" + juce::String (slot);
}

/** False when the text inside the framework's binary envelope (magic number, length, text) would
    trip the framework's XML reader, which decodes and parses it unchecked (see xmlTextFromUtf8):
    text that is not valid UTF-8 (the reader reads past the end of a sequence cut short), a
    processing instruction after the XML declaration (followed by text inside an element, it sends
    the parser round the same spot for ever), nesting deeper than a state has (the parser recurses
    without a limit), or markup that is not plain ASCII (which the parser reads by the locale).
    A saved state holds none of these, so such a blob is treated as the damaged data it is. Blobs
    the reader refuses by their header pass through to it. */
bool envelopeTextIsSafeToParse (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return true;

    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto length = std::min (
        (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4), sizeInBytes - 8);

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

namespace StateCodec
{
std::unique_ptr<juce::XmlElement> toElement (const std::array<float, numSlots>& slots,
                                             const juce::XmlElement* extension)
{
    auto state = std::make_unique<juce::XmlElement> (stateTag);

    for (int slot = 0; slot < numSlots; ++slot)
        state->setAttribute (attributeName (slot), (double) slots[(size_t) slot]);

    if (extension != nullptr)
        state->addChildElement (new juce::XmlElement (*extension));

    return state;
}

juce::MemoryBlock toBlob (const std::array<float, numSlots>& slots, const juce::XmlElement* extension)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*toElement (slots, extension), blob);
    return blob;
}

bool isStateElement (const juce::XmlElement& element)
{
    return element.hasTagName (stateTag);
}

std::unique_ptr<juce::XmlElement> parseBlob (const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() || ! envelopeTextIsSafeToParse (data, (int) size))
        return nullptr;

    auto state = juce::AudioProcessor::getXmlFromBinary (data, (int) size);

    if (state == nullptr || ! isStateElement (*state))
        return nullptr;

    return state;
}

std::optional<Contents> fromBlob (const void* data, size_t size)
{
    if (const auto state = parseBlob (data, size))
        return fromElement (*state);

    return std::nullopt;
}

Contents fromElement (const juce::XmlElement& state)
{
    Contents contents;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto name = attributeName (slot);

        if (! state.hasAttribute (name))
            continue;

        // Text that is not a number reads as 0; a number that is not finite as a float (NaN,
        // infinities, "1e999") counts as missing.
        const auto value = (float) withCappedExponent (state.getStringAttribute (name)).getDoubleValue();

        if (std::isfinite (value))
            contents.slots[(size_t) slot] = value;
    }

    // An extension of a form this build knows; a newer one, or one without a version, is left.
    if (const auto* extension = state.getChildByName (extensionTag))
        if (const auto version = extension->getIntAttribute ("version", 0);
            version >= 1 && version <= extensionVersion)
            contents.extension = std::make_unique<juce::XmlElement> (*extension);

    return contents;
}

std::pair<std::optional<std::array<float, numSlots>>, juce::String>
completeSlotsOf (const juce::XmlElement& state)
{
    std::array<float, numSlots> slots{};

    for (int n = 0; n < numSlots; ++n)
    {
        if (! state.hasAttribute (attributeName (n)))
            return {std::nullopt, "its state has no value for slot " + juce::String (n)};

        const auto v = strictFloat (state.getStringAttribute (attributeName (n)));

        if (! v)
            return {std::nullopt, "slot " + juce::String (n) + " is not a number"};

        slots[(size_t) n] = *v;
    }

    return {slots, {}};
}
} // namespace StateCodec
