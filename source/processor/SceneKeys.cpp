#include "VantorProcessor.h"

// The scene keys of a block and what the scene player is given: the processor's side of the
// scenes, on the audio thread.

void VantorProcessor::scanSceneKeys (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    // Raw bytes, as the snapshot reads them: a note-on of velocity 0 is a note-off.
    for (const auto event : midi)
    {
        if (event.numBytes < 3)
            continue;

        const auto status = event.data[0] & 0xf0;
        const auto key = (int) event.data[1];
        const auto offset = std::clamp (event.samplePosition, 0, std::max (0, numSamples - 1));

        // All notes off and all sound off (a host's stop, a panic) let go of the held scenes too.
        if (status == 0xb0 && (key == 120 || key == 123))
            scenePlayer.releaseKeys (offset);

        if ((status != 0x90 && status != 0x80) || ! isSceneKey (key))
            continue;

        scenePlayer.keyEvent (offset, key - firstSceneKey, status == 0x90 && event.data[2] > 0);
    }
}

SceneCueSource*
VantorProcessor::planScenes (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                             int numSamples) noexcept
{
    // A position only while the transport runs: a stopped host's scenes run from their triggers.
    ScenePlayer::Position grid;
    auto onGrid = false;

    if (position && position->getIsPlaying())
    {
        const auto ppq = position->getPpqPosition();
        const auto bpm = position->getBpm();

        if (ppq && bpm)
        {
            onGrid = true;
            grid.ppq = *ppq;
            grid.bpm = *bpm;

            if (const auto signature = position->getTimeSignature())
            {
                grid.numerator = signature->numerator;
                grid.denominator = signature->denominator;
            }

            if (const auto barStart = position->getPpqPositionOfLastBarStart())
            {
                grid.hasBarStart = true;
                grid.barStart = *barStart;
            }
        }
    }

    const auto chosen = sceneParam != nullptr ? sceneParam->get() : 0;
    return scenePlayer.beginBlock (*blockScenes, chosen, auditionedScene.load (std::memory_order_relaxed),
                                   onGrid ? &grid : nullptr,
                                   (double) hostBpm.load (std::memory_order_relaxed),
                                   currentSampleRate.load (std::memory_order_relaxed), numSamples);
}
