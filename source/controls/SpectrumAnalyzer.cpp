#include "SpectrumAnalyzer.h"

#include "DisplayPainting.h"
#include "processor/VantorProcessor.h"

namespace
{
constexpr juce::uint32 backgroundTop = 0xff100c28;
constexpr juce::uint32 backgroundBottom = 0xff080518;
constexpr juce::uint32 grid = 0xe62e1e60;
constexpr juce::uint32 areaFill = 0x1f9933ff;
constexpr juce::uint32 glow = 0x409933ff;
constexpr juce::uint32 line = 0xffcc55ff;
constexpr juce::uint32 border = 0x599933ff;
constexpr float cornerSize = 16.0f;
constexpr float headroom = 0.88f; // a full-scale level reaches 12 % below the top
constexpr float widestStroke = 5.0f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer (VantorProcessor& p)
    : processor (p)
    , levels ((size_t) numPoints, 0.0f)
{
    // The curve is smooth and spans the whole display: the framework's stroker costs less than
    // rasterising every pixel near it.
    keptStrokes.rasteriseHere = false;
    processor.spectrumViewers.fetch_add (1);
    setTitle ("SPECTRUM");
    setDescription ("The spectrum of the output, from 20 Hz to 20 kHz");
    startTimer (pollMilliseconds);
}

std::unique_ptr<juce::AccessibilityHandler> SpectrumAnalyzer::createAccessibilityHandler()
{
    // A picture with its title and description; nothing to set.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::image);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    stopTimer();
    processor.spectrumViewers.fetch_sub (1);
}

int SpectrumAnalyzer::binForPoint (int i) noexcept
{
    // Log spacing from 20 Hz to 20 kHz, with bin 512 taken as 22050 Hz whatever the sample rate.
    const auto hz = 20.0f * std::pow (1000.0f, (float) i / (float) (numPoints - 1));
    return juce::jlimit (0, VantorProcessor::spectrumSize - 1, (int) (hz / 22050.0f * 512.0f));
}

void SpectrumAnalyzer::timerCallback()
{
    // Only a new frame can change the curve, and one that reads the same levels at the same size
    // draws the same curve: a display with nothing new to show costs no repaint.
    if (! processor.spectrumReady.exchange (false, std::memory_order_acquire))
        return;

    const auto resized = getLocalBounds() != shownBounds;
    auto changed = curve.isEmpty() || resized;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto level = processor.spectrumBins[(size_t) binForPoint (i)].load (std::memory_order_relaxed);
        changed = changed || level != levels[(size_t) i];
        levels[(size_t) i] = level;
    }

    if (! changed)
        return;

    shownBounds = getLocalBounds();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    curve.clear();

    for (int i = 0; i < numPoints; ++i)
    {
        const auto px = (float) i / (float) (numPoints - 1) * w;
        const auto py = h - h * levels[(size_t) i] * headroom;

        DisplayPainting::addPolylinePoint (curve, i, px, py);
    }

    // The fill below the curve is the same wherever it covers whole pixels: only the part around
    // the two curves changes.
    lineRepaint.repaint (*this, curve, widestStroke, resized);
}

void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Background and grid: the same on every tick.
    staticLayers.paint (g, getWidth(), getHeight(), cornerSize,
                        [w, h] (juce::Graphics& layers)
                        {
                            DisplayPainting::fillGradientBackground (layers, w, h, backgroundTop,
                                                                     backgroundBottom, cornerSize);

                            layers.setColour (juce::Colour (grid));

                            if (w - 2.0f > 2.0f)
                                for (int i = 1; i <= 8; ++i)
                                    layers.fillRect (juce::Rectangle<float> (
                                        2.0f, (float) (int) ((float) i * h / 9.0f), w - 4.0f, 1.0f));

                            if (h - 2.0f > 2.0f)
                                for (int i = 1; i <= 6; ++i)
                                    layers.fillRect (juce::Rectangle<float> (
                                        (float) (int) ((float) i * w / 7.0f), 2.0f, 1.0f, h - 4.0f));
                        });

    if (! curve.isEmpty())
    {
        auto area = curve;
        area.lineTo (w, h);
        area.lineTo (0.0f, h);
        area.closeSubPath();
        g.setColour (juce::Colour (areaFill));
        g.fillPath (area);

        if (! g.getClipBounds().isEmpty())
        {
            using Stroke = DisplayPainting::KeptStrokes::Stroke;
            keptStrokes.paint (g, curve, std::array<Stroke, 2>{{{glow, widestStroke}, {line, 2.0f}}});
        }
    }

    g.setColour (juce::Colour (border));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerSize, 1.2f);
}
