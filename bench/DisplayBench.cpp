#include "controls/GlitchOscilloscope.h"
#include "controls/GlitchXYPad.h"
#include "controls/SpectrumAnalyzer.h"
#include "processor/VantorProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** One paint of a component into an image at a scale (1: the window at 800 × 990, 2: at 2×), as
    the window repaints it on each 30 Hz tick; the component's size is its size in the window. */
void paintAtScale (benchmark::State& state, juce::Component& c)
{
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, true);
    }
}

void padRepaint (benchmark::State& state)
{
    GlitchXYPad pad;
    pad.setBounds (0, 0, 330, 276);
    pad.setPosition (0.6f, 0.4f);
    paintAtScale (state, pad);
}

/** The scope with a full trace: a sine that sweeps the display's height. */
void oscilloscopeRepaint (benchmark::State& state)
{
    VantorProcessor processor;

    for (size_t i = 0; i < processor.scopeBuffer.size(); ++i)
        processor.scopeBuffer[i] = 0.9f * (float) std::sin (0.07 * (double) i);

    GlitchOscilloscope scope (processor);
    scope.setBounds (0, 0, 330, 114);
    scope.timerCallback();
    paintAtScale (state, scope);
}

/** The spectrum with a full curve: levels that rise and fall across the bins. */
void spectrumRepaint (benchmark::State& state)
{
    VantorProcessor processor;

    for (size_t bin = 0; bin < processor.spectrumBins.size(); ++bin)
        processor.spectrumBins[bin] = 0.5f + 0.4f * (float) std::sin (0.05 * (double) bin);

    processor.spectrumReady = true;
    SpectrumAnalyzer spectrum (processor);
    spectrum.setBounds (0, 0, 384, 78);
    spectrum.timerCallback();
    paintAtScale (state, spectrum);
}
} // namespace

BENCHMARK (padRepaint)->Name ("Repaint/XYPad")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (oscilloscopeRepaint)->Name ("Repaint/Oscilloscope")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumRepaint)->Name ("Repaint/Spectrum")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
