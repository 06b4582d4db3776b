#include "scenes/Scene.h"
#include "scenes/SceneExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
// A bank whose every value tells which publication it came from.
SceneBank bankNumbered (int n)
{
    SceneBank bank;
    bank.firstKey = n % 100;

    for (auto& scene : bank.scenes)
    {
        scene.length = 1 + n % 32;

        for (auto& step : scene.steps)
        {
            step.mode = n % 6;
            step.level = (float) (n % 1000) / 1000.0f;
        }
    }

    return bank;
}

bool isOneBank (const SceneBank& bank)
{
    const auto n = bank.scenes[0].length - 1;
    const auto level = bank.scenes[0].steps[0].level;

    for (const auto& scene : bank.scenes)
        for (const auto& step : scene.steps)
            if (scene.length != bank.scenes[0].length || step.mode != n % 6 || step.level != level)
                return false;

    return true;
}
} // namespace

TEST (SceneData, ValuesFromOutsideAreBroughtIntoRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        int length, stepSize, mode, repeat, firstKey;
        float swing, level;
        int wantLength, wantStepSize, wantMode, wantRepeat, wantFirstKey;
        float wantSwing, wantLevel;
    };

    const Case cases[] = {
        {0, -1, -7, -1, -5, -0.5f, -1.0f, 1, 0, SceneStep::off, 0, 0, 0.0f, 0.0f},
        {33, 3, 6, 6, 120, 0.9f, 2.0f, 32, 2, 5, 5, 116, 0.75f, 1.0f},
        {16, 1, 2, 3, 36, nan, nan, 16, 1, 2, 3, 36, 0.0f, 1.0f},
        {16, 1, 0, 0, 36, inf, -inf, 16, 1, 0, 0, 36, 0.0f, 1.0f},
    };

    for (const auto& c : cases)
    {
        auto bank = std::make_unique<SceneBank>();
        bank->firstKey = c.firstKey;
        auto& scene = bank->scenes[3];
        scene.length = c.length;
        scene.stepSize = c.stepSize;
        scene.swing = c.swing;
        scene.steps[31].mode = c.mode;
        scene.steps[31].repeat = c.repeat;
        scene.steps[31].level = c.level;

        bank->constrain();

        EXPECT_EQ (bank->firstKey, c.wantFirstKey);
        EXPECT_EQ (scene.length, c.wantLength);
        EXPECT_EQ (scene.stepSize, c.wantStepSize);
        EXPECT_EQ (scene.swing, c.wantSwing);
        EXPECT_EQ (scene.steps[31].mode, c.wantMode);
        EXPECT_EQ (scene.steps[31].repeat, c.wantRepeat);
        EXPECT_EQ (scene.steps[31].level, c.wantLevel);
    }
}

TEST (SceneData, OnlyTheStepsThatPlayCountAndOnlyTwelveKeysPlayScenes)
{
    auto bank = std::make_unique<SceneBank>();
    EXPECT_FALSE (bank->anyHasSteps());

    bank->scenes[5].length = 4;
    bank->scenes[5].steps[4].mode = 0; // past the scene's end
    EXPECT_FALSE (bank->anyHasSteps());

    bank->scenes[5].steps[3].mode = 0;
    EXPECT_TRUE (bank->anyHasSteps());

    EXPECT_EQ (bank->sceneForKey (35), -1);
    EXPECT_EQ (bank->sceneForKey (36), 0);
    EXPECT_EQ (bank->sceneForKey (47), 11);
    EXPECT_EQ (bank->sceneForKey (48), -1);
}

// The reader plays whole banks only, however the writer's publications and its reads interleave.
TEST (SceneData, TheAudioThreadSeesEveryBankWhole)
{
    auto exchange = std::make_unique<SceneExchange>();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    auto halves = 0;

    // The first bank is in place before the reader starts; a fresh exchange's is the default bank.
    exchange->publish (bankNumbered (0));

    // A numbered bank before the reader starts: the exchange's own first copies are empty banks,
    // which a reader that comes first (a slow machine, a sanitizer) would see.
    exchange->publish (bankNumbered (0));

    std::thread reader (
        [&]
        {
            while (! done.load())
            {
                const auto& bank = exchange->acquire();
                halves += isOneBank (bank) ? 0 : 1;
                reads.fetch_add (1, std::memory_order_relaxed);
            }
        });

    // However the threads are scheduled, the reader reads while the writer writes.
    for (int n = 0; n < 20000 || reads.load (std::memory_order_relaxed) < 1000; ++n)
        exchange->publish (bankNumbered (n % 31));

    exchange->publish (bankNumbered (31));
    done.store (true);
    reader.join();

    EXPECT_EQ (halves, 0);
    EXPECT_EQ (exchange->acquire().scenes[0].length, 32); // the last one published
}
