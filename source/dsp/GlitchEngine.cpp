/*
 * Derives a block's constants from the controls, then transforms one stereo sample at a time for
 * two kinds of event: ordinary ones set up by startEvent(), and scene events started and ended by
 * applyCue(). Both share the captured slice, the phases and the crush table, so an event's start
 * resets what its mode loops over. Each sample must be in the history before its transform runs,
 * because slice capture and the scene's tape effect count back from the write position.
 */
#include "GlitchEngine.h"
#include "Phase.h"

#include "BitCrusher.h"

#include <algorithm>
#include <cstddef>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
}

GlitchEngine::Settings GlitchEngine::Settings::from (const ChainControls& c, float sampleRate) noexcept
{
    Settings s;
    s.sampleRate = sampleRate;
    s.amount = c.amount;
    s.rate = c.rate;
    s.mode = c.mode >= 5.0f ? 5 : c.mode > 0.0f ? (int) c.mode : 0; // truncated; NaN gives 0
    s.freeze = c.freeze;
    s.reverse = c.reverse;
    s.autoTriggerOn = c.autoTriggerOn;
    s.autoTriggerBlocked = c.autoTriggerBlocked;
    s.derive();
    return s;
}

void GlitchEngine::Settings::derive() noexcept
{
    // At 48 kHz a rate of 4 gives 12000 samples; 0.5 or less would give 96000 and is held to
    // 32768.
    sliceLength = juce::jlimit (minSliceLength, maxSliceLength, (int) (sampleRate / std::max (rate, 0.5f)));
    // The cast drops the fraction towards zero: amount 0.5 gives 1 - (-3) = 4 passes, 0 gives 1
    // and 1 gives 8.
    sttrPasses = 1 - (int) (amount * -7.0f);

    crushLevels = std::exp2 (std::max (1.0f + 4.0f * (1.0f - amount), 1.0f));
    crushDrive = 1.0f + 5.0f * amount;
    crushScale = 0.5f / std::sqrt (crushDrive);

    modStep = (rate * 200.0f + 20.0f) / sampleRate;
    gateStep = (1.0f + rate * 5.0f) / sampleRate;
    tapeStep = rate / 10.0f * 0.95f + 0.05f;
    // Never below 1, since scatter() takes a remainder by it.
    scatterPeriod = std::max (1, (int) (20.0f / std::max (rate, 0.1f)));
    scatterFlipChance = amount * 0.15f * rate;
    autoTriggerChance = rate * amount / sampleRate;
    autoTriggerArmed = autoTriggerOn && amount > 0.001f && ! autoTriggerBlocked;
}

void GlitchEngine::prepare() noexcept
{
    historyWritePos = 0;
    sliceCaptured = false;
    eventActive = false;
    eventRemaining = 0.0f;
    sceneOwned = false;
    sceneReleasing = false;
    sceneActive = false;
}

// At 48 kHz a rate of 10 gives 2160 to 3600 samples; at rates below 1.5 every draw hits the 0.3 s
// cap, 14400 samples.
float GlitchEngine::eventLength (const Settings& s, float u) noexcept
{
    const auto len = (0.45f + 0.3f * u) * s.sampleRate / std::max (s.rate, 0.1f);

    if (len < 0.008f * s.sampleRate)
        return 0.008f * s.sampleRate;

    return std::min (len, 0.3f * s.sampleRate);
}

void GlitchEngine::startEvent (const Settings& s, ChainRandom& random) noexcept
{
    eventActive = true;
    // Drawn before the mode is looked at, so each mode uses up exactly one number here.
    const auto len = eventLength (s, random.nextFloat());
    eventRemaining = len;

    restartLoops (s.mode);

    switch (s.mode)
    {
        case STRT:
            tapeLength = juce::jlimit (64, ringSize - 1, (int) (s.sampleRate * 1.2f));
            tapeWritePos = 0;
            tapeFull = false;
            tapeReadPos = 0.0f;
            break;
        case SCAT:
            eventRemaining = std::min (0.04f * s.sampleRate, len);
            break;
        default:
            break;
    }
}

