#include "dsp/AnalysisTaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
/** A pair of taps with the displays' values they write. */
struct Taps
{
    AnalysisTaps::Levels levels{};
    std::atomic<bool> ready{false};
    AnalysisTaps::Scope scope{};
    AnalysisTaps taps{levels, ready, scope};

    Taps()
    {
        for (auto& v : levels)
            v.store (-1.0f);
        for (auto& v : scope)
            v.store (-1.0f);
        taps.setSpectrumShown (true);
    }
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}
} // namespace

// A stereo block's output goes to the displays as the per-sample push puts it: the same scope
// ring, at the same place, and the same spectrum frames, whatever the block size (blocks that
// end inside a frame, across the scope ring's end, or span more than a frame).
TEST (AnalysisTapsUnit, StereoBlocksFeedTheDisplaysAsSampleBySampleDoes)
{
    constexpr int total = 5000;
    juce::Random random (3);
    std::vector<float> left (total), right (total);

    for (int i = 0; i < total; ++i)
    {
        left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        right[(size_t) i] = 0.25f * (random.nextFloat() * 2.0f - 1.0f) + 0.1f * std::sin (0.05f * (float) i);
    }

    for (const auto blockSize : {1, 7, 64, 333, 512, 997, 1024, 2049})
    {
        SCOPED_TRACE (blockSize);
        auto bySample = std::make_unique<Taps>();
        auto byBlock = std::make_unique<Taps>();

        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = std::min (blockSize, total - start);

            for (int i = start; i < start + n; ++i)
                bySample->taps.push ((left[(size_t) i] + right[(size_t) i]) * 0.5f);

            byBlock->taps.pushStereo (left.data() + start, right.data() + start, n);

            ASSERT_EQ (bySample->ready.load(), byBlock->ready.load());

            for (size_t k = 0; k < AnalysisTaps::scopeSize; ++k)
                ASSERT_TRUE (sameBits (bySample->scope[k].load(), byBlock->scope[k].load())) << "scope " << k;

            for (size_t k = 0; k < AnalysisTaps::spectrumSize; ++k)
                ASSERT_TRUE (sameBits (bySample->levels[k].load(), byBlock->levels[k].load())) << "bin " << k;
        }

        EXPECT_TRUE (byBlock->ready.load());
    }
}
