#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;

    // User presets of the tests go to a folder of their own, never the user's.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("kelvane-test-data", {}, false);
    dataHome.createDirectory();
    setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    const auto result = RUN_ALL_TESTS();
    dataHome.deleteRecursively();
    return result;
}
