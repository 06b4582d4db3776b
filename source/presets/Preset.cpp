/*
 * Turns a preset into the processor's state blob or its file's text and back, and decides which
 * names a preset may have. Both ways of writing join the slots to an extension built from the
 * scenes. A file is read by fromFile, then fromBytes, then fromText, while fromState starts from a
 * blob; on failure the returned pair has no preset and its string says why. Names are held to a
 * looser rule when read than when saved, and lookOfPresetName folds a name into text meant only
 * for comparing.
 */
#include "Preset.h"

#include "processor/FileAccess.h"
#include "processor/state/DecimalText.h"
#include "processor/state/SceneCodec.h"
#include "processor/state/StateCodec.h"
#include "processor/state/Utf8Text.h"
#include "processor/state/XmlText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

bool isReadablePresetName (const juce::String& name);

namespace
{
const juce::Identifier presetTag{"KelvanePreset"}, stateTag{StateCodec::stateTag};
// Kept as one constant because fromFile compares an error with it, to tell this general refusal
// from one that adds a detail.
const juce::String notAPreset{"not a Kelvane preset"};

/** The state's extension for a preset's scenes and "Scene" value; null when it has neither. */
std::unique_ptr<juce::XmlElement> extensionOf (const Preset& preset)
{
    auto extension = std::make_unique<juce::XmlElement> (StateCodec::extensionTag);
    extension->setAttribute ("version", StateCodec::extensionVersion);
    SceneCodec::addTo (*extension, preset.scenes, preset.scene);

    // The child count decides, not the attributes: the version is set on every extension, so it
    // alone does not make one worth keeping.
    if (extension->getNumChildElements() == 0)
        return nullptr;

    return extension;
}

/** The scenes and "Scene" value of a state element that a preset holds (none: empty, 0). */
void readScenes (const juce::XmlElement& state, Preset& into)
{
    const auto contents = StateCodec::fromElement (state);
    into.scenes = SceneCodec::bankOf (contents.extension.get());
    into.scene = SceneCodec::sceneValueOf (contents.extension.get());
}
} // namespace

juce::MemoryBlock Preset::stateBlob() const
{
    // The temporary extension lives until the end of the full expression, so the pointer lent by
    // get() stays valid through the call.
    return StateCodec::toBlob (slots, extensionOf (*this).get());
}

juce::String Preset::toText() const
{
    juce::XmlElement root (presetTag);
    root.setAttribute ("name", name);
    root.setAttribute ("description", description);
    // release() hands the state element over to root, which deletes its children; the extension is
    // only lent, as in stateBlob.
    root.addChildElement (StateCodec::toElement (slots, extensionOf (*this).get()).release());
    return root.toString();
}

std::pair<std::optional<Preset>, juce::String>
Preset::fromState (const juce::String& name, const juce::String& description, const juce::MemoryBlock& state)
{
    // The lower bound is tested before the last byte is looked at, so an empty blob never indexes
    // in front of its data. Blobs of 10 bytes up to 1 MiB that end in a zero byte go on to the
    // codec.
    const auto* bytes = static_cast<const char*> (state.getData());

    // (The codec checks the text as it reads it.)
    if (state.getSize() <= 9 || state.getSize() > (1 << 20) || bytes[state.getSize() - 1] != 0)
        return {std::nullopt, "not a saved state"};

    const auto xml = StateCodec::parseBlob (state.getData(), state.getSize());

    if (xml == nullptr)
        return {std::nullopt, "not a saved state"};

    auto [slots, error] = StateCodec::completeSlotsOf (*xml);

    if (! slots)
        return {std::nullopt, error};

    // The name and description are taken just as given, neither trimmed nor checked;
    // PresetLibrary::save tests the name before it writes.
    Preset preset{name, description, *slots};
    readScenes (*xml, preset);
    return {preset, {}};
}

std::pair<std::optional<Preset>, juce::String> Preset::fromText (const juce::String& text)
{
    // This has to come before parseXML, so that text failing the check never reaches the parser.
    if (! xmlTextIsSafeToParse (text))
        return {std::nullopt, notAPreset};

    const auto root = juce::parseXML (text);

    if (root == nullptr || ! root->hasTagName (presetTag))
        return {std::nullopt, notAPreset};

    // Trimmed before the check, since isReadablePresetName refuses white space at the ends: "
    // Init " is read as "Init". A missing attribute gives an empty string, which is refused as
    // well.
    const auto name = trimmedOfAsciiSpace (root->getStringAttribute ("name"));

    if (! isReadablePresetName (name))
        return {std::nullopt, "it has no usable name"};

    const auto* state = root->getChildByName (stateTag);

    if (state == nullptr)
        return {std::nullopt, "it holds no state"};

    auto [slots, error] = StateCodec::completeSlotsOf (*state);

    if (! slots)
        return {std::nullopt, error};

    // Unlike the name, the description is never a reason to refuse: a missing one is just empty.
    Preset preset{name, trimmedOfAsciiSpace (root->getStringAttribute ("description")), *slots};
    readScenes (*state, preset);
    return {preset, {}};
}

