/*
 * Gathers evidence from a soak run and turns it into a printed report with a pass or fail verdict,
 * and reads the run's length and seed from the command line. The audio thread hands over each
 * finished block, the loader thread each answer and the message thread each state comparison.
 * Every thread writes counters of its own without a lock, and only the flags for formats and files
 * seen cross between threads, as atomics. Printing reads all the counters plainly, so it must come
 * after the other threads are joined.
 */
#include "SoakReport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang answers through __has_feature. The test is nested because a preprocessor without that
// feature cannot parse the call, even behind an && with defined().
#define KELVANE_SOAK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros instead.
#define KELVANE_SOAK_SANITIZED 1
#endif

namespace
{
// A sanitizer's own memory (shadow, quarantine) grows as it likes: there the figures are shown, not
// judged.
#ifdef KELVANE_SOAK_SANITIZED
constexpr bool memoryIsJudged = false;
#else
constexpr bool memoryIsJudged = true;
#endif

// Growth of peak memory from the end of warm-up to the end of the run that still counts as flat.
constexpr juce::int64 allowedGrowth = 1 << 20;

/** A line of /proc/self/status in bytes ("VmHWM" peak, "VmRSS" now); 0 when unknown. */
juce::int64 statusBytes (const std::string& key)
{
    // Where this file does not exist the stream fails to open, the loop body never runs and the
    // result is 0.
    std::ifstream status ("/proc/self/status");

    // The match is a prefix test, and stoll skips the padding and stops at the unit: "VmRSS:
    // 2048 kB" gives 2048 * 1024 = 2097152.
    for (std::string line; std::getline (status, line);)
        if (line.rfind (key + ":", 0) == 0)
            return 1024 * std::stoll (line.substr (key.size() + 1)); // in kB

    return 0;
}

juce::String mebibytes (juce::int64 bytes)
{
    return juce::String ((double) bytes / (1 << 20), 1) + " MiB";
}

/** The parameters (by ID) and switches that differ from a fresh processor's. */
juce::String describeSettings (const std::array<float, numSlots>& slots)
{
    juce::StringArray parts;

    // Entries without a slot have no index into the arrays, so they are passed over before the
    // lookup. The comparison is exact, so even a tiny move away from the initial value is listed.
    for (const auto& info : parameterTable)
        if (info.slot != noSlot && slots[(size_t) info.slot] != initialSlotValues[(size_t) info.slot])
            parts.add (juce::String (info.id) + "=" + juce::String (slots[(size_t) info.slot], 3));

    // Slots named by hand rather than through parameterTable. Another one can be added as a
    // further pair.
    for (const auto& [slot, name] : {std::pair{Slot::autoTriggerBlock, "autotrigger-block"}})
        if (slots[(size_t) slot] != initialSlotValues[(size_t) slot])
            parts.add (juce::String (name) + "=" + juce::String (slots[(size_t) slot], 3));

    return parts.isEmpty() ? juce::String ("all at their defaults") : parts.joinIntoString (" ");
}

// Takes the tempo field of BlockFacts, where playBlock stores -1 for no play head and -2 for one
// without a position. Both are stored as literals and never computed, so comparing with == is
// exact. Real tempos are positive.
juce::String describeTransport (double bpm)
{
    if (bpm == -1.0)
        return "no play head";

    if (bpm == -2.0)
        return "a play head without a position";

    return bpm == 0.0 ? juce::String ("a position without a tempo") : juce::String (bpm, 1) + " BPM";
}
} // namespace

// Returns nothing for anything it cannot read, and main then prints the usage and exits with 2.
// When several length flags are given the last one wins: "--minutes 2 --seconds 30" runs for 30
// seconds.
std::optional<Options> parseOptions (int argc, char** argv)
{
    Options o;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String flag (argv[i]);

        // Every flag takes a value, so a flag standing last is refused whatever it is.
        if (i + 1 >= argc)
            return std::nullopt;

        const juce::String value (argv[++i]);

        // Signs and exponents are refused here, so "-5" and "1e3" never reach the conversions.
        if (! value.containsOnly ("0123456789."))
            return std::nullopt;

        if (flag == "--seconds")
            o.seconds = value.getDoubleValue();
        else if (flag == "--minutes")
            o.seconds = 60.0 * value.getDoubleValue();
        else if (flag == "--hours")
            o.seconds = 3600.0 * value.getDoubleValue();
        else if (flag == "--seed")
            o.seed = value.getLargeIntValue();
        else
            return std::nullopt;
    }

    // The warm-up and checkpoint times are fractions of the length, so it has to be above zero.
    return o.seconds > 0.0 ? std::optional<Options> (o) : std::nullopt;
}

