#include "GuiTestHelpers.h"
#include "controls/DisplayPainting.h"
#include "controls/PolylineStrokes.h"

#include <cmath>

namespace
{
using Stroke = DisplayPainting::KeptStrokes::Stroke;

// The scope's strokes over its background: the line the window draws most often.
constexpr juce::uint32 background = 0xff130e28;
const std::array<Stroke, 3> scopeStrokes{{{0x26ff2299, 6.0f}, {0x4cff2299, 3.0f}, {0xffff55bb, 1.5f}}};
constexpr int displayWidth = 330, displayHeight = 114;

// The spectrum's curve over its display.
const std::array<Stroke, 2> spectrumStrokes{{{0x409933ff, 5.0f}, {0xffcc55ff, 2.0f}}};
constexpr int spectrumWidth = 384, spectrumHeight = 78;

/** A trace as the scope draws it: 512 points across the display, v = ±1 reaching 6 % from the edges. */
juce::Path trace (const std::function<float (int)>& value)
{
    juce::Path line;

    for (int i = 0; i < 512; ++i)
        DisplayPainting::addPolylinePoint (line, i, (float) i / 511.0f * (float) displayWidth,
                                           (float) displayHeight * 0.5f * (1.0f - 0.88f * value (i)));

    return line;
}

/** A curve as the spectrum draws it: 256 points across its display, a level of 1 reaching 12 %
    from the top. */
juce::Path spectrumCurve (const std::function<float (int)>& level)
{
    juce::Path line;

    for (int i = 0; i < 256; ++i)
        DisplayPainting::addPolylinePoint (line, i, (float) i / 255.0f * (float) spectrumWidth,
                                           (float) spectrumHeight * (1.0f - 0.88f * level (i)));

    return line;
}

/** A display's size and strokes. */
template <size_t n> struct Display
{
    int width, height;
    std::array<Stroke, n> strokes;
};

const Display<3> scope{displayWidth, displayHeight, scopeStrokes};
const Display<2> spectrum{spectrumWidth, spectrumHeight, spectrumStrokes};

/** The strokes painted over the background at a scale: by the framework, or kept and rasterised. */
template <size_t n = 3>
juce::Image paint (const juce::Path& line, float scale, bool framework, const Display<n>& display = scope)
{
    const auto& strokes = display.strokes;
    juce::Image image (juce::Image::ARGB, (int) ((float) display.width * scale),
                       (int) ((float) display.height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colour (background));

    if (framework)
    {
        for (const auto& s : strokes)
        {
            g.setColour (juce::Colour (s.colour));
            g.strokePath (line, juce::PathStrokeType (s.thickness, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::butt));
        }
    }
    else
    {
        // As the displays draw them.
        DisplayPainting::KeptStrokes kept;
        kept.paint (g, line, strokes);
    }

    return image;
}

/** True where every stroke's framework coverage, at a pixel and its eight neighbours, is all 0 or
    all 255: the pixels away from the strokes' anti-aliased edges. */
template <size_t n>
std::vector<bool> awayFromEdges (const juce::Path& line, float scale, const Display<n>& display)
{
    const auto w = (int) ((float) display.width * scale), h = (int) ((float) display.height * scale);
    std::vector<bool> away ((size_t) (w * h), true);

    for (const auto& s : display.strokes)
    {
        juce::Image coverage (juce::Image::SingleChannel, w, h, true);
        {
            juce::Graphics g (coverage);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setColour (juce::Colours::white);
            g.strokePath (line, juce::PathStrokeType (s.thickness, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::butt));
        }

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto level = [&] (int px, int py) {
                    return coverage.getPixelAt (juce::jlimit (0, w - 1, px), juce::jlimit (0, h - 1, py))
                        .getAlpha();
                };
                const auto centre = level (x, y);
                auto flat = centre == 0 || centre == 255;

                for (int dy = -1; dy <= 1 && flat; ++dy)
                    for (int dx = -1; dx <= 1 && flat; ++dx)
                        flat = level (x + dx, y + dy) == centre;

                if (! flat)
                    away[(size_t) (y * w + x)] = false;
            }
    }

    return away;
}

/** The two pictures and their difference (×8) side by side, to look at. */
void saveSideBySide (const juce::Image& framework, const juce::Image& ours, const juce::String& name)
{
    const auto w = framework.getWidth(), h = framework.getHeight();
    juce::Image sheet (juce::Image::ARGB, 3 * w, h, true);
    juce::Graphics g (sheet);
    g.drawImageAt (framework, 0, 0);
    g.drawImageAt (ours, w, 0);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = framework.getPixelAt (x, y), b = ours.getPixelAt (x, y);
            const auto d = [] (juce::uint8 p, juce::uint8 q)
            { return (juce::uint8) std::min (255, 8 * std::abs (p - q)); };
            sheet.setPixelAt (2 * w + x, y,
                              juce::Colour (d (a.getRed(), b.getRed()), d (a.getGreen(), b.getGreen()),
                                            d (a.getBlue(), b.getBlue())));
        }

