#pragma once

#include <array>

/** Every control the chain plays for one block, as plain values (the processor's slot snapshot by
    name, clamped to what the stages take). Each stage makes its Settings from these and the sample
    rate, once per block. */
struct ChainControls
{
    float amount = 0.0f, rate = 1.0f; // glitch amount 0..1, events per second
    float mode = 0.0f;                // glitch mode 0..5 (truncated)
    bool freeze = false, reverse = false, autoTriggerOn = false, autoTriggerBlocked = false;

    float crush = 0.0f; // 0..1
    float pitch = 0.0f; // semitones

    bool filterOn = false;
    float cutoffHz = 1000.0f, resonance = 0.707f, lfoRateHz = 0.5f, lfoDepth = 0.0f, filterType = 0.0f;
    float envelopeAmount = 0.0f;

    std::array<float, 4> bandFrequenciesHz{200.0f, 800.0f, 3000.0f, 8000.0f};
    std::array<float, 4> bandWidths{0.5f, 0.5f, 0.5f, 0.5f};

    float grainMix = 0.0f, grainTimeMs = 250.0f, grainFeedback = 0.3f, grainPitch = 0.0f, grainSpray = 0.2f;

    float pan = 0.0f, panRateHz = 0.0f, panDepth = 0.0f;

    float dryWet = 1.0f;
    float gainDb = 0.0f;
};