//==============================================================================
void LogHistogram::add (double value) noexcept
{
    // Bins are equally wide on a log scale: a value ten times `lowest` lands in bin
    // `binsPerDecade`. Raising the value to `lowest` first keeps log10 away from zero, and the
    // clamp below puts oversized values in the last bin.
    const auto bin = (int) std::floor (binsPerDecade * std::log10 (std::max (value, lowest) / lowest));
    ++counts[(size_t) juce::jlimit (0, (int) counts.size() - 1, bin)];
    ++total;
}

double LogHistogram::quantile (double share) const noexcept
{
    // Walks up the bins until the running count covers the share, then answers with that bin's
    // geometric middle, so the result is exact only to a bin's width. With nothing added, 0 >= 0
    // already holds at the first bin.
    juce::int64 seen = 0;

    for (size_t bin = 0; bin < counts.size(); ++bin)
        if ((double) (seen += counts[bin]) >= share * (double) total)
            return lowest * std::pow (10.0, ((double) bin + 0.5) / binsPerDecade);

    return 0.0;
}

//==============================================================================
void Report::addBlock (const BlockFacts& facts, const juce::AudioBuffer<float>& output,
                       const VantorProcessor& processor)
{
    // Runs after the block's timing is complete, so the scan and the snapshots cost the measured
    // figures nothing.
    ++blocks;
    auto blockPeak = 0.0f;

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto v = output.getSample (ch, i);

            if (! std::isfinite (v))
            {
                // Counts every bad sample but describes only the block of the first. Bad samples
                // stay out of blockPeak, so an infinity cannot become the loudest output.
                if (nonFinite++ == 0)
                    firstNonFinite = snapshot (facts, processor);
            }
            else
                blockPeak = std::max (blockPeak, std::abs (v));
        }

    if (blockPeak > peak)
    {
        // Compared once per block, so a loud block takes one snapshot rather than one per rising
        // sample. On a tie the earlier block stays.
        peak = blockPeak;
        loudest = snapshot (facts, processor);
    }

    cpuLoads.add (facts.cpuLoad());
    cpuTimes.add (facts.cpuMicroseconds);
    wallLoads.add (facts.wallLoad());
    noteIfSlowest (slowestCpu, &BlockFacts::cpuLoad, facts, processor);
    noteIfSlowest (slowestWall, &BlockFacts::wallLoad, facts, processor);

    checkMemory (facts.at);
}

void Report::noteIfSlowest (Snapshot& slowest, double (BlockFacts::*load)() const, const BlockFacts& facts,
                            const VantorProcessor& processor)
{
    // Zero samples marks a snapshot not filled yet, since a played block has at least one. Ranking
    // is by load, not by time: 64 samples at 48000 Hz last about 1333 us, so 133 us there is a
    // load near 0.1 and outranks 853 us spent on 4096 samples, near 0.01.
    if (slowest.facts.samples == 0 || (facts.*load)() > (slowest.facts.*load)())
        slowest = snapshot (facts, processor);
}

Report::Snapshot Report::snapshot (const BlockFacts& facts, const VantorProcessor& processor)
{
    // The settings are read after the block has run, and the message thread may have moved some of
    // them since it began.
    Snapshot s{facts, {}, processor.sampleLoaded.load() && processor.sampleEnabled.load()};

    for (int k = 0; k < numSlots; ++k)
        s.slots[(size_t) k] = processor.getSlotValue (k);

    return s;
}

