#pragma once

#include <array>

/**
    Granular pitch shifter for one channel: two Hann-windowed taps, half a window apart, read an
    8192-sample delay line at `ratio` samples per output sample and jump back one window behind the
    writer when their window ends. Audio thread only.
*/
class PitchShifter
{
public:
    static constexpr int bufferSize = 8192;
    static constexpr int bufferMask = bufferSize - 1;

    static constexpr int maxWindowSize = 4096;

    PitchShifter() { setWindowSize (windowSize); }

    /** Window length in samples, 2..4096 (prepare sets 40 ms, clamped to 256..4096). Takes effect
        as is; call reset() to restart the taps from it. */
    void setWindowSize (int samples) noexcept;
    int getWindowSize() const noexcept { return windowSize; }

    /** Clears the line and puts the taps half a window apart. */
    void reset() noexcept;

    /** One sample in, one out; ratio 2 is an octave up, 0.5 an octave down. */
    float process (float input, float ratio) noexcept;

private:
    float tap (float& readPos, float& windowPos, float ratio) noexcept;

    std::array<float, bufferSize> buffer {};
    int writePos = 0;
    float readPos1 = 0.0f;
    float readPos2 = 512.0f;
    float windowPos1 = 0.0f;
    float windowPos2 = 512.0f;
    int windowSize = 1024;

    // The Hann window for the current size. The taps' window positions are whole numbers, so a
    // table made with the same arithmetic gives the very values computing them would.
    std::array<float, maxWindowSize> window {};
};
