#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** Everything one kelvane-render run was asked to do. */
struct RenderOptions
{
    juce::File input, output;
    bool toStandardOutput = false; // OUTPUT was "-"
    bool demo = false;             // generate a drum loop as the input and turn every stage on
    int bits = 32;
    int blockSize = 512;
    std::vector<std::pair<juce::String, float>> parameters; // --set ID=VALUE, in order
    std::vector<std::pair<int, float>> slots;               // --slot N=VALUE
    juce::File stateFile, saveStateFile, midiFile, sampleFile;
    juce::String preset;              // --preset NAME|FILE, applied before --set and --slot
    std::vector<double> triggerTimes; // seconds
    int holdMode = -1;                // 0..5, or -1 for none
    int syncDivision = -1;            // 0..4, or -1
    double tempo = 0.0;               // BPM for --sync and --scene
    int scene = -1;                   // --scene: 0..12, or -1 when not given
    double tailSeconds = 0.0;
    std::optional<juce::int64> seed;
    bool showHelp = false;
    bool listPresets = false;
};

/** One command-line argument as a string, or nothing when its bytes are not valid UTF-8 (the
    framework's strings would read past the end of such text). */
std::optional<juce::String> argumentFromUtf8 (const char* bytes, size_t length);

/** Parses the command line (without the program name). Returns the options, or an error
    message for the user. */
std::pair<std::optional<RenderOptions>, juce::String> parseRenderOptions (const juce::StringArray& args);

/** The --help text: every option and every parameter with its range and default. */
juce::String renderHelpText();