std::pair<std::optional<Preset>, juce::String> Preset::fromBytes (const void* data, size_t size)
{
    // Some editors (Windows Notepad of old) begin a UTF-8 file with a byte-order mark.
    const auto* bytes = static_cast<const char*> (data);

    // The size test guards memcmp against shorter data. Pointer and size must move together, or
    // the text would run three bytes past its end.
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
        bytes += 3, size -= 3;

    const auto text = xmlTextFromUtf8 (bytes, size);

    if (! text)
        return {std::nullopt, notAPreset};

    return fromText (*text);
}

std::pair<std::optional<Preset>, juce::String> Preset::fromFile (const juce::File& file)
{
    // A preset is a few kilobytes; anything far larger is not one, and is not read whole. Only a
    // regular file is read: a device or a named pipe never ends.
    const auto [bytes, problem] =
        fileAccess::readRegularFile (file, file.getFileName(), fileAccess::presetFormat);

    // The reader was given the file's name for its message, so its problem is passed on unchanged.
    if (! bytes)
        return {std::nullopt, problem};

    auto [preset, error] = fromBytes (bytes->getData(), bytes->getSize());

    // A specific error goes in brackets: "Not a Kelvane preset (it holds no state):
    // Lead.kelvanepreset". The general one would say the same thing twice, so it is left out.
    if (! preset)
        return {std::nullopt, "Not a Kelvane preset" +
                                  (error == notAPreset ? juce::String() : " (" + error + ")") + ": " +
                                  file.getFileName()};

    return {preset, {}};
}

bool Preset::operator== (const Preset& other) const
{
    // Slots are compared exactly, so 0.707 and 0.71 differ here; presetSoundsAs is the comparison
    // that allows for the parameters' steps.
    return name == other.name && description == other.description && slots == other.slots &&
           scenes == other.scenes && scene == other.scene;
}

namespace
{
/** Characters that draw nothing (or only a space), or change how the text around them is drawn:
    controls, format characters, joiners, direction marks, variation selectors, fillers, tags and
    every space but U+0020. */
bool isInvisible (juce::juce_wchar c)
{
    // Both ends of each range are included. Name checks refuse these characters, while
    // lookOfPresetName drops them except for the spaces it lists itself.
    constexpr std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] = {
        {0x0000, 0x001f},   {0x007f, 0x00a0},   {0x00ad, 0x00ad}, {0x034f, 0x034f}, {0x061c, 0x061c},
        {0x115f, 0x1160},   {0x1680, 0x1680},   {0x17b4, 0x17b5}, {0x180b, 0x180f}, {0x2000, 0x200f},
        {0x2028, 0x202f},   {0x205f, 0x206f},   {0x2800, 0x2800}, {0x3000, 0x3000}, {0x3164, 0x3164},
        {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0}, {0xfff0, 0xfffb}, {0x1bca0, 0x1bca3},
        {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
    };

    for (const auto& [first, last] : ranges)
        if (c >= first && c <= last)
            return true;

    return false;
}

/** The longest file name most file systems take, in bytes (UTF-8) and in UTF-16 units (Windows). */
constexpr int longestFileName = 255;

bool isWindowsDeviceName (const juce::String& name)
{
    // Windows takes the part before the first dot, trailing spaces dropped, as the device.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    for (const auto* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device)
            return true;

    // The length test makes stem[3] the last character and lets longer names through: "COM1.pad"
    // has the stem COM1 and is refused, "COM10" is not.
    if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")))
    {
        const auto last = stem[3];
        return (last >= '0' && last <= '9') || last == 0xb9 || last == 0xb2 ||
               last == 0xb3; // and superscripts 1 2 3
    }

    return false;
}
} // namespace

// Whatever presetNameProblem accepts must pass here too, or a preset could be saved under a name
// that fromText then refuses. A rule added here therefore belongs there as well. The reverse is
// not needed: "CON" can be read but not saved.
bool isReadablePresetName (const juce::String& name)
{
    if (trimmedOfAsciiSpace (name).isEmpty() || name != trimmedOfAsciiSpace (name) || name.length() > 64)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isInvisible (*p) || juce::String ("/\\:*?\"<>|").containsChar (*p))
            return false;

    return true;
}

juce::String presetNameProblem (const juce::String& name)
{
    const juce::String rule = "A preset name has 1 to 64 characters, none of them / \\ : * ? \" < > |.";

    if (trimmedOfAsciiSpace (name).isEmpty() || name != trimmedOfAsciiSpace (name) || name.length() > 64)
        return rule;

    // One pass tests both kinds, so the first offending character decides which message the user
    // sees.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (juce::String ("/\\:*?\"<>|").containsChar (*p))
            return rule;

        if (isInvisible (*p))
            return "A preset name cannot hold invisible or control characters.";
    }

    // This also keeps saved files clear of isUnfinishedSave, which makes the library's list skip
    // names such as ".Lead_temp1a".
    if (name.startsWithChar ('.'))
        return "A preset name cannot start with a dot.";

    if (isWindowsDeviceName (name))
        return juce::String ("\"") + name + "\" is a device name on Windows. Please choose another name.";

    // Room is left for the " (2)" that tells two files of one name apart.
    const auto fileName = name + " (999).kelvanepreset";

    // The suffix takes 20 bytes, leaving 235 for the name in UTF-8. So 64 characters of three
    // bytes fit (192), but 59 of four bytes (236) do not. The UTF-16 size counts its terminating
    // zero, hence the 2 added to the limit.
    if (fileName.getNumBytesAsUTF8() > (size_t) longestFileName ||
        fileName.toUTF16().sizeInBytes() > (size_t) (2 * longestFileName + 2))
        return "The name is too long for a file name. Please choose a shorter name.";

    return {};
}

