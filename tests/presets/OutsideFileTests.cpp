// Preset files and names from outside: hostile files in the user folder, a full disk, hand-made
// folders, other locales and names that a file system or the eye cannot tell apart.
#include "CraftedText.h"
#include "Locales.h"
#include "Platform.h"
#include "presets/FactoryPresetTexts.h"
#include "presets/PresetLibrary.h"
#include "processor/VantorProcessor.h"
#include "processor/state/XmlText.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#if ! defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{
class OutsidePresetTest : public ::testing::Test
{
public:
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    PresetLibrary library{folder};

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    static Preset userPreset (const juce::String& name, float amount = 0.42f)
    {
        auto p = PresetLibrary::factoryPresets().front();
        p.name = name;
        p.description = "Mine";
        p.slots[Slot::amount] = amount;
        return p;
    }

    juce::File write (const juce::String& fileName, const std::string& bytes) const
    {
        const auto f = folder.getChildFile (fileName);
        EXPECT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
        return f;
    }

    const PresetEntry* entryNamed (const std::vector<PresetEntry>& entries, const juce::String& name) const
    {
        for (const auto& e : entries)
            if (e.kind != PresetEntry::Kind::factory && e.name == name)
                return &e;
        return nullptr;
    }

    std::vector<juce::String> userNames() const
    {
        std::vector<juce::String> names;
        for (const auto& e : library.list())
            if (e.kind != PresetEntry::Kind::factory)
                names.push_back (e.name);
        return names;
    }
};

/** A preset's text whose state element holds elements nested levels deep. */
std::string nestedPreset (int levels)
{
    return "<KelvanePreset name=\"Deep\">" + repeated ("<a>", levels);
}
} // namespace