    savePicture (sheet, name);
}

/** One white stroke of thickness along the polyline through points, rasterised here, with each
    pixel of area expected within 24 levels of the framework's stroke of the same line. */
PolylineStrokes expectNearTheFrameworksStroke (const std::vector<juce::Point<float>>& points, float thickness,
                                               juce::Rectangle<int> area)
{
    juce::Path line;

    for (size_t i = 0; i < points.size(); ++i)
        DisplayPainting::addPolylinePoint (line, (int) i, points[i].x, points[i].y);

    juce::Image framework (juce::Image::SingleChannel, area.getRight(), area.getBottom(), true);
    {
        juce::Graphics g (framework);
        g.setColour (juce::Colours::white);
        g.strokePath (
            line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    PolylineStrokes ours;
    ours.rasterise (points, {{juce::Colours::white, 0.5f * thickness}});

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            EXPECT_NEAR (ours.getCoverage (0, x, y), framework.getPixelAt (x, y).getAlpha(), 24)
                << x << "," << y;

    return ours;
}
} // namespace

// Two steep segments of a dense trace, each covering one side of a pixel column, cover it whole
// between them, as the framework's stroke of their union does: the nearest segment alone gives half.
TEST (PolylineStrokes, SegmentsCoveringAPixelFromEitherSideCoverItWhole)
{
    // Along the columns the inner segments cross, between their turns.
    const auto ours =
        expectNearTheFrameworksStroke ({{115.597f, 41.379f},
                                        {116.243f, 34.562f},
                                        {116.888f, 34.498f},
                                        {117.534f, 91.718f},
                                        {118.18f, 43.073f},
                                        {118.826f, 47.933f},
                                        {119.472f, 90.749f},
                                        {120.117f, 79.032f}},
                                       1.5f, juce::Rectangle<int>::leftTopRightBottom (117, 55, 119, 76));
    EXPECT_EQ (ours.getCoverage (0, 118, 75), 255);
}

// Just behind a noisy trace's start, beside its butt end, pixels lie in the band of the steep
// segment after next: covered whole, as the framework covers them, though the end is nearer.
TEST (PolylineStrokes, PixelsBeforeTheStartKeepALaterSegmentsBand)
{
    expectNearTheFrameworksStroke ({{10.0f, 52.970f},
                                    {11.292f, 53.304f},
                                    {12.583f, 3.977f},
                                    {13.875f, 73.619f},
                                    {15.166f, 77.619f},
                                    {16.458f, 7.631f}},
                                   12.0f, juce::Rectangle<int>::leftTopRightBottom (8, 48, 12, 54));
}

// A trace ends square at its last point even where its segments are shorter than its glow is
// wide: the round joints just before the end do not reach past it.
TEST (PolylineStrokes, EndsStopSquareAtTheLastPoint)
{
    const auto line = trace ([] (int i) { return 0.9f * std::sin (0.07f * (float) i); });

    for (const auto scale : {1.0f, 2.0f})
    {
        const auto framework = paint (line, scale, true);
        const auto ours = paint (line, scale, false);
        const auto end = line.getCurrentPosition() * scale;

        for (int y = (int) end.y - 8; y <= (int) end.y + 8; ++y)
            for (int x = framework.getWidth() - 8; x < framework.getWidth(); ++x)
            {
                const auto a = framework.getPixelAt (x, y), b = ours.getPixelAt (x, y);
                ASSERT_NEAR (a.getRed(), b.getRed(), 24) << scale << "x at " << x << "," << y;
                ASSERT_NEAR (a.getBlue(), b.getBlue(), 24) << scale << "x at " << x << "," << y;
            }
    }
}

namespace
{
/** Paints line with the display's strokes by the framework and by KeptStrokes, saves both side by
    side, and checks that they differ only on anti-aliased edge pixels, by at most 24 levels, and by
    less than a level on average over the display. */
template <size_t n>
void expectCloseToTheFramework (const juce::Path& line, float scale, const Display<n>& display,
                                const juce::String& name)
{
    const auto framework = paint (line, scale, true, display);
    const auto ours = paint (line, scale, false, display);
    saveSideBySide (framework, ours, "strokes-" + name + "-" + juce::String (scale) + "x");

    const auto away = awayFromEdges (line, scale, display);
    int largest = 0, differingAway = 0;
    double total = 0.0;

    for (int y = 0; y < framework.getHeight(); ++y)
        for (int x = 0; x < framework.getWidth(); ++x)
        {
            const auto a = framework.getPixelAt (x, y), b = ours.getPixelAt (x, y);
            const int d[] = {std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                             std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())};

            for (const auto v : d)
            {
                largest = std::max (largest, v);
                total += v;
            }

            if (away[(size_t) (y * framework.getWidth() + x)] && (d[0] | d[1] | d[2] | d[3]) != 0)
                ++differingAway;
        }

    const auto mean = total / (4.0 * framework.getWidth() * framework.getHeight());
    EXPECT_LE (largest, 24);
    EXPECT_EQ (differingAway, 0);
    EXPECT_LT (mean, 1.0);
    std::cout << name << " " << scale << "x: largest " << largest << ", mean " << mean << "\n";
}

struct Case
{
    const char* name;
    std::function<float (int)> value;
};
} // namespace

