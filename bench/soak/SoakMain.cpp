// kelvane_soak: a long session in fast-forward. One processor is driven as a host drives it, for as
// long as the command line says, as fast as the machine allows:
//   the audio thread (this one): blocks of 1 to 4096 samples, every parameter automated (the
//     "Scene" parameter among them), MIDI notes (scene keys among them) and controllers 1, 7 and
//     74, tempo changes, a play head that comes and goes and whose transport runs, stops and jumps,
//     and prepare/release cycles at 22.05 to 192 kHz, mono and stereo;
//   the message thread: a state save and restore every few simulated seconds, gestures on the
//     parameters, the editor's requests, and scenes edited and auditioned;
//   a loader thread: sample files of every format, damaged and oversized ones among them.
// It reports what a long session would show: non-finite output, memory that grows, blocks that
// stall, state that does not come back, and files answered wrongly. Exits non-zero when any did.
//
//   kelvane_soak [--seconds S | --minutes M | --hours H] [--seed N]
#include "SoakFiles.h"
#include "SoakReport.h"

#include "ChannelLayouts.h"
#include "Platform.h"

#include "processor/VantorProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
constexpr int maximumBlockSize = 4096;
constexpr int controllers[] = {1, 7, 74};
constexpr int inputTableSize = 1 << 17;
constexpr int channelOffset = 97; // the right channel reads the table this much later than the left

/** A play head as a host's transport shows it: no position at all, a position without a tempo,
    or a tempo that changes. Audio thread only. */
class SoakPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (running);

        if (bpm > 0.0)
            info.setBpm (bpm);

        if (running)
        {
            info.setPpqPosition (ppq);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature{numerator, 4});
            info.setPpqPositionOfLastBarStart (std::floor (ppq / numerator) * numerator);
        }

        return info;
    }

    bool hasPosition = true;
    double bpm = 120.0;   // 0: the position carries no tempo
    bool running = false; // the transport runs: a position in ppq, bars of `numerator` beats
    double ppq = 0.0;
    int numerator = 4;
};

/** Twelve scenes of random steps, some of them empty. */
SceneBank randomScenes (juce::Random& random)
{
    SceneBank bank;
    bank.firstKey = random.nextInt (4) == 0 ? random.nextInt (SceneBank::highestFirstKey + 1)
                                            : SceneBank::defaultFirstKey;

    for (auto& scene : bank.scenes)
    {
        if (random.nextInt (3) == 0)
            continue;

        scene.length = 1 + random.nextInt (Scene::maxSteps);
        scene.stepSize = random.nextInt (3);
        scene.swing = random.nextBool() ? 0.0f : Scene::maxSwing * random.nextFloat();

        for (auto& step : scene.steps)
        {
            step.mode = random.nextInt (8) - 2 < 0 ? SceneStep::off : random.nextInt (6);
            step.repeat = random.nextInt ((int) sceneRepeatDivisions.size());
            step.reverse = random.nextInt (4) == 0;
            step.tie = random.nextInt (4) == 0;
            step.level = random.nextFloat();
        }
    }

    return bank;
}

/** Simulated time, published by the audio thread; the other threads pace themselves by it. */
class SimulatedClock
{
public:
    double now() const noexcept { return seconds.load (std::memory_order_acquire); }
    void advance (double by) noexcept
    {
        seconds.store (seconds.load (std::memory_order_relaxed) + by, std::memory_order_release);
    }
    void finish() noexcept { finished.store (true); }
    bool hasFinished() const noexcept { return finished.load(); }

    /** Waits until the session reaches `when`; false when it ended first. */
    bool waitUntil (double when) const
    {
        while (now() < when)
        {
            if (hasFinished())
                return false;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        return ! hasFinished();
    }

private:
    std::atomic<double> seconds{0.0};
    std::atomic<bool> finished{false};
};

/** Everything the three threads share. The host's message thread is one thread: what it does
    (state, gestures, prepare and release while no block runs) happens under messageThread. The
    loader is a thread of its own, as a file dropped on the window would be loaded off the UI. */
struct Session
{
    explicit Session (const Options& o)
        : options (o)
    {
    }

