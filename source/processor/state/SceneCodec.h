#pragma once

#include "scenes/Scene.h"

#include <juce_core/juce_core.h>

/**
    The scenes as the saved state's extension ("KelvaneExtension", version 1) keeps them, for the
    processor, the presets and the renderer alike.

    Two optional children of the extension, written only while they differ from a fresh
    processor's, so that a state without scenes is byte for byte what it was before scenes:

        <Scenes firstKey="36">
          <Scene index="0" length="16" size="1" swing="0.0">
            <Step index="0" mode="0" repeat="2" reverse="1" tie="1" level="0.5"/>
          </Scene>
        </Scenes>
        <SceneParameter value="3"/>

    Only the scenes that differ from an empty one are written, and of those only the steps that
    differ from an off step; a step's repeat, reverse, tie and level only where they differ from a
    step's defaults. The version stays 1: these are new optional children that an older reader
    leaves alone, and no child the extension already had changes its meaning. A later change that
    does must raise the version.

    Reading is forgiving, as states from hosts and hand-edited presets need: a missing or unreadable
    value takes its default, a scene or step without a usable index is left out, and the bank is
    brought into range (SceneBank::constrain) afterwards. Any thread.
*/
namespace SceneCodec
{
inline constexpr const char* scenesTag = "Scenes";
inline constexpr const char* sceneTag = "Scene";
inline constexpr const char* stepTag = "Step";
inline constexpr const char* sceneParameterTag = "SceneParameter";

/** The "Scene" parameter's values: 0 none, 1..12 the scene played. */
inline constexpr int highestSceneValue = SceneBank::numScenes;

/** The most elements a full bank writes: the bank's, each scene's and each step's. */
inline constexpr int mostBankElements = 1 + SceneBank::numScenes * (1 + Scene::maxSteps);

/** The "Scenes" element for a bank, or null for a bank that equals a fresh one. */
std::unique_ptr<juce::XmlElement> toElement (const SceneBank& bank);

/** The bank a "Scenes" element holds (a fresh bank for null), in range. */
SceneBank fromElement (const juce::XmlElement* scenes);

/** Adds the bank and the "Scene" parameter's value to an extension element, each only where it
    differs from a fresh processor's (an empty bank, 0). */
void addTo (juce::XmlElement& extension, const SceneBank& bank, int sceneValue);

/** The bank an extension holds: a fresh (empty) one when there is no extension or no bank in it. */
SceneBank bankOf (const juce::XmlElement* extension);

/** The "Scene" parameter's value an extension holds, 0..12: 0 when there is none or it is not a
    number, the nearest end for one out of range. */
int sceneValueOf (const juce::XmlElement* extension);
} // namespace SceneCodec
