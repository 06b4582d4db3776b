/*
 * A timer tick copies the processor's scope samples, and when they or the component's size have
 * changed it rebuilds the trace path and asks for a repaint of the area the line touches. Painting
 * never reads the samples: it strokes the trace from the latest rebuild, between a kept background
 * and a border and label drawn on top.
 */
#include "GlitchOscilloscope.h"

#include "DisplayPainting.h"
#include "processor/VantorProcessor.h"

namespace
{
constexpr juce::uint32 backgroundTop = 0xff130e28;
constexpr juce::uint32 backgroundBottom = 0xff0a0818;
constexpr juce::uint32 grid = 0xe62a1a50;
constexpr juce::uint32 centreLine = 0xe63a1a66;
constexpr juce::uint32 wideGlow = 0x26ff2299;
constexpr juce::uint32 narrowGlow = 0x4cff2299;
constexpr juce::uint32 line = 0xffff55bb;
constexpr juce::uint32 border = 0x599933ff;
constexpr juce::uint32 labelColour = 0xf2aa88cc;
constexpr float cornerSize = 8.0f;
constexpr float headroom = 0.88f; // ±1 reaches 6 % from the edges
// Must stay the largest thickness in the stroke list in paint(), because the repaint area is sized
// from it; a wider glow would leave stale pixels behind.
constexpr float widestStroke = 6.0f;
} // namespace

GlitchOscilloscope::GlitchOscilloscope (VantorProcessor& p)
    : processor (p)
{
    setTitle ("WAVEFORM");
    setDescription ("The waveform of the output, its last 512 samples");
    startTimer (refreshMilliseconds);
}

std::unique_ptr<juce::AccessibilityHandler> GlitchOscilloscope::createAccessibilityHandler()
{
    // A picture with its title and description; nothing to set.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

GlitchOscilloscope::~GlitchOscilloscope()
{
    stopTimer();
}

void GlitchOscilloscope::timerCallback()
{
    // Left uninitialised because the loop below fills every element.
    std::array<float, VantorProcessor::scopeSize> values;

    // Relaxed loads keep each sample whole but give no order between them, so one trace may mix
    // older and newer samples.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor.scopeBuffer[i].load (std::memory_order_relaxed);

    // The same samples at the same size draw the same trace: an idle or silent scope costs no
    // repaint.
    const auto resized = getLocalBounds() != shownBounds;

    // The empty trace lets the first tick through even if the samples equal the initial
    // shownValues.
    if (! trace.isEmpty() && values == shownValues && ! resized)
        return;

    shownValues = values;
    shownBounds = getLocalBounds();

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto size = VantorProcessor::scopeSize;
    trace.clear();

    for (int i = 0; i < size; ++i)
    {
        const auto v = values[(size_t) i];
        const auto px = (float) i / (float) (size - 1) * w;
        // y grows downwards, so positive samples go up: at h = 100, v = 1 gives 50 - 44 = 6 and v
        // = -1 gives 94.
        const auto py = h * 0.5f - h * 0.5f * v * headroom;

        DisplayPainting::addPolylinePoint (trace, i, px, py);
    }

    lineRepaint.repaint (*this, trace, widestStroke, resized);
}

void GlitchOscilloscope::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Background, grid and centre line: the same on every tick.
    staticLayers.paint (
        g, getWidth(), getHeight(), cornerSize,
        [w, h] (juce::Graphics& layers)
        {
            // This may run into the kept image and again along the outline, so it must depend on
            // nothing but the size.
            DisplayPainting::fillGradientBackground (layers, w, h, backgroundTop, backgroundBottom,
                                                     cornerSize);

            layers.setColour (juce::Colour (grid));

            if (w - 2.0f > 2.0f)
                for (const auto k : {0.25f, 0.5f, 0.75f})
                    layers.fillRect (juce::Rectangle<float> (2.0f, (float) (int) (k * h), w - 4.0f, 1.0f));

            if (h - 2.0f > 2.0f)
                for (int i = 1; i <= 3; ++i)
                    layers.fillRect (
                        juce::Rectangle<float> ((float) (int) ((float) i * w * 0.25f), 2.0f, 1.0f, h - 4.0f));

            if (w - 2.0f > 2.0f)
            {
                layers.setColour (juce::Colour (centreLine));
                layers.fillRect (juce::Rectangle<float> (2.0f, (float) (int) (h * 0.5f), w - 4.0f, 1.0f));
            }
        });

    if (! trace.isEmpty() && ! g.getClipBounds().isEmpty())
    {
        using Stroke = DisplayPainting::KeptStrokes::Stroke;
        // Widest first, so the thin bright line ends up over both glows.
        keptStrokes.paint (
            g, trace, std::array<Stroke, 3>{{{wideGlow, widestStroke}, {narrowGlow, 3.0f}, {line, 1.5f}}});
    }

    // Drawn after the trace, which runs to both side edges and would otherwise cover the border.
    g.setColour (juce::Colour (border));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerSize, 1.2f);

    g.setColour (juce::Colour (labelColour));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("WAVEFORM", juce::Rectangle<int> (6, 4, 70, 11), juce::Justification::centredLeft, true);
}