// The comparison the window's live strokes must pass for the displays to use PolylineStrokes
// instead of the framework's stroker: real traces of the scope, and the spectrum's curves, each
// at 1x and 2x.
TEST (PolylineStrokes, DiffersFromTheFrameworkOnlyOnEdgesAndByAFewLevels)
{
    juce::Random random (7);
    std::vector<float> noise (512);

    for (auto& v : noise)
        v = random.nextFloat() * 1.6f - 0.8f;

    const Case traces[] = {
        {"noise", [&noise] (int i) { return noise[(size_t) i]; }},
        {"sine", [] (int i) { return 0.9f * std::sin (0.07f * (float) i); }},
        {"silence", [] (int) { return 0.0f; }},
        {"full-scale-square", [] (int i) { return (i / 32) % 2 == 0 ? 1.0f : -1.0f; }},
    };

    // Noise through the chain: flat and low at first, then jagged (as the running app shows it);
    // a level falling smoothly across the display; nothing at all, along the bottom edge.
    const Case curves[] = {
        {"spectrum-noise",
         [&noise] (int i) { return i < 100 ? 0.2f : 0.15f + 0.15f * std::abs (noise[(size_t) i]); }},
        {"spectrum-falling", [] (int i) { return 0.9f - 0.6f * (float) i / 255.0f; }},
        {"spectrum-silence", [] (int) { return 0.0f; }},
    };

    for (const auto scale : {1.0f, 2.0f})
    {
        for (const auto& c : traces)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (scale) + "x");
            expectCloseToTheFramework (trace (c.value), scale, scope, c.name);
        }

        for (const auto& c : curves)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (scale) + "x");
            expectCloseToTheFramework (spectrumCurve (c.value), scale, spectrum, c.name);
        }
    }
}

