// Reading and replacing the files a user names: what is read, what is refused and why, and that a
// failed replacement leaves the old file whole (a failure injected as a full disk would cause it,
// so that the case runs wherever the tests run).
#include "processor/FileAccess.h"

#include <gtest/gtest.h>

namespace
{
class FileAccessTest : public ::testing::Test
{
public:
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }

    void TearDown() override
    {
        fileAccess::failWritesAfterForTesting = -1;
        folder.deleteRecursively();
    }
};
} // namespace

TEST_F (FileAccessTest, ReadsRegularFilesUpToTheFormatsSize)
{
    constexpr fileAccess::Format small{"a test file", 1000};
    const auto f = folder.getChildFile ("f.txt");

    ASSERT_TRUE (f.replaceWithText (juce::String::repeatedString ("x", 1000)));
    const auto [whole, noProblem] = fileAccess::readRegularFile (f, "f.txt", small);
    ASSERT_TRUE (whole.has_value()) << noProblem;
    EXPECT_EQ (whole->getSize(), 1000u);

    ASSERT_TRUE (f.replaceWithText (juce::String::repeatedString ("x", 1001)));
    EXPECT_EQ (fileAccess::readRegularFile (f, "f.txt", small).second,
               "f.txt is too large for a test file (more than 1000 bytes)");

    ASSERT_TRUE (f.replaceWithText ({}));
    EXPECT_EQ (
        fileAccess::readRegularFile (f, "f.txt", small).first.value_or (juce::MemoryBlock ("x", 1)).getSize(),
        0u);

    EXPECT_EQ (fileAccess::readRegularFile (folder.getChildFile ("none"), "none", small).second,
               "File not found: none");
    EXPECT_EQ (fileAccess::readRegularFile (folder, "here", small).second,
               "Cannot read here: it is a folder");
    EXPECT_EQ (fileAccess::readProblem (juce::File(), "nothing"), "File not found: nothing");
    EXPECT_EQ (fileAccess::readProblem (f, "f"), "");
}

TEST_F (FileAccessTest, AFailedReplacementLeavesTheOldFileWhole)
{
    const auto target = folder.getChildFile ("keep.txt");
    ASSERT_TRUE (target.replaceWithText ("the old text"));
    const std::string next = "the new text, longer than the old";

    for (const auto after : {0, 5, (int) next.size() - 1})
    {
        SCOPED_TRACE (after);
        fileAccess::failWritesAfterForTesting = after;
        const auto message = fileAccess::replaceFile (target, next.data(), next.size());
        EXPECT_TRUE (message.startsWith ("Cannot write " + target.getFullPathName())) << message;
        EXPECT_EQ (target.loadFileAsString(), "the old text");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";
    }

    fileAccess::failWritesAfterForTesting = -1;
    EXPECT_EQ (fileAccess::replaceFile (target, next.data(), next.size()), "");
    EXPECT_EQ (target.loadFileAsString(), juce::String (next));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // A target in a folder that is not there is not created.
    const auto nowhere = folder.getChildFile ("missing").getChildFile ("x.txt");
    EXPECT_TRUE (
        fileAccess::replaceFile (nowhere, next.data(), next.size()).startsWith ("The folder does not exist"));
}
