/*
 * Turns a preset into its two stored forms, a binary state blob and an XML text, and reads both
 * back. The readers form a chain: fromFile hands the file's bytes to fromBytes, which decodes them
 * for fromText, and both fromText and fromState end in slotsOf, which accepts a complete set of
 * slots or none. They return a pair, either a preset with an empty message or no preset and the
 * reason. Both writers share stateElement, so the blob and the text hold the same element.
 */
#include "Preset.h"

#include "processor/DecimalText.h"
#include "processor/XmlText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::Identifier presetTag { "KelvanePreset" }, stateTag { "VantorState" };
// fromFile compares errors with this text to avoid saying the same thing twice, so failures
// without a more precise reason should return this constant.
const juce::String notAPreset { "not a Kelvane preset" };

juce::String slotName (int slot)
{
    return "p" + juce::String (slot);
}

/** The 36 slots of a state element; fails unless every one is there and a number. */
std::pair<std::optional<std::array<float, numSlots>>, juce::String> slotsOf (const juce::XmlElement& state)
{
    std::array<float, numSlots> slots {};

    for (int n = 0; n < numSlots; ++n)
    {
        if (! state.hasAttribute (slotName (n)))
            return { std::nullopt, "its state has no value for slot " + juce::String (n) };

        // A value that does not parse fails the whole preset; no slot falls back to a default.
        const auto v = strictFloat (state.getStringAttribute (slotName (n)));

        if (! v)
            return { std::nullopt, "slot " + juce::String (n) + " is not a number" };

        slots[(size_t) n] = *v;
    }

    return { slots, {} };
}

std::unique_ptr<juce::XmlElement> stateElement (const std::array<float, numSlots>& slots)
{
    // Written as the processor writes its own state: each float widened to double.
    auto state = std::make_unique<juce::XmlElement> (stateTag);

    for (int n = 0; n < numSlots; ++n)
        state->setAttribute (slotName (n), (double) slots[(size_t) n]);

    return state;
}
} // namespace

juce::MemoryBlock Preset::stateBlob() const
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*stateElement (slots), blob);
    return blob;
}

juce::String Preset::toText() const
{
    juce::XmlElement root (presetTag);
    root.setAttribute ("name", name);
    root.setAttribute ("description", description);
    // The root element takes ownership of the released child and deletes it.
    root.addChildElement (stateElement (slots).release());
    return root.toString();
}

std::pair<std::optional<Preset>, juce::String> Preset::fromState (const juce::String& name, const juce::String& description,
                                                                  const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());

    // The envelope is 8 bytes of header, the XML text and a closing zero: a blob of 1009 bytes
    // holds 1000 bytes of text from offset 8. The size tests come first because they keep the
    // index and the subtraction in range, and the upper limit also makes the later cast to int
    // lossless.
    if (state.getSize() <= 9 || state.getSize() > (1 << 20) || bytes[state.getSize() - 1] != 0
        || ! xmlTextFromUtf8 (bytes + 8, state.getSize() - 9))
        return { std::nullopt, "not a saved state" };

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return { std::nullopt, "not a saved state" };

    auto [slots, error] = slotsOf (*xml);

    if (! slots)
        return { std::nullopt, error };

    // The name is taken as given here; PresetLibrary::save is where it gets checked.
    return { Preset { name, description, *slots }, {} };
}

std::pair<std::optional<Preset>, juce::String> Preset::fromText (const juce::String& text)
{
    if (! xmlTextIsSafeToParse (text))
        return { std::nullopt, notAPreset };

    const auto root = juce::parseXML (text);

    if (root == nullptr || ! root->hasTagName (presetTag))
        return { std::nullopt, notAPreset };

    // Trimmed before the check, which refuses outer spaces: " Pad " in a file is read as "Pad".
    const auto name = root->getStringAttribute ("name").trim();

    if (! isValidPresetName (name))
        return { std::nullopt, "it has no usable name" };

    const auto* state = root->getChildByName (stateTag);

    if (state == nullptr)
        return { std::nullopt, "it holds no state" };

    auto [slots, error] = slotsOf (*state);

    if (! slots)
        return { std::nullopt, error };

    return { Preset { name, root->getStringAttribute ("description").trim(), *slots }, {} };
}

std::pair<std::optional<Preset>, juce::String> Preset::fromBytes (const void* data, size_t size)
{
    const auto text = xmlTextFromUtf8 (static_cast<const char*> (data), size);

    if (! text)
        return { std::nullopt, notAPreset };

    return fromText (*text);
}

std::pair<std::optional<Preset>, juce::String> Preset::fromFile (const juce::File& file)
{
    // A preset is a few kilobytes; anything far larger is not one, and is not read whole.
    constexpr juce::int64 largestPreset = 1 << 20;

    if (! file.existsAsFile())
        return { std::nullopt, "File not found: " + file.getFileName() };

    if (file.getSize() > largestPreset)
        return { std::nullopt, "Not a Kelvane preset: " + file.getFileName() };

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return { std::nullopt, "Cannot read: " + file.getFileName() };

    auto [preset, error] = fromBytes (bytes.getData(), bytes.getSize());

    // The reason goes in brackets only if it adds something: "Not a Kelvane preset (it holds no
    // state): a.kelvanepreset", but plain "Not a Kelvane preset: a.kelvanepreset" for notAPreset.
    if (! preset)
        return { std::nullopt, "Not a Kelvane preset" + (error == notAPreset ? juce::String() : " (" + error + ")") + ": "
                                   + file.getFileName() };

    return { preset, {} };
}

bool Preset::operator== (const Preset& other) const
{
    // Slots compare exactly, without a tolerance.
    return name == other.name && description == other.description && slots == other.slots;
}

bool isValidPresetName (const juce::String& name)
{
    if (name.trim().isEmpty() || name != name.trim() || name.length() > 64)
        return false;

    // Walks characters, not bytes, so accented letters pass; a space (0x20) is allowed inside the
    // name.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (*p))
            return false;

    return true;
}
