#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace
{
/** The bundle built in this tree, or the one KELVANE_VST3_BUNDLE names (an installed package's). */
juce::File bundle()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("KELVANE_VST3_BUNDLE", {});
    return juce::File (installed.isNotEmpty() ? installed : juce::String (KELVANE_VST3_BUNDLE));
}

/** What the framework's VST3 host is given: the bundle, or on Windows the module inside it (the
    framework's hosting there loads the path it is given as the DLL itself, where real hosts take
    the bundle folder). */
juce::String moduleToOpen()
{
#if JUCE_WINDOWS
    return bundle()
        .getChildFile ("Contents")
        .getChildFile ("x86_64-win")
        .getChildFile ("Kelvane.vst3")
        .getFullPathName();
#else
    return bundle().getFullPathName();
#endif
}

/** The factory presets' .vstpreset files built in this tree, or those in KELVANE_VST3_PRESETS. */
juce::Array<juce::File> presetFiles()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("KELVANE_VST3_PRESETS", {});
    const juce::File folder (installed.isNotEmpty() ? installed : juce::String (KELVANE_VST3_PRESET_DIR));
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    files.sort();
    return files;
}

/** The component state inside a .vstpreset, without the private data that the framework's wrapper
    appends when it saves (ends in "JUCEPrivateData", its size before that). Empty when the file's
    header or chunk list is not what the format says. */
juce::MemoryBlock componentState (const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const char*> (file.getData());
    const auto size = (juce::int64) file.getSize();
    const auto int64At = [bytes] (juce::int64 at)
    { return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + at); };

    if (size < 48 || std::memcmp (bytes, "VST3", 4) != 0)
        return {};

    const auto list = int64At (40);

    if (list < 48 || list + 8 > size || std::memcmp (bytes + list, "List", 4) != 0)
        return {};

    const auto count = (int) juce::ByteOrder::littleEndianInt (bytes + list + 4);

    for (int i = 0; i < count && list + 8 + 20 * (i + 1) <= size; ++i)
    {
        const auto* entry = bytes + list + 8 + 20 * i;

        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;

        const auto offset = int64At (entry + 4 - bytes), length = int64At (entry + 12 - bytes);

        if (offset < 0 || length < 0 || offset + length > size)
            return {};

        auto stateSize = length;
        const juce::String marker ("JUCEPrivateData");
        const auto markerSize = (juce::int64) marker.length();

        if (stateSize > markerSize + 16 && std::memcmp (bytes + offset + stateSize - markerSize,
                                                        marker.toRawUTF8(), (size_t) markerSize) == 0)
            stateSize -= markerSize + 8 + int64At (offset + stateSize - markerSize - 8) + 8;

        return {bytes + offset, (size_t) juce::jmax ((juce::int64) 0, stateSize)};
    }

    return {};
}

/** Runs a preset file through the plug-in's VST3 preset calls: setPreset, or getPreset. */
struct PresetCalls final : juce::ExtensionsVisitor
{
    const juce::MemoryBlock* toSet = nullptr;
    bool setResult = false;
    juce::MemoryBlock got;

    void visitVST3Client (const VST3Client& client) override
    {
        if (toSet != nullptr)
            setResult = client.setPreset (*toSet);
        else
            got = client.getPreset();
    }
};

/** Scans the bundle and instantiates its one plug-in at 44.1 kHz. */
struct HostedPlugin
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    HostedPlugin()
    {
        format.findAllTypesForFile (descriptions, moduleToOpen());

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

    const juce::StringArray expectedIds{
        "amount", "rate",   "crush",   "pitch",  "drywet", "gain",     "mode",  "freeze", "reverse",
        "sfreq1", "sfreq2", "sfreq3",  "sfreq4", "swid1",  "swid2",    "swid3", "swid4",  "mfreq",
        "mres",   "mlfo",   "mdepth",  "mtype",  "menv",   "gmix",     "gtime", "gfb",    "gpitch",
        "gspray", "pan",    "panrate", "pandep", "filter", "autotrig", "sync",  "scene"};
    // The wrapper publishes each parameter under a number derived from its string ID (the
    // framework's hash, top bit cleared for hosts that dislike negative IDs), then its own bypass
    // and the hidden parameters that carry MIDI controllers (VST3 has no controller events).
    const auto& params = plugin.getParameters();
    ASSERT_GE (params.size(), 36);

    for (int i = 0; i < expectedIds.size(); ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const auto expected = (juce::uint32) expectedIds[i].hashCode() & 0x7fffffffu;
        EXPECT_EQ (p->getParameterID(), juce::String (expected)) << expectedIds[i];
    }

    EXPECT_EQ (params[0]->getName (64), "Amount");
    EXPECT_EQ (params[30]->getName (64), "Auto Pan Depth");
    EXPECT_EQ (params[31]->getName (64), "Filter");
    EXPECT_EQ (params[33]->getName (64), "Sync");
    EXPECT_EQ (params[34]->getName (64), "Scene");
    EXPECT_EQ (params[35], plugin.getBypassParameter());

    for (int i = 36; i < params.size(); ++i)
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

TEST (HostedVst3, FactoryPresetFilesRestoreExactlyTheirStateAndRender)
{
    const auto files = presetFiles();
    ASSERT_EQ (files.size(), 21);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        const auto expected = componentState (data);
        ASSERT_GT (expected.getSize(), 100u);

        HostedPlugin host;
        ASSERT_NE (host.instance, nullptr);
        auto& plugin = *host.instance;

        PresetCalls set;
        set.toSet = &data;
        plugin.getExtensions (set);
        ASSERT_TRUE (set.setResult);

        // What the plug-in saves after the preset is exactly the state in the file: every slot.
        PresetCalls get;
        plugin.getExtensions (get);
        EXPECT_EQ (componentState (get.got), expected);

        plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        auto finite = true, passesThrough = true;

        for (int block = 0; block < 94; ++block)
        {
            const auto input = [block] (int i)
            {
                return 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 *
                                                 (block * 512 + i) / 48000.0);
            };

            for (int i = 0; i < 512; ++i)
                buffer.setSample (0, i, input (i)), buffer.setSample (1, i, input (i));

            plugin.processBlock (buffer, midi);

            for (int i = 0; i < 512; ++i)
            {
                const auto s = buffer.getSample (0, i);
                finite = finite && std::isfinite (s);
                energy += (double) s * s;
                passesThrough = passesThrough && std::abs (s - input (i)) < 1e-4f;
            }
        }

        plugin.releaseResources();
        EXPECT_TRUE (finite);
        EXPECT_GT (std::sqrt (energy / (94.0 * 512.0)), 0.01);

        if (file.getFileNameWithoutExtension() == "Init")
        {
            EXPECT_TRUE (passesThrough) << "the defaults leave the signal as it is";
        }
    }
}
