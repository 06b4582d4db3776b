// kelvane_scene_blocks INPUT.wav PRESET.kelvanepreset [--scene | --scene-modes]: plays a stereo WAV
// file through a processor with a preset, in 512-frame blocks, seeded, and writes nothing:
// bench/instructions counts what its processBlock calls cost. A scene plays for the whole file,
// chosen by the "Scene" parameter, on a transport that runs from bar 1 at 120 BPM: with --scene
// sixteenth stutter steps (repeats, reverse, ties, an off step), the glitch work of a held stutter;
// with --scene-modes every glitch mode with ties, reverse, repeats and swing. Without either the
// same transport runs and no scene plays.
#include "presets/Preset.h"
#include "processor/SteadyTransport.h"
#include "processor/VantorProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
SceneBank stutterScenes()
{
    SceneBank bank;
    auto& s = bank.scenes[0];
    s.length = 16;

    for (int k = 0; k < 16; ++k)
        s.steps[(size_t) k] = k % 8 == 7 ? SceneStep::of (SceneStep::off)
                                         : SceneStep::of (STTR, k % 4, 1.0f, k % 3 == 0, k % 8 == 2);

    return bank;
}

SceneBank everyModeScenes()
{
    SceneBank bank;
    auto& s = bank.scenes[0];
    s.length = 16;
    s.swing = 0.2f;
    const SceneStep steps[] = {SceneStep::of (STTR, 3),
                               SceneStep::of (STTR, 3, 1.0f, false, true),
                               SceneStep::of (SceneStep::off),
                               SceneStep::of (CRSH, 0, 0.7f),
                               SceneStep::of (MODR),
                               SceneStep::of (GATE, 0, 0.8f),
                               SceneStep::of (STRT),
                               SceneStep::of (SCAT, 0, 0.5f),
                               SceneStep::of (STTR, 2, 0.6f, true),
                               SceneStep::of (SceneStep::off),
                               SceneStep::of (STTR, 5),
                               SceneStep::of (STTR, 5, 1.0f, false, true),
                               SceneStep::of (GATE),
                               SceneStep::of (SceneStep::off),
                               SceneStep::of (STRT, 0, 0.5f),
                               SceneStep::of (STTR, 1)};

    for (size_t k = 0; k < std::size (steps); ++k)
        s.steps[k] = steps[k];

    return bank;
}
} // namespace

int main (int argc, char** argv)
{
    const auto scene = argc == 4 ? juce::String (argv[3]) : juce::String();

    if (argc < 3 || argc > 4 || (argc == 4 && scene != "--scene" && scene != "--scene-modes"))
    {
        std::cerr << "usage: kelvane_scene_blocks INPUT.wav PRESET.kelvanepreset [--scene | --scene-modes]"
                  << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto [preset, problem] = Preset::fromFile (cwd.getChildFile (argv[2]));

    if (! preset)
    {
        std::cerr << problem << std::endl;
        return 1;
    }

    auto processor = std::make_unique<VantorProcessor>();
    juce::String error;
    const auto reader = processor->openAudioFile (cwd.getChildFile (argv[1]), error);

    if (reader == nullptr)
    {
        std::cerr << error << std::endl;
        return 1;
    }

    const auto rate = reader->getSampleRate();
    const auto state = preset->stateBlob();
    processor->setRandomSeed (1);
    processor->setStateInformation (state.getData(), (int) state.getSize());

    if (scene.isNotEmpty())
    {
        processor->setScenes (scene == "--scene" ? stutterScenes() : everyModeScenes());
        processor->setParameterById ("scene", 1.0f);
    }

    SteadyTransport transport (120.0, rate);
    processor->setPlayHead (&transport);
    constexpr int blockSize = 512;
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    const auto length = reader->getLengthInSamples();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        const auto n = (int) std::min<juce::int64> (blockSize, length - start);
        buffer.setSize (2, n, false, false, true);

        if (! reader->read (buffer, 0, n, start, true, true))
            return 1;

        transport.sample = start;
        processor->processBlock (buffer, midi);
    }

    processor->setPlayHead (nullptr);
    std::cout << "played " << length << " frames" << (scene.isNotEmpty() ? " with a scene" : "") << std::endl;
    return 0;
}
