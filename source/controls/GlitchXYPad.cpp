#include "GlitchXYPad.h"

#include "DisplayPainting.h"

namespace
{
constexpr juce::uint32 backgroundTop = 0xff130e28;
constexpr juce::uint32 backgroundBottom = 0xff0a0818;
constexpr juce::uint32 grid = 0xe62a1a50;
constexpr juce::uint32 diagonal = 0x803a1a6a;
constexpr juce::uint32 crossHair = 0x389933ff;
constexpr juce::uint32 levelColumn = 0x1a9933ff;
constexpr juce::uint32 glowRgb = 0xff9933ff;
constexpr juce::uint32 ring = 0x669933ff;
constexpr juce::uint32 cursorDot = 0xffff2299;
constexpr juce::uint32 cursorCore = 0xffffbbdd;
constexpr juce::uint32 border = 0x739933ff;
constexpr juce::uint32 axisLabel = 0xf2aa88cc;
constexpr float cornerSize = 8.0f;

void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

GlitchXYPad::GlitchXYPad()
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

void GlitchXYPad::setPosition (float newX, float newY)
{
    const auto clampedX = juce::jlimit (0.0f, 1.0f, newX);
    const auto clampedY = juce::jlimit (0.0f, 1.0f, newY);

    // The editor mirrors the position on every tick; a still pad costs no repaint.
    if (clampedX == x && clampedY == y)
        return;

    x = clampedX;
    y = clampedY;
    repaint();
}

void GlitchXYPad::mouseDown (const juce::MouseEvent& e)
{
    moveTo (e);
}

void GlitchXYPad::mouseDrag (const juce::MouseEvent& e)
{
    moveTo (e);
}

void GlitchXYPad::moveTo (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    x = juce::jlimit (0.0f, 1.0f, (float) p.x / (float) getWidth());
    y = juce::jlimit (0.0f, 1.0f, 1.0f - (float) p.y / (float) getHeight());
    repaint();

    if (onPositionChange)
        onPositionChange (x, y);
}

void GlitchXYPad::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cx = x * w;
    const auto cy = (1.0f - y) * h;

    // Background and grid: the same whatever the position.
    staticLayers.paint (g, getWidth(), getHeight(), cornerSize,
                        [w, h] (juce::Graphics& layers)
                        {
                            DisplayPainting::fillGradientBackground (layers, w, h, backgroundTop,
                                                                     backgroundBottom, cornerSize);

                            // 6 × 6 grid.
                            layers.setColour (juce::Colour (grid));

                            for (int i = 1; i <= 5; ++i)
                            {
                                if (h - 2.0f > 2.0f)
                                    layers.fillRect (juce::Rectangle<float> (
                                        (float) (int) ((float) i * w / 6.0f), 2.0f, 1.0f, h - 4.0f));

                                if (w - 2.0f > 2.0f)
                                    layers.fillRect (juce::Rectangle<float> (
                                        2.0f, (float) (int) ((float) i * h / 6.0f), w - 4.0f, 1.0f));
                            }
                        });

    // The diagonals are painted every time: their anti-aliased edges land a shade differently
    // where the pad sits at another device offset than the kept layers' origin.
    g.setColour (juce::Colour (diagonal));
    g.drawLine (0.0f, h, w, 0.0f, 1.0f);
    g.drawLine (0.0f, h * 0.5f, w * 0.5f, 0.0f, 1.0f);
    g.drawLine (w * 0.5f, h, w, h * 0.5f, 1.0f);

    g.setColour (juce::Colour (crossHair));
    g.drawLine (cx, 2.0f, cx, h - 2.0f, 1.0f);
    g.drawLine (2.0f, cy, w - 2.0f, cy, 1.0f);

    if (y > 0.02f)
    {
        g.setColour (juce::Colour (levelColumn));
        g.fillRect (juce::Rectangle<float> (cx - 1.5f, cy, 3.0f, h - cy));
    }

    for (int n = 4; n >= 1; --n)
    {
        g.setColour (juce::Colour (glowRgb).withAlpha ((float) n * 0.03f));
        fillCircle (g, cx, cy, 7.0f * (float) n + 6.0f);
    }

    g.setColour (juce::Colour (ring));
    g.drawEllipse (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f, 1.2f);

    g.setColour (juce::Colour (cursorDot));
    fillCircle (g, cx, cy, 5.0f);
    g.setColour (juce::Colour (cursorCore));
    fillCircle (g, cx, cy, 2.5f);

    g.setColour (juce::Colour (border));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerSize, 1.2f);

    g.setColour (juce::Colour (axisLabel));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("RATE \xe2\x86\x92")),
                juce::Rectangle<int> (4, (int) (h - 14.0f), 56, 12), juce::Justification::centredLeft, true);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91 AMOUNT")),
                juce::Rectangle<int> (4, 4, 60, 12), juce::Justification::centredLeft, true);
}
