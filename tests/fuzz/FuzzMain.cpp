// One libFuzzer executable per target: KELVANE_FUZZ_TARGET names the target it drives.
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

namespace
{
bool (*run) (const std::uint8_t*, std::size_t) = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor and the loaders expect the framework to be running, as in the plug-in.
    static const juce::ScopedJuceInitialiser_GUI framework;

    for (const auto& t : fuzz::targets)
        if (std::strcmp (t.name, KELVANE_FUZZ_TARGET) == 0)
            run = t.run;

    return run != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! run (data, size))
        std::abort(); // a fault the sanitizers do not see: libFuzzer keeps the input

    return 0;
}
