#include "Platform.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;

    // User presets of the tests go to a folder of their own, never the user's.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("kelvane-test-data", {}, false);
    dataHome.createDirectory();
    testPlatform::setVariable (testPlatform::userDataVariable, dataHome.getFullPathName().toRawUTF8());

    const auto result = RUN_ALL_TESTS();
    dataHome.deleteRecursively();
    return result;
}
