/*
 * Range limits, key lookup and equality for a bank of scenes: constrain() repairs values in place,
 * while the const queries work on the fields as they stand and change nothing.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
int within (int value, int low, int high) noexcept
{
    return std::clamp (value, low, high);
}

float within (float value, float low, float high, float otherwise) noexcept
{
    // std::clamp would hand NaN back, as every comparison with it is false; infinities take the
    // fallback too, not the nearest end.
    return std::isfinite (value) ? std::clamp (value, low, high) : otherwise;
}
} // namespace

bool SceneStep::operator== (const SceneStep& other) const noexcept
{
    return mode == other.mode && repeat == other.repeat && reverse == other.reverse && tie == other.tie &&
           level == other.level;
}

bool Scene::hasSteps() const noexcept
{
    // Limited here as well, so an unconstrained length cannot take the search outside the array; 0
    // still checks the first step.
    const auto playing = std::clamp (length, 1, maxSteps);
    return std::any_of (steps.begin(), steps.begin() + playing, [] (const SceneStep& s) { return s.isOn(); });
}

bool Scene::operator== (const Scene& other) const noexcept
{
    // Steps beyond length count too, so two scenes that play alike can differ.
    return length == other.length && stepSize == other.stepSize && swing == other.swing &&
           steps == other.steps;
}

bool SceneBank::anyHasSteps() const noexcept
{
    return std::any_of (scenes.begin(), scenes.end(), [] (const Scene& s) { return s.hasSteps(); });
}

int SceneBank::sceneForKey (int key) const noexcept
{
    const auto index = key - firstKey;
    // With firstKey 36 and twelve scenes, key 47 gives 11 and key 48 gives -1.
    return index >= 0 && index < numScenes ? index : -1;
}

void SceneBank::constrain() noexcept
{
    firstKey = within (firstKey, 0, highestFirstKey);

    for (auto& scene : scenes)
    {
        scene.length = within (scene.length, 1, Scene::maxSteps);
        scene.stepSize = within (scene.stepSize, 0, (int) sceneStepBeats.size() - 1);
        scene.swing = within (scene.swing, 0.0f, Scene::maxSwing, 0.0f);

        for (auto& step : scene.steps)
        {
            step.mode = within (step.mode, SceneStep::off, 5);
            step.repeat = within (step.repeat, 0, (int) sceneRepeatDivisions.size() - 1);
            // An unreadable level becomes full, whereas unreadable swing becomes none.
            step.level = within (step.level, 0.0f, 1.0f, 1.0f);
        }
    }
}

bool SceneBank::operator== (const SceneBank& other) const noexcept
{
    return firstKey == other.firstKey && scenes == other.scenes;
}
