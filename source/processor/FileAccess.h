#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <utility>

/**
    Reading and replacing the files a user names (presets, saved states, MIDI and audio files).
    The framework's loadFileAsData reads whatever the path opens, a device (/dev/zero) until memory
    runs out and a named pipe for ever, and says nothing of why a read failed; its replaceWithText
    and replaceWithData ignore the result of the write and rename a short temporary file over the
    target (a full disk leaves a 0-byte file where the old one was). These do both with checks.
    Message thread (or any one thread at a time per file).
*/
namespace fileAccess
{
/** What a file holds, for the messages: "a preset", "a saved state", "a MIDI file". */
struct Format
{
    const char* description; // "a preset"
    juce::int64 largestSize; // bytes
};

inline constexpr Format presetFormat{"a preset", 256 * 1024};
inline constexpr Format stateFormat{"a saved state", 256 * 1024};
inline constexpr Format midiFormat{"a MIDI file", 16 * 1024 * 1024};

/** Why the path cannot be read as a regular file (links followed), in words for the user, with
    the path as shown: "File not found: X", "Cannot read X: permission denied", "Cannot read X: it
    is a named pipe", ... Empty when it can be opened for reading. */
juce::String readProblem (const juce::File& file, const juce::String& shownAs);

/** The whole content of a regular file (links followed) of at most format.largestSize bytes, or
    why not (readProblem's messages, and "X is too large for a preset (more than 256 KB)"). */
std::pair<std::optional<juce::MemoryBlock>, juce::String>
readRegularFile (const juce::File& file, const juce::String& shownAs, const Format& format);

/** Replaces target with the bytes: written into a new hidden file beside it (a name no listing of
    the target's kind matches), flushed to the disk and checked, then renamed over the target. On
    any failure the target is left as it was and the temporary file is removed. A symbolic link
    at target is replaced, not written through. Returns empty, or what failed. */
juce::String replaceFile (const juce::File& target, const void* data, size_t size);

/** Tests only: when 0 or more, replaceFile's writes fail after this many bytes, as on a full disk. */
inline std::atomic<juce::int64> failWritesAfterForTesting{-1};

/** The prefix of replaceFile's temporary files (hidden on POSIX systems). */
inline constexpr const char* temporaryPrefix = ".kelvane-write-";
} // namespace fileAccess
