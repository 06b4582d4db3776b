#include "editor/VantorEditor.h"
#include "processor/VantorProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** One full paint of the editor and all its children into an image at a width. */
void paintEditor (benchmark::State& state)
{
    auto processor = std::make_unique<VantorProcessor>();
    auto editor = std::make_unique<VantorEditor> (*processor);
    const auto width = (int) state.range (0);
    editor->setSize (width, width * 990 / 800);
    editor->timerCallback();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}

void timerTick (benchmark::State& state)
{
    auto processor = std::make_unique<VantorProcessor>();
    auto editor = std::make_unique<VantorEditor> (*processor);
    float amount = 0.0f;

    for (auto _ : state)
    {
        // A value that changes every tick, as under automation.
        processor->slotValues[0] = amount;
        amount = amount > 0.99f ? 0.0f : amount + 0.01f;
        editor->timerCallback();
    }
}
} // namespace

BENCHMARK (paintEditor)->Name ("EditorPaint")->Arg (800)->Arg (1600)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTick)->Name ("EditorTimerTick")->Unit (benchmark::kMicrosecond);
