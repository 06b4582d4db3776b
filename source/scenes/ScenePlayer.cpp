#include "ScenePlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A line within this many samples after a whole sample counts as on it: the host's position is a
// double, and a line that falls on a sample must not slip to the next one by its rounding.
constexpr double onSample = 1.0e-4;

// Below this rate a whole scene cycle could fall within one sample; nothing plays.
constexpr double lowestSampleRate = 1000.0;

bool usable (double x, double limit) noexcept
{
    return std::isfinite (x) && std::abs (x) < limit;
}
} // namespace

void ScenePlayer::reset() noexcept
{
    heldOrder.fill (0);
    pressCount = 0;
    keyScene = blockKeyScene = -1;
    numChanges = nextChange = 0;
    numPending = nextPending = 0;
    scene = -1;
    owning = false;
    line = 0;
    nextLineAt = never;
    eventEnd = 0;
    freeClock = 0;
    gridKnown = false;
    keysBank = nullptr;
    keysBankPlays = false;
}

bool ScenePlayer::keysPlay (const SceneBank& b) noexcept
{
    // The exchange hands out a new copy at a new address, so the same address is the same bank.
    if (&b != keysBank)
    {
        keysBank = &b;
        keysBankPlays = b.anyHasSteps();
    }

    // Keys held when the scenes were emptied are let go: their note-offs are not scanned.
    if (! keysBankPlays && keyScene >= 0)
    {
        heldOrder.fill (0);
        keyScene = -1;
    }

    return keysBankPlays;
}

void ScenePlayer::keyEvent (int offset, int keyedScene, bool on) noexcept
{
    if (keyedScene < 0 || keyedScene >= SceneBank::numScenes)
        return;

    auto& order = heldOrder[(size_t) keyedScene];

    if (on)
    {
        order = ++pressCount;

        // After four billion presses the order starts again, from the keys still held.
        if (pressCount == std::numeric_limits<uint32_t>::max())
        {
            pressCount = 0;

            for (auto& o : heldOrder)
                o = o != 0 ? ++pressCount : 0;
        }
    }
    else
    {
        order = 0;
    }

    const auto latest = std::max_element (heldOrder.begin(), heldOrder.end());
    const auto newKeyScene = *latest != 0 ? (int) (latest - heldOrder.begin()) : -1;
    const auto retrigger = on && newKeyScene == keyedScene;

    if (newKeyScene == keyScene && ! retrigger)
        return;

    keyScene = newKeyScene;

    // A buffer with more changes than there is room for plays its last ones at the last sample
    // kept: the keys held stay right, only their timing is coarser.
    if (numChanges == maxChanges)
    {
        auto& last = changes[(size_t) (maxChanges - 1)];
        last.keyScene = keyScene;
        last.retrigger = last.retrigger || retrigger;
        return;
    }

    changes[(size_t) numChanges++] = {std::max (0, offset), keyScene, retrigger};
}

void ScenePlayer::releaseKeys (int offset) noexcept
{
    for (int k = 0; k < SceneBank::numScenes; ++k)
        if (heldOrder[(size_t) k] != 0)
            keyEvent (offset, k, false);
}

int ScenePlayer::chosenAt (int heldScene) const noexcept
{
    const auto candidate = heldScene >= 0 ? heldScene : fallbackScene;
    return candidate >= 0 && bank->scenes[(size_t) candidate].hasSteps() ? candidate : -1;
}

