#include "render/RenderCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#if JUCE_WINDOWS
#include <io.h>
#include <wchar.h>
#else
#include <unistd.h>
#endif

namespace renderCleanup
{
namespace
{
#if JUCE_WINDOWS
    using PathChar = wchar_t;
#else
    using PathChar = char;
#endif

    // The path, copied out beforehand: a signal handler may not allocate or touch the framework's
    // strings. armed is cleared before the path changes, so a handler never reads half a path.
    std::array<PathChar, 8192> path{};
    std::atomic<bool> armed{false};

    extern "C" void removeAndReraise (int signal)
    {
        if (armed.exchange (false))
        {
#if JUCE_WINDOWS
            _wunlink (path.data());
#else
            ::unlink (path.data());
#endif
        }

        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }
} // namespace

void removeOnSignals()
{
#if JUCE_WINDOWS
    for (const auto s : {SIGINT, SIGTERM, SIGBREAK})
        std::signal (s, removeAndReraise);
#else
    struct sigaction action
    {
    };
    action.sa_handler = removeAndReraise;
    sigemptyset (&action.sa_mask);

    for (const auto s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction (s, &action, nullptr);
#endif
}

ScopedRemoval::ScopedRemoval (const juce::File& file)
{
    armed = false;

#if JUCE_WINDOWS
    const auto* text = file.getFullPathName().toWideCharPointer();
    const auto length = std::min (wcslen (text), path.size() - 1);
#else
    const auto* text = file.getFullPathName().toRawUTF8();
    const auto length = std::min (std::strlen (text), path.size() - 1);
#endif

    std::copy (text, text + length, path.begin());
    path[length] = 0;
    armed = true;
}

ScopedRemoval::~ScopedRemoval()
{
    armed = false;
}
} // namespace renderCleanup
