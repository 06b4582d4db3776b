#pragma once

#include "scenes/Scene.h"

#include <algorithm>

/** Banks of scenes for the state and preset tests. */

/** Every scene and every step set, each to values in range that differ from scene to scene and
    from step to step (and from a fresh bank's), so that a value lost or moved on the way shows. */
inline SceneBank fullSceneBank()
{
    SceneBank bank;
    bank.firstKey = 48;

    for (int s = 0; s < SceneBank::numScenes; ++s)
    {
        auto& scene = bank.scenes[(size_t) s];
        scene.length = 1 + (s * 7 + 3) % Scene::maxSteps;
        scene.stepSize = s % 3;
        scene.swing = (float) s / 16.0f + 0.01f;

        for (int k = 0; k < Scene::maxSteps; ++k)
        {
            auto& step = scene.steps[(size_t) k];
            const auto n = s * Scene::maxSteps + k;
            step.mode = n % 7 - 1;
            step.repeat = (n / 7) % 6;
            step.reverse = n % 2 == 0;
            step.tie = n % 3 == 1;
            step.level = (float) ((n * 37) % 101) / 100.0f + 0.001f * (float) (n % 2);
            step.level = std::min (step.level, 1.0f);

            // Off steps keep a value of their own, so that none is the default step.
            if (step.mode == SceneStep::off && step.repeat == 0 && ! step.reverse && ! step.tie)
                step.tie = true;
        }
    }

    return bank;
}

/** A bank with a few steps in one scene, as a user's first pattern. */
inline SceneBank sparseSceneBank()
{
    SceneBank bank;
    auto& scene = bank.scenes[4];
    scene.length = 8;
    scene.steps[0].mode = 0;
    scene.steps[2].mode = 3;
    scene.steps[2].repeat = 2;
    scene.steps[3].mode = 3;
    scene.steps[3].tie = true;
    scene.steps[6].mode = 1;
    scene.steps[6].reverse = true;
    scene.steps[6].level = 0.5f;
    return bank;
}
