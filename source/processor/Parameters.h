#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** How a host parameter is represented. */
enum class ParameterKind
{
    floating, // AudioParameterFloat, linear, 0.01 step
    integer,  // AudioParameterInt, step 1
    toggle,   // AudioParameterBool
    choice    // AudioParameterChoice over choiceNames, index 0 first
};

/** How a control's travel (0..1: a knob's position, a MIDI controller's value over 127) maps onto a
    parameter's range. */
enum class Taper
{
    linear,     // minimum + (maximum - minimum) × travel
    logarithmic // minimum × (maximum / minimum)^travel: equal steps per decade
};

/** How the window's read-out under a knob writes its value after the prefix. */
enum class ReadOutFormat
{
    none,
    percent,   // "25%"
    rate,      // "0.50 Hz", "2.5 Hz", "10 Hz"
    frequency, // "999", "1.0k", "20.0k"
    decimals,  // the value with `decimals` places, then the suffix
    filterType // "LPF", "HPF", "BPF" by thirds
};

/** One host parameter: what the host sees, the slot it is copied into at every block start, and
    how the window and MIDI controllers reach it. */
struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minValue, maxValue, defaultValue;
    int slot;

    // The window's knob (none for the switches and the mode, which are buttons): its label, its
    // tooltip (or none), its taper, and whether a drag of it is a change gesture on the parameter.
    const char* knobLabel = nullptr;
    const char* tooltip = nullptr;
    Taper taper = Taper::linear;
    bool gesture = false;

    // The read-out under the knob: its index in the window's row of read-outs (-1: none), its
    // prefix and its format.
    int readOut = -1;
    const char* readOutPrefix = "";
    ReadOutFormat readOutFormat = ReadOutFormat::none;
    int decimals = 0;
    const char* readOutSuffix = "";

    // The MIDI controller that plays the parameter for one block (-1: none), over its taper.
    int midiController = -1;

    // A choice's names, in index order.
    const char* const* choiceNames = nullptr;
    int numChoices = 0;
};

/** The slot of a parameter that has none: the tempo sync's division lives in the processor's
    syncDivision, which the window and the renderer also write. */
inline constexpr int noSlot = -1;

/** The tempo sync's choices: off, then the divisions of syncDivision 0..4. */
inline constexpr const char* syncChoiceNames[] = {"Off", "1/2", "1/4", "1/8", "1/16", "1/32"};

/** The host parameters in host order: the 31 of the first release, then each one added since, in
    the order they were added. The order, IDs, names and ranges are the plug-in's public interface:
    hosts save automation and projects by them, so a row is only ever added at the end. */
inline constexpr int firstReleaseParameters = 31;

