#pragma once

#include "SoakFiles.h"

#include "processor/VantorProcessor.h"

#include <array>
#include <atomic>
#include <optional>
#include <set>

/** What the command line asks for. */
struct Options
{
    double seconds = 60.0; // simulated
    juce::int64 seed = 1;
};

/** --seconds S, --minutes M or --hours H (simulated), and --seed N; nothing when they do not parse. */
std::optional<Options> parseOptions (int argc, char** argv);

/** One block as the audio thread played it. */
struct BlockFacts
{
    double at = 0.0; // simulated seconds into the session
    double sampleRate = 44100.0;
    int channels = 2, samples = 0, midiEvents = 0;
    double bpm = 0.0;              // -1: no play head, -2: no position, 0: a position without a tempo
    double cpuMicroseconds = 0.0;  // the audio thread's CPU time in processBlock
    double wallMicroseconds = 0.0; // the time it took, other threads' turns on the machine included

    /** A time as a share of the audio the block made: 1 would use all of real time. */
    double load (double microseconds) const noexcept { return microseconds * 1.0e-6 * sampleRate / samples; }
    double cpuLoad() const noexcept { return load (cpuMicroseconds); }
    double wallLoad() const noexcept { return load (wallMicroseconds); }
};

/** A median of millions of values without keeping them: log-spaced bins, 100 a decade. */
class LogHistogram
{
public:
    void add (double value) noexcept;
    /** The value below which this share of the values lies (0.5: the median), to a bin's width. */
    double quantile (double share) const noexcept;
    double median() const noexcept { return quantile (0.5); }

private:
    static constexpr double lowest = 1.0e-7;
    static constexpr int binsPerDecade = 100;
    std::array<juce::int64, 14 * binsPerDecade> counts{};
    juce::int64 total = 0;
};

/** The soak run's findings. Each count is written by one thread (named beside it) and read when
    every thread has finished. */
class Report
{
public:
    /** Audio thread: one block's output and cost. */
    void addBlock (const BlockFacts& facts, const juce::AudioBuffer<float>& output,
                   const VantorProcessor& processor);
    /** Audio thread, before the first block: the session's length, for warm-up and checkpoints. */
    void start (double simulatedSeconds) { length = simulatedSeconds; }
    /** Audio thread: a prepare at this rate and channel count. */
    void noteFormat (double sampleRate, int channels, int numFormats);
    /** Loader thread: a file's answer, checked against what it must be. */
    void noteLoad (const SoakFile& file, const juce::String& answer, size_t numFiles);
    /** Message thread: whether a saved state restored to the same state. */
    void noteStateRoundTrip (bool same);

    /** Prints the report; true when the session passed. */
    bool print (double simulatedSeconds, double wallSeconds, const Options& options) const;

    // Audio thread.
    juce::int64 automationMoves = 0, notes = 0, controllerChanges = 0, tempoChanges = 0;
    juce::int64 sceneBlocks = 0, transportJumps = 0; // blocks that ended with a scene playing
    // Message thread.
    juce::int64 gestures = 0, sceneEdits = 0;

private:
    /** A block and the settings it ran with. */
    struct Snapshot
    {
        BlockFacts facts;
        std::array<float, numSlots> slots{};
        bool samplePlaying = false;
    };

    void checkMemory (double now);
    static void noteIfSlowest (Snapshot& slowest, double (BlockFacts::*load)() const, const BlockFacts& facts,
                               const VantorProcessor& processor);
    static Snapshot snapshot (const BlockFacts& facts, const VantorProcessor& processor);
    static juce::String describe (const juce::String& what, const Snapshot& block);
    static juce::String describeCost (double microseconds, double load, double medianLoad);

    // Audio thread.
    juce::int64 blocks = 0, prepares = 0, nonFinite = 0;
    float peak = 0.0f;
    LogHistogram cpuLoads, cpuTimes, wallLoads;
    Snapshot slowestCpu, slowestWall, loudest, firstNonFinite;
    std::set<std::pair<double, int>> formatsSeen;
    double length = 0.0, warmedUpAt = -1.0;
    juce::int64 peakAfterWarmUp = 0, residentAfterWarmUp = 0;
    // Peak and resident memory at each eighth of the session.
    struct Checkpoint
    {
        double at = 0.0;
        juce::int64 peak = 0, resident = 0;
    };
    std::array<Checkpoint, 8> checkpoints{};
    size_t numCheckpoints = 0;
    // Loader thread.
    juce::int64 sampleLoads = 0, loadsRefused = 0, wrongAnswerCount = 0;
    juce::StringArray wrongAnswers;
    std::set<juce::String> filesSeen;
    // Message thread.
    juce::int64 stateRoundTrips = 0, stateMismatches = 0;
    // Set by one thread each, read by the audio thread.
    std::atomic<bool> allFormatsSeen{false}, allFilesSeen{false};
};
