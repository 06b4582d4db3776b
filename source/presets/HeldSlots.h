#pragma once

#include "processor/Parameters.h"

#include <juce_core/juce_core.h>

#include <array>

/** The slots as the processor's parameters hold them once a state with these values is restored
    and a block has run: each float snapped to its parameter's range and 0.01 step, the mode
    truncated to 0..5, the switches 0 or 1. The slots without a parameter stay as they are. So two
    sets of slots that give the same values here sound the same, even where a preset stores a
    value between two steps (0.707) and the parameters hold the step (0.71). Any thread. */
inline std::array<float, numSlots> heldSlots (std::array<float, numSlots> slots)
{
    for (const auto& info : parameterTable)
    {
        if (info.slot == noSlot)
            continue;

        auto& v = slots[(size_t) info.slot];

        switch (info.kind)
        {
            case ParameterKind::choice:
                break;
            case ParameterKind::integer:
                v = (float) glitchModeFrom (v);
                break;
            case ParameterKind::toggle:
                v = v > 0.5f ? 1.0f : 0.0f;
                break;
            case ParameterKind::floating:
            {
                // The framework's float parameter: snapped, normalised, and snapped again on the way back.
                const juce::NormalisableRange<float> range (info.minValue, info.maxValue, 0.01f);
                const auto normalised =
                    juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (v)));
                v = range.snapToLegalValue (range.convertFrom0to1 (normalised));
                break;
            }
        }
    }

    return slots;
}
