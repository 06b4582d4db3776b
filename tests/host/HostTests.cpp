#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** The bundle built in this tree, or the one KELVANE_VST3_BUNDLE names (an installed package's). */
juce::File bundle()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("KELVANE_VST3_BUNDLE", {});
    return juce::File (installed.isNotEmpty() ? installed : juce::String (KELVANE_VST3_BUNDLE));
}

/** Scans the bundle and instantiates its one plug-in at 44.1 kHz. */
struct HostedPlugin
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    HostedPlugin()
    {
        format.findAllTypesForFile (descriptions, bundle().getFullPathName());

        if (descriptions.size() != 1)
            return;

        juce::String error;
        instance = format.createInstanceFromDescription (*descriptions[0], 44100.0, 512, error);
    }
};
} // namespace

TEST (HostedVst3, DescribesItselfAsAnEffectWithMidiInput)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    HostedPlugin host;
    ASSERT_EQ (host.descriptions.size(), 1);
    const auto& d = *host.descriptions[0];
    EXPECT_EQ (d.name, "Kelvane");
    EXPECT_EQ (d.manufacturerName, "Torvessa");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.category.startsWith ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostedVst3, PublishesItsParametersProcessesAndKeepsState)
{
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr);
    auto& plugin = *host.instance;

    EXPECT_EQ (plugin.getName(), "Kelvane");
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());

    const juce::StringArray expectedIds { "amount", "rate",   "crush",  "pitch",  "drywet", "gain",  "mode",   "freeze",
                                          "reverse", "sfreq1", "sfreq2", "sfreq3", "sfreq4", "swid1", "swid2", "swid3",
                                          "swid4", "mfreq",  "mres",   "mlfo",   "mdepth", "mtype", "menv",   "gmix",
                                          "gtime", "gfb",    "gpitch", "gspray", "pan",    "panrate", "pandep" };
    // The wrapper publishes each parameter under a number derived from its string ID (the
    // framework's hash, top bit cleared for hosts that dislike negative IDs), then its own bypass
    // and the hidden parameters that carry MIDI controllers (VST3 has no controller events).
    const auto& params = plugin.getParameters();
    ASSERT_GE (params.size(), 32);

    for (int i = 0; i < 31; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const auto expected = (juce::uint32) expectedIds[i].hashCode() & 0x7fffffffu;
        EXPECT_EQ (p->getParameterID(), juce::String (expected)) << expectedIds[i];
    }

    EXPECT_EQ (params[0]->getName (64), "Amount");
    EXPECT_EQ (params[30]->getName (64), "Auto Pan Depth");
    EXPECT_EQ (params[31], plugin.getBypassParameter());

    for (int i = 32; i < params.size(); ++i)
        ASSERT_FALSE (params[i]->isAutomatable()) << params[i]->getName (64);

    plugin.setPlayConfigDetails (2, 2, 44100.0, 512);
    plugin.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.25f), buffer.setSample (1, i, -0.25f);

    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 400), 0.25f, 1e-5f);
    EXPECT_NEAR (buffer.getSample (1, 400), -0.25f, 1e-5f);

    // Change the gain, save, restore into a second instance.
    auto* gain = plugin.getParameters()[5];
    EXPECT_EQ (gain->getName (64), "Gain");
    gain->setValueNotifyingHost (0.75f); // +20 dB
    plugin.processBlock (buffer, midi);

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    EXPECT_GT (state.getSize(), 9u);

    HostedPlugin second;
    ASSERT_NE (second.instance, nullptr);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second.instance->getParameters()[5]->getValue(), 0.75f, 1e-4f);

    juce::MemoryBlock again;
    second.instance->getStateInformation (again);
    plugin.releaseResources();
}