SceneCueSource* ScenePlayer::plan (const SceneBank& b, int sceneParameter, int audition,
                                   const Position* position, double tempoWithoutPosition, double sampleRate,
                                   int numSamples) noexcept
{
    bank = &b;
    blockLength = std::max (0, numSamples);
    nextChange = 0;
    numPending = nextPending = 0;

    const auto startKeyScene = blockKeyScene;
    blockKeyScene = keyScene;

    fallbackScene = sceneParameter >= 1 && sceneParameter <= SceneBank::numScenes ? sceneParameter - 1
                    : audition >= 0 && audition < SceneBank::numScenes            ? audition
                                                                                  : -1;

    onGrid = position != nullptr && usable (position->ppq, 1.0e9) && position->bpm > 0.0 &&
             std::isfinite (position->bpm);

    if (onGrid)
        grid = *position;

    const auto bpm = std::clamp (onGrid ? grid.bpm
                                 : tempoWithoutPosition > 0.0 && std::isfinite (tempoWithoutPosition)
                                     ? tempoWithoutPosition
                                     : 120.0,
                                 lowestBpm, highestBpm);
    const auto rate = std::isfinite (sampleRate) ? sampleRate : 0.0;
    const auto playable = rate >= lowestSampleRate;
    const auto previousSamplesPerBeat = samplesPerBeat;
    samplesPerBeat = playable ? rate * 60.0 / bpm : 1.0;
    const auto tempoChanged = samplesPerBeat != previousSamplesPerBeat;
    blockStart = freeClock;

    // The host's timeline on ours: the sample and the ppq of the block where it last began, jumped
    // or changed tempo. While the host moves on as the samples do, every line's sample comes from
    // that one origin, whatever the blocks in between.
    auto gridJumped = false;

    if (onGrid)
    {
        const auto continuous = gridKnown && std::abs (grid.ppq - expectedPpq) * samplesPerBeat < 0.5;

        if (! continuous || tempoChanged)
        {
            gridOriginSample = blockStart;
            gridOriginPpq = grid.ppq;
            gridJumped = ! continuous;
        }
    }

    gridKnown = onGrid;

    const auto initial = playable ? chosenAt (startKeyScene) : -1;

    if (scene >= 0 && initial == scene)
    {
        const auto& s = bank->scenes[(size_t) scene];
        const auto layoutChanged = std::clamp (s.length, 1, Scene::maxSteps) != sceneLength ||
                                   sceneStepBeats[(size_t) std::clamp (s.stepSize, 0, 2)] != stepBeats ||
                                   (double) s.swing * stepBeats != swingBeats;

        if (layoutChanged || placedOnGrid != onGrid || gridJumped)
        {
            place (scene, 0);
        }
        else if (tempoChanged)
        {
            // The step under way keeps its start and the samples it has left; the lines after it
            // follow the new tempo (on the grid, from the host's new origin).
            if (onGrid)
            {
                originSample = gridOriginSample;
                originBeats = gridOriginPpq;
            }
            else
            {
                originSample = lineSampleAt (line, previousSamplesPerBeat);
                originBeats = linePosition (line);
            }

            nextLineAt = lineSample (line + 1);
        }
    }
    else if (initial != scene)
    {
        place (initial, 0);
    }

    if (! playable)
        numChanges = 0;

    return scene >= 0 || numPending > 0 || numChanges > 0 ? this : nullptr;
}

void ScenePlayer::endBlock() noexcept
{
    // Whatever the chain did not take (a block without channels) still moves the scene on.
    if (scene >= 0 || numChanges > 0 || numPending > 0)
        for (SceneCue cue; nextCue (cue);)
        {
        }

    numChanges = nextChange = 0;
    freeClock += blockLength;
    expectedPpq = onGrid ? grid.ppq + (double) blockLength / samplesPerBeat : 0.0;
}

bool ScenePlayer::nextCue (SceneCue& cue) noexcept
{
    for (;;)
    {
        if (nextPending < numPending)
        {
            cue = pending[(size_t) nextPending++];
            return true;
        }

        numPending = nextPending = 0;

        const auto changeAt = nextChange < numChanges ? (int64_t) changes[(size_t) nextChange].offset : never;
        const auto lineAt = scene >= 0 ? nextLineAt - blockStart : never;

        if (changeAt >= blockLength && lineAt >= blockLength)
            return false;

        // A key at a line's sample places the scene first; the line is then the new scene's.
        if (changeAt <= lineAt)
        {
            const auto& change = changes[(size_t) nextChange++];
            const auto chosen = chosenAt (change.keyScene);

            // On the grid a new note-on of the scene playing changes nothing: the grid places it.
            if (chosen != scene || (change.retrigger && chosen >= 0 && ! onGrid))
                place (chosen, change.offset);
        }
        else
        {
            stepLine (nextLineAt);
        }
    }
}

void ScenePlayer::queue (int offset, SceneCue::Kind kind, const SceneEvent& event) noexcept
{
    if (numPending < (int) pending.size())
        pending[(size_t) numPending++] = {std::clamp (offset, 0, std::max (0, blockLength - 1)), kind, event};
}

void ScenePlayer::place (int newScene, int offset) noexcept
{
    const auto at = blockStart + offset;

    if (newScene < 0)
    {
        if (owning)
            queue (offset, SceneCue::release);

        scene = -1;
        owning = false;
        nextLineAt = never;
        return;
    }

    if (! owning)
        queue (offset, SceneCue::take);
    else
        queue (offset, SceneCue::stop);

    owning = true;
    scene = newScene;

    const auto& s = bank->scenes[(size_t) scene];
    sceneLength = std::clamp (s.length, 1, Scene::maxSteps);
    stepBeats = sceneStepBeats[(size_t) std::clamp (s.stepSize, 0, 2)];
    swingBeats = (double) s.swing * stepBeats;
    placedOnGrid = onGrid;
    placeOnTimeline (at);
}

