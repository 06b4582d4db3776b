#include "dsp/PitchShifter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <utility>

TEST (PitchShifter, FirstHalfWindowAfterResetComesFromTapOneAlone)
{
    auto shifter = std::make_unique<PitchShifter>();
    shifter->setWindowSize (1764);
    shifter->reset();

    // One sample of DC on the left and half of it on the right.
    const auto step = [&shifter]
    {
        auto left = 1.0f, right = 0.5f;
        shifter->process (left, right, 1.0f);
        return std::pair{left, right};
    };

    // Tap 1 reads the newest samples through its rising Hann window, tap 2 reads the cleared half
    // of the lines; both channels follow the same taps.
    for (int t = 0; t < 1764 / 2; ++t)
    {
        const auto expected =
            0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) t / 1764.0f));
        const auto [left, right] = step();
        ASSERT_NEAR (left, expected, 1e-6f) << t;
        ASSERT_NEAR (right, 0.5f * expected, 1e-6f) << t;
    }

    // Once both taps read written audio their windows sum to one.
    for (int t = 0; t < 4000; ++t)
        step();

    const auto [left, right] = step();
    EXPECT_NEAR (left, 1.0f, 1e-5f);
    EXPECT_NEAR (right, 0.5f, 1e-5f);
}