inline constexpr std::array<ParameterInfo, 35> parameterTable{{
    // id, name, kind, min, max, default, slot; knob, tooltip, taper, gesture; read-out; controller
    {"amount", "Amount", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 0, "AMOUNT",
     "Intensity of the glitch effect.", Taper::linear, true, 0, "Intensity: ", ReadOutFormat::percent, 0, "",
     1},
    {"rate", "Rate", ParameterKind::floating, 0.1f, 10.0f, 1.0f, 1, "RATE", "How often glitch events fire.",
     Taper::logarithmic, true, 1, "Speed: ", ReadOutFormat::rate, 0, "", 74},
    {"crush", "Crush", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 2, "BIT CRUSH",
     "Bit reduction for digital grit.", Taper::linear, true, 2, "Crush: ", ReadOutFormat::percent},
    {"pitch", "Pitch", ParameterKind::floating, -12.0f, 12.0f, 0.0f, 3, "PITCH",
     "Granular pitch shift in semitones.", Taper::linear, true, 3, "Pitch: ", ReadOutFormat::decimals, 1,
     " st"},
    {"drywet", "Dry/Wet", ParameterKind::floating, 0.0f, 1.0f, 1.0f, 19, "DRY/WET",
     "Blend between dry input and processed signal.", Taper::linear, true, -1, "", ReadOutFormat::none, 0, "",
     7},
    {"gain", "Gain", ParameterKind::floating, -40.0f, 40.0f, 0.0f, 17, "MASTER", nullptr, Taper::linear, true,
     17, "Master: ", ReadOutFormat::decimals, 1, " dB"},
    {"mode", "Mode", ParameterKind::integer, 0.0f, 5.0f, 0.0f, 18},
    {"freeze", "Freeze", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 20},
    {"reverse", "Reverse", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 21},
    {"sfreq1", "Low Freq", ParameterKind::floating, 20.0f, 20000.0f, 200.0f, 4, "LOW FREQ",
     "LOW side-EQ band frequency.", Taper::linear, false, 4, "LOW F: ", ReadOutFormat::frequency},
    {"sfreq2", "Mid Freq", ParameterKind::floating, 20.0f, 20000.0f, 800.0f, 5, "MID FREQ",
     "MID side-EQ band frequency.", Taper::linear, false, 6, "MID F: ", ReadOutFormat::frequency},
    {"sfreq3", "High Freq", ParameterKind::floating, 20.0f, 20000.0f, 3000.0f, 6, "HIGH FREQ",
     "HIGH side-EQ band frequency.", Taper::linear, false, 8, "HIGH F: ", ReadOutFormat::frequency},
    {"sfreq4", "Air Freq", ParameterKind::floating, 20.0f, 20000.0f, 8000.0f, 7, "AIR FREQ",
     "AIR side-EQ band frequency.", Taper::linear, false, 10, "AIR F: ", ReadOutFormat::frequency},
    {"swid1", "Low Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 8, "LOW WIDTH", "LOW stereo width.",
     Taper::linear, false, 5, "LOW W: ", ReadOutFormat::decimals, 2},
    {"swid2", "Mid Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 9, "MID WIDTH", "MID stereo width.",
     Taper::linear, false, 7, "MID W: ", ReadOutFormat::decimals, 2},
    {"swid3", "High Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 10, "HIGH WIDTH", "HIGH stereo width.",
     Taper::linear, false, 9, "HIGH W: ", ReadOutFormat::decimals, 2},
    {"swid4", "Air Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 11, "AIR WIDTH", "AIR stereo width.",
     Taper::linear, false, 11, "AIR W: ", ReadOutFormat::decimals, 2},
    {"mfreq", "Filter Cutoff", ParameterKind::floating, 20.0f, 20000.0f, 1000.0f, 12, "CUTOFF", nullptr,
     Taper::linear, false, 12, "Cutoff: ", ReadOutFormat::frequency},
    {"mres", "Filter Reso", ParameterKind::floating, 0.1f, 10.0f, 0.707f, 13, "RESONANCE", nullptr,
     Taper::linear, false, 13, "Res: ", ReadOutFormat::decimals, 2},
    {"mlfo", "Filter LFO", ParameterKind::floating, 0.1f, 10.0f, 0.5f, 14, "LFO FREQ", nullptr, Taper::linear,
     false, 14, "LFO: ", ReadOutFormat::decimals, 2, " Hz"},
    {"mdepth", "Filter Depth", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 15, "DEPTH", nullptr, Taper::linear,
     false, 15, "Depth: ", ReadOutFormat::percent},
    {"mtype", "Filter Mode", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 16, "MODE", nullptr, Taper::linear,
     false, 16, "Mode: ", ReadOutFormat::filterType},
    {"menv", "Filter Env", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 35, "ENV FOLLOW", nullptr,
     Taper::linear, false, 18, "Env: ", ReadOutFormat::percent},
    {"gmix", "Grain Mix", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 23, "GRAIN MIX",
     "Grain delay dry/wet mix."},
    {"gtime", "Grain Time", ParameterKind::floating, 10.0f, 1000.0f, 250.0f, 24, "TIME",
     "Grain delay time in milliseconds."},
    {"gfb", "Grain Fbk", ParameterKind::floating, 0.0f, 0.95f, 0.3f, 25, "FEEDBACK",
     "Grain delay feedback amount."},
    {"gpitch", "Grain Pitch", ParameterKind::floating, -12.0f, 12.0f, 0.0f, 26, "GR PITCH",
     "Transpose the delayed grains in semitones."},
    {"gspray", "Grain Spray", ParameterKind::floating, 0.0f, 1.0f, 0.2f, 27, "SPRAY",
     "Randomize grain positions for a diffuse cloud."},
    {"pan", "Pan", ParameterKind::floating, -1.0f, 1.0f, 0.0f, 28, "PAN", "Manual stereo pan position."},
    {"panrate", "Auto Pan Rate", ParameterKind::floating, 0.0f, 10.0f, 0.0f, 29, "AUTO RATE",
     "Auto-pan LFO speed."},
    {"pandep", "Auto Pan Depth", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 30, "AUTO DEPTH",
     "Auto-pan depth (0 = off)."},

    // Added since: the window's switches, for hosts to automate.
    {"filter", "Filter", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 33},
    {"autotrig", "Auto Trigger", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 34},
    {"sync", "Sync", ParameterKind::choice, 0.0f, 5.0f, 0.0f, noSlot, nullptr, nullptr, Taper::linear, false,
     -1, "", ReadOutFormat::none, 0, "", -1, syncChoiceNames, 6},
    // The glitch scene that plays: 0 none, 1..12 the instance's scenes.
    {"scene", "Scene", ParameterKind::integer, 0.0f, 12.0f, 0.0f, noSlot},
}};

