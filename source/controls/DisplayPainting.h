#pragma once

#include "PolylineStrokes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

/** Small drawing steps the pad and the two displays share. */
namespace DisplayPainting
{
/** Fills the rounded rectangle (0, 0, w, h) with a vertical gradient from top to bottom. */
inline void fillGradientBackground (juce::Graphics& g, float w, float h, juce::uint32 top,
                                    juce::uint32 bottom, float cornerSize)
{
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (top), 0.0f, 0.0f, juce::Colour (bottom), 0.0f, h, false));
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

/**
    Repaints only the part of a display that a changing line's strokes reach, now and when it was
    last repainted: everything else there (the background, the grid, the label, the border) keeps
    its pixels, and what lies between the two lines is painted afresh. Message thread only.
*/
class LineRepaint
{
public:
    /** Repaints c where the strokes (of widestStroke at most) of line reach, and where those of
        the line shown before did; the whole of c when whole is set (a new size) or nothing was
        shown yet. */
    void repaint (juce::Component& c, const juce::Path& line, float widestStroke, bool whole)
    {
        // Half the widest stroke, and a margin for anti-aliased edges and rounding at any scale.
        const auto area = line.getBounds()
                              .expanded (0.5f * widestStroke + 2.0f)
                              .getSmallestIntegerContainer()
                              .getIntersection (c.getLocalBounds());

        if (whole || shown.isEmpty())
            c.repaint();
        else
            c.repaint (shown.getUnion (area));

        shown = area;
    }

private:
    juce::Rectangle<int> shown;
};

/** True for a pixel scale at which an image kept at device pixels, drawn back with the inverse
    scale, lands on whole pixels as a plain copy: the powers of two (½, 1, 2, ...). */
inline bool isPowerOfTwoScale (float scale)
{
    int exponent = 0;
    return scale > 0.0f && std::frexp (scale, &exponent) == 0.5f;
}

/** Draws a picture kept at device pixels (scale of them to one unit of g) from the top left
    corner, as a plain copy: only the part under the clip. The framework turns an image's whole
    area into an edge table and clips it row by row against every rectangle of the clip, which for
    a large picture and a small repaint cost more than the copy; the part lands on the same
    device pixels. */
inline void drawKeptPicture (juce::Graphics& g, const juce::Image& picture, float scale)
{
    const auto part = (g.getClipBounds().toFloat() * scale)
                          .getSmallestIntegerContainer()
                          .getIntersection (picture.getBounds());

    if (! part.isEmpty())
        g.drawImageTransformed (picture.getClippedImage (part),
                                juce::AffineTransform::translation ((float) part.getX(), (float) part.getY())
                                    .scaled (1.0f / scale));
}

/**
    A line's layered strokes (curved joints, butt ends), worked out again only when the line, the
    strokes or the pixel scale changes. At whole power-of-two scales a polyline is rasterised by
    PolylineStrokes, kept as one layer per stroke, and the layers are drawn on each repaint: a
    live trace changes on every tick, and the framework's stroker costs several times as much.
    Otherwise the framework's outlines of the strokes are kept and filled, which gives exactly the
    pixels stroking the line gives. Message thread only.
*/
class KeptStrokes
{
public:
    struct Stroke
    {
        juce::uint32 colour;
        float thickness;

        bool operator== (const Stroke& other) const
        {
            return colour == other.colour && thickness == other.thickness;
        }
    };

    /** Off, the framework's outlines are always used (the tests compare the two). */
    bool rasteriseHere = true;

    /** Strokes line with each of strokes in turn (curved joints, butt ends). */
    template <size_t n>
    void paint (juce::Graphics& g, const juce::Path& line, const std::array<Stroke, n>& strokes)
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto here = rasteriseHere && scale >= 1.0f && isPowerOfTwoScale (scale);

        if (keptHere != here || keptScale != scale || ! (keptLine == line) ||
            ! std::equal (strokes.begin(), strokes.end(), keptStrokes.begin(), keptStrokes.end()))
        {
            outlines.clear();

            if (here && polylinePoints (line, scale, points))
            {
                layered.clear();

                for (const auto& s : strokes)
                    layered.push_back ({juce::Colour (s.colour), 0.5f * s.thickness * scale});

                rasterised.rasterise (points, layered);
            }
            else
            {
                outlines.resize (n);

                for (size_t i = 0; i < n; ++i)
                    juce::PathStrokeType (strokes[i].thickness, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::butt)
                        .createStrokedPath (outlines[i], line, {}, scale);
            }

            keptLine = line;
            keptScale = scale;
            keptHere = here;
            keptStrokes.assign (strokes.begin(), strokes.end());
        }

        if (outlines.empty())
        {
            rasterised.paint (g, scale);
            return;
        }

        for (size_t i = 0; i < n; ++i)
        {
            g.setColour (juce::Colour (strokes[i].colour));
            g.fillPath (outlines[i]);
        }
    }

private:
    /** The points of line at device pixels, when it is one polyline of straight segments. */
    static bool polylinePoints (const juce::Path& line, float scale, std::vector<juce::Point<float>>& out)
    {
        out.clear();

        for (juce::Path::Iterator it (line); it.next();)
        {
            const auto starts = it.elementType == juce::Path::Iterator::startNewSubPath;

            if ((starts && ! out.empty()) || (! starts && it.elementType != juce::Path::Iterator::lineTo))
                return false;

            out.push_back ({it.x1 * scale, it.y1 * scale});
        }

        return true;
    }

    juce::Path keptLine;
    float keptScale = 0.0f;
    bool keptHere = false;
    std::vector<Stroke> keptStrokes;
    std::vector<juce::Path> outlines;
    std::vector<juce::Point<float>> points;
    std::vector<PolylineStrokes::Stroke> layered;
    PolylineStrokes rasterised;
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

        if (! enabled || ! isPowerOfTwoScale (scale) || imageWidth != std::floor (imageWidth) ||
            imageHeight != std::floor (imageHeight) || width <= 2 * cornerMargin ||
            height <= 2 * cornerMargin)
        {
            draw (g);
            return;
        }

        if (image.isNull() || keptScale != scale || image.getWidth() != (int) imageWidth ||
            image.getHeight() != (int) imageHeight)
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
                drawKeptPicture (g, image, scale);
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
