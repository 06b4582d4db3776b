#include "GrainDelay.h"

#include "HannTable.h"

void GrainDelay::setGrainSize (int samples) noexcept
{
    grainSize = std::clamp (samples, 2, maxGrainSize);
    fillHannTable (window, grainSize);
}

void GrainDelay::reset() noexcept
{
    for (auto& line : lines)
        line.fill (0.0f);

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
            auto wrapped = start % bufferSize;

            if (wrapped < 0)
                wrapped += bufferSize;

            position = wrapped;
        }

        return;
    }
}
