#pragma once

// What the tests do differently on Windows, in one place: setting environment variables, and the
// cases that need what only POSIX systems have (fork, address-space limits, named pipes, device
// nodes, JACK), which Windows runs skip with the reason.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>

#if ! defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testPlatform
{
#if defined(_WIN32)
inline constexpr bool isWindows = true;
/** Where user data goes (PresetLibrary reads the same variable). */
inline constexpr const char* userDataVariable = "APPDATA";

inline void setVariable (const char* name, const char* value)
{
    _putenv_s (name, value);
}
inline void unsetVariable (const char* name)
{
    _putenv_s (name, "");
}
#else
inline constexpr bool isWindows = false;
inline constexpr const char* userDataVariable = "XDG_DATA_HOME";

inline void setVariable (const char* name, const char* value)
{
    setenv (name, value, 1);
}
inline void unsetVariable (const char* name)
{
    unsetenv (name);
}
#endif

/** How far a rendered sample may move from the same render made on Linux (the kept golden
    renders, the Linux renderer's demo): by float rounding, at most renderRelativeTolerance of its
    magnitude or renderAbsoluteTolerance, whichever is larger. Windows builds link another C
    library, whose sin, exp and pow round their last bits differently; the chain's filters and
    feedback paths carry those bits on, so there the bound is wider, yet far below hearing: a
    sample at most 1e-4 of itself off is an error 80 dB under the signal, and 1e-6 is -120 dBFS. */
inline constexpr double renderRelativeTolerance = isWindows ? 1e-4 : 1e-6;
inline constexpr double renderAbsoluteTolerance = isWindows ? 1e-6 : 1e-9;

/** The most a sample may move from one of kept's value, by the bound above. */
inline double renderTolerance (double kept)
{
    return std::max (renderRelativeTolerance * std::abs (kept), renderAbsoluteTolerance);
}

/** CPU seconds this thread has used: what a piece of work cost, without the time the machine gave
    to other threads meanwhile (MinGW's runtime has the same clock). */
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

/** Runs check in a child process whose address space may grow by at most headroom bytes beyond
    what it holds now. Returns an empty string when the check passed, else what went wrong. Needs
    fork and address-space limits: on Windows it only says so (skip the test there). */
inline std::string inChildWithAddressSpaceLimit (std::size_t headroom, const std::function<bool()>& check)
{
#if defined(_WIN32)
    (void) headroom;
    (void) check;
    return "no fork on Windows";
#else
    const auto child = fork();

    if (child < 0)
        return "fork failed";

    if (child == 0)
    {
        rlimit limit{};
        getrlimit (RLIMIT_AS, &limit);
        long pages = 0;
        std::ifstream ("/proc/self/statm") >> pages;
        limit.rlim_cur = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t) headroom;
        setrlimit (RLIMIT_AS, &limit);
        _exit (check() ? 0 : 1);
    }

    int status = 0;

    if (waitpid (child, &status, 0) != child)
        return "waitpid failed";

    if (! WIFEXITED (status))
        return "the child died: signal " + std::to_string (WIFSIGNALED (status) ? WTERMSIG (status) : 0);

    return WEXITSTATUS (status) == 0 ? std::string() : "the check failed in the child";
#endif
}
} // namespace testPlatform

/** Skips the test on Windows, saying what it needs that Windows does not have. */
#define KELVANE_SKIP_ON_WINDOWS(what)                                                                        \
    if (testPlatform::isWindows)                                                                             \
    GTEST_SKIP() << "needs " << what << ", which Windows does not have"