    const Options options;
    VantorProcessor processor;
    std::mutex messageThread;
    SimulatedClock clock;
    std::vector<SoakFile> files;
    Report report;
};

//==============================================================================
/** The audio side of the host: segments of playback between prepare and release. */
class AudioThread
{
public:
    explicit AudioThread (Session& s)
        : session (s)
        , random (s.options.seed)
    {
        juce::Random table (s.options.seed + 1);

        for (int i = 0; i < inputTableSize; ++i)
            input[(size_t) i] = 0.4f * std::sin (0.031f * (float) i) + 0.3f * (table.nextFloat() - 0.5f);
    }

    void run()
    {
        auto& p = session.processor;
        p.setRandomSeed (session.options.seed);
        const auto& parameters = p.getParameters();
        ramps.resize ((size_t) parameters.size());

        for (size_t i = 0; i < ramps.size(); ++i)
            ramps[i].value = ramps[i].target = parameters[(int) i]->getValue();

        while (session.clock.now() < session.options.seconds)
        {
            startSegment();
            // Up to a minute between prepares, and at least six prepares in a short run.
            const auto longest = std::min (60.0, session.options.seconds / 6.0);
            const auto end = session.clock.now() + longest * (0.05 + 0.95 * random.nextDouble());

            while (session.clock.now() < end && session.clock.now() < session.options.seconds)
                playBlock();

            stopSegment();
        }

        session.clock.finish();
    }

private:
    struct Ramp
    {
        float value = 0.0f, target = 0.0f, perSecond = 0.0f;
    };

    /** The host stops its audio, changes the layout and rate, and prepares again. Each pass
        through the 16 combinations of rate and channels comes in a new order. */
    void startSegment()
    {
        if (nextFormat == 0)
            std::shuffle (formats.begin(), formats.end(), std::mt19937 ((unsigned) random.nextInt()));

        const auto [rate, channels] = formats[(size_t) nextFormat];
        nextFormat = (nextFormat + 1) % (int) formats.size();
        sampleRate = rate;
        numChannels = channels;

        {
            const std::lock_guard<std::mutex> messageThread (session.messageThread);
            setMonoOrStereo (session.processor, channels);
            session.processor.setRateAndBufferSizeDetails (rate, maximumBlockSize);
            session.processor.prepareToPlay (rate, maximumBlockSize);
        }

        session.report.noteFormat (rate, channels, (int) formats.size());

        // The transport, in turn: none, no position, a position without a tempo, or a tempo that
        // will change.
        switch (segments++ % 4)
        {
            case 0:
                session.processor.setPlayHead (nullptr);
                break;
            case 1:
                playHead.hasPosition = false;
                session.processor.setPlayHead (&playHead);
                break;
            case 2:
                playHead.hasPosition = true;
                playHead.bpm = 0.0;
                session.processor.setPlayHead (&playHead);
                break;
            default:
                playHead.hasPosition = true;
                playHead.bpm = 60.0 + 120.0 * random.nextDouble();
                session.processor.setPlayHead (&playHead);
                break;
        }

        inputGain = std::array<float, 4>{1.0f, 0.0f, 2.5f, 0.001f}[(size_t) random.nextInt (4)];
        buffer.setSize (channels, maximumBlockSize);
    }

    void stopSegment()
    {
        const std::lock_guard<std::mutex> messageThread (session.messageThread);
        session.processor.releaseResources();
        session.processor.setPlayHead (nullptr);
    }

    int nextBlockSize()
    {
        // Half the blocks at a host's usual sizes, half anywhere from 1 to 4096.
        if (random.nextBool())
            return 1 << random.nextInt (13);

        return 1 + random.nextInt (maximumBlockSize);
    }

    void automate (double seconds)
    {
        const auto& parameters = session.processor.getParameters();

        for (size_t i = 0; i < ramps.size(); ++i)
        {
            auto& r = ramps[i];

            // About once in five simulated seconds each parameter sets off for a new value: anywhere,
            // or an end of its range, over 0 to 2 seconds.
            if (random.nextDouble() < seconds * 0.2)
            {
                const auto pick = random.nextInt (5);
                r.target = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
                const auto duration = 2.0f * random.nextFloat();
                r.perSecond = duration > 0.01f ? std::abs (r.target - r.value) / duration : 1.0e9f;
            }

            if (r.value == r.target)
                continue;

            const auto step = (float) seconds * r.perSecond;
            r.value = r.value < r.target ? std::min (r.target, r.value + step)
                                         : std::max (r.target, r.value - step);
            parameters[(int) i]->setValue (r.value); // as a host's automation arrives, on the audio thread
            ++session.report.automationMoves;
        }
    }

