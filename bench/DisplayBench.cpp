#include "controls/GlitchOscilloscope.h"
#include "controls/GlitchXYPad.h"
#include "controls/PolylineStrokes.h"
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

/** One scope tick as the window runs it with audio playing: a new ring of noise (as white noise
    through every stage gives), the trace rebuilt, and the repaint, which strokes it afresh. */
void oscilloscopeNoiseTick (benchmark::State& state)
{
    VantorProcessor processor;
    GlitchOscilloscope scope (processor);
    scope.setBounds (0, 0, 330, 114);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::RGB, juce::roundToInt (330 * scale), juce::roundToInt (114 * scale),
                       true);
    juce::Random random (1);

    for (auto _ : state)
    {
        for (auto& s : processor.scopeBuffer)
            s = random.nextFloat() * 1.6f - 0.8f;

        scope.timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        scope.paintEntireComponent (g, true);
    }
}

/** One spectrum poll with a new frame: levels of a noisy spectrum, the curve rebuilt and painted. */
void spectrumNoiseTick (benchmark::State& state)
{
    VantorProcessor processor;
    SpectrumAnalyzer spectrum (processor);
    spectrum.setBounds (0, 0, 384, 78);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::RGB, juce::roundToInt (384 * scale), juce::roundToInt (78 * scale), true);
    juce::Random random (1);

    for (auto _ : state)
    {
        for (size_t bin = 0; bin < processor.spectrumBins.size(); ++bin)
            processor.spectrumBins[bin] = 0.6f - 0.3f * (float) bin / 512.0f + 0.1f * random.nextFloat();

        processor.spectrumReady = true;
        spectrum.timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        spectrum.paintEntireComponent (g, true);
    }
}

/** The scope's three strokes of a 512-point noise trace over its 330 × 114 display, painted: by
    the framework's stroker (0) or by PolylineStrokes (1), at a scale (the second argument), for
    noise of a peak level in percent of full scale (the third: 80, as in the scope tick; 7, the
    narrow band that white noise through every stage draws in the app). */
void noiseStrokes (benchmark::State& state)
{
    const auto here = state.range (0) == 1;
    const auto scale = (float) state.range (1);
    const auto peak = (float) state.range (2) / 100.0f;
    juce::Image image (juce::Image::RGB, juce::roundToInt (330 * scale), juce::roundToInt (114 * scale),
                       true);
    const std::array<std::pair<juce::uint32, float>, 3> strokes{
        {{0x26ff2299, 6.0f}, {0x4cff2299, 3.0f}, {0xffff55bb, 1.5f}}};
    std::vector<PolylineStrokes::Stroke> layered;

    for (const auto& [colour, thickness] : strokes)
        layered.push_back ({juce::Colour (colour), 0.5f * thickness * scale});

    PolylineStrokes rasterised;
    std::vector<juce::Point<float>> points (512);
    juce::Path line;
    juce::Random random (1);

    for (auto _ : state)
    {
        line.clear();

        for (size_t i = 0; i < points.size(); ++i)
        {
            points[i] = {(float) i / 511.0f * 330.0f,
                         57.0f * (1.0f - 0.88f * peak * (random.nextFloat() * 2.0f - 1.0f))};
            i == 0 ? line.startNewSubPath (points[i]) : line.lineTo (points[i]);
        }

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        if (here)
        {
            for (auto& p : points)
                p *= scale;

            rasterised.rasterise (points, layered);
            rasterised.paint (g, scale);
            continue;
        }

        for (const auto& [colour, thickness] : strokes)
        {
            g.setColour (juce::Colour (colour));
            g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::butt));
        }
    }
}
} // namespace

BENCHMARK (noiseStrokes)
    ->Name ("Strokes/Noise")
    ->ArgsProduct ({{0, 1}, {1, 2}, {80, 7}})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (oscilloscopeNoiseTick)
    ->Name ("Tick/OscilloscopeNoise")
    ->Arg (1)
    ->Arg (2)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumNoiseTick)->Name ("Tick/SpectrumNoise")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (padRepaint)->Name ("Repaint/XYPad")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (oscilloscopeRepaint)
    ->Name ("Repaint/Oscilloscope")
    ->Arg (1)
    ->Arg (2)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (spectrumRepaint)->Name ("Repaint/Spectrum")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
