#pragma once

#include <array>

/** How a host parameter is represented. */
enum class ParameterKind
{
    floating, // AudioParameterFloat, linear, 0.01 step
    integer,  // AudioParameterInt, step 1
    toggle    // AudioParameterBool
};

/** One host parameter and the slot it is copied into at every block start. */
struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minValue, maxValue, defaultValue;
    int slot;
};

/** The 31 host parameters in host order. The order, IDs, names and ranges are the plug-in's public
    interface: hosts save automation and projects by them. */
inline constexpr std::array<ParameterInfo, 31> parameterTable { {
    { "amount", "Amount", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 0 },
    { "rate", "Rate", ParameterKind::floating, 0.1f, 10.0f, 1.0f, 1 },
    { "crush", "Crush", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 2 },
    { "pitch", "Pitch", ParameterKind::floating, -12.0f, 12.0f, 0.0f, 3 },
    { "drywet", "Dry/Wet", ParameterKind::floating, 0.0f, 1.0f, 1.0f, 19 },
    { "gain", "Gain", ParameterKind::floating, -40.0f, 40.0f, 0.0f, 17 },
    { "mode", "Mode", ParameterKind::integer, 0.0f, 5.0f, 0.0f, 18 },
    { "freeze", "Freeze", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 20 },
    { "reverse", "Reverse", ParameterKind::toggle, 0.0f, 1.0f, 0.0f, 21 },
    { "sfreq1", "Low Freq", ParameterKind::floating, 20.0f, 20000.0f, 200.0f, 4 },
    { "sfreq2", "Mid Freq", ParameterKind::floating, 20.0f, 20000.0f, 800.0f, 5 },
    { "sfreq3", "High Freq", ParameterKind::floating, 20.0f, 20000.0f, 3000.0f, 6 },
    { "sfreq4", "Air Freq", ParameterKind::floating, 20.0f, 20000.0f, 8000.0f, 7 },
    { "swid1", "Low Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 8 },
    { "swid2", "Mid Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 9 },
    { "swid3", "High Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 10 },
    { "swid4", "Air Width", ParameterKind::floating, 0.0f, 1.0f, 0.5f, 11 },
    { "mfreq", "Filter Cutoff", ParameterKind::floating, 20.0f, 20000.0f, 1000.0f, 12 },
    { "mres", "Filter Reso", ParameterKind::floating, 0.1f, 10.0f, 0.707f, 13 },
    { "mlfo", "Filter LFO", ParameterKind::floating, 0.1f, 10.0f, 0.5f, 14 },
    { "mdepth", "Filter Depth", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 15 },
    { "mtype", "Filter Mode", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 16 },
    { "menv", "Filter Env", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 35 },
    { "gmix", "Grain Mix", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 23 },
    { "gtime", "Grain Time", ParameterKind::floating, 10.0f, 1000.0f, 250.0f, 24 },
    { "gfb", "Grain Fbk", ParameterKind::floating, 0.0f, 0.95f, 0.3f, 25 },
    { "gpitch", "Grain Pitch", ParameterKind::floating, -12.0f, 12.0f, 0.0f, 26 },
    { "gspray", "Grain Spray", ParameterKind::floating, 0.0f, 1.0f, 0.2f, 27 },
    { "pan", "Pan", ParameterKind::floating, -1.0f, 1.0f, 0.0f, 28 },
    { "panrate", "Auto Pan Rate", ParameterKind::floating, 0.0f, 10.0f, 0.0f, 29 },
    { "pandep", "Auto Pan Depth", ParameterKind::floating, 0.0f, 1.0f, 0.0f, 30 },
} };

inline constexpr int numSlots = 36;

/** Slot values of a fresh processor. Bound slots hold their parameter's default; 22 and 34 are the
    auto-trigger block and on switches, 31 and 32 are reserved (saved and restored only), 33 is the
    filter switch. */
inline constexpr std::array<float, numSlots> initialSlotValues {
    0.0f,    1.0f,    0.0f, 0.0f,                       // amount, rate, crush, pitch
    200.0f,  800.0f,  3000.0f, 8000.0f,                 // band frequencies
    0.5f,    0.5f,    0.5f, 0.5f,                       // band widths
    1000.0f, 0.707f,  0.5f, 0.0f, 0.0f,                 // cutoff, resonance, LFO, depth, filter type
    0.0f,    0.0f,    1.0f, 0.0f, 0.0f,                 // gain, mode, dry/wet, freeze, reverse
    0.0f,                                               // auto-trigger block
    0.0f,    250.0f,  0.3f, 0.0f, 0.2f,                 // grain mix, time, feedback, pitch, spray
    0.0f,    0.0f,    0.0f,                             // pan, auto-pan rate, depth
    60.0f,   0.0f,                                      // reserved
    0.0f,    0.0f,                                      // filter switch, auto-trigger on
    0.0f                                                // envelope amount
};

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
