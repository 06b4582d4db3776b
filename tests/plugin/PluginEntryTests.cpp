/*
 * These tests build the plug-in through createPluginFilter, the entry point hosts call, then check
 * the processor's type, its name and that opening its editor leaves the saved state identical.
 */
#include "plugin/PluginEntry.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::unique_ptr<juce::AudioProcessor> pluginProcessor()
{
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}
} // namespace

TEST (PluginEntry, EveryFormatGetsTheProcessorWithItsWindow)
{
    const auto p = pluginProcessor();
    ASSERT_NE (dynamic_cast<VantorProcessor*> (p.get()), nullptr);
    EXPECT_EQ (p->getName(), "Kelvane");
    EXPECT_TRUE (p->hasEditor());
}

TEST (PluginEntry, EditorComesAndGoesWithoutTouchingTheProcessor)
{
    const auto processor = pluginProcessor();
    juce::MemoryBlock before, after;
    processor->getStateInformation (before);

    for (int i = 0; i < 3; ++i)
    {
        // The editor is destroyed at the end of each pass, before the next one is created and
        // while its processor still exists.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 800);
        EXPECT_EQ (editor->getHeight(), 990);
    }

    processor->getStateInformation (after);
    EXPECT_EQ (before, after);
}