void ScenePlayer::placeOnTimeline (int64_t at) noexcept
{
    eventEnd = at;

    if (onGrid)
    {
        // The bar: the host's, or the time signature's from ppq 0; a scene longer than a bar
        // repeats every few bars, counted from bar 1.
        originSample = gridOriginSample;
        originBeats = gridOriginPpq;
        const auto numerator = std::clamp (grid.numerator, 1, 64);
        const auto denominator = grid.denominator >= 1 && grid.denominator <= 64 ? grid.denominator : 4;
        const auto barBeats = 4.0 * numerator / denominator;
        const auto ppq = originBeats + (double) (at - originSample) / samplesPerBeat;
        const auto firstBar = grid.hasBarStart && usable (grid.barStart, 1.0e9) ? grid.barStart : 0.0;
        const auto barStart = firstBar + std::floor ((ppq - firstBar) / barBeats + 1.0e-9) * barBeats;
        const auto cycleBars = std::max (1.0, std::ceil (sceneLength * stepBeats / barBeats - 1.0e-9));
        const auto barIndex = std::floor (barStart / barBeats + 0.5);
        const auto intoCycle = barIndex - cycleBars * std::floor (barIndex / cycleBars);
        cycleStart = barStart - intoCycle * barBeats;
        cycleBeats = cycleBars * barBeats;
    }
    else
    {
        cycleStart = 0.0;
        cycleBeats = sceneLength * stepBeats;
        originSample = at;
        originBeats = 0.0;
    }

    linesInCycle = std::max (1, (int) std::ceil (cycleBeats / stepBeats - 1.0e-9));

    // The cycle that holds the sample, whichever way the rounding went at its edges.
    if (lineSample (linesInCycle) <= at)
        cycleStart += cycleBeats;
    else if (lineSample (0) > at)
        cycleStart -= cycleBeats;

    const auto beats = (double) (at - originSample) / samplesPerBeat + originBeats - cycleStart;
    auto j = std::clamp ((int) std::floor (beats / stepBeats), 0, linesInCycle - 1);

    while (j > 0 && lineSample (j) > at)
        --j;

    while (j + 1 < linesInCycle && lineSample (j + 1) <= at)
        ++j;

    line = j;
    nextLineAt = lineSample (j + 1);

    if (! step (j).isOn())
        return;

    // Within a tied run the event is the run's first step's, from here to the run's end.
    auto head = j;

    while (head > 0 && j - head < Scene::maxSteps - 1 && step (head).tie && step (head - 1).isOn())
        --head;

    startStepEvent (head, at);
}

void ScenePlayer::stepLine (int64_t at) noexcept
{
    if (++line >= linesInCycle)
    {
        line = 0;
        cycleStart += cycleBeats;
    }

    nextLineAt = std::max (at, lineSample (line + 1));

    // A tied step that the event under way reaches through starts nothing.
    if (step (line).isOn() && eventEnd <= at)
        startStepEvent (line, at);
}

void ScenePlayer::startStepEvent (int head, int64_t at) noexcept
{
    auto end = head + 1;

    while (end < linesInCycle && end - head < Scene::maxSteps && step (end).tie && step (end).isOn())
        ++end;

    const auto endSample = lineSample (end);

    if (endSample <= at)
        return;

    const auto& s = step (head);
    SceneEvent event;
    event.mode = s.mode;
    event.level = s.level;
    event.reverse = s.reverse;
    event.length = (int) std::min<int64_t> (endSample - at, std::numeric_limits<int>::max());

    // The slice is the first step's own length (swing included, ties aside) over its division: a
    // step of one pass plays its slice once, without a jump inside it.
    const auto division =
        sceneRepeatDivisions[(size_t) std::clamp (s.repeat, 0, (int) sceneRepeatDivisions.size() - 1)];
    const auto stepSamples = std::min<int64_t> (lineSample (head + 1) - lineSample (head), 1 << 20);
    event.sliceLength = std::max (1, (int) ((stepSamples + division / 2) / division));

    queue ((int) (at - blockStart), SceneCue::start, event);
    eventEnd = endSample;
}

double ScenePlayer::linePosition (int j) const noexcept
{
    const auto end = cycleStart + cycleBeats;

    if (j >= linesInCycle)
        return end;

    return std::min (end, cycleStart + j * stepBeats + ((j & 1) != 0 ? swingBeats : 0.0));
}

int64_t ScenePlayer::lineSampleAt (int j, double beatSamples) const noexcept
{
    return originSample + (int64_t) std::ceil ((linePosition (j) - originBeats) * beatSamples - onSample);
}

const SceneStep& ScenePlayer::step (int j) const noexcept
{
    return bank->scenes[(size_t) scene].steps[(size_t) (j % sceneLength)];
}
