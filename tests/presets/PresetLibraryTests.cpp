/*
 * Saves, lists, finds and deletes presets in a folder of each test's own, then checks the default
 * folder and the step from a state blob to a preset. Test presets are copies of the first factory
 * preset with another name, description and amount, so a preset read back can be compared whole
 * with a freshly built one. The damaged files are mostly made by changing the text of a preset
 * that the library itself saved. The default folder test changes an environment variable of the
 * whole process and must put it back before it ends.
 */
#include "Platform.h"
#include "presets/PresetLibrary.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class PresetLibraryTest : public ::testing::Test
{
public:
    // The three members are initialised in this order, each from the one before. TemporaryFile
    // only picks an unused path and creates nothing, so the library starts on a folder that does
    // not exist yet.
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    PresetLibrary library{folder};

    Preset userPreset (const juce::String& name, float amount = 0.42f) const
    {
        auto p = PresetLibrary::factoryPresets().front();
        p.name = name;
        p.description = "Mine";
        p.slots[Slot::amount] = amount;
        return p;
    }

    // Keeps the order of list(), so the tests can check sorting, and lets unreadable entries
    // through as well as user presets.
    std::vector<juce::String> userNames() const
    {
        std::vector<juce::String> names;
        for (const auto& e : library.list())
            if (e.kind != PresetEntry::Kind::factory)
                names.push_back (e.name);
        return names;
    }

    // The folder holds files by now, and TemporaryFile's own clean-up does not delete recursively.
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST_F (PresetLibraryTest, SaveListFindAndDelete)
{
    EXPECT_TRUE (userNames().empty());
    EXPECT_EQ (library.list().size(), PresetLibrary::factoryPresets().size());

    ASSERT_EQ (library.save (userPreset ("Bass Chop"), false), PresetLibrary::SaveResult::saved);
    ASSERT_EQ (library.save (userPreset ("air"), false), PresetLibrary::SaveResult::saved);
    // Saved in the other order, and a plain character sort would put "Bass Chop" first, as 'B'
    // (66) is below 'a' (97). The sort has to ignore case.
    EXPECT_EQ (userNames(), (std::vector<juce::String>{"air", "Bass Chop"}));

    // The lookup ignores case too, but the preset comes back with its name as saved.
    const auto [found, error] = library.find ("bass chop");
    ASSERT_TRUE (found.has_value()) << error;
    EXPECT_EQ (*found, userPreset ("Bass Chop"));

    // Factory presets come first in the list and win a lookup by name.
    EXPECT_EQ (library.list().front().kind, PresetEntry::Kind::factory);
    EXPECT_EQ (library.find ("init").first->name, "Init");

    EXPECT_TRUE (library.remove (library.userFileFor ("air")));
    EXPECT_EQ (userNames(), (std::vector<juce::String>{"Bass Chop"}));
    EXPECT_FALSE (library.remove (juce::File ("/etc/passwd"))) << "only preset files in the folder";
    EXPECT_FALSE (library.find ("air").first.has_value());
}

TEST_F (PresetLibraryTest, SavingNeverOverwritesUnasked)
{
    ASSERT_EQ (library.save (userPreset ("Keep", 0.1f), false), PresetLibrary::SaveResult::saved);
    // "keep" clashes with "Keep" even where the file system would hold both. The amount read next
    // is still 0.1, so the refused save wrote nothing.
    EXPECT_EQ (library.save (userPreset ("keep", 0.9f), false), PresetLibrary::SaveResult::exists);
    EXPECT_EQ (library.find ("Keep").first->slots[Slot::amount], 0.1f);

    EXPECT_EQ (library.save (userPreset ("Keep", 0.9f), true), PresetLibrary::SaveResult::saved);
    EXPECT_EQ (library.find ("Keep").first->slots[Slot::amount], 0.9f);
    EXPECT_EQ (userNames().size(), 1u);

    // No temporary file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    // This count includes hidden files, so a leftover whose name starts with a dot would show here
    // and not in the count above.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    // Overwriting is allowed for each of these names, so the refusals come from the name alone:
    // permission to replace a file does not open up a factory name.
    struct Case
    {
        const char* name;
        PresetLibrary::SaveResult result;
    };

    for (const auto& c : {Case{"Init", PresetLibrary::SaveResult::reserved},
                          Case{"GLITCH STORM", PresetLibrary::SaveResult::reserved},
                          Case{"", PresetLibrary::SaveResult::invalidName},
                          Case{"a/b", PresetLibrary::SaveResult::invalidName},
                          Case{" padded", PresetLibrary::SaveResult::invalidName},
                          Case{"..\\up", PresetLibrary::SaveResult::invalidName}})
        EXPECT_EQ (library.save (userPreset (c.name), true), c.result) << c.name;
}

TEST_F (PresetLibraryTest, UnreadableFilesAreListedWithTheirReason)
{
    ASSERT_EQ (library.save (userPreset ("Good"), false), PresetLibrary::SaveResult::saved);
    // If a replace below no longer found its text, say because slot 3 of the factory preset
    // changed from 0.0, the content would stay valid and the count at the end would come out too
    // low.
    const auto good = library.userFileFor ("Good").loadFileAsString();

    struct Case
    {
        const char* file;
        juce::String content;
        const char* reason;
    };

    const Case cases[] = {
        {"Empty", "", "Not a Kelvane preset"},
        {"Foreign", "<?xml version=\"1.0\"?><something/>", "Not a Kelvane preset"},
        {"Cut", good.substring (0, good.length() / 2), "Not a Kelvane preset"},
        {"Missing Slot", good.replace ("p35=", "q35="), "no value for slot 35"},
        {"Not A Number", good.replace ("p3=\"0.0\"", "p3=\"loud\""), "slot 3 is not a number"},
        {"Infinite", good.replace ("p3=\"0.0\"", "p3=\"1e999\""), "slot 3 is not a number"},
        {"Instruction", good.replace ("<VantorState", "<?x?>text<VantorState"), "Not a Kelvane preset"},
    };

    // Written straight into the folder, since save() would not produce such content.
    for (const auto& c : cases)
        ASSERT_TRUE (folder.getChildFile (juce::String (c.file) + PresetLibrary::fileExtension)
                         .replaceWithText (c.content));

    // Bytes that are not UTF-8 at all, and a preset whose description holds an overlong form (the
    // framework's string code would write past the end of a copy of it).
    const unsigned char binary[] = {0xff, 0xfe, 0x80, 0x00, 0xc3};
    ASSERT_TRUE (folder.getChildFile (juce::String ("Binary") + PresetLibrary::fileExtension)
                     .replaceWithData (binary, sizeof (binary)));
    auto overlong = good.toStdString();
    // 13 is the length of description=" with its quote, so the bytes land at the start of the
    // value. They encode 0x591 in three bytes where two are enough, which UTF-8 forbids.
    overlong.insert (overlong.find ("description=\"") + 13, "\xe0\x96\x91");
    ASSERT_TRUE (folder.getChildFile (juce::String ("Overlong") + PresetLibrary::fileExtension)
                     .replaceWithData (overlong.data(), overlong.size()));

    int unreadable = 0;

    for (const auto& e : library.list())
    {
        if (e.kind != PresetEntry::Kind::unreadable)
            continue;

        ++unreadable;
        EXPECT_FALSE (e.preset.has_value());
        EXPECT_TRUE (e.error.endsWith (e.file.getFileName())) << e.error;

        // "Binary" and "Overlong" match no case, so only the general checks above apply to them.
        for (const auto& c : cases)
        {
            if (e.name == c.file)
            {
                EXPECT_TRUE (e.error.contains (c.reason)) << c.file << ": " << e.error;
            }
        }
    }

    // Seven cases and the two files written as raw bytes make nine. Without this count the loop
    // would also pass if list() left bad files out.
    EXPECT_EQ (unreadable, (int) std::size (cases) + 2);
    EXPECT_TRUE (library.find ("Good").first.has_value());
    EXPECT_FALSE (library.find ("Foreign").first.has_value());
}

TEST (PresetFolder, FollowsTheUserDataVariable)
{
    const auto* variable = PresetLibrary::userDataVariable;
    ASSERT_STREQ (variable, testPlatform::userDataVariable);
    // An unset variable reads as an empty string here.
    const auto old = juce::SystemStats::getEnvironmentVariable (variable, {});

    // XDG_DATA_HOME, or %APPDATA% on Windows, and where each falls back to.
    const auto absolute =
        testPlatform::isWindows ? juce::String ("C:\\kelvane-data") : juce::String ("/tmp/kelvane-data");
    const auto fallback =
        testPlatform::isWindows
            ? juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");

    testPlatform::setVariable (variable, absolute.toRawUTF8());
    EXPECT_EQ (PresetLibrary::defaultUserFolder(),
               juce::File (absolute).getChildFile ("Kelvane").getChildFile ("Presets"));

    testPlatform::setVariable (variable, "relative/dir"); // ignored, as the XDG rules say
    EXPECT_EQ (PresetLibrary::defaultUserFolder(),
               fallback.getChildFile ("Kelvane").getChildFile ("Presets"));

    testPlatform::unsetVariable (variable);
    EXPECT_EQ (PresetLibrary::defaultUserFolder(),
               fallback.getChildFile ("Kelvane").getChildFile ("Presets"));

    // The checks above are EXPECTs, which carry on after a failure, so the old value is restored
    // even then. If it was empty, the variable stays unset.
    if (old.isNotEmpty())
        testPlatform::setVariable (variable, old.toRawUTF8());
}

TEST (PresetState, OnlyCompleteStatesBecomePresets)
{
    const auto& init = PresetLibrary::factoryPresets().front();
    const auto [fromBlob, error] = Preset::fromState ("Copy", "Of init", init.stateBlob());
    ASSERT_TRUE (fromBlob.has_value()) << error;
    EXPECT_EQ (fromBlob->slots, init.slots);

    // The right tag in the framework's binary wrapping, but without a single slot value: it can be
    // decoded and still must not become a preset with gaps filled in.
    juce::MemoryBlock partial;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("VantorState"), partial);
    EXPECT_FALSE (Preset::fromState ("x", "", partial).first.has_value());
    EXPECT_FALSE (Preset::fromState ("x", "", juce::MemoryBlock ("junk", 4)).first.has_value());
}
