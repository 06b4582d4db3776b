#pragma once

#include "SpectrumTransform.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/**
    What the window's displays read of the output: a ring of the last 512 mono samples for the
    oscilloscope, and every 1024 samples a spectrum frame (Hann window, 1024-point transform, levels
    of bins 0..511 from -80 dB to 0 dB as 0..1) for the spectrum display. The taps themselves belong
    to the caller, which the displays read; every value is written whole and the frame's flag is
    the one handshake. push() runs on the audio thread; the constructor and reset() while no block
    runs.
*/
class AnalysisTaps
{
public:
    static constexpr int spectrumSize = 512;
    static constexpr int scopeSize = 512; // a power of two: the ring's index is masked
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;

    using Levels = std::array<std::atomic<float>, spectrumSize>;
    using Scope = std::array<std::atomic<float>, scopeSize>;

    AnalysisTaps (Levels& spectrumLevels, std::atomic<bool>& spectrumReady, Scope& scope);

    /** The spectrum frame starts again empty; the scope ring keeps its samples and position. */
    void reset() noexcept;

    /** Audio thread, once per block: whether a display shows the spectrum, so that the frames'
        transform runs. The samples it reads are gathered regardless, so a display that appears
        later is given the very frames it would have had with the transform always on. */
    void setSpectrumShown (bool shown) noexcept { spectrumShown = shown; }

    /** A stereo block's output into both taps, as push ((left[i] + right[i]) * 0.5f) for each i
        would put it: the mono samples are made in the frame's buffer a stretch at a time, then
        copied to the scope ring. */
    void pushStereo (const float* left, const float* right, int numSamples) noexcept;

    /** One mono output sample into both taps. */
    void push (float mono) noexcept
    {
        scope[(size_t) scopeWritePos].store (mono, std::memory_order_relaxed);
        scopeWritePos = (scopeWritePos + 1) & (scopeSize - 1);

        fftFifo[(size_t) fftFifoIndex] = mono;

        if (++fftFifoIndex == fftSize)
        {
            if (spectrumShown)
                runSpectrumFrame();

            fftFifoIndex = 0;
        }
    }

private:
    void runSpectrumFrame() noexcept;

    Levels& spectrumLevels;
    std::atomic<bool>& spectrumReady;
    Scope& scope;
    int scopeWritePos = 0;

    SpectrumTransform spectrumTransform{fftOrder};
    std::array<float, fftSize> fftWindow{};
    std::array<float, fftSize> fftFifo{};
    int fftFifoIndex = 0;
    bool spectrumShown = false;
};
