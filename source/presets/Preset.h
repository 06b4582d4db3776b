#pragma once

#include "processor/Parameters.h"
#include "scenes/Scene.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <utility>

/**
    A preset: a name, a one-line description and a whole sound: all 36 slots, the scenes and the
    "Scene" parameter's value. On disk it is readable text, an XML document whose one child is the
    processor's own saved-state element:

        <KelvanePreset name="..." description="...">
          <VantorState p0="..." ... p35="...">
            <KelvaneExtension version="1"><Scenes ...>...</Scenes></KelvaneExtension>
          </VantorState>
        </KelvanePreset>

    the extension there only when the preset has scenes or a "Scene" value (so a preset without
    them is the text it always was), so restoring a preset is the processor's applyPreset on
    stateBlob(). The tempo sync is the performance's, not the sound's: a preset keeps none.
*/
struct Preset
{
    juce::String name, description;
    std::array<float, numSlots> slots{};
    SceneBank scenes{};
    int scene = 0; // the "Scene" parameter: 0 none, 1..12

    /** The processor's saved-state blob for these slots (the framework's XML envelope). */
    juce::MemoryBlock stateBlob() const;

    /** The preset as the text of its file. */
    juce::String toText() const;

    /** A preset holding a processor's saved state: its slots, scenes and "Scene" value. Fails on
        a blob that is not a complete state (every slot present and a finite number). */
    static std::pair<std::optional<Preset>, juce::String>
    fromState (const juce::String& name, const juce::String& description, const juce::MemoryBlock& state);

    /** Reads preset text; on failure, says what is wrong with it. */
    static std::pair<std::optional<Preset>, juce::String> fromText (const juce::String& text);

    /** Reads the bytes of a preset file: UTF-8 preset text, or a failure. */
    static std::pair<std::optional<Preset>, juce::String> fromBytes (const void* data, size_t size);

    /** Reads a preset file; on failure, says why in words for the user. Message thread. */
    static std::pair<std::optional<Preset>, juce::String> fromFile (const juce::File& file);

    bool operator== (const Preset& other) const;
};

/** Why a preset may not have this name, in words for the user; empty when it may. A name has 1
    to 64 characters and no white space at either end; it names a file too, so none of
    / \ : * ? " < > |, no control or invisible characters (they would let two names that look
    the same differ), not a Windows device name (CON, NUL, COM1, ... with or without an
    extension), not starting with '.' (a hidden file) and short enough for the file system. */
juce::String presetNameProblem (const juce::String& name);

/** A name a preset read from a file may have: the rules above up to the invisible characters.
    (Files written before the rest of them keep their names.) */
bool isReadablePresetName (const juce::String& name);

/** True when presetNameProblem finds nothing. */
bool isValidPresetName (const juce::String& name);

/** The name as it looks: letter case, invisible characters, runs of spaces and characters that
    are drawn alike (I, l and 1; O and 0; Latin, Greek and Cyrillic capitals of one shape; the
    full-width forms) folded, so that two names that read the same on screen give the same text. */
juce::String lookOfPresetName (const juce::String& name);
