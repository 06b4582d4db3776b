#pragma once

#include "Preset.h"

#include <vector>

/** One entry of the preset list: a factory preset, a readable user preset, or a user file that
    could not be read (listed with the reason, so that choosing it can say why). */
struct PresetEntry
{
    enum class Kind
    {
        factory,
        user,
        unreadable
    };

    Kind kind;
    juce::String name; // the preset's name, or the file's name without extension when unreadable
    juce::File file;   // user and unreadable entries
    std::optional<Preset> preset;
    juce::String error; // unreadable entries: what is wrong, in words for the user
};

/**
    The factory presets (built in) and the user's presets (one file each in a folder). Lists,
    reads, writes and deletes them; knows nothing of the processor beyond its saved state. Message
    thread (or any one thread at a time).
*/
class PresetLibrary final
{
public:
    static constexpr const char* fileExtension = ".kelvanepreset";

    /** The user presets in folder; defaultUserFolder() unless a test or a tool names another. */
    explicit PresetLibrary (juce::File userFolder = defaultUserFolder());

    /** The variable that names the base of the user preset folder: XDG_DATA_HOME, or APPDATA on
        Windows. A value that is not an absolute path is ignored. */
#if JUCE_WINDOWS
    static constexpr const char* userDataVariable = "APPDATA";
#else
    static constexpr const char* userDataVariable = "XDG_DATA_HOME";
#endif

    /** <base>/Kelvane/Presets, where <base> is $XDG_DATA_HOME (default ~/.local/share), or on
        Windows %APPDATA% (default: the user's roaming application data folder). */
    static juce::File defaultUserFolder();

    /** The built-in presets, in their fixed order ("Init" first). */
    static const std::vector<Preset>& factoryPresets();

    const juce::File& getUserFolder() const noexcept
    {
        return userFolder;
    }

    /** Factory presets, then the user folder's files sorted by name (unreadable ones included). */
    std::vector<PresetEntry> list() const;

    /** The preset of that name (factory first, then user presets; letter case ignored), or a preset
        file's content when the text names an existing file. On failure, the reason for the user. */
    std::pair<std::optional<Preset>, juce::String> find (const juce::String& nameOrFile) const;

    /** The file a user preset of this name is (or would be) stored in. */
    juce::File userFileFor (const juce::String& name) const;

    enum class SaveResult
    {
        saved,
        exists,   // a preset of that name is there and overwrite was not asked for
        reserved, // a factory preset has that name
        invalidName,
        failed
    };

    /** Stores a user preset: written to a temporary file in the folder, then renamed over the
        target, so that a failed write never leaves half a preset. */
    SaveResult save (const Preset& preset, bool overwrite) const;

    /** Deletes a user preset's file. */
    bool remove (const juce::File& file) const;

    /** The readable user preset of that name (letter case ignored), if there is one. */
    std::optional<PresetEntry> findUserEntry (const juce::String& name) const;

private:
    juce::File userFolder;
};
