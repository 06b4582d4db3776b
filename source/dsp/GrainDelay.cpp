#include "GrainDelay.h"

#include "HannTable.h"

GrainDelay::GrainDelay()
{
    setGrainSize (grainSize);
    setLineSize (defaultLineSize);
}

int GrainDelay::lineSizeFor (double samples) noexcept
{
    auto size = 2;

    while (size < maxLineSize && (double) size < samples)
        size *= 2;

    return size;
}

void GrainDelay::setLineSize (double samples)
{
    const auto size = lineSizeFor (samples);

    if (size != lineSize)
    {
        // Left uninitialised here: reset below writes each sample once. Should the allocation
        // fail, the old lines stay as they were.
        storage.reset (new float[((size_t) size + 1) * 2]);
        lineSize = size;
        lineMask = size - 1;
        lines = {storage.get(), storage.get() + size + 1};
    }

    reset();
}

void GrainDelay::setGrainSize (int samples) noexcept
{
    grainSize = std::clamp (samples, 2, maxGrainSize);
    fillHannTable (window, grainSize);
}

GrainDelay::Settings GrainDelay::Settings::from (const ChainControls& c, float sampleRate) noexcept
{
    Settings s;
    s.mix = c.grainMix;
    s.on = s.mix > 0.001f;
    s.delay = juce::jlimit (1.0f, 524284.0f, c.grainTimeMs * 0.001f * sampleRate);
    s.feedback = juce::jlimit (0.0f, 0.95f, c.grainFeedback);
    s.ratio = std::exp2 (c.grainPitch / 12.0f);
    s.spray = juce::jlimit (0.0f, 1.0f, c.grainSpray) * 0.05f * sampleRate;
    return s;
}

void GrainDelay::prepare (double sampleRate, float longestDelayMs)
{
    setGrainSize (juce::jlimit (256, 8192, (int) (sampleRate * 0.06)));

    // The lines hold what a grain can read: the longest grain time and spray (50 ms) behind the
    // writer, the grain's own length, and as much again for a grain that reads at half speed.
    // setLineSize also resets.
    setLineSize (sampleRate * (longestDelayMs * 0.001 + 0.05) + 2.0 * grainSize + 4.0);
}

void GrainDelay::reset() noexcept
{
    std::fill_n (storage.get(), ((size_t) lineSize + 1) * 2, 0.0f);

    writePos = 0;
    spawnCountdown = 0;
    grains.fill ({});
}

void GrainDelay::spawn (float delay, float spray, ChainRandom& random) noexcept
{
    for (auto& g : grains)
    {
        if (g.active)
            continue;

        g.active = true;
        g.age = 0;
        g.offset = 0.0;

        for (auto& position : g.start)
        {
            const auto u = random.nextFloat();
            const auto scatter = (int) ((2.0f * u - 1.0f) * spray);
            const auto start = writePos - grainSize - (int) delay + scatter;
            auto wrapped = start % lineSize;

            if (wrapped < 0)
                wrapped += lineSize;

            position = wrapped;
        }

        return;
    }
}
