#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

// Every seed and every input that once found a fault goes through its target again, in every
// build: the sanitizer builds catch a fault that comes back, the others check the outputs.
TEST (FuzzRegressionTest, CorporaAndFoundFaultsReplayCleanly)
{
    const juce::File root (KELVANE_FUZZ_DIR);
    int replayed = 0;

    for (const auto& target : fuzz::targets)
    {
        for (const auto* kind : {"corpus", "regressions"})
        {
            for (const auto& file : root.getChildFile (kind)
                                        .getChildFile (target.name)
                                        .findChildFiles (juce::File::findFiles, false))
            {
                SCOPED_TRACE (file.getFullPathName().toStdString());
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                EXPECT_TRUE (
                    target.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()));
                ++replayed;
            }
        }
    }

    EXPECT_GT (replayed, 0);
}

// The seed writer keeps working (scripts/fuzz and the repository's corpus come from it), and
// what it writes is accepted by the targets.
TEST (FuzzRegressionTest, SeedWriterMakesInputsForEveryTarget)
{
    const juce::TemporaryFile folderHolder ("kelvane-seeds");
    const auto folder = folderHolder.getFile();
    fuzz::writeSeedCorpora (folder);

    for (const auto& target : fuzz::targets)
    {
        const auto files = folder.getChildFile (target.name).findChildFiles (juce::File::findFiles, false);
        EXPECT_GE (files.size(), 3) << target.name;

        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            EXPECT_TRUE (target.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()))
                << file.getFileName();
        }
    }

    folder.deleteRecursively();
}