    void addMidi (int samples, double seconds)
    {
        midi.clear();

        // About two notes and six controller changes a simulated second.
        for (auto n = poissonCount (2.0 * seconds); --n >= 0;)
        {
            const auto at = random.nextInt (samples);

            if (heldNote >= 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, heldNote), at);

            heldNote = 36 + random.nextInt (48);
            midi.addEvent (juce::MidiMessage::noteOn (1, heldNote, (juce::uint8) (1 + random.nextInt (127))),
                           at);
            ++session.report.notes;
        }

        for (auto n = poissonCount (6.0 * seconds); --n >= 0;)
        {
            const auto cc = controllers[random.nextInt (3)];
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, random.nextInt (128)),
                           random.nextInt (samples));
            ++session.report.controllerChanges;
        }
    }

    int poissonCount (double mean)
    {
        // Rare events per block: one draw is enough below a mean of one, a few above it.
        auto count = 0;

        for (; mean > 1.0; mean -= 1.0)
            count += random.nextDouble() < 0.63 ? 1 : 0;

        return count + (random.nextDouble() < mean ? 1 : 0);
    }

    /** The transport starts and stops about every ten simulated seconds, and jumps (a loop, a
        locate) about every four while it runs. */
    void moveTransport (double seconds)
    {
        if (random.nextDouble() < seconds * 0.1)
            playHead.running = ! playHead.running;

        if (playHead.running && random.nextDouble() < seconds * 0.25)
        {
            playHead.ppq = random.nextInt (5) == 0 ? -4.0 * random.nextDouble() : 64.0 * random.nextDouble();
            playHead.numerator = 2 + random.nextInt (6);
            ++session.report.transportJumps;
        }
    }

    void changeTempo (double seconds)
    {
        if (playHead.bpm > 0.0 && random.nextDouble() < seconds * 0.25)
        {
            playHead.bpm = juce::jlimit (30.0, 300.0, playHead.bpm * (0.7 + 0.6 * random.nextDouble()));
            ++session.report.tempoChanges;
        }
    }

    void playBlock()
    {
        const auto samples = nextBlockSize();
        const auto seconds = samples / sampleRate;

        automate (seconds);
        addMidi (samples, seconds);
        changeTempo (seconds);
        moveTransport (seconds);

        buffer.setSize (numChannels, samples, false, false, true);
        const auto offset = random.nextInt (inputTableSize - maximumBlockSize - channelOffset);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, inputGain * input[(size_t) (offset + i + channelOffset * ch)]);

        BlockFacts facts{session.clock.now(),
                         sampleRate,
                         numChannels,
                         samples,
                         midi.getNumEvents(),
                         session.processor.getPlayHead() == nullptr ? -1.0
                         : playHead.hasPosition                     ? playHead.bpm
                                                                    : -2.0};
        const auto started = Clock::now();
        const auto startedCpu = testPlatform::threadCpuSeconds();
        session.processor.processBlock (buffer, midi);
        playHead.ppq += playHead.bpm > 0.0 ? seconds * playHead.bpm / 60.0 : 0.0;
        facts.cpuMicroseconds = 1.0e6 * (testPlatform::threadCpuSeconds() - startedCpu);
        facts.wallMicroseconds = std::chrono::duration<double, std::micro> (Clock::now() - started).count();

        session.report.addBlock (facts, buffer, session.processor);

        if (session.processor.playingScene.load() >= 0)
            ++session.report.sceneBlocks;
        session.clock.advance (seconds);
    }

    Session& session;
    juce::Random random;
    std::array<float, inputTableSize> input{};
    std::vector<Ramp> ramps;
    std::vector<std::pair<double, int>> formats = allFormats();
    int nextFormat = 0, segments = 0;
    double sampleRate = 44100.0;
    int numChannels = 2;
    float inputGain = 1.0f;
    int heldNote = -1;
    SoakPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    static std::vector<std::pair<double, int>> allFormats()
    {
        std::vector<std::pair<double, int>> all;

        for (auto rate : sampleRates)
            for (auto channels : {1, 2})
                all.emplace_back (rate, channels);

        return all;
    }
};

