#include "GrainDelay.h"

#include "HannTable.h"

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

void GrainDelay::prepare (double sampleRate) noexcept
{
    setGrainSize (juce::jlimit (256, 8192, (int) (sampleRate * 0.06)));
    reset();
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

        for (auto& position : g.position)
        {
            const auto u = random.nextFloat();
            const auto scatter = (int) ((2.0f * u - 1.0f) * spray);
            const auto start = writePos - grainSize - (int) delay + scatter;
            auto wrapped = start % bufferSize;

            if (wrapped < 0)
                wrapped += bufferSize;

            position = (float) wrapped;
        }

        return;
    }
}
