#include "VantorProcessor.h"

void VantorProcessor::takeSnapshot (const juce::MidiBuffer& midi) noexcept
{
    // The parameters, or the set of a restore that is assigning them: read whole, or, when
    // restores moved on meanwhile (three times running), the last block's values again.
    std::array<float, numSlots> base;

    // Before the parameters are read: a learned controller's value that the message thread has
    // assigned to its parameter since is played from the parameter from now on.
    midiLearn.beginBlock();

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto before = restoreSequence.load (std::memory_order_acquire);
        const auto restoreAssigning = (before & 3u) == 2u;

        if (restoreAssigning)
            for (size_t k = 0; k < base.size(); ++k)
                base[k] = restoredSlots[k].load (std::memory_order_acquire);
        else
            readParameters (base);

        // Every value above was loaded with acquire (the parameters' too): a value that a restore
        // wrote after it moved the count on brings that count with it, so the count read here
        // cannot be the one read before.
        const auto after = restoreSequence.load (std::memory_order_relaxed);

        // Read whole when nothing moved, or when what moved did not touch what was read: a restore
        // that only began writing its set assigned no parameter yet, and one that finished
        // assigning leaves its set as it was until the next one begins.
        const auto whole = after == before || (after == before + 1u && (before & 3u) == 0u) ||
                           (after == before + 2u && restoreAssigning);

        if (whole)
        {
            baseSlots = base;
            break;
        }
    }

    blockSlots = baseSlots;

    // The "Sync" parameter and syncDivision agree: a change of the parameter (the host's
    // automation, the window's bar) sets the division; a division stored without it (the renderer,
    // a test) holds until the parameter changes.
    if (syncParam != nullptr)
    {
        // A host can hand the parameter NaN, which the framework keeps and rounds to any index at
        // all: outside the choices it means off.
        const auto index = syncParam->getIndex();
        const auto choice = index >= 0 && index < syncParam->choices.size() ? index : 0;

        if (choice != lastSyncChoice)
        {
            lastSyncChoice = choice;
            syncDivision.store (choice - 1, std::memory_order_relaxed);
        }
    }

    const auto division = syncDivision.load (std::memory_order_relaxed);
    const auto bpm = hostBpm.load (std::memory_order_relaxed);

    if (division >= 0 && division < (int) syncDivisionFactors.size() && bpm > 0.0f)
        blockSlots[Slot::rate] = bpm / 60.0f * syncDivisionFactors[(size_t) division];

    // Learned controllers' values still on their way to their parameters, then this block's MIDI.
    midiLearn.holdValues (blockSlots);
    applyMidi (midi);

    // Every value in the stages' ranges, whatever wrote it: a parameter's range for the slots with
    // one, and for the rate the range the tempo sync can reach (a tempo of 7500 BPM at 1/32).
    constexpr float highestRate = 1000.0f;

    for (const auto& info : parameterTable)
    {
        if (info.slot == noSlot)
            continue;

        auto& v = blockSlots[(size_t) info.slot];
        const auto highest = info.slot == Slot::rate ? highestRate : info.maxValue;
        const auto lowest = info.slot == Slot::rate ? 0.0f : info.minValue;
        v = v == v ? juce::jlimit (lowest, highest, v) : info.defaultValue;

        // The table holds what the block plays for the slots with a parameter (the next block
        // reads the parameters again); the others keep what was written to them.
        slotValues[(size_t) info.slot].store (v, std::memory_order_relaxed);
    }
}

void VantorProcessor::applyMidi (const juce::MidiBuffer& midi) noexcept
{
    // Raw bytes: building MidiMessage objects could allocate for long system-exclusive events.
    for (const auto event : midi)
    {
        if (event.numBytes < 3)
            continue;

        const auto status = event.data[0] & 0xf0;
        const auto data1 = event.data[1];
        const auto data2 = event.data[2];

        if (status == 0x90 && data2 > 0)
        {
            if (! isSceneKey (data1))
                triggerRequested.store (true);
        }
        else if (status == 0xb0)
        {
            playController (data1, data2);
        }
    }
}

ChainControls VantorProcessor::controlsFrom (const std::array<float, numSlots>& slots) noexcept
{
    const auto slot = [&slots] (int k) { return slots[(size_t) k]; };
    ChainControls c;
    c.amount = slot (Slot::amount);
    c.rate = slot (Slot::rate);
    c.mode = (float) glitchModeFrom (slot (Slot::mode));
    c.freeze = slot (Slot::freeze) > 0.5f;
    c.reverse = slot (Slot::reverse) > 0.5f;
    c.autoTriggerOn = slot (Slot::autoTriggerOn) > 0.5f;
    c.autoTriggerBlocked = slot (Slot::autoTriggerBlock) > 0.5f;
    c.crush = slot (Slot::crush);
    c.pitch = slot (Slot::pitch);
    c.filterOn = slot (Slot::filterOn) > 0.5f;
    c.cutoffHz = slot (Slot::cutoff);
    c.resonance = slot (Slot::resonance);
    c.lfoRateHz = slot (Slot::lfoRate);
    c.lfoDepth = slot (Slot::lfoDepth);
    c.filterType = slot (Slot::filterType);
    c.envelopeAmount = slot (Slot::envelopeAmount);

    for (size_t b = 0; b < c.bandWidths.size(); ++b)
    {
        c.bandFrequenciesHz[b] = slot (Slot::bandFreq1 + (int) b);
        c.bandWidths[b] = slot (Slot::bandWidth1 + (int) b);
    }

    c.grainMix = slot (Slot::grainMix);
    c.grainTimeMs = slot (Slot::grainTime);
    c.grainFeedback = slot (Slot::grainFeedback);
    c.grainPitch = slot (Slot::grainPitch);
    c.grainSpray = slot (Slot::grainSpray);
    c.pan = slot (Slot::pan);
    c.panRateHz = slot (Slot::panRate);
    c.panDepth = slot (Slot::panDepth);
    c.dryWet = slot (Slot::dryWet);
    c.gainDb = slot (Slot::gain);
    return c;
}