//==============================================================================
/** The host's message thread: saves and restores the state every few simulated seconds, moves
    parameters with gestures as the window does, and sends the window's requests. */
void runMessageThread (Session& session)
{
    auto& p = session.processor;
    juce::Random random (session.options.seed + 2);
    const auto spare = std::make_unique<VantorProcessor>();
    std::vector<juce::MemoryBlock> saved;
    juce::MemoryBlock fresh;
    spare->getStateInformation (fresh);

    for (auto next = 1.0; session.clock.waitUntil (next); next += 1.0 + 5.0 * random.nextDouble())
    {
        const std::lock_guard<std::mutex> messageThread (session.messageThread);

        // Saved, the state must come back whole: restored into another processor, it saves again
        // to the same bytes.
        juce::MemoryBlock state, again;
        p.getStateInformation (state);
        spare->setStateInformation (state.getData(), (int) state.getSize());
        spare->getStateInformation (again);
        session.report.noteStateRoundTrip (state == again);

        if (saved.size() < 8)
            saved.push_back (state);
        else
            saved[(size_t) random.nextInt (8)] = state;

        // Restored: the host reloads the session, undoes to an earlier save, or loads a fresh one.
        const auto& restore =
            random.nextInt (5) == 0 ? fresh : saved[(size_t) random.nextInt ((int) saved.size())];
        p.setStateInformation (restore.getData(), (int) restore.getSize());

        // A gesture on a parameter, as a knob drag sends it.
        auto* parameter = p.getParameters()[random.nextInt (p.getParameters().size())];
        parameter->beginChangeGesture();

        for (int i = 0; i < 5; ++i)
            parameter->setValueNotifyingHost (random.nextFloat());

        parameter->endChangeGesture();
        ++session.report.gestures;

        // The window's own requests and switches.
        p.triggerRequested.store (random.nextInt (3) == 0);
        p.holdActive.store (random.nextInt (4) == 0);
        p.syncDivision.store (random.nextInt (6) - 1);
        p.setSlotValue (Slot::filterOn, random.nextBool() ? 1.0f : 0.0f);
        p.setSlotValue (Slot::autoTriggerOn, random.nextBool() ? 1.0f : 0.0f);
        p.setSlotValue (Slot::autoTriggerBlock, (float) random.nextInt (8));
        p.sampleEnabled.store (random.nextInt (4) != 0);

        // The scene panel: scenes edited (or cleared), and a pad auditioned or let go.
        p.setScenes (random.nextInt (6) == 0 ? SceneBank() : randomScenes (random));
        p.auditionScene (random.nextInt (3) == 0 ? random.nextInt (SceneBank::numScenes) : -1);
        ++session.report.sceneEdits;
    }
}

/** Drops a file on the processor every few simulated seconds, each file once a pass, in a new
    order each pass, and checks the answer. */
void runLoaderThread (Session& session)
{
    juce::Random random (session.options.seed + 3);
    std::vector<size_t> order (session.files.size());
    std::iota (order.begin(), order.end(), size_t (0));
    size_t nextFile = 0;

    for (auto next = 0.5; session.clock.waitUntil (next); next += 2.0 + 10.0 * random.nextDouble())
    {
        if (nextFile == 0)
            std::shuffle (order.begin(), order.end(), std::mt19937 ((unsigned) random.nextInt()));

        const auto& f = session.files[order[nextFile]];
        nextFile = (nextFile + 1) % order.size();
        session.report.noteLoad (f, session.processor.loadSampleFile (f.file), session.files.size());
    }
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);

    if (! options)
    {
        std::fprintf (stderr, "usage: kelvane_soak [--seconds S | --minutes M | --hours H] [--seed N]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::TemporaryFile folder;
    auto session = std::make_unique<Session> (*options);
    session->files = writeSoakFiles (folder.getFile());

    const auto started = Clock::now();
    std::thread messageThread ([&session] { runMessageThread (*session); });
    std::thread loaderThread ([&session] { runLoaderThread (*session); });
    AudioThread audio (*session);
    session->report.start (options->seconds);
    audio.run();
    messageThread.join();
    loaderThread.join();
    folder.getFile().deleteRecursively();

    const auto wallSeconds = std::chrono::duration<double> (Clock::now() - started).count();
    return session->report.print (session->clock.now(), wallSeconds, *options) ? 0 : 1;
}
