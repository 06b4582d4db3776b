#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <vector>

/** Small drawing steps the pad and the two displays share. */
namespace DisplayPainting
{
/** Fills the rounded rectangle (0, 0, w, h) with a vertical gradient from top to bottom. */
inline void fillGradientBackground (juce::Graphics& g, float w, float h, juce::uint32 top, juce::uint32 bottom,
                                    float cornerSize)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);
}

/** Adds point number index of a polyline: the first starts a new sub-path, the others add lines. */
inline void addPolylinePoint (juce::Path& path, int index, float x, float y)
{
    if (index == 0)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}

/** True for a pixel scale at which an image kept at device pixels, drawn back with the inverse
    scale, lands on whole pixels as a plain copy: the powers of two (½, 1, 2, ...). */
inline bool isPowerOfTwoScale (float scale)
{
    int exponent = 0;
    return scale > 0.0f && std::frexp (scale, &exponent) == 0.5f;
}

/**
    The outlines of a line's strokes, made again only when the line or the pixel scale changes.
    Filling an outline gives exactly the pixels that stroking the line gives (that is how the
    framework strokes), without working out the outline on every repaint of an unchanged line.
    Message thread only.
*/
class KeptStrokes
{
public:
    struct Stroke
    {
        juce::uint32 colour;
        float thickness;
    };

    /** Strokes line with each of strokes in turn (curved joints, butt ends). */
    template <size_t n>
    void paint (juce::Graphics& g, const juce::Path& line, const std::array<Stroke, n>& strokes)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (outlines.size() != n || keptScale != scale || ! (keptLine == line))
        {
            outlines.resize (n);

            for (size_t i = 0; i < n; ++i)
            {
                outlines[i].clear();
                juce::PathStrokeType (strokes[i].thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
                    .createStrokedPath (outlines[i], line, {}, scale);
            }

            keptLine = line;
            keptScale = scale;
        }

        for (size_t i = 0; i < n; ++i)
        {
            g.setColour (juce::Colour (strokes[i].colour));
            g.fillPath (outlines[i]);
        }
    }

private:
    juce::Path keptLine;
    float keptScale = 0.0f;
    std::vector<juce::Path> outlines;
};

/**
    A display's bottom layers (its background and grid, which change only with its size), kept in
    an image at the display's pixel scale and drawn again only when the size or the scale changes.
    Inside the display's rounded outline the layers are opaque, so the kept pixels are exactly
    those that painting them would give and are copied as they are; along the outline, where the
    layers blend with what lies below, they are painted as before. The copy lands on whole device
    pixels at scales that are powers of two (½, 1, 2), for a display at even coordinates in the
    window; at any other scale the layers are painted each time. Message thread only.
*/
class StaticLayers
{
public:
    /** Off, the layers are painted every time (the tests compare the two). */
    bool enabled = true;

    /** Paints the layers that draw (a callable taking a Graphics) paints, for a display of
        width × height whose outline has corners of cornerSize. */
    template <typename Draw>
    void paint (juce::Graphics& g, int width, int height, float cornerSize, Draw&& draw)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto imageWidth = (float) width * scale, imageHeight = (float) height * scale;
        const auto cornerMargin = 2 * ((int) std::ceil (cornerSize) / 2 + 2); // even, past the corners' curve
        constexpr int edgeMargin = 2;

        if (! enabled || ! isPowerOfTwoScale (scale) || imageWidth != std::floor (imageWidth)
            || imageHeight != std::floor (imageHeight) || width <= 2 * cornerMargin || height <= 2 * cornerMargin)
        {
            draw (g);
            return;
        }

        if (image.isNull() || keptScale != scale || image.getWidth() != (int) imageWidth || image.getHeight() != (int) imageHeight)
        {
            // Only the opaque inside is copied out, so the image needs no alpha: copied onto the
            // window's RGB pixels, its rows are plain copies.
            image = juce::Image (juce::Image::RGB, (int) imageWidth, (int) imageHeight, true);
            juce::Graphics layers (image);
            layers.addTransform (juce::AffineTransform::scale (scale));
            draw (layers);
            keptScale = scale;
        }

        const juce::Rectangle<int> bounds (width, height);
        const auto across = bounds.reduced (cornerMargin, edgeMargin);
        const auto down = bounds.reduced (edgeMargin, cornerMargin);

        {
            const juce::Graphics::ScopedSaveState inside (g);
            juce::RectangleList<int> opaque (across);
            opaque.add (down);

            if (g.reduceClipRegion (opaque))
                g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
        }

        const juce::Graphics::ScopedSaveState outline (g);
        g.excludeClipRegion (across);
        g.excludeClipRegion (down);
        draw (g);
    }

private:
    juce::Image image;
    float keptScale = 0.0f;
};
} // namespace DisplayPainting