void Report::noteFormat (double sampleRate, int channels, int numFormats)
{
    ++prepares;
    formatsSeen.insert ({sampleRate, channels});
    allFormatsSeen.store ((int) formatsSeen.size() == numFormats);
}

void Report::noteLoad (const SoakFile& file, const juce::String& answer, size_t numFiles)
{
    ++sampleLoads;
    loadsRefused += answer.isNotEmpty() ? 1 : 0;
    auto accepted = false;

    // An empty start needs its own test because every string starts with the empty string, which
    // would let a refusal pass as a successful load.
    for (const auto& start : file.acceptedAnswers)
        accepted = accepted || (start.isEmpty() ? answer.isEmpty() : answer.startsWith (start));

    // Every wrong answer is counted, but only the first 20 are kept as text, so the list stays
    // bounded in a long run.
    if (! accepted && wrongAnswerCount++ < 20)
        wrongAnswers.add (file.file.getFileName() + ": \"" + answer + "\"");

    filesSeen.insert (file.file.getFileName());
    // Files are told apart by name alone, so the names must be distinct for this count to reach
    // numFiles and let warm-up end.
    allFilesSeen.store (filesSeen.size() == numFiles);
}

void Report::noteStateRoundTrip (bool same)
{
    ++stateRoundTrips;
    stateMismatches += same ? 0 : 1;
}

void Report::checkMemory (double now)
{
    // Warm: every rate and channel count prepared, every file loaded at least once, and an eighth
    // of the session gone, so that the loads have met in most orders.
    if (warmedUpAt < 0.0 && allFormatsSeen.load() && allFilesSeen.load() && now >= length / 8.0)
    {
        warmedUpAt = now;
        peakAfterWarmUp = statusBytes ("VmHWM");
        residentAfterWarmUp = statusBytes ("VmRSS");
    }

    // Mark k falls due at length * (k + 1) / size, and one call takes at most one mark. This check
    // runs for every block, while /proc is read only when a mark or the end of warm-up is due.
    if (numCheckpoints < checkpoints.size() &&
        now >= length * (double) (numCheckpoints + 1) / (double) checkpoints.size())
        checkpoints[numCheckpoints++] = {now, statusBytes ("VmHWM"), statusBytes ("VmRSS")};
}

juce::String Report::describe (const juce::String& what, const Snapshot& block)
{
    const auto& s = block.facts;
    return "  " + what + " at " + juce::String (s.at, 3) +
           " s: " + juce::String (juce::roundToInt (s.sampleRate)) + " Hz, " +
           (s.channels == 1 ? "mono" : "stereo") + ", " + juce::String (s.samples) + " samples, " +
           juce::String (s.midiEvents) + " MIDI events, " + describeTransport (s.bpm) + ", sample " +
           (block.samplePlaying ? "playing" : "off") + "\n    settings: " + describeSettings (block.slots);
}

// Ends in a comma because describe() continues the sentence with " at ... s".
juce::String Report::describeCost (double microseconds, double load, double medianLoad)
{
    return juce::String (microseconds, 1) + " us, " + juce::String (100.0 * load, 1) +
           " % of its audio's time (" + juce::String (juce::roundToInt (load / medianLoad)) +
           "x the median),";
}

