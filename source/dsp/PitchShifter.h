#pragma once

#include "ChainControls.h"
#include "PairLanes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

/**
    Granular pitch shifter for a stereo pair: per channel, two Hann-windowed taps, half a window
    apart, read an 8192-sample delay line at `ratio` samples per output sample and jump back one
    window behind the writer when their window ends. Both channels always move their taps
    together, so one set of tap positions serves the two lines. Audio thread only.
*/
class PitchShifter
{
public:
    static constexpr int bufferSize = 8192;
    static constexpr int bufferMask = bufferSize - 1;

    static constexpr int maxWindowSize = 4096;

    struct Settings
    {
        bool on = false;    // from a twentieth of a semitone either way
        float ratio = 1.0f; // playback speed

        static Settings from (const ChainControls& c) noexcept;
    };

    PitchShifter() { setWindowSize (windowSize); }

    /** The window for a sample rate (40 ms, 256..4096 samples), and reset(). */
    void prepare (double sampleRate) noexcept;

    /** Window length in samples, 2..4096 (prepare sets 40 ms, clamped to 256..4096). Takes effect
        as is; call reset() to restart the taps from it. */
    void setWindowSize (int samples) noexcept;
    int getWindowSize() const noexcept { return windowSize; }

    /** Clears both lines and puts the taps half a window apart. */
    void reset() noexcept;

    /** One stereo sample in, one out; ratio 2 is an octave up, 0.5 an octave down. */
    void process (float& left, float& right, float ratio) noexcept
    {
        const auto w = (size_t) writePos; // 0..bufferMask
        const auto in = PairLanes::pair (left, right);
        in.store2 (&frames[2 * w]);

        if (w == 0)
            in.store2 (&frames[2 * bufferSize]);

        const auto out = tap (taps[0], ratio) + tap (taps[1], ratio);

        writePos = (writePos + 1) & bufferMask;
        left = out.lane0();
        right = out.lane1();
    }

private:
    struct Tap
    {
        float readPos = 0.0f;
        int windowPos = 0; // samples into the tap's window
    };

    /** The tap's windowed pair in lanes 0 (left) and 1 (right). */
    PairLanes tap (Tap& tp, float ratio) noexcept
    {
        const auto t = tp.windowPos;
        const auto r = tp.readPos;
        const auto i = (int) r;
        const auto k0 = (size_t) (i & bufferMask);
        const auto fraction = r - (float) i;
        const auto w = PairLanes::load2 (&window[2 * (size_t) t]);

        tp.windowPos = t + 1;
        tp.readPos = r + ratio;

        // Within 0..bufferSize (below it), as nearly always, the bits of a float compare as its
        // value does, and those of any other (negative, -0, past the line, NaN) compare higher:
        // one test for the usual case, the two wraps for the rest.
        std::uint32_t bits;
        std::memcpy (&bits, &tp.readPos, sizeof (bits));

        if (bits >= lineLengthBits)
        {
            if (tp.readPos >= (float) bufferSize)
                tp.readPos -= (float) bufferSize;

            if (tp.readPos < 0.0f)
                tp.readPos += (float) bufferSize;
        }

        // Frames k0 and k0 + 1 (the copy of frame 0 past the end stands for frame 0):
        // {left, right} of each, then between them by the fraction.
        const auto s = PairLanes::load4 (&frames[2 * k0]);
        const auto out = w * (s + (s.high() - s) * PairLanes::all (fraction));

        if (t + 1 >= windowSize)
        {
            tp.windowPos = 0;
            tp.readPos = (float) ((writePos - windowSize) & bufferMask);
        }

        return out;
    }

    // The two lines as frames of {left, right} (frame k at 2k), so that a tap reads both sides
    // and both neighbouring frames at once; the last frame repeats frame 0, written with it.
    std::array<float, 2 * (bufferSize + 1)> frames{};
    static constexpr std::uint32_t lineLengthBits = 0x46000000; // the float 8192.0f
    static_assert (bufferSize == 8192);

    std::array<Tap, 2> taps{Tap{0.0f, 0}, Tap{512.0f, 512}};
    int writePos = 0;
    int windowSize = 1024;

    // The Hann window for the current size, at the taps' (whole-number) window positions: a table
    // made with the same arithmetic gives the very values computing them would. Each value is
    // there twice, one for each side.
    std::array<float, 2 * maxWindowSize> window{};
};
