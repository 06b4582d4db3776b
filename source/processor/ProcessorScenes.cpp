/*
 * Publishes edited scene banks and stores the auditioned scene's index, which planScenes reads.
 */
#include "VantorProcessor.h"

void VantorProcessor::setScenes (const SceneBank& bank)
{
    auto constrained = bank;
    constrained.constrain();

    // Compared once constrained, so a bank differing only before that never notifies the host.
    if (constrained == editedScenes)
        return;

    editedScenes = constrained;
    sceneExchange.publish (editedScenes);
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void VantorProcessor::auditionScene (int scene) noexcept
{
    // An index outside the bank, such as numScenes, becomes -1.
    auditionedScene.store (scene >= 0 && scene < SceneBank::numScenes ? scene : -1);
}
