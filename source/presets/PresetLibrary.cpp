#include "PresetLibrary.h"

#include "FactoryPresetTexts.h"

#include "processor/FileAccess.h"

namespace
{
bool sameName (const juce::String& a, const juce::String& b)
{
    return a.equalsIgnoreCase (b);
}

/** A file that an interrupted save left behind: the framework's temporary files of earlier
    versions (".Name_temp1a2b3c4d.kelvanepreset") match the extension. */
bool isUnfinishedSave (const juce::File& f)
{
    const auto stem = f.getFileNameWithoutExtension();

    if (! stem.startsWithChar ('.') || ! stem.contains ("_temp"))
        return false;

    const auto tail = stem.fromLastOccurrenceOf ("_temp", false, false);
    return tail.isNotEmpty() && tail.length() <= 8 && tail.containsOnly ("0123456789abcdef");
}
} // namespace

PresetLibrary::PresetLibrary (juce::File folder)
    : userFolder (std::move (folder))
{
}

juce::File PresetLibrary::defaultUserFolder()
{
    const auto named = juce::SystemStats::getEnvironmentVariable (userDataVariable, {});

#if JUCE_WINDOWS
    const auto fallback = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    const auto fallback =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#endif

    // The XDG rules ignore a relative path; so does this on Windows.
    const auto base = juce::File::isAbsolutePath (named) ? juce::File (named) : fallback;
    return base.getChildFile ("Kelvane").getChildFile ("Presets");
}

const std::vector<Preset>& PresetLibrary::factoryPresets()
{
    // Parsed on the first call and kept until the program ends, so references to the presets stay
    // valid.
    static const auto presets = []
    {
        std::vector<Preset> all;

        for (int i = 0; i < numFactoryPresetTexts; ++i)
        {
            auto [preset, error] = Preset::fromText (juce::String::fromUTF8 (factoryPresetTexts[i]));
            jassert (preset); // the build checks every factory preset (tests too)

            if (preset)
                all.push_back (*preset);
        }

        return all;
    }();

    return presets;
}

std::vector<PresetEntry> PresetLibrary::list() const
{
    std::vector<PresetEntry> entries;

    for (const auto& p : factoryPresets())
        entries.push_back ({PresetEntry::Kind::factory, p.name, {}, p, {}});

    auto files = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);
    std::vector<PresetEntry> user;

    for (const auto& f : files)
    {
        if (isUnfinishedSave (f))
            continue;

        auto [preset, error] = Preset::fromFile (f);

        if (preset)
            user.push_back ({PresetEntry::Kind::user, preset->name, f, preset, {}});
        else
            user.push_back (
                {PresetEntry::Kind::unreadable, f.getFileNameWithoutExtension(), f, std::nullopt, error});
    }

    std::sort (user.begin(), user.end(),
               [] (const PresetEntry& a, const PresetEntry& b)
               { return a.name.compareNatural (b.name) < 0; });

    entries.insert (entries.end(), user.begin(), user.end());
    return entries;
}

std::pair<std::optional<Preset>, juce::String> PresetLibrary::find (const juce::String& nameOrFile) const
{
    for (const auto& p : factoryPresets())
        if (sameName (p.name, nameOrFile))
            return {p, {}};

    if (auto entry = findUserEntry (nameOrFile))
        return {entry->preset, {}};

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    if (file.existsAsFile())
        return Preset::fromFile (file);

    return {std::nullopt, "No preset named \"" + nameOrFile + "\" (see --list-presets)"};
}

std::optional<PresetEntry> PresetLibrary::findUserEntry (const juce::String& name) const
{
    // Parses every file in the folder on each call. The list is a temporary that lives until the
    // loop ends, so the match can be moved out of it. If two files hold the same name, the first
    // in list order wins.
    for (auto& e : list())
        if (e.kind == PresetEntry::Kind::user && sameName (e.name, name))
            return std::move (e);

    return std::nullopt;
}

juce::File PresetLibrary::userFileFor (const juce::String& name) const
{
    return userFolder.getChildFile (name + fileExtension);
}

PresetLibrary::SaveResult PresetLibrary::save (const Preset& preset, bool overwrite) const
{
    if (! isValidPresetName (preset.name))
        return SaveResult::invalidName;

    // Names that only look like a factory preset's ("Init" with a Cyrillic I, a zero for an O).
    for (const auto& p : factoryPresets())
        if (sameName (p.name, preset.name) || lookOfPresetName (p.name) == lookOfPresetName (preset.name))
            return SaveResult::reserved;

    // The entry the list shows under that name: a preset of that name (whatever its file is
    // called), or else a file of that name that could not be read. Only that one is replaced.
    const auto entries = list();
    const PresetEntry* existing = nullptr;

    for (const auto kind : {PresetEntry::Kind::user, PresetEntry::Kind::unreadable})
        for (const auto& e : entries)
            if (existing == nullptr && e.kind == kind && sameName (e.name, preset.name))
                existing = &e;

    if (existing != nullptr && ! overwrite)
        return SaveResult::exists;

    auto target = existing != nullptr ? existing->file : userFileFor (preset.name);

    // A file of that name that holds another preset (renamed by hand) stays; this one goes beside it.
    if (existing == nullptr && target.exists())
        target = userFolder.getNonexistentChildFile (preset.name, fileExtension, true);

    if (! userFolder.createDirectory())
        return SaveResult::failed;

    const auto text = preset.toText().replace ("\r\n", "\n").toStdString();
    return fileAccess::replaceFile (target, text.data(), text.size()).isEmpty() ? SaveResult::saved
                                                                                : SaveResult::failed;
}

bool PresetLibrary::remove (const juce::File& file) const
{
    // The tests run left to right, so a file outside the folder or with another extension is never
    // deleted.
    return file.isAChildOf (userFolder) && file.hasFileExtension (fileExtension) && file.deleteFile();
}
