#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

/**
    Layered strokes of one polyline (curved joints, butt ends: what PathStrokeType (w, curved, butt)
    strokes), rasterised here instead of by the framework, for lines that change on every tick.

    The framework strokes a line by building the outline of the stroke (every joint rounded with
    many small segments) and scan-converting it, which for a noisy 512-point trace costs
    milliseconds per stroke. Here each pixel's coverage follows from its distance to the line:
    one pass over the pixels near each segment finds, for each of four sides of the pixel (left,
    right, above, below), the distance and direction to the nearest segment on that side, and each
    stroke's coverage is the area of the pixel inside any of the stroke's edges at those distances
    and in those directions (the square less what every edge leaves out of it). Where the
    framework's coverage is 0 or 255 this gives the same; on anti-aliased edge pixels it differs
    by a few levels. The two end segments take part too, and a pixel nearest to one of them is
    covered by its band, cut square at the line's end.

    Each stroke becomes a layer image of its colour weighted by its coverage, worked out with the
    framework's own pixel arithmetic, so that drawing the layers in turn blends every pixel exactly
    as filling the strokes with the same coverage would. Message thread only.
*/
class PolylineStrokes
{
public:
    struct Stroke
    {
        juce::Colour colour;
        float halfWidth; // in device pixels
    };

    /** Works out the layers of strokes of the polyline through points (in device pixels). Layers
        are kept until the next call. Fewer than two points cover nothing. */
    void rasterise (const std::vector<juce::Point<float>>& points, const std::vector<Stroke>& strokes);

    /** Draws the layers in turn, for a Graphics whose transform scales device pixels by scale (a
        power of two, so that the layers' pixels land on device pixels as plain blends). */
    void paint (juce::Graphics& g, float scale) const;

    /** As rasterise, in plain C++ whether or not the target has SSE2, for the tests: the same
        operations on each lane as the SSE2 path's, so the same coverage. */
    void rasterisePortably (const std::vector<juce::Point<float>>& points,
                            const std::vector<Stroke>& strokes);

    /** True where rasterise works in SSE2's lanes, false where it is plain C++ (no SSE2, or
        KELVANE_PORTABLE_STROKES set). */
    static bool usesSse2() noexcept;

    /** Coverage (0..255) of stroke i at device pixel (x, y), for the tests. */
    int getCoverage (size_t i, int x, int y) const;

private:
    // The work, in four float lanes of type Lanes (StrokeLanes.h).
    template <typename Lanes>
    void rasteriseWith (const std::vector<juce::Point<float>>& points, const std::vector<Stroke>& strokes);
    template <typename Lanes>
    void accumulateDistances (juce::Point<float> a, juce::Point<float> b, juce::uint32 butt,
                              juce::uint32 first);
    static constexpr size_t numSides = 4;

    struct Edge
    {
        float distance = 0.0f;
        juce::Point<float> normal;
        juce::uint32 butt = 0;
    };

    /** A segment from (0, 0) to (dx, dy), of length, and its direction's parts and their
        inverses (0 for none), worked out once for all its rows. */
    struct SegmentReach
    {
        SegmentReach (float dx, float dy, float length, bool fromStart) noexcept;

        float dx, dy, length;
        bool fromStart; // only the part of it from the start on, its points nearest the start left out
        float ux = 0.0f, uy = 0.0f, inverseAlong = 0.0f, inverseAcross = 0.0f;
    };

    /** The x offsets from the segment's start between which the row at height py (from its start)
        lies within reach of it; from > to where none of it does. */
    std::pair<float, float> withinReach (float py, const SegmentReach& segment) const;
    template <typename Lanes> void coverFromDistances();

    /** Each stroke's coverage of pixel (x, y) of the area, which with nearEnds may lie behind a
        butt end. */
    template <typename Lanes> void coverPixel (int x, int y, bool nearEnds);
    /** The same for a pixel beside a butt end: its band is cut across, and past the end the joints
        are cut back to their sectors. */
    template <typename Lanes> void coverBesideButtEnds (int x, int y);
    /** The coverage (0..1) of the pixel whose centre lies at centre by a stroke of halfWidth, from
        the edges of its used sides. */
    template <typename Lanes>
    float coverOf (const Edge* edges, size_t numEdges, float halfWidth, juce::Point<float> centre) const;
    /** A pixel's four sides' edges, each side's in its own lane. */
    template <typename Lanes> struct SideEdges;
    /** As coverOf, from the four sides' edges of a pixel beside no butt end. */
    template <typename Lanes> static float coverOfSides (const SideEdges<Lanes>& sides, float halfWidth);
    template <typename Lanes> void coverSingleSegment (juce::Point<float> a, juce::Point<float> b);

    /** The pixels of the area within reach of the segment a-b: left, top, right, bottom (the
        last two past the end). */
    std::array<int, 4> pixelsNear (juce::Point<float> a, juce::Point<float> b) const;
    void makeLayers();

    std::vector<Stroke> strokes;
    float reach = 0.0f; // the largest half width plus a pixel's reach

    // Per pixel of the area, its four sides' records side by side: the nearest point of the
    // line's segments on that side, by its squared distance and its offset to the pixel's centre,
    // and the segment it lies on (tag: which butt end's segment, 0 for none, 1 for the first and 2
    // for the last, or jointNearest for none where the point is a joint; above those two bits the
    // joint's index). Those nearest to a butt end's segment are covered by its band cut at the
    // butt.
    static constexpr juce::uint32 jointNearest = 3;

    struct Nearest
    {
        float distance2 = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
        juce::uint32 tag = 0;

        juce::uint32 butt() const noexcept { return tag & 3; }
        juce::uint32 joint() const noexcept { return tag >> 2; }
    };

    struct ButtEnd
    {
        juce::Point<float> point, direction; // the end, and the unit direction into the line
        float length = 0.0f;                 // of its segment

        // The pixels behind the end within reach of it, each with the end as its nearest point
        // there (beyond reach where none). They are kept apart from the sides' records: the band
        // cut at the end covers only the edge of them, and must not take a side's place from a
        // farther segment that covers them.
        juce::Rectangle<int> behindArea;
        std::vector<Nearest> behind;

        Nearest* behindRecord (int x, int y) noexcept;
    };

    std::vector<Nearest> nearest;
    std::vector<juce::Point<float>> line;
    std::array<ButtEnd, 3> buttEnds{};
    std::vector<std::vector<juce::uint8>> coverage;

    // Per stroke, the squared distances of a side's edge within which the stroke covers a pixel
    // whole, and beyond which not at all.
    std::vector<float> wholeWithin2, noneBeyond2;
    juce::Point<int> origin;
    int width = 0, height = 0;

    std::vector<juce::Image> layers;
    size_t numLayers = 0;
};
