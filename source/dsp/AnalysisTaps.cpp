#include "AnalysisTaps.h"

#include <algorithm>

AnalysisTaps::AnalysisTaps (Levels& levels, std::atomic<bool>& ready, Scope& scopeRing)
    : spectrumLevels (levels)
    , spectrumReady (ready)
    , scope (scopeRing)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    for (size_t j = 0; j < fftWindow.size(); ++j)
        fftWindow[j] = 0.5f * (1.0f - std::cos (twoPi * (float) j / (float) (fftSize - 1)));
}

void AnalysisTaps::reset() noexcept
{
    fftFifo.fill (0.0f);
    fftFifoIndex = 0;
}

void AnalysisTaps::pushStereo (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // Up to the frame's end, so that the frame runs at the very sample push() would run it.
        const auto count = std::min (numSamples - i, fftSize - fftFifoIndex);
        auto* const mono = fftFifo.data() + fftFifoIndex;

        for (int j = 0; j < count; ++j)
            mono[j] = (left[i + j] + right[i + j]) * 0.5f;

        // The scope ring in at most two stretches, each without the index's mask, through a
        // pointer of its own: the compiler reloads members around every atomic store.
        for (int j = 0; j < count;)
        {
            const auto stretch = std::min (count - j, scopeSize - scopeWritePos);
            auto* const ring = scope.data() + scopeWritePos;
            const auto* const from = mono + j;

            for (int k = 0; k < stretch; ++k)
                ring[k].store (from[k], std::memory_order_relaxed);

            j += stretch;
            scopeWritePos = (scopeWritePos + stretch) & (scopeSize - 1);
        }

        i += count;
        fftFifoIndex += count;

        if (fftFifoIndex == fftSize)
        {
            if (spectrumShown)
                runSpectrumFrame();

            fftFifoIndex = 0;
        }
    }
}

void AnalysisTaps::runSpectrumFrame() noexcept
{
    auto* input = spectrumTransform.input();

    for (size_t j = 0; j < (size_t) fftSize; ++j)
        input[j] = fftFifo[j] * fftWindow[j];

    // Only bins 0..511 are used: the transform's non-negative half, as interleaved (re, im) pairs.
    spectrumTransform.perform();
    const auto* fftData = spectrumTransform.output();

    // The level of |X| / fftSize in dB, floored at -80 dB. From the power it is
    // 10 log10 (re² + im²) - 20 log10 (fftSize): one logarithm and no square root per bin, the
    // same level to float rounding; below the floor no logarithm is needed at all.
    constexpr float floorDb = -80.0f;
    const auto sizeDb = 20.0f * std::log10 ((float) fftSize);
    constexpr float floorMagnitude = 1.0e-4f * (float) fftSize; // -80 dB, times the transform's gain
    constexpr float floorPower = floorMagnitude * floorMagnitude;

    for (size_t bin = 0; bin < (size_t) spectrumSize; ++bin)
    {
        const auto re = fftData[2 * bin], im = fftData[2 * bin + 1];
        const auto power = re * re + im * im;
        const auto level =
            power > floorPower ? std::max (10.0f * std::log10 (power) - sizeDb, floorDb) : floorDb;
        spectrumLevels[bin].store (juce::jlimit (0.0f, 1.0f, (level - floorDb) / -floorDb),
                                   std::memory_order_relaxed);
    }

    spectrumReady.store (true, std::memory_order_release);
}
