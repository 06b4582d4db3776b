#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/**
    The inputs a user or a host controls, each as one function over arbitrary bytes. libFuzzer
    drives them in the fuzz executables; the test suite replays the seed corpora and every input
    that once found a fault through the same functions. Each returns false when it saw a fault
    that is not a crash (non-finite output); crashes and undefined behaviour are the sanitizers'.
*/
namespace fuzz
{
/** setStateInformation on the bytes, then a saved-state round trip and a processed block. */
bool restoreState (const std::uint8_t* data, std::size_t size);

/** The bytes as an audio file (its first byte picks .wav, .aiff, .flac or .ogg), loaded as the
    dropped sample and played for a block. */
bool loadSample (const std::uint8_t* data, std::size_t size);

/** The bytes as a script of host calls: parameter values (any float: NaN, infinities, denormals,
    far out of range), slot writes, MIDI bytes, tempo, trigger and hold flags, and blocks of 0 to
    4096 samples; every block's output must stay finite. */
bool processBlocks (const std::uint8_t* data, std::size_t size);

/** The bytes, split at zero bytes, as kelvane-render's command line. */
bool parseCommandLine (const std::uint8_t* data, std::size_t size);

/** The bytes as a preset file; a preset read from them must write back to itself and restore
    exactly its slots into the processor, which then processes a finite block. */
bool readPreset (const std::uint8_t* data, std::size_t size);

/** Writes small valid inputs for each target into folder/<target>/. */
void writeSeedCorpora (const juce::File& folder);

/** The targets by name, as the corpus folders and the fuzz executables are named. */
struct Target
{
    const char* name;
    bool (*run) (const std::uint8_t*, std::size_t);
};

inline constexpr Target targets[] = {
    {"state", restoreState},   {"sample", loadSample}, {"process", processBlocks},
    {"cli", parseCommandLine}, {"preset", readPreset},
};
} // namespace fuzz
