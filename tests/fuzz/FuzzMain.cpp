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
    // The framework keeps a list of what it deletes at shutdown, made with the first such object
    // (a timer's thread, once a processor starts its timer). Made after the initialiser below, the
    // list would be destroyed at exit before the initialiser's shutdown empties it (a double free):
    // one object made first puts the list in place, and the shutdown deletes it with the rest.
    struct MadeBeforeTheFramework final : juce::DeletedAtShutdown
    {
    };
    new MadeBeforeTheFramework();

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