void GlitchEngine::restartLoops (int mode) noexcept
{
    switch (mode)
    {
        case STTR:
            sliceCaptured = false;
            break;
        case MODR:
            modPhase = 0.0f;
            break;
        case GATE:
            gatePhase = 0.0f;
            break;
        // CRSH has no phase or loop to restart, and SCAT's counter runs on across events.
        default:
            break;
    }
}

void GlitchEngine::transform (float& l, float& r, const Settings& s, ChainRandom& random) noexcept
{
    switch (s.mode)
    {
        case STTR:
            stutter (l, r, s);
            break;
        case CRSH:
            crush (l, s);
            crush (r, s);
            break;
        case MODR:
            modulate (l, r, s);
            break;
        case GATE:
            gate (l, r, s);
            break;
        case STRT:
            stretch (l, r, s);
            break;
        case SCAT:
        default:
            scatter (l, r, s, random);
            break;
    }
}

void GlitchEngine::captureSlice() noexcept
{
    // The last sliceLength samples of the history, in at most two stretches: up to the ring's
    // end, then from its start.
    const auto start = (size_t) ((historyWritePos - sliceLength) & ringMask);
    const auto length = (size_t) sliceLength;
    // With the writer at 100 and a slice of 1024, start is -924 masked to 64612: 924 samples come
    // from the ring's end and 100 from its start. Without a wrap the second stretch is empty.
    const auto first = std::min (length, (size_t) ringSize - start);

    std::copy_n (historyLeft.begin() + (std::ptrdiff_t) start, first, sliceLeft.begin());
    std::copy_n (historyRight.begin() + (std::ptrdiff_t) start, first, sliceRight.begin());
    std::copy_n (historyLeft.begin(), length - first, sliceLeft.begin() + (std::ptrdiff_t) first);
    std::copy_n (historyRight.begin(), length - first, sliceRight.begin() + (std::ptrdiff_t) first);
}

void GlitchEngine::stutterAtAnEdge (float& l, float& r, const Settings& s) noexcept
{
    if (! sliceCaptured || sliceLength != s.sliceLength)
    {
        // Set before the capture, which reads it. A block with a different slice length also lands
        // here mid-event and starts over on fresh material.
        sliceLength = s.sliceLength;
        captureSlice();
        slicePos = 0;
        sliceRepeats = 0;
        sliceCaptured = true;
    }

    const auto k = (size_t) (s.reverse ? sliceLength - 1 - slicePos : slicePos);
    l = sliceLeft[k];
    r = sliceRight[k];

    if (++slicePos < sliceLength)
        return;

    slicePos = 0;

    // Under freeze the slice loops unchanged.
    if (! s.freeze && ++sliceRepeats >= s.sttrPasses)
    {
        sliceRepeats = 0;
        // With four passes the slice plays four times before this. The history has gone on
        // recording unprocessed input, so the new slice holds no stutter.
        captureSlice();
    }
}

// At amount 0.5 there are 8 levels and a drive of 3.5: an input of 0.3 rounds from 2.4 to q = 2,
// and tanh (0.875) times 0.267 gives about 0.188.
void GlitchEngine::crush (float& x, const Settings& s) noexcept
{
    const auto q = roundHalfAwayFromZero (x * s.crushLevels);
    const auto compute = [&s, q] { return std::tanh (s.crushDrive * q / s.crushLevels) * s.crushScale; };

    if (! (std::abs (q) <= (float) crushTableHalf)) // also NaN
    {
        x = compute();
        return;
    }

    // The output scale follows from the drive, so levels and drive identify the table.
    if (s.crushLevels != crushTableLevels || s.crushDrive != crushTableDrive)
    {
        // Clearing the flags is enough, as an entry is read only once its flag is set again.
        crushTableFilled.fill (false);
        crushTableLevels = s.crushLevels;
        crushTableDrive = s.crushDrive;
    }

    // q is whole: -half .. -1 and -0 take entries 0 .. half, +0 .. half the entries above.
    const auto index = (size_t) ((int) q + crushTableHalf + (std::signbit (q) ? 0 : 1));

    // With a half of 128, q = 2 has entry 131. Minus and plus zero have entries 128 and 129, so
    // the output keeps the zero's sign.
    if (! crushTableFilled[index])
    {
        crushTable[index] = compute();
        crushTableFilled[index] = true;
    }

    x = crushTable[index];
}

