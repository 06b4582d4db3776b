/*
 * Presents the built-in presets and the files of one user folder as a single collection, in which
 * names differing only in letter case are the same. The built-in ones are parsed once and shared
 * by all libraries, while the folder is read again on each list() call, so nothing cached can go
 * stale. Looking up a user preset by name goes through list(), and save relies on that lookup to
 * choose the file it writes.
 */
#include "PresetLibrary.h"

#include "FactoryPresetTexts.h"

namespace
{
bool sameName (const juce::String& a, const juce::String& b)
{
    return a.equalsIgnoreCase (b);
}
} // namespace

PresetLibrary::PresetLibrary (juce::File folder) : userFolder (std::move (folder))
{
}

juce::File PresetLibrary::defaultUserFolder()
{
    const auto named = juce::SystemStats::getEnvironmentVariable (userDataVariable, {});

#if JUCE_WINDOWS
    const auto fallback = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#else
    const auto fallback = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
#endif

    // The XDG rules ignore a relative path; so does this on Windows.
    const auto base = juce::File::isAbsolutePath (named) ? juce::File (named) : fallback;
    // With a base of /srv/data this gives /srv/data/Kelvane/Presets. The folder is only named
    // here; save creates it.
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
        entries.push_back ({ PresetEntry::Kind::factory, p.name, {}, p, {} });

    // Subfolders are not searched, and a folder that does not exist yet simply gives no files.
    auto files = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);
    std::vector<PresetEntry> user;

    for (const auto& f : files)
    {
        auto [preset, error] = Preset::fromFile (f);

        if (preset)
            user.push_back ({ PresetEntry::Kind::user, preset->name, f, preset, {} });
        else
            user.push_back ({ PresetEntry::Kind::unreadable, f.getFileNameWithoutExtension(), f, std::nullopt, error });
    }

    // Natural order puts "Pad 2" before "Pad 10". Only the user entries are sorted; the factory
    // presets keep their own order ahead of them.
    std::sort (user.begin(), user.end(), [] (const PresetEntry& a, const PresetEntry& b)
               { return a.name.compareNatural (b.name) < 0; });

    entries.insert (entries.end(), user.begin(), user.end());
    return entries;
}

std::pair<std::optional<Preset>, juce::String> PresetLibrary::find (const juce::String& nameOrFile) const
{
    for (const auto& p : factoryPresets())
        if (sameName (p.name, nameOrFile))
            return { p, {} };

    // The entry's preset is set, since findUserEntry passes over unreadable files.
    if (auto entry = findUserEntry (nameOrFile))
        return { entry->preset, {} };

    // A relative path starts at the working directory, not the user folder; an absolute one is
    // used as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

    if (file.existsAsFile())
        return Preset::fromFile (file);

    return { std::nullopt, "No preset named \"" + nameOrFile + "\" (see --list-presets)" };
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
    // Must come before the name is made into a file name: a slash in it would lead to another
    // folder.
    if (! isValidPresetName (preset.name))
        return SaveResult::invalidName;

    // find looks at factory presets first, so a user preset with such a name could not be reached
    // by name.
    for (const auto& p : factoryPresets())
        if (sameName (p.name, preset.name))
            return SaveResult::reserved;

    // A preset of the same name under another file name (or letter case) counts as the same.
    const auto existing = findUserEntry (preset.name);
    // If old.kelvanepreset holds "Warp", saving "warp" replaces that file instead of adding a
    // second one.
    const auto target = existing ? existing->file : userFileFor (preset.name);

    // Also stops at an unreadable file that already has the target's name, which findUserEntry
    // does not report.
    if (target.exists() && ! overwrite)
        return SaveResult::exists;

    if (! userFolder.createDirectory())
        return SaveResult::failed;

    // Write beside the target, then rename: a reader sees the old file or the whole new one.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    // Written as UTF-8 without a byte order mark, the encoding Preset::fromBytes expects.
    if (! temporary.getFile().replaceWithText (preset.toText(), false, false, "\n"))
        return SaveResult::failed;

    return temporary.overwriteTargetFileWithTemporary() ? SaveResult::saved : SaveResult::failed;
}

bool PresetLibrary::remove (const juce::File& file) const
{
    // The tests run left to right, so a file outside the folder or with another extension is never
    // deleted.
    return file.isAChildOf (userFolder) && file.hasFileExtension (fileExtension) && file.deleteFile();
}
