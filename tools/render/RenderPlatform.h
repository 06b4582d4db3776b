#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** What the renderer needs from the operating system, with the POSIX and the Windows side of each
    next to each other in RenderPlatform.cpp. Message thread (the renderer has no other). */
namespace renderPlatform
{
/** What a path names: nothing yet, a regular file, or a node that can only be written in place (a
    device, a named pipe). Links are followed. */
enum class Node
{
    missing,
    regularFile,
    other
};

Node nodeAt (const juce::File& path);

/** True when both paths name one file on the disk, through links or hard links. */
bool sameFile (const juce::File& a, const juce::File& b);

enum class Copy
{
    done,
    cannotOpen,
    failed
};

/** Writes a finished file, whole, into an existing node opened for writing. */
Copy copyIntoNode (const juce::File& source, const juce::File& node);

/** Writes a finished file, whole, to standard output as raw bytes. */
bool copyToStandardOutput (const juce::File& source);

/** True when standard error is a terminal (the progress bar is drawn only there). */
bool standardErrorIsTerminal();

/** From here on std::cout and std::cerr show their UTF-8 text as the characters it names where
    they are a Windows console, whatever the console's code page (through WriteConsoleW); redirected
    to a file or a pipe they keep writing the UTF-8 bytes unchanged. Nothing changes on POSIX
    systems, whose terminals take UTF-8. Call once, first thing in main(). */
void writeUnicodeToConsoles();

/** The command line's arguments (without the program) as the bytes the user typed, in UTF-8:
    Windows hands main() its code page's bytes, so there they are read from the wide command line. */
std::vector<std::string> commandLineArguments (int argc, char** argv);
} // namespace renderPlatform
