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
        storage.reset (new float[(size_t) size * 2]);
        lineSize = size;
        lineMask = size - 1;
        lines = { storage.get(), storage.get() + size };
    }

    reset();
}

void GrainDelay::setGrainSize (int samples) noexcept
{
    grainSize = std::clamp (samples, 2, maxGrainSize);
    fillHannTable (window, grainSize);
}

void GrainDelay::reset() noexcept
{
    std::fill_n (storage.get(), (size_t) lineSize * 2, 0.0f);

    writePos = 0;
    spawnCountdown = 0;
    grains.fill ({});
}

void GrainDelay::spawn (float delay, float spray, juce::Random& random) noexcept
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