bool Report::print (double simulatedSeconds, double wallSeconds, const Options& options) const
{
    // Failures are collected while the report prints, so one failure does not hide the figures
    // after it.
    juce::StringArray failures;
    const auto say = [] (const juce::String& line) { std::printf ("%s\n", line.toRawUTF8()); };

    say ("kelvane_soak: " + juce::String (simulatedSeconds / 3600.0, 2) + " simulated hours (" +
         juce::String (juce::roundToInt (simulatedSeconds)) + " s) in " + juce::String (wallSeconds, 1) +
         " s, " + juce::String (juce::roundToInt (simulatedSeconds / wallSeconds)) + "x real time, seed " +
         juce::String (options.seed));
    say ("  blocks: " + juce::String (blocks) + " of 1 to 4096 samples, " + juce::String (prepares) +
         " prepare/release cycles at 22050 to 192000 Hz, mono and stereo");
    say ("  host: " + juce::String (automationMoves) + " automation steps, " + juce::String (gestures) +
         " gestures, " + juce::String (notes) + " notes, " + juce::String (controllerChanges) +
         " controller changes (1, 7, 74), " + juce::String (tempoChanges) + " tempo changes");
    say ("  scenes: " + juce::String (sceneEdits) + " edits of the scenes, " + juce::String (sceneBlocks) +
         " blocks with a scene playing, " + juce::String (transportJumps) + " jumps of the transport");

    // A peak of 1.0 reads 0 dBFS and 0.5 reads -6.0.
    say ("  non-finite output samples: " + juce::String (nonFinite) + "; loudest output sample " +
         juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS");

    say (describe ("the loudest block", loudest));

    if (nonFinite > 0)
        say (describe ("the first non-finite block", firstNonFinite));

    if (nonFinite > 0)
        failures.add ("non-finite output");

    say ("  sample loads: " + juce::String (sampleLoads) + ", " + juce::String (loadsRefused) + " refused, " +
         juce::String (wrongAnswerCount) + " answered wrongly");

    for (const auto& wrong : wrongAnswers)
        say ("    wrong answer: " + wrong);

    if (wrongAnswerCount > 0)
        failures.add ("wrong answers from the loader");

    say ("  state: " + juce::String (stateRoundTrips) + " saves and restores, " +
         juce::String (stateMismatches) + " that did not come back the same");

    if (stateMismatches > 0)
        failures.add ("state lost in a save and restore");

    const auto peakAtEnd = statusBytes ("VmHWM");

    // Without a baseline nothing is compared and no failure is added, so a run too short to warm
    // up can still pass.
    if (peakAfterWarmUp == 0)
        say ("  memory: peak " + mebibytes (peakAtEnd) +
             "; not compared: the run ended during warm-up (every rate, "
             "channel count and file once, and an eighth of the run)");
    else
    {
        // Judged on the peak because resident memory rises and falls with each load. From 200 to
        // 200.5 MiB is 512 KiB and passes, while 202 MiB fails.
        const auto growth = peakAtEnd - peakAfterWarmUp;
        say ("  memory: peak after warm-up (at " + juce::String (juce::roundToInt (warmedUpAt)) + " s) " +
             mebibytes (peakAfterWarmUp) + ", at the end " + mebibytes (peakAtEnd) + ": growth " +
             juce::String (growth / 1024) + " KiB; resident " + mebibytes (residentAfterWarmUp) + " then " +
             mebibytes (statusBytes ("VmRSS")));

        juce::StringArray marks;

        for (size_t k = 0; k < numCheckpoints; ++k)
            marks.add (juce::String (checkpoints[k].at / 3600.0, 2) + " h " +
                       mebibytes (checkpoints[k].peak) + " / " + mebibytes (checkpoints[k].resident));

        say ("    peak / resident through the session: " + marks.joinIntoString (", "));

        if (memoryIsJudged && growth > allowedGrowth)
            failures.add ("memory grew after warm-up");
    }

    // The cost figures are only printed and add nothing to `failures`. With fewer than 10000
    // blocks, the last quantile is simply the bin of the highest load.
    say ("  blocks' cost (CPU time in processBlock): median " + juce::String (cpuTimes.median(), 1) +
         " us, " + juce::String (100.0 * cpuLoads.median(), 2) +
         " % of the audio's time; 1 block in 100 over " + juce::String (100.0 * cpuLoads.quantile (0.99), 1) +
         " %, 1 in 10000 over " + juce::String (100.0 * cpuLoads.quantile (0.9999), 1) + " %");
    say (describe ("slowest: " + describeCost (slowestCpu.facts.cpuMicroseconds, slowestCpu.facts.cpuLoad(),
                                               cpuLoads.median()),
                   slowestCpu));
    say (describe ("slowest by the clock (other threads' turns included): " +
                       describeCost (slowestWall.facts.wallMicroseconds, slowestWall.facts.wallLoad(),
                                     wallLoads.median()),
                   slowestWall));

    say (failures.isEmpty() ? "  result: passed" : "  result: FAILED: " + failures.joinIntoString (", "));
    return failures.isEmpty();
}
