#include "GrainDelay.h"

void GrainDelay::setGrainSize (int samples) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    grainSize = std::clamp (samples, 2, maxGrainSize);

    for (int a = 0; a < grainSize; ++a)
        window[(size_t) a] = 0.5f * (1.0f - std::cos (twoPi * (float) a / (float) grainSize));
}

void GrainDelay::reset() noexcept
{
    buffer.fill (0.0f);
    writePos = 0;
    spawnCountdown = 0;
    grains.fill ({});
}

float GrainDelay::process (float input, float delay, float feedback, float ratio, float spray,
                           juce::Random& random) noexcept
{
    auto out = 0.0f;

    for (auto& g : grains)
    {
        if (! g.active)
            continue;

        const auto a = g.age;
        const auto p = g.position;
        const auto i = (int) p;
        const auto s0 = buffer[(size_t) (i & bufferMask)];
        const auto s1 = buffer[(size_t) ((i + 1) & bufferMask)];
        const auto w = window[(size_t) a];

        g.position = p + ratio;
        g.age = a + 1.0f;
        out += w * (s0 + (s1 - s0) * (p - (float) i));

        if (g.age >= (float) grainSize)
            g.active = false;
    }

    buffer[(size_t) writePos] = input + out * feedback;

    if (--spawnCountdown <= 0)
    {
        for (auto& g : grains)
        {
            if (g.active)
                continue;

            g.active = true;
            g.age = 0.0f;
            const auto u = random.nextFloat();
            const auto scatter = (int) ((2.0f * u - 1.0f) * spray);
            const auto start = writePos - grainSize - (int) delay + scatter;
            auto wrapped = start % bufferSize;

            if (wrapped < 0)
                wrapped += bufferSize;

            g.position = (float) wrapped;
            break;
        }

        spawnCountdown = std::max (1, grainSize / 2);
    }

    writePos = (writePos + 1) & bufferMask;
    return out;
}