void GlitchEngine::modulate (float& l, float& r, const Settings& s) noexcept
{
    modPhase = wrapPhase (modPhase + s.modStep);

    const auto m = std::sin (twoPi * modPhase);
    // Blends dry with modulated: at amount 0.5 the gain swings between 0 (m = -1) and 1 (m = 1).
    l = juce::jlimit (-1.0f, 1.0f, l * m * s.amount + l * (1.0f - s.amount));
    r = juce::jlimit (-1.0f, 1.0f, r * m * s.amount + r * (1.0f - s.amount));
}

void GlitchEngine::gate (float& l, float& r, const Settings& s) noexcept
{
    gatePhase = wrapPhase (gatePhase + s.gateStep);

    const auto g = gatePhase < 0.5f ? 1.0f : 1.0f - s.amount;
    l *= g;
    r *= g;
}

void GlitchEngine::stretch (float& l, float& r, const Settings& s) noexcept
{
    if (! tapeFull)
    {
        if (tapeWritePos < tapeLength && tapeWritePos < ringSize)
        {
            tapeLeft[(size_t) tapeWritePos] = l;
            tapeRight[(size_t) tapeWritePos] = r;
        }

        if (++tapeWritePos >= tapeLength)
        {
            tapeFull = true;
            tapeReadPos = 0.0f;
        }

        return;
    }

    // Freeze starts an event without startEvent(), so the length can still be 0, and the modulo
    // below would divide by it.
    if (tapeLength <= 0)
        return;

    // Truncated, not interpolated: at a rate of 1 the step is 0.145, so each recorded sample
    // repeats about seven times.
    const auto k = (size_t) ((int) tapeReadPos % tapeLength);
    l = tapeLeft[k];
    r = tapeRight[k];
    tapeReadPos += s.tapeStep;

    // The position wraps with the tape, which reads the same samples (trunc(position) mod length)
    // and keeps the position small: a frozen playback runs for hours, and a float that only grew
    // would first stop moving (at 2^24 steps of 1, six minutes at 48 kHz) and then pass int's range.
    if (tapeReadPos >= (float) tapeLength)
        tapeReadPos = std::isfinite (tapeReadPos) ? std::fmod (tapeReadPos, (float) tapeLength) : 0.0f;
}

void GlitchEngine::scatter (float& l, float& r, const Settings& s, ChainRandom& random) noexcept
{
    ++scatterCounter;

    if (scatterCounter % (uint32_t) s.scatterPeriod == 0)
    {
        const auto g = 1.0f + random.nextFloat() * s.amount * 5.0f;
        l = juce::jlimit (-1.0f, 1.0f, l * g);
        r = juce::jlimit (-1.0f, 1.0f, r * g);
    }

    // Drawn on every sample, after any gain draw. The strict comparison means a chance of 0 never
    // flips, even on a draw of 0.
    if (s.scatterFlipChance > random.nextFloat())
    {
        l = -l;
        r = -r;
    }
}

//==============================================================================
void GlitchEngine::beginSceneBlock (const Settings& s) noexcept
{
    if (! sceneActive)
        return;

    // derive() would replace the cue's slice length with one from the rate, and the stutter would
    // then recapture mid-event; hence the save and restore.
    const auto slice = sceneSettings.sliceLength;
    sceneSettings = s;
    sceneSettings.mode = juce::jlimit (0, 5, sceneEvent.mode);
    sceneSettings.amount = juce::jlimit (0.0f, 1.0f, sceneEvent.level);
    sceneSettings.reverse = sceneEvent.reverse;
    sceneSettings.freeze = false;
    sceneSettings.autoTriggerOn = false;
    sceneSettings.derive();
    sceneSettings.sliceLength = slice;
}

