#pragma once

#include "Scene.h"
#include "dsp/SceneCues.h"

#include <algorithm>
#include <array>
#include <cstdint>

/**
    Plays glitch scenes: for each block, the samples at which the steps' events start and stop and
    what each is (mode, level, reverse, slice, length with ties merged), handed to the chain as
    cues.

    Which scene plays, at each sample: the scene key held last (of those still held), else the
    "Scene" parameter, else the window's audition. A scene without a step that plays is none.

    Timing. With the host's position (transport running), steps lie on the host's bar grid: a
    scene repeats from every bar start (every few bars, for a scene longer than a bar, counted from
    the timeline's bar 1), so step k of a scene starts on the k-th step line of its bar whatever
    block it falls in; a position that does not follow on from the last block's (a loop, a jump)
    puts the scene where the host is at once. Without one, a scene runs from its trigger (a key's
    note-on sample, the start of the block where the parameter or the audition chose it) at the
    host's tempo, 120 BPM when there is none, and repeats every `length` steps. Every second step
    starts swing × a step late. A step's event lasts until the next step's line (ties: until the
    line of the next step that is not tied).

    Every line's sample is a function of its position alone (its ppq from where the host's
    timeline began or last jumped, its beats since the trigger without a position), never of where
    a block starts, so any split of the same audio into blocks plays the same samples. The host's
    position must move on as the samples do (ppq = samples × bpm / 60 / rate); one that does not,
    by half a sample or more, is a jump.

    Audio thread only; fixed storage, nothing allocated.
*/
class ScenePlayer final : public SceneCueSource
{
public:
    /** What the host reports of its transport, for a block it plays. */
    struct Position
    {
        double ppq = 0.0;   // quarter notes at the block's first sample
        double bpm = 120.0; // above 0
        int numerator = 4, denominator = 4;
        bool hasBarStart = false;
        double barStart = 0.0; // ppq of the bar the block starts in, when the host gives it
    };

    /** Tempo range the player takes, in BPM: the shortest step (a thirty-second at 1000 BPM) is
        7.5 ms. */
    static constexpr double lowestBpm = 10.0, highestBpm = 1000.0;

    /** Stops playing; the held keys are let go. */
    void reset() noexcept;

    /** True when the bank holds a scene with a step: only then are the scene keys scene keys. The
        answer is kept for as long as the bank's copy is the same one. */
    bool keysPlay (const SceneBank& bank) noexcept;

    /** A scene key's note-on or note-off (scene 0..11) at a sample of the coming block, in the
        order of the MIDI buffer. Before beginBlock. */
    void keyEvent (int offset, int scene, bool on) noexcept;

    /** Every scene key let go at a sample of the coming block (all notes off). Before beginBlock. */
    void releaseKeys (int offset) noexcept;

    /** Plans the block: the bank acquired for it, the "Scene" parameter (0 none, 1..12), the
        window's audition (-1, 0..11), the host's position or null, the tempo to use without one
        (0 or less: none), the sample rate. Returns the cues to run the block with, or null when no
        scene plays in it. */
    SceneCueSource* beginBlock (const SceneBank& scenes, int sceneParameter, int audition,
                                const Position* position, double tempoWithoutPosition, double sampleRate,
                                int numSamples) noexcept
    {
        // The usual block: nothing plays, nothing is chosen, no key, and no timeline to follow.
        if (scene < 0 && numChanges == 0 && keyScene < 0 && blockKeyScene < 0 && position == nullptr &&
            (sceneParameter < 1 || sceneParameter > SceneBank::numScenes) &&
            (audition < 0 || audition >= SceneBank::numScenes))
        {
            blockLength = std::max (0, numSamples);
            onGrid = gridKnown = false;
            return nullptr;
        }

        return plan (scenes, sceneParameter, audition, position, tempoWithoutPosition, sampleRate,
                     numSamples);
    }

    bool nextCue (SceneCue& cue) noexcept override;

    /** After the block's samples ran (whether or not the chain took every cue). */
    void endBlock() noexcept;

    /** After the block: the scene playing at its end (0..11) and its step, or -1 for both. */
    int playingScene() const noexcept { return scene; }
    int playingStep() const noexcept { return scene >= 0 ? line % sceneLength : -1; }

private:
    static constexpr int maxChanges = 64;
    static constexpr int64_t never = INT64_MAX / 4;

    struct Change
    {
        int offset;
        int keyScene;   // the key scene from here, -1 for none held
        bool retrigger; // a new note-on of it
    };

    SceneCueSource* plan (const SceneBank& scenes, int sceneParameter, int audition, const Position* position,
                          double tempoWithoutPosition, double sampleRate, int numSamples) noexcept;
    int chosenAt (int keyScene) const noexcept;
    void place (int newScene, int offset) noexcept;
    void placeOnTimeline (int64_t at) noexcept;
    void stepLine (int64_t at) noexcept;
    void startStepEvent (int head, int64_t at) noexcept;
    double linePosition (int j) const noexcept;
    int64_t lineSample (int j) const noexcept { return lineSampleAt (j, samplesPerBeat); }
    int64_t lineSampleAt (int j, double beatSamples) const noexcept;
    const SceneStep& step (int j) const noexcept;
    void queue (int offset, SceneCue::Kind kind, const SceneEvent& event = {}) noexcept;

    // The block: what beginBlock was given.
    const SceneBank* bank = nullptr;
    int fallbackScene = -1; // the parameter's scene, else the audition's, else -1
    int blockLength = 0;
    double samplesPerBeat = 22050.0;
    bool onGrid = false;
    Position grid;
    int64_t blockStart = 0; // the block's first sample: samples played before it

    // The host's timeline: the sample and ppq it is counted from while it runs on unbroken.
    bool gridKnown = false;
    int64_t gridOriginSample = 0;
    double gridOriginPpq = 0.0;

    // The keys: the order they were pressed in (0: not held), and the block's changes of the key
    // scene.
    std::array<uint32_t, SceneBank::numScenes> heldOrder{};
    uint32_t pressCount = 0;
    int keyScene = -1;      // at the end of the changes so far
    int blockKeyScene = -1; // at the block's start
    std::array<Change, maxChanges> changes{};
    int numChanges = 0;
    int nextChange = 0;

    // Cues waiting to be handed out, all at one sample.
    std::array<SceneCue, 4> pending{};
    int numPending = 0, nextPending = 0;

    // What plays: the scene and the timeline it follows. Line j of a cycle lies at
    // linePosition (j) beats; its sample is originSample + ceil ((position - originBeats) ×
    // samples per beat). On the grid the origin is the host timeline's, without it the trigger.
    int scene = -1;
    bool owning = false;
    bool placedOnGrid = false;
    int sceneLength = 1;
    double stepBeats = 0.25;
    double swingBeats = 0.0;
    double cycleStart = 0.0, cycleBeats = 4.0;
    int linesInCycle = 16;
    int64_t originSample = 0;
    double originBeats = 0.0;
    int line = 0;               // the line whose step is under way
    int64_t nextLineAt = never; // sample of the next line
    int64_t eventEnd = 0;       // sample the event under way ends at
    int64_t freeClock = 0;      // samples played since reset
    double expectedPpq = 0.0;   // where the host should be at the next block, on the grid

    const SceneBank* keysBank = nullptr;
    bool keysBankPlays = false;
};
