#pragma once

#include "Preset.h"
#include "processor/Parameters.h"

#include <array>

/** The slots as the processor's parameters hold them once a state with these values is restored
    and a block has run (see heldByParameter). The slots without a parameter stay as they are. So
    two sets of slots that give the same values here sound the same, even where a preset stores a
    value between two steps (0.707) and the parameters hold the step (0.71). Any thread. */
inline std::array<float, numSlots> heldSlots (std::array<float, numSlots> slots)
{
    for (const auto& info : parameterTable)
        if (info.slot != noSlot)
            slots[(size_t) info.slot] = heldByParameter (info, slots[(size_t) info.slot]);

    return slots;
}

/** True when the preset is this sound: its slots, as held (above), equal these held slots, and its
    scenes and "Scene" value are these. Any thread. */
inline bool presetSoundsAs (const Preset& preset, const std::array<float, numSlots>& held,
                            const SceneBank& scenes, int scene)
{
    return preset.scene == scene && preset.scenes == scenes && heldSlots (preset.slots) == held;
}
