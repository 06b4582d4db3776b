/*
 * Times the editor off screen in three ways: a full paint, a paint clipped to its three displays,
 * and the work of its timer callback. Each benchmark makes a processor and then an editor that
 * refers to it, in that order, so the editor is destroyed first. Timer callbacks are called by
 * hand, as nothing here dispatches messages. Set-up stays outside the timed loops.
 */
#include "editor/VantorEditor.h"
#include "processor/VantorProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** One full paint of the editor and all its children into an image at a width. */
void paintEditor (benchmark::State& state)
{
    auto processor = std::make_unique<VantorProcessor>();
    auto editor = std::make_unique<VantorEditor> (*processor);
    const auto width = (int) state.range (0);
    // Multiplied before it is divided, as 990 / 800 alone is 1 in integers: a width of 1600 gives
    // a height of 1980.
    editor->setSize (width, width * 990 / 800);
    editor->timerCallback();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
}

/** What the window paints on a display tick: everything inside the three displays' bounds (the
    editor's own painting there, then the displays), at a width. */
void paintDisplayTick (benchmark::State& state)
{
    auto processor = std::make_unique<VantorProcessor>();

    for (size_t i = 0; i < processor->scopeBuffer.size(); ++i)
        processor->scopeBuffer[i] = 0.9f * (float) std::sin (0.07 * (double) i);

    for (size_t bin = 0; bin < processor->spectrumBins.size(); ++bin)
        processor->spectrumBins[bin] = 0.5f + 0.4f * (float) std::sin (0.05 * (double) bin);

    processor->spectrumReady = true;
    auto editor = std::make_unique<VantorEditor> (*processor);
    const auto width = (int) state.range (0);
    editor->setSize (width, width * 990 / 800);
    editor->timerCallback();
    // Called once the bins, the ready flag and the scope's samples are in place, and before the
    // first paint.
    editor->spectrumAnalyzer->timerCallback();
    editor->oscilloscope->timerCallback();

    juce::RectangleList<int> dirty;
    for (const juce::Component* display :
         {(juce::Component*) editor->spectrumAnalyzer.get(), (juce::Component*) editor->xyPad.get(),
          (juce::Component*) editor->oscilloscope.get()})
        dirty.add (display->getBoundsInParent());

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Each pass has a new graphics context, so the clip is set again every time. It is a list
        // of three rectangles, not one box around them, so the areas between the displays stay out
        // of the measurement.
        g.reduceClipRegion (dirty);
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
        // Climbs by 0.01 and drops to 0 once past 0.99, so no two successive ticks carry the same
        // value.
        amount = amount > 0.99f ? 0.0f : amount + 0.01f;
        editor->timerCallback();
    }
}
} // namespace

BENCHMARK (paintEditor)->Name ("EditorPaint")->Arg (800)->Arg (1600)->Unit (benchmark::kMillisecond);
BENCHMARK (paintDisplayTick)
    ->Name ("EditorDisplayTick")
    ->Arg (800)
    ->Arg (1600)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTick)->Name ("EditorTimerTick")->Unit (benchmark::kMicrosecond);
