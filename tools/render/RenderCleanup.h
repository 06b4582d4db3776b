#pragma once

#include <juce_core/juce_core.h>

/** Removes the renderer's unfinished temporary file when the process is stopped by a signal
    (Ctrl-C, kill, a closed terminal, a reader of standard output that went away): without this
    it stays beside the output, or in the temporary folder, and looks like a real but truncated
    audio file. */
namespace renderCleanup
{
/** Installs the handlers for SIGINT, SIGTERM, SIGHUP and SIGPIPE (on Windows SIGINT, SIGTERM and
    SIGBREAK); each removes the file in hand, then ends the process as the signal would have. The
    program calls this once, before it renders; tests that render in-process do not. */
void removeOnSignals();

/** While it lives, the file a signal removes. One at a time. */
class ScopedRemoval final
{
public:
    explicit ScopedRemoval (const juce::File& file);
    ~ScopedRemoval();

    JUCE_DECLARE_NON_COPYABLE (ScopedRemoval)
};
} // namespace renderCleanup