// The portable path, which targets without SSE2 take, covers every pixel as the SSE2 path does:
// the same operations on each lane, so the same levels but for rounding where a target fuses a
// multiply and an add. The displays' own lines at 1x and 2x, and the short lines whose ends and
// joints take the other branches.
TEST (PolylineStrokes, PortablePathCoversAsTheSse2PathDoes)
{
    juce::Random random (11);
    std::vector<float> noise (512);

    for (auto& v : noise)
        v = random.nextFloat() * 1.6f - 0.8f;

    struct Line
    {
        const char* name;
        juce::Path path;
        const std::array<Stroke, 3>* strokes;
    };

    const std::array<Stroke, 3> spectrumAndHairline{
        {spectrumStrokes[0], spectrumStrokes[1], {0xffffffff, 0.5f}}};
    const auto polyline = [] (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path line;
        auto i = 0;

        for (const auto p : points)
            DisplayPainting::addPolylinePoint (line, i++, p.x, p.y);

        return line;
    };

    const Line lines[] = {
        {"noise", trace ([&noise] (int i) { return noise[(size_t) i]; }), &scopeStrokes},
        {"sine", trace ([] (int i) { return 0.9f * std::sin (0.07f * (float) i); }), &scopeStrokes},
        {"full-scale-square", trace ([] (int i) { return (i / 32) % 2 == 0 ? 1.0f : -1.0f; }), &scopeStrokes},
        {"spectrum-noise",
         spectrumCurve ([&noise] (int i) { return 0.15f + 0.15f * std::abs (noise[(size_t) i]); }),
         &spectrumAndHairline},
        {"one segment", polyline ({{3.3f, 4.1f}, {40.7f, 19.2f}}), &scopeStrokes},
        {"a point", polyline ({{10.0f, 10.0f}, {10.0f, 10.0f}}), &scopeStrokes},
        {"an end segment of no length", polyline ({{5.0f, 5.0f}, {5.0f, 5.0f}, {20.0f, 9.5f}, {31.0f, 2.0f}}),
         &scopeStrokes},
        {"a short line folded back",
         polyline ({{10.0f, 52.97f},
                    {11.292f, 53.304f},
                    {12.583f, 3.977f},
                    {13.875f, 73.619f},
                    {15.166f, 77.619f}}),
         &scopeStrokes},
    };

    for (const auto scale : {1.0f, 2.0f})
    {
        for (const auto& line : lines)
        {
            SCOPED_TRACE (juce::String (line.name) + " at " + juce::String (scale) + "x");
            std::vector<juce::Point<float>> points;

            for (juce::Path::Iterator it (line.path); it.next();)
                points.push_back ({it.x1 * scale, it.y1 * scale});

            std::vector<PolylineStrokes::Stroke> strokes;

            for (const auto& s : *line.strokes)
                strokes.push_back ({juce::Colour (s.colour), 0.5f * s.thickness * scale});

            PolylineStrokes sse2, portable;
            sse2.rasterise (points, strokes);
            portable.rasterisePortably (points, strokes);

            const auto area =
                line.path.getBounds().expanded (8.0f).getSmallestIntegerContainer() * (int) scale;
            int largest = 0, differing = 0, covered = 0;

            for (size_t i = 0; i < strokes.size(); ++i)
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                    {
                        const auto a = sse2.getCoverage (i, x, y), b = portable.getCoverage (i, x, y);
                        largest = std::max (largest, std::abs (a - b));
                        differing += a != b ? 1 : 0;
                        covered += b != 0 ? 1 : 0;
                    }

            EXPECT_LE (largest, 1);
            EXPECT_LE (differing, covered / 1000);
            // A point covers nothing, as the framework strokes nothing there.
            EXPECT_EQ (covered == 0, juce::String (line.name) == "a point");
        }
    }

    std::cout << "rasterise works in " << (PolylineStrokes::usesSse2() ? "SSE2's lanes" : "plain C++")
              << "\n";
}
