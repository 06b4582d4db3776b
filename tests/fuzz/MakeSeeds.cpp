// Writes the seed corpora: kelvane_fuzz_seeds FOLDER (tests/fuzz/corpus in the repository).
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvane_fuzz_seeds FOLDER" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    fuzz::writeSeedCorpora (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    return 0;
}