// Nesting that would overflow the framework's recursive reader is refused before it parses; what
// the formats need, and comments around it, still read.
TEST_F (OutsidePresetTest, DeeplyNestedFilesAreRefusedWithoutCrashing)
{
    const auto good = userPreset ("Good").toText().toStdString();
    const auto stateStart = good.find ("<VantorState");

    struct Case
    {
        const char* file;
        std::string content;
        bool readable;
    };

    const Case cases[] = {
        {"Deep 30000", nestedPreset (30000), false},
        {"Deep 7000", nestedPreset (7000), false},
        {"Deep 100", nestedPreset (100), false},
        {"Closed 9",
         "<KelvanePreset name=\"Deep\">" + repeated ("<a>", 9) + repeated ("</a>", 9) +
             good.substr (stateStart),
         false},
        {"Many Flat",
         good.substr (0, stateStart) + repeated ("<a/>", mostXmlElementStarts) + good.substr (stateStart),
         false},
        {"Comment Hides Nothing",
         good.substr (0, stateStart) + "<!-- -->" + repeated ("<a>", 50) + good.substr (stateStart), false},
        {"Quoted Closings",
         good.substr (0, stateStart) + repeated ("<a x=\"</a>\">", 20) + good.substr (stateStart), false},
        {"Commented",
         good.substr (0, stateStart) + "<!-- <a><b><c> made by hand -->" + good.substr (stateStart), true},
        {"Wrapped", good.substr (0, stateStart) + "<a><b/></a>" + good.substr (stateStart), true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto f = write (juce::String (c.file) + PresetLibrary::fileExtension, c.content);
        const auto [preset, error] = Preset::fromFile (f);
        EXPECT_EQ (preset.has_value(), c.readable) << error;

        if (! c.readable)
        {
            EXPECT_TRUE (error.startsWith ("Not a Kelvane preset")) << error;
            EXPECT_FALSE (Preset::fromText (juce::String (c.content)).first.has_value());
        }
    }

    // The folder listing, as the window lists it at start-up.
    const auto entries = library.list();

    for (const auto& c : cases)
        EXPECT_EQ (entryNamed (entries, c.file) != nullptr, ! c.readable)
            << c.file << " is listed as unreadable";
}

#if ! defined(_WIN32)
// Entries that are not regular files: a link to an endless device, a named pipe (which blocks a
// reader for ever) and a link to one. Listed as unreadable at once, saying what they are; run in
// a child with little memory and an alarm, so that a reader that runs away fails the test.
TEST_F (OutsidePresetTest, DevicesAndNamedPipesInTheFolderAreNotRead)
{
    ASSERT_EQ (library.save (userPreset ("Good"), false), PresetLibrary::SaveResult::saved);
    ASSERT_EQ (
        ::symlink ("/dev/zero", folder.getChildFile ("Zero.kelvanepreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/urandom",
                          folder.getChildFile ("Random.kelvanepreset").getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.kelvanepreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("Pipe.kelvanepreset",
                          folder.getChildFile ("To Pipe.kelvanepreset").getFullPathName().toRawUTF8()),
               0);

    const auto failure = testPlatform::inChildWithAddressSpaceLimit (
        size_t (512) << 20,
        [this]
        {
            alarm (20);
            const auto entries = library.list();
            const std::pair<const char*, const char*> expected[] = {
                {"Zero", "Cannot read Zero.kelvanepreset: it is a device"},
                {"Random", "Cannot read Random.kelvanepreset: it is a device"},
                {"Pipe", "Cannot read Pipe.kelvanepreset: it is a named pipe"},
                {"To Pipe", "Cannot read To Pipe.kelvanepreset: it is a named pipe"},
            };

            auto ok = entryNamed (entries, "Good") != nullptr;

            for (const auto& [name, message] : expected)
            {
                const auto* e = entryNamed (entries, name);
                ok = ok && e != nullptr && e->kind == PresetEntry::Kind::unreadable && e->error == message;

                if (e != nullptr && e->error != message)
                    std::fprintf (stderr, "%s: %s\n", name, e->error.toRawUTF8());
            }

            // As --preset would read them.
            ok = ok && ! Preset::fromFile (juce::File ("/dev/zero")).first &&
                 ! library.find ("/dev/zero").first;
            return ok;
        });

    EXPECT_EQ (failure, "");
}

// A full disk (here a file-size limit, in a child process): the save reports failure and the
// preset it was to replace stays whole; nothing half-written is left in the folder.
TEST_F (OutsidePresetTest, AFullDiskLeavesTheOldPresetWhole)
{
    ASSERT_EQ (library.save (userPreset ("Keep", 0.1f), false), PresetLibrary::SaveResult::saved);
    const auto file = library.userFileFor ("Keep");
    const auto before = file.loadFileAsString();

    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        std::signal (SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit (RLIMIT_FSIZE, &limit);
        _exit (library.save (userPreset ("Keep", 0.9f), true) == PresetLibrary::SaveResult::failed ? 0 : 1);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "the save reported success";
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (library.find ("Keep").first->slots[Slot::amount], 0.1f);
}

// A file that is there but cannot be read says why, in the system's words.
TEST_F (OutsidePresetTest, UnreadableFilesSayWhy)
{
    const auto loop = folder.getChildFile ("Loop.kelvanepreset");
    ASSERT_EQ (::symlink ("Loop.kelvanepreset", loop.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (Preset::fromFile (loop).second,
               "Cannot read Loop.kelvanepreset: too many levels of symbolic links");
    EXPECT_EQ (Preset::fromFile (folder.getChildFile ("Gone.kelvanepreset")).second,
               "File not found: Gone.kelvanepreset");

    // Root reads every file whatever its mode; others are refused.
    if (geteuid() != 0)
    {
        ASSERT_EQ (library.save (userPreset ("Locked"), false), PresetLibrary::SaveResult::saved);
        ASSERT_EQ (::chmod (library.userFileFor ("Locked").getFullPathName().toRawUTF8(), 0), 0);
        EXPECT_EQ (Preset::fromFile (library.userFileFor ("Locked")).second,
                   "Cannot read Locked.kelvanepreset: permission denied");
    }
}
#endif

// Names a file system refuses, or that look like another preset's, are refused before the save,
// each with the reason; names a file system takes are saved and read back under the same name.
TEST_F (OutsidePresetTest, NamesThatCannotBeFilesOrLookLikeFactoryPresets)
{
    using R = PresetLibrary::SaveResult;

    // 4 bytes each in UTF-8 (2 units in UTF-16): 54 of them make a file name of 230 bytes, 60 of
    // 254, which leaves no room for a number that tells two files of one name apart.
    std::string emoji54, emoji60, accents64;
    for (int i = 0; i < 60; ++i)
        (i < 54 ? emoji54 : emoji60) += "\xf0\x9f\x98\x80";
    emoji60 = emoji54 + emoji60;
    for (int i = 0; i < 64; ++i)
        accents64 += "\xc3\xa9";

    struct Case
    {
        std::string name;
        R result;
        const char* message; // part of presetNameProblem's text
    };

    const Case cases[] = {
        {"CON", R::invalidName, "device name"},
        {"nul.txt", R::invalidName, "device name"},
        {"Com1", R::invalidName, "device name"},
        {"LPT9.old", R::invalidName, "device name"},
        {"aux .x", R::invalidName, "device name"},
        {"PRN", R::invalidName, "device name"},
        {emoji60, R::invalidName, "too long"},
        {emoji54, R::saved, ""},
        {"Init\xe2\x80\x8b", R::invalidName, "invisible"}, // a zero-width space
        {"\xe2\x80\xaeInit", R::invalidName, "invisible"}, // a right-to-left override
        {"In\xc2\xadit", R::invalidName, "invisible"},     // a soft hyphen
        {"Init\xc2\xa0", R::invalidName, "invisible"},     // a no-break space at the end
        {"Tab\there", R::invalidName, "invisible"},
        {".hidden", R::invalidName, "dot"},
        {"\xd0\x86nit", R::reserved, ""},          // a Cyrillic I
        {"lnit", R::reserved, ""},                 // a small L
        {"Glitch  Storm", R::reserved, ""},        // two spaces
        {"Fr\xd0\xbezen Moment", R::reserved, ""}, // a Cyrillic o
        {"SL1CE STUTTER", R::reserved, ""},
        {"Console", R::saved, ""},
        {"COM10", R::saved, ""},
        {"Comedy.1", R::saved, ""},
        {accents64, R::saved, ""},
        {"Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", R::saved, ""},
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name.data(), (int) c.name.size());
        SCOPED_TRACE (name);
        EXPECT_EQ (library.save (userPreset (name), false), c.result);
        EXPECT_TRUE (presetNameProblem (name).contains (c.message)) << presetNameProblem (name);
        EXPECT_EQ (presetNameProblem (name).isEmpty(), c.result != R::invalidName);

        if (c.result == R::saved)
        {
            const auto [found, error] = library.find (name);
            ASSERT_TRUE (found.has_value()) << error;
            EXPECT_EQ (found->name, name);
        }
    }
}

// The folder as a user or an interrupted save leaves it.
TEST_F (OutsidePresetTest, OnlyFinishedPresetsAreListedAndNamesMatchOneWay)
{
    const auto good = userPreset ("Good").toText().toStdString();

    // Temporary files of a save in progress, or of one interrupted, are not presets.
    write (".Good_temp1a2b3c4d.kelvanepreset", good.substr (0, good.size() / 2));
    write (".Other_temp9f.kelvanepreset", "");
    write (".kelvane-write-12ab.tmp", good.substr (0, 10));
    EXPECT_TRUE (userNames().empty());

    // A byte-order mark, as older Windows editors write.
    write ("Marked.kelvanepreset", "\xef\xbb\xbf" + userPreset ("Marked").toText().toStdString());
    const auto [marked, error] = library.find ("Marked");
    ASSERT_TRUE (marked.has_value()) << error;
    EXPECT_EQ (*marked, userPreset ("Marked"));

    // A preset whose file was renamed by hand is listed by its name; saving a preset under the
    // file's name asks about nothing the list does not show and leaves the renamed one alone.
    ASSERT_EQ (library.save (userPreset ("Bass", 0.2f), false), PresetLibrary::SaveResult::saved);
    ASSERT_TRUE (library.userFileFor ("Bass").moveFileTo (folder.getChildFile ("Lead.kelvanepreset")));
    EXPECT_EQ (userNames(), (std::vector<juce::String>{"Bass", "Marked"}));
    EXPECT_EQ (library.save (userPreset ("Lead", 0.7f), false), PresetLibrary::SaveResult::saved);
    EXPECT_EQ (userNames(), (std::vector<juce::String>{"Bass", "Lead", "Marked"}));
    EXPECT_EQ (library.find ("Bass").first->slots[Slot::amount], 0.2f);
    EXPECT_EQ (library.find ("Lead").first->slots[Slot::amount], 0.7f);

    // Replacing "Bass" replaces the file that holds it, whatever it is called.
    EXPECT_EQ (library.save (userPreset ("Bass", 0.3f), false), PresetLibrary::SaveResult::exists);
    EXPECT_EQ (library.save (userPreset ("Bass", 0.3f), true), PresetLibrary::SaveResult::saved);
    EXPECT_EQ (Preset::fromFile (folder.getChildFile ("Lead.kelvanepreset")).first->slots[Slot::amount],
               0.3f);
    EXPECT_EQ (library.find ("Lead").first->slots[Slot::amount], 0.7f);
    EXPECT_EQ (userNames().size(), 3u);
}

// Where the decimal separator is a comma: the factory presets read, user presets list and load,
// and the window's "Save preset..." turns the processor's state into a preset, all with the same
// values as anywhere else.
TEST_F (OutsidePresetTest, ListLoadAndSaveInCommaLocales)
{
    const auto processor = std::make_unique<VantorProcessor>();
    processor->setSlotValue (Slot::amount, 0.625f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A description ending in a control character that the C library counts as white space only
    // in UTF-8 locales (U+001D): it reads the same everywhere.
    auto saved = userPreset ("Mine", 0.375f);
    saved.description = "Ends in a separator\x1d";
    ASSERT_EQ (library.save (saved, false), PresetLibrary::SaveResult::saved);
    const auto textBefore = library.userFileFor ("Mine").loadFileAsString();

    KELVANE_FOR_EACH_COMMA_LOCALE (locale)
    {
        SCOPED_TRACE (locale.active);

        for (int i = 0; i < numFactoryPresetTexts; ++i)
        {
            const auto [preset, error] = Preset::fromText (juce::String::fromUTF8 (factoryPresetTexts[i]));
            ASSERT_TRUE (preset.has_value()) << error;
            EXPECT_EQ (*preset, PresetLibrary::factoryPresets()[(size_t) i]);
        }

        const auto entries = library.list();
        const auto* mine = entryNamed (entries, "Mine");
        ASSERT_NE (mine, nullptr);
        EXPECT_EQ (mine->kind, PresetEntry::Kind::user) << mine->error;
        EXPECT_EQ (library.find ("Mine").first.value_or (Preset{}), saved);

        const auto [fromState, error] = Preset::fromState ("Again", {}, state);
        ASSERT_TRUE (fromState.has_value()) << error;
        EXPECT_EQ (fromState->slots[Slot::amount], 0.625f);
        ASSERT_EQ (library.save (saved, true), PresetLibrary::SaveResult::saved);
        EXPECT_EQ (library.userFileFor ("Mine").loadFileAsString(), textBefore);
    }
}
