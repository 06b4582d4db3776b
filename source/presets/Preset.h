#pragma once

#include "processor/Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <utility>

/**
    A preset: a name, a one-line description and a complete Kelvane state (all 36 slots). On disk
    it is readable text, an XML document whose one child is the processor's own saved-state element:

        <KelvanePreset name="..." description="...">
          <VantorState p0="..." ... p35="..."/>
        </KelvanePreset>

    so restoring a preset is exactly the processor's setStateInformation on stateBlob().
*/
struct Preset
{
    juce::String name, description;
    std::array<float, numSlots> slots {};

    /** The processor's saved-state blob for these slots (the framework's XML envelope). */
    juce::MemoryBlock stateBlob() const;

    /** The preset as the text of its file. */
    juce::String toText() const;

    /** A preset holding a processor's saved state. Fails on a blob that is not a complete state
        (every slot present and a finite number). */
    static std::pair<std::optional<Preset>, juce::String> fromState (const juce::String& name, const juce::String& description,
                                                                     const juce::MemoryBlock& state);

    /** Reads preset text; on failure, says what is wrong with it. */
    static std::pair<std::optional<Preset>, juce::String> fromText (const juce::String& text);

    /** Reads the bytes of a preset file: UTF-8 preset text, or a failure. */
    static std::pair<std::optional<Preset>, juce::String> fromBytes (const void* data, size_t size);

    /** Reads a preset file; on failure, says why in words for the user. Message thread. */
    static std::pair<std::optional<Preset>, juce::String> fromFile (const juce::File& file);

    bool operator== (const Preset& other) const;
};

/** A name a preset may have: not empty, at most 64 characters, no control characters and none of
    / \ : * ? " < > | (it names a file too). */
bool isValidPresetName (const juce::String& name);
