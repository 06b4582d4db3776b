#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A file the soak run drops on the processor, and what the loader must answer. */
struct SoakFile
{
    juce::File file;
    /** The loader's answer starts with one of these; "" is a successful load. */
    juce::StringArray acceptedAnswers;
};

/** Writes the soak run's files into `folder`: every format the loader reads, mono and stereo, at
    several rates and bit depths (at most a few seconds each, so that memory stays comparable from
    load to load), one float file holding NaN and infinities, and files that must be refused: cut
    short, promising more than the file holds, promising more than the loader may hold, not audio
    at all, empty, and missing. */
std::vector<SoakFile> writeSoakFiles (const juce::File& folder);