bool isValidPresetName (const juce::String& name)
{
    return presetNameProblem (name).isEmpty();
}

juce::String lookOfPresetName (const juce::String& name)
{
    // Latin letters that Greek and Cyrillic letters (and a few signs) are drawn as, after folding
    // to lower case; full-width forms fold to ASCII first.
    constexpr std::pair<juce::juce_wchar, char> alike[] = {
        {0x03b1, 'a'},
        {0x03b2, 'b'},
        {0x03b5, 'e'},
        {0x03b6, 'z'},
        {0x03b7, 'h'},
        {0x03b9, 'l'},
        {0x03ba, 'k'},
        {0x03bc, 'm'},
        {0x03bd, 'v'},
        {0x03bf, 'o'},
        {0x03c1, 'p'},
        {0x03c4, 't'},
        {0x03c5, 'y'},
        {0x03c7, 'x'},
        {0x0430, 'a'},
        {0x0432, 'b'},
        {0x0435, 'e'},
        {0x043a, 'k'},
        {0x043c, 'm'},
        {0x043d, 'h'},
        {0x043e, 'o'},
        {0x0440, 'p'},
        {0x0441, 'c'},
        {0x0442, 't'},
        {0x0443, 'y'},
        {0x0445, 'x'},
        {0x0455, 's'},
        {0x0456, 'l'},
        {0x0458, 'j'},
        {0x04cf, 'l'},
        {0x0501, 'd'},
        {0x051b, 'q'},
        {0x051d, 'w'},
        {0x0131, 'l'},
        {0x01c0, 'l'},
        {0x2160, 'l'},
        {0x217c, 'l'},
        {0x2223, 'l'},
        {0x2212, '-'},
        {0x2010, '-'},
        {0x2011, '-'},
        {0x2012, '-'},
        {0x2013, '-'},
        {0x00b8, ','},
        {0x201a, ','},
        // Capitals, which the C library's case folding may leave as they are.
        {0x0391, 'a'},
        {0x0392, 'b'},
        {0x0395, 'e'},
        {0x0396, 'z'},
        {0x0397, 'h'},
        {0x0399, 'l'},
        {0x039a, 'k'},
        {0x039c, 'm'},
        {0x039d, 'n'},
        {0x039f, 'o'},
        {0x03a1, 'p'},
        {0x03a4, 't'},
        {0x03a5, 'y'},
        {0x03a7, 'x'},
        {0x0405, 's'},
        {0x0406, 'l'},
        {0x0408, 'j'},
        {0x0410, 'a'},
        {0x0412, 'b'},
        {0x0415, 'e'},
        {0x041a, 'k'},
        {0x041c, 'm'},
        {0x041d, 'h'},
        {0x041e, 'o'},
        {0x0420, 'p'},
        {0x0421, 'c'},
        {0x0422, 't'},
        {0x0423, 'y'},
        {0x0425, 'x'},
    };

    juce::String look;
    auto lastWasSpace = false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;

        // The spaces excepted here must survive to become plain ones below. Were U+00A0 dropped
        // instead, "Deep Pad" written with it would fold to "deeppad" and no longer match "deep
        // pad".
        if (isInvisible (c) && c != 0xa0 && ! (c >= 0x2000 && c <= 0x200a) && c != 0x202f && c != 0x205f &&
            c != 0x3000)
            continue;

        if (c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f || c == 0x3000 ||
            c == 0x1680)
            c = ' ';

        // Full-width forms lie at a fixed distance from ASCII: 0xff21 becomes 0x41, "A". This
        // comes before the lower-casing so that such capitals are folded too.
        if (c >= 0xff01 && c <= 0xff5e)
            c = c - 0xff01 + 0x21;

        c = juce::CharacterFunctions::toLowerCase (c);

        // No break is needed: every replacement is ASCII and no entry starts from ASCII, so a
        // character changes at most once.
        for (const auto& [from, to] : alike)
            if (c == from)
                c = (juce::juce_wchar) to;

        if (c == 'i' || c == '1' || c == '|')
            c = 'l';
        else if (c == '0')
            c = 'o';

        // A dropped character leaves lastWasSpace alone, so two spaces with a zero-width one
        // between them still fold into one.
        if (c == ' ' && lastWasSpace)
            continue;

        lastWasSpace = c == ' ';
        look += juce::String::charToString (c);
    }

    // The loop can leave a single space at either end, which goes here.
    return trimmedOfAsciiSpace (look);
}
