// Presets carry scenes and the "Scene" value: in their text, their state blob and when applied.
#include "ProcessorFixture.h"
#include "SceneBanks.h"
#include "presets/PresetLibrary.h"
#include "processor/state/StateCodec.h"

namespace
{
Preset scenePreset (SceneBank bank, int scene)
{
    auto preset = PresetLibrary::factoryPresets().front();
    preset.name = "Patterns";
    preset.description = "Scenes";
    preset.slots[Slot::amount] = 0.5f;
    preset.scenes = bank;
    preset.scene = scene;
    return preset;
}

void apply (VantorProcessor& p, const Preset& preset)
{
    const auto blob = preset.stateBlob();
    p.applyPreset (blob.getData(), (int) blob.getSize());
}
} // namespace

// Through the preset's text, its file and its state blob, every scene value and "Scene" come back.
TEST (ScenePresets, RoundTripInEveryForm)
{
    juce::TemporaryFile folder;
    const PresetLibrary library (folder.getFile());

    for (const auto& [bank, scene] : {std::pair{fullSceneBank(), 12}, std::pair{sparseSceneBank(), 5},
                                      std::pair{SceneBank{}, 3}, std::pair{sparseSceneBank(), 0}})
    {
        const auto preset = scenePreset (bank, scene);
        SCOPED_TRACE (scene);

        const auto [fromText, textError] = Preset::fromText (preset.toText());
        ASSERT_TRUE (fromText.has_value()) << textError;
        EXPECT_EQ (*fromText, preset);

        ASSERT_EQ (library.save (preset, true), PresetLibrary::SaveResult::saved);
        const auto [fromFile, fileError] = Preset::fromFile (library.userFileFor (preset.name));
        ASSERT_TRUE (fromFile.has_value()) << fileError;
        EXPECT_EQ (*fromFile, preset);

        const auto [fromState, stateError] =
            Preset::fromState (preset.name, preset.description, preset.stateBlob());
        ASSERT_TRUE (fromState.has_value()) << stateError;
        EXPECT_EQ (*fromState, preset);
    }

    folder.getFile().deleteRecursively();
}

// A preset without scenes is written as presets always were: no extension in its text or its blob.
TEST (ScenePresets, WithoutScenesThePresetIsWrittenAsBefore)
{
    const auto& init = PresetLibrary::factoryPresets().front();
    EXPECT_FALSE (init.toText().contains ("KelvaneExtension"));
    EXPECT_EQ (init.stateBlob(), StateCodec::toBlob (init.slots));
    EXPECT_TRUE (scenePreset (sparseSceneBank(), 0).toText().contains ("<Scenes firstKey=\"36\">"));
}

// Saving the processor's sound as a preset takes its scenes and "Scene", not its tempo sync.
TEST (ScenePresets, APresetFromTheProcessorTakesItsScenes)
{
    const auto processor = std::make_unique<VantorProcessor>();
    processor->setScenes (sparseSceneBank());
    *processor->sceneParam = 5;
    processor->setSyncDivision (2);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto [preset, error] = Preset::fromState ("Mine", {}, state);
    ASSERT_TRUE (preset.has_value()) << error;
    EXPECT_EQ (preset->scenes, sparseSceneBank());
    EXPECT_EQ (preset->scene, 5);
    EXPECT_FALSE (preset->toText().contains ("TempoSync"));
}

// A preset is a whole sound: applying one replaces the scenes and "Scene" (with none, empty and 0)
// and leaves the tempo sync as it is.
TEST (ScenePresets, ApplyingReplacesTheScenesAndKeepsTheSync)
{
    const auto processor = std::make_unique<VantorProcessor>();
    processor->setSyncDivision (3);

    const std::pair<Preset, const char*> cases[] = {
        {scenePreset (sparseSceneBank(), 5), "scenes and Scene"},
        {scenePreset (fullSceneBank(), 0), "scenes only"},
        {PresetLibrary::factoryPresets()[1], "a preset without scenes"},
        {scenePreset (SceneBank{}, 2), "Scene only"},
    };

    for (const auto& [preset, what] : cases)
    {
        SCOPED_TRACE (what);
        processor->setScenes (fullSceneBank());
        *processor->sceneParam = 11;
        apply (*processor, preset);

        EXPECT_EQ (processor->getScenes(), preset.scenes);
        EXPECT_EQ (processor->sceneParam->get(), preset.scene);
        EXPECT_EQ (processor->syncDivision.load(), 3);
        EXPECT_EQ (processor->getSlotValue (Slot::amount), preset.slots[Slot::amount]);
    }
}