void GlitchEngine::applyCue (const SceneCue& cue, const Settings& s) noexcept
{
    switch (cue.kind)
    {
        case SceneCue::take:
            sceneOwned = true;
            sceneReleasing = false;

            // The scene's events replace whatever ran: an ordinary event ends here.
            if (eventActive)
            {
                endEvent();
                eventRemaining = 0.0f;
            }
            break;

        case SceneCue::start:
        {
            if (! sceneOwned)
                applyCue ({cue.offset, SceneCue::take, {}}, s);

            // A start during a release's fade-out cancels the release, and the scene keeps the
            // engine.
            sceneReleasing = false;
            sceneEvent = cue.event;
            sceneActive = true;
            sceneElapsed = 0;
            sceneRemaining = std::max (1, cue.event.length);
            // Stores the clamped length, because tapeStop() divides by it.
            sceneEvent.length = sceneRemaining;

            // Half the event at most each way, so that a short one still reaches its full level.
            const auto fade = (int) std::lround (sceneFadeSeconds * s.sampleRate);
            // At 48 kHz the fade is 144 samples; an event of 100 gets 50 each way, and one of a
            // single sample gets 1.
            sceneFadeLength = juce::jlimit (1, std::max (1, sceneRemaining / 2), fade);
            sceneFadeStep = 1.0f / (float) sceneFadeLength;
            // Needs the elapsed, remaining and fade values set above. For 1000 samples with a fade
            // of 144 it gives 713: samples 144 to 856 play at full level.
            placeSceneFades();

            // Must come before beginSceneBlock(), which carries this length over, and that call in
            // turn does nothing until sceneActive is set.
            sceneSettings.sliceLength = juce::jlimit (1, ringSize - 1, cue.event.sliceLength);
            beginSceneBlock (s);
            restartLoops (sceneSettings.mode);
            break;
        }

        case SceneCue::release:
            sceneReleasing = true;

            if (! sceneActive)
            {
                finishSceneEvent();
                break;
            }

            [[fallthrough]];

        case SceneCue::stop:
            if (sceneActive)
            {
                // An event already in its fade-out keeps its shorter remainder. Stopped during the
                // fade-in, say 20 samples into a fade of 144, the gain climbs on to 82/144 and
                // then falls, with no jump.
                sceneRemaining = std::min (sceneRemaining, sceneFadeLength);
                placeSceneFades();
            }
            break;
    }
}

void GlitchEngine::finishSceneEvent() noexcept
{
    // Without a pending release the scene still owns the engine, and the input passes unchanged
    // until the next cue.
    sceneActive = false;

    if (sceneReleasing)
    {
        // The ordinary engine starts its next stutter with a capture of its own.
        sceneOwned = false;
        sceneReleasing = false;
        sliceCaptured = false;
    }
}

void GlitchEngine::tapeStop (float& l, float& r) noexcept
{
    // A tape slowing down over the event: the speed falls from 1 to 1 - level by its end, so the
    // read point falls behind the input by level × t² / (2 × length) samples at sample t (half
    // the event's length at most, level 1 stopping the tape). It starts on the input itself, and
    // reads the history between two samples.
    const auto t = (float) sceneElapsed;
    // At level 1 and a length of 1000, sample 500 lags by 125 samples. The length stays the
    // event's full one after an early stop, so the slowdown keeps its curve. The cap keeps the
    // older of the two samples read within the ring.
    const auto lag = std::min (sceneSettings.amount * t * (t / (2.0f * (float) sceneEvent.length)),
                               (float) (ringSize - 2));
    const auto whole = (int) lag;
    const auto frac = lag - (float) whole;
    // The writer has already moved past the current sample, so a lag of 0 reads the input itself.
    const auto newest = historyWritePos - 1 - whole;
    const auto a = (size_t) (newest & ringMask), b = (size_t) ((newest - 1) & ringMask);
    l = historyLeft[a] + frac * (historyLeft[b] - historyLeft[a]);
    r = historyRight[a] + frac * (historyRight[b] - historyRight[a]);
}