inline constexpr int numSlots = 36;

/** The row of the parameter bound to a slot, or null for the slots without one. */
inline constexpr const ParameterInfo* parameterForSlot (int slot) noexcept
{
    for (const auto& info : parameterTable)
        if (info.slot == slot && slot != noSlot)
            return &info;

    return nullptr;
}

/** The parameter each MIDI controller number 0..127 plays, or null. */
inline constexpr std::array<const ParameterInfo*, 128> controllerParameters = []
{
    std::array<const ParameterInfo*, 128> parameters{};

    for (const auto& info : parameterTable)
        if (info.midiController >= 0 && info.midiController < 128)
            parameters[(size_t) info.midiController] = &info;

    return parameters;
}();

/** A parameter's plain value for a control's travel 0..1, over its taper. */
inline float plainFromTravel (const ParameterInfo& info, float travel) noexcept
{
    if (info.taper == Taper::logarithmic)
        return info.minValue * std::pow (info.maxValue / info.minValue, travel);

    return info.minValue + (info.maxValue - info.minValue) * travel;
}

/** Slot values of a fresh processor. Bound slots hold their parameter's default; 22 and 34 are the
    auto-trigger block and on switches, 31 and 32 are reserved (saved and restored only), 33 is the
    filter switch. */
inline constexpr std::array<float, numSlots> initialSlotValues = []
{
    std::array<float, numSlots> slots{};
    slots[31] = 60.0f;

    for (const auto& info : parameterTable)
        if (info.slot != noSlot)
            slots[(size_t) info.slot] = info.defaultValue;

    return slots;
}();

/** v truncated toward zero as a cast to int does, for every float: values beyond int's range
    saturate and NaN gives 0, where the bare cast would be undefined. */
inline constexpr int truncateToInt (float v) noexcept
{
    constexpr float limit = 2147483520.0f; // the largest float below 2^31
    return v >= limit ? (int) limit : v <= -limit ? -(int) limit : v == v ? (int) v : 0;
}

/** The glitch mode 0..5 a slot value selects: truncated toward zero, then clamped. */
inline constexpr int glitchModeFrom (float value) noexcept
{
    const auto mode = truncateToInt (value);
    return mode < 0 ? 0 : mode > 5 ? 5 : mode;
}

/** Slot indices the processor and the editor address by name. */
namespace Slot
{
inline constexpr int amount = 0, rate = 1, crush = 2, pitch = 3, bandFreq1 = 4, bandWidth1 = 8, cutoff = 12,
                     resonance = 13, lfoRate = 14, lfoDepth = 15, filterType = 16, gain = 17, mode = 18,
                     dryWet = 19, freeze = 20, reverse = 21, autoTriggerBlock = 22, grainMix = 23,
                     grainTime = 24, grainFeedback = 25, grainPitch = 26, grainSpray = 27, pan = 28,
                     panRate = 29, panDepth = 30, filterOn = 33, autoTriggerOn = 34, envelopeAmount = 35;
}

/** What the framework's parameter of this row holds once assigned `value` (a float snapped to the
    range and its 0.01 step, normalised and snapped again on the way back; the mode truncated to
    0..5; a switch 1 above 0.5, else 0). A choice and the scene have no slot and keep the value. */
inline float heldByParameter (const ParameterInfo& info, float value)
{
    switch (info.kind)
    {
        case ParameterKind::integer:
            return info.slot != noSlot ? (float) glitchModeFrom (value) : value;
        case ParameterKind::toggle:
            return value > 0.5f ? 1.0f : 0.0f;
        case ParameterKind::floating:
        {
            const juce::NormalisableRange<float> range (info.minValue, info.maxValue, 0.01f);
            const auto normalised =
                juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value)));
            return range.snapToLegalValue (range.convertFrom0to1 (normalised));
        }
        case ParameterKind::choice:
            break;
    }

    return value;
}
