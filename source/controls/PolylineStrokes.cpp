#include "PolylineStrokes.h"
#include "StrokeLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

// The nearest points are worked out four pixels at a time, in the lanes L (StrokeLanes.h): SSE2's
// on every x86-64 target, plain C++ elsewhere.
namespace
{
// The lanes as types of this file alone: the work's functions, templates on them, then bind here,
// and the compiler may keep values across their calls in the registers they leave alone (as it
// could not for functions another file might replace).
#if KELVANE_STROKES_HAVE_SSE2
struct Sse2Here : Sse2Lanes
{
};
#endif

struct PortableHere : PortableLanes
{
};

#if KELVANE_STROKES_USE_SSE2
using LanesHere = Sse2Here;
#else
using LanesHere = PortableHere;
#endif

template <typename L> using Floats = typename L::Float;
template <typename L> using Ints = typename L::Int;

// A pixel's square reaches ½√2 (0.7071) from its centre: farther edges leave it whole or empty.
constexpr auto pixelReach = 0.708f;

/** Selects a where mask is set, b elsewhere. */
template <typename L> Floats<L> blendLanes (Floats<L> mask, Floats<L> a, Floats<L> b) noexcept
{
    return L::or_ps (L::and_ps (mask, a), L::andnot_ps (mask, b));
}

/** -v, lane by lane. */
template <typename L> Floats<L> negated (Floats<L> v) noexcept
{
    return L::xor_ps (v, L::set1_ps (-0.0f));
}

/** Stores candidate in record (each a distance², an offset and a tag) where its distance is the
    less, without a branch: which of the two is nearer is as good as random on a noisy trace. */
template <typename L> void keepNearer (float* record, Floats<L> candidate) noexcept
{
    const auto current = L::loadu_ps (record);
    const auto nearer = L::cmplt_ss (candidate, current);
    L::storeu_ps (record,
                  blendLanes<L> (L::template shuffle_ps<0, 0, 0, 0> (nearer, nearer), candidate, current));
}

/** The part of a pixel (a unit square) on the inner side of a straight edge whose unit normal is
    (nx, ny), when the pixel's centre lies t inside it (negative: outside): exact for a straight
    edge, linear across the middle and quadratic where the edge crosses a corner of the square.
    Four edges at once, one to a lane. */
template <typename L> Floats<L> areasInside (Floats<L> t, Floats<L> nx, Floats<L> ny) noexcept
{
    const auto sign = L::set1_ps (-0.0f), half = L::set1_ps (0.5f), one = L::set1_ps (1.0f);
    const auto absX = L::andnot_ps (sign, nx), absY = L::andnot_ps (sign, ny);
    const auto a = L::max_ps (absX, absY), b = L::min_ps (absX, absY);
    const auto halfSpan = L::mul_ps (half, L::add_ps (a, b));
    const auto halfMiddle = L::mul_ps (half, L::sub_ps (a, b));
    const auto absT = L::andnot_ps (sign, t);
    const auto middle = L::add_ps (half, L::div_ps (t, a));

    // Beyond the middle the edge cuts a triangle off one corner. (Where b is 0 this is no number,
    // and the middle reaches the square's sides instead.)
    const auto u = L::sub_ps (halfSpan, absT);
    const auto corner = L::div_ps (L::mul_ps (u, u), L::mul_ps (L::mul_ps (L::set1_ps (2.0f), a), b));

    auto area = blendLanes<L> (L::cmpgt_ps (t, L::setzero_ps()), L::sub_ps (one, corner), corner);
    area = blendLanes<L> (L::cmple_ps (absT, halfMiddle), middle, area);
    area = blendLanes<L> (L::cmple_ps (t, negated<L> (halfSpan)), L::setzero_ps(), area);
    return blendLanes<L> (L::cmpge_ps (t, halfSpan), one, area);
}

/** Coverage of pixels whose centres lie `distance` from the middle of a band `halfWidth` to
    either side, in the direction (nx, ny) across the band, given inner, the part of each pixel
    inside the band's near edge (areasInside (halfWidth - distance, nx, ny)): less what lies past
    its far edge, which leaves the pixel alone once it is pixelReach from the centre. For the
    lanes set in lanes (bit i for lane i); the others may hold anything. */
template <typename L>
Floats<L> bandCoverages (Floats<L> inner, Floats<L> halfWidth, Floats<L> distance, Floats<L> nx, Floats<L> ny,
                         int lanes) noexcept
{
    const auto farEdge = L::add_ps (halfWidth, distance);
    const auto leftAlone = L::cmpge_ps (farEdge, L::set1_ps (pixelReach));

    if ((L::movemask_ps (leftAlone) & lanes) == lanes)
        return inner;

    const auto cut = L::sub_ps (L::add_ps (inner, areasInside<L> (farEdge, nx, ny)), L::set1_ps (1.0f));
    return blendLanes<L> (leftAlone, inner, L::min_ps (L::max_ps (cut, L::setzero_ps()), L::set1_ps (1.0f)));
}

/** areasInside for one edge. */
template <typename L> float areaInside (float t, float nx, float ny) noexcept
{
    return L::cvtss_f32 (areasInside<L> (L::set_ss (t), L::set_ss (nx), L::set_ss (ny)));
}

/** bandCoverages for one pixel. */
template <typename L>
float bandCoverage (float inner, float halfWidth, float distance, float nx, float ny) noexcept
{
    return L::cvtss_f32 (bandCoverages<L> (L::set_ss (inner), L::set_ss (halfWidth), L::set_ss (distance),
                                           L::set_ss (nx), L::set_ss (ny), 1));
}

juce::uint8 toLevel (float coverage) noexcept
{
    return (juce::uint8) (coverage * 255.0f + 0.5f);
}
} // namespace

template <typename L> struct PolylineStrokes::SideEdges
{
    Floats<L> distance, nx, ny;
    int near; // bit s for side s, where its nearest point lies within reach
};

void PolylineStrokes::rasterise (const std::vector<juce::Point<float>>& points,
                                 const std::vector<Stroke>& newStrokes)
{
    rasteriseWith<LanesHere> (points, newStrokes);
}

void PolylineStrokes::rasterisePortably (const std::vector<juce::Point<float>>& points,
                                         const std::vector<Stroke>& newStrokes)
{
    rasteriseWith<PortableHere> (points, newStrokes);
}

bool PolylineStrokes::usesSse2() noexcept
{
    return KELVANE_STROKES_USE_SSE2 != 0;
}

template <typename L>
void PolylineStrokes::rasteriseWith (const std::vector<juce::Point<float>>& points,
                                     const std::vector<Stroke>& newStrokes)
{
    strokes = newStrokes;
    numLayers = points.size() < 2 ? 0 : strokes.size();

    if (numLayers == 0)
        return;

    // A pixel's coverage reaches ½√2 past its centre: three quarters of a pixel of margin around
    // the widest stroke. Segments farther than that from a pixel cover none of it.
    reach = 0.0f;

    for (const auto& s : strokes)
        reach = std::max (reach, s.halfWidth + 0.75f);

    auto area = juce::Rectangle<float>::findAreaContainingPoints (points.data(), (int) points.size())
                    .expanded (reach + 1.0f)
                    .getSmallestIntegerContainer();
    origin = area.getPosition();
    width = area.getWidth();
    height = area.getHeight();

    const auto pixels = (size_t) width * (size_t) height;
    nearest.assign (numSides * pixels, Nearest{reach * reach});
    coverage.resize (std::max (coverage.size(), numLayers));

    for (size_t i = 0; i < numLayers; ++i)
        coverage[i].resize (pixels);

    line = points;
    const auto last = points.size() - 1;

    if (last == 1)
    {
        for (size_t i = 0; i < numLayers; ++i)
            std::fill (coverage[i].begin(), coverage[i].end(), juce::uint8{});

        coverSingleSegment<L> (points[0], points[1]);
        makeLayers();
        return;
    }

    // The segments meet at round joints: their union's distance field is the nearest of theirs.
    // The first and last segments end square at the line's ends.
    for (const auto& [end, next] : {std::pair (1, 0), std::pair (2, (int) last)})
    {
        auto& b = buttEnds[(size_t) end];
        b.point = points[(size_t) next];
        const auto towards = points[next == 0 ? 1 : last - 1];
        b.length = b.point.getDistanceFrom (towards);
        b.direction = b.length > 1.0e-6f ? (towards - b.point) / b.length : juce::Point<float>();
        // With pixels to spare for the rounding of the rows' spans.
        b.behindArea =
            juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (b.point.x - reach) - 2 - origin.x,
                                                      (int) std::floor (b.point.y - reach) - 2 - origin.y,
                                                      (int) std::ceil (b.point.x + reach) + 3 - origin.x,
                                                      (int) std::ceil (b.point.y + reach) + 3 - origin.y)
                .getIntersection ({width, height});
        b.behind.assign ((size_t) b.behindArea.getWidth() * (size_t) b.behindArea.getHeight(),
                         Nearest{reach * reach});
    }

    // An end segment of no length has no direction for its butt end: the framework strokes
    // nothing there.
    if (buttEnds[1].direction != juce::Point<float>())
        accumulateDistances<L> (points[0], points[1], 1, 0);

    for (size_t i = 1; i + 1 < last; ++i)
        accumulateDistances<L> (points[i], points[i + 1], 0, (juce::uint32) i);

    if (buttEnds[2].direction != juce::Point<float>())
        accumulateDistances<L> (points[last], points[last - 1], 2, 0);

    coverFromDistances<L>();
    makeLayers();
}

template <typename L>
void PolylineStrokes::accumulateDistances (juce::Point<float> a, juce::Point<float> b, juce::uint32 butt,
                                           juce::uint32 first)
{
    static_assert (sizeof (Nearest) == sizeof (Floats<L>) && offsetof (Nearest, tag) == 3 * sizeof (float),
                   "a record is the four lanes of a vector");
    const auto [left, top, right, bottom] = pixelsNear (a, b);

    const auto dx = b.x - a.x, dy = b.y - a.y;
    const auto length2 = dx * dx + dy * dy;
    const auto inverseLength2 = length2 > 0.0f ? 1.0f / length2 : 0.0f;
    const auto length = std::sqrt (length2);
    // An inner segment leaves the points before its start (the joint there) to the segment
    // before, whose end covers the same disc.
    const SegmentReach segmentReach (dx, dy, length, butt == 0);
    // An inner segment's points past its ends are joints; a butt end's segment is all its own.
    const auto jointTag = butt != 0 ? butt : jointNearest;

    for (int y = top; y < bottom; ++y)
    {
        const auto py = (float) (y + origin.y) + 0.5f - a.y;
        const auto row = (size_t) y * (size_t) width;
        const auto [from, to] = withinReach (py, segmentReach);

        if (from > to)
            continue;

        // The pixels whose centres lie from .. to past a.x, with a margin for the rounding of
        // those bounds.
        constexpr auto margin = 0.01f;
        const auto rowLeft = std::max (left, (int) std::ceil (a.x + from - 0.5f - margin) - origin.x);
        const auto rowRight = std::min (right, (int) std::floor (a.x + to - 0.5f + margin) - origin.x + 1);

        // Four pixels of the row at a time. For each, the nearest point of the segment lies at
        // t = clamp ((p - a) . (b - a) / |b - a|², 0, 1) along it, e = p - (a + t (b - a)) away.
        // Segments to the pixel's left, right, top and bottom are kept apart (side: 0 where e
        // points right and |ex| >= |ey|, 1 left, 2 down, 3 up): at a sharp turn of a dense trace a
        // pixel is often covered partly from several sides. Past an inner end (t clamped) the
        // point is the round joint there; a butt end's segment tags its points as its own. Each
        // pixel then keeps the point where it is nearer than its side's.
        const auto zero = L::setzero_ps(), one = L::set1_ps (1.0f), sign = L::set1_ps (-0.0f);
        const auto vx = L::set1_ps (dx), vy = L::set1_ps (dy), vpy = L::set1_ps (py);
        const auto vpyDy = L::set1_ps (py * dy), vInverse = L::set1_ps (inverseLength2);
        const auto centreOffset = L::set1_ps (0.5f), vax = L::set1_ps (a.x);
        const auto jointBits = L::set1_epi32 ((int) (jointTag - butt)), buttBits = L::set1_epi32 ((int) butt);
        const auto firstBits = L::set1_epi32 ((int) (first << 2));
        const auto behindLanes = butt != 0 ? 0xf : 0;

        for (int x = rowLeft; x < rowRight; x += 4)
        {
            const auto columns = L::add_epi32 (L::set1_epi32 (x + origin.x), L::setr_epi32 (0, 1, 2, 3));
            const auto px = L::sub_ps (L::add_ps (L::cvtepi32_ps (columns), centreOffset), vax);
            const auto unclamped = L::mul_ps (L::add_ps (L::mul_ps (px, vx), vpyDy), vInverse);
            const auto t = L::min_ps (L::max_ps (unclamped, zero), one);
            const auto ex = L::sub_ps (px, L::mul_ps (t, vx)), ey = L::sub_ps (vpy, L::mul_ps (t, vy));
            const auto d2 = L::add_ps (L::mul_ps (ex, ex), L::mul_ps (ey, ey));
            const auto horizontal =
                L::castps_si128 (L::cmpge_ps (L::andnot_ps (sign, ex), L::andnot_ps (sign, ey)));
            const auto toLeft = L::template srli_epi32<31> (L::castps_si128 (L::cmplt_ps (ex, zero)));
            const auto above = L::template srli_epi32<31> (L::castps_si128 (L::cmplt_ps (ey, zero)));
            const auto side =
                L::or_si128 (L::and_si128 (horizontal, toLeft),
                             L::andnot_si128 (horizontal, L::or_si128 (above, L::set1_epi32 (2))));
            const auto pastEnd = L::castps_si128 (L::cmpge_ps (unclamped, one));
            const auto atJoint = L::or_si128 (L::castps_si128 (L::cmple_ps (unclamped, zero)), pastEnd);
            const auto tag =
                L::or_si128 (L::or_si128 (buttBits, L::and_si128 (atJoint, jointBits)),
                             L::add_epi32 (firstBits, L::and_si128 (pastEnd, L::set1_epi32 (4))));

            // Each lane's candidate as a record (distance², offset, tag), to be kept where it is
            // nearer, without a branch.
            auto r0 = d2, r1 = ex, r2 = ey, r3 = L::castsi128_ps (tag);
            L::transpose (r0, r1, r2, r3);
            const Floats<L> candidates[] = {r0, r1, r2, r3};
            alignas (16) juce::uint32 sides[4];
            L::store_si128 (sides, side);

            // A butt end's segment keeps its points behind the end apart.
            const auto behind = L::movemask_ps (L::cmplt_ps (unclamped, zero)) & behindLanes;

            for (int i = 0; i < std::min (4, rowRight - x); ++i)
            {
                auto* record = (behind >> i & 1) == 0
                                   ? &nearest[(row + (size_t) (x + i)) * numSides + sides[i]]
                                   : buttEnds[butt].behindRecord (x + i, y);

                if (record != nullptr)
                    keepNearer<L> (&record->distance2, candidates[i]);
            }
        }
    }
}

PolylineStrokes::Nearest* PolylineStrokes::ButtEnd::behindRecord (int x, int y) noexcept
{
    if (! behindArea.contains (x, y))
        return nullptr;

    return &behind[(size_t) (y - behindArea.getY()) * (size_t) behindArea.getWidth() +
                   (size_t) (x - behindArea.getX())];
}

PolylineStrokes::SegmentReach::SegmentReach (float x, float y, float segmentLength,
                                             bool fromItsStart) noexcept
    : dx (x)
    , dy (y)
    , length (segmentLength)
    , fromStart (fromItsStart)
{
    if (length > 0.0f)
    {
        ux = dx / length;
        uy = dy / length;
        inverseAlong = std::abs (ux) < 1.0e-6f ? 0.0f : 1.0f / ux;
        inverseAcross = std::abs (uy) < 1.0e-6f ? 0.0f : -1.0f / uy;
    }
}

std::pair<float, float> PolylineStrokes::withinReach (float py, const SegmentReach& s) const
{
    // The points within reach of the segment from (0, 0) to (dx, dy) form a capsule, which is
    // convex: on the row at height py they span from the least to the greatest x of its parts
    // there, the discs around both ends and the band between them.
    static constexpr auto none =
        std::pair (std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest());
    static constexpr auto all =
        std::pair (std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    auto from = none.first, to = none.second;

    const auto disc = [&] (float cx, float cy)
    {
        const auto h2 = reach * reach - (py - cy) * (py - cy);

        if (h2 >= 0.0f)
        {
            const auto h = std::sqrt (h2);
            from = std::min (from, cx - h);
            to = std::max (to, cx + h);
        }
    };

    if (s.length <= 0.0f)
    {
        disc (0.0f, 0.0f);
        return {from, to};
    }

    // Along the segment, x ux + py uy, and across it, x (-uy) + py ux, are each linear in x: the
    // part of the row where one lies between low and high (all or none of it for no slope).
    const auto within = [] (float inverseSlope, float offset, float low, float high)
    {
        if (inverseSlope == 0.0f)
            return offset < low || offset > high ? none : all;

        const auto p = (low - offset) * inverseSlope, q = (high - offset) * inverseSlope;
        return std::pair (std::min (p, q), std::max (p, q));
    };

    const auto [acrossFrom, acrossTo] = within (s.inverseAcross, py * s.ux, -reach, reach);
    const auto [alongFrom, alongTo] = within (s.inverseAlong, py * s.uy, 0.0f, s.length);

    if (std::max (acrossFrom, alongFrom) <= std::min (acrossTo, alongTo))
    {
        from = std::max (acrossFrom, alongFrom);
        to = std::min (acrossTo, alongTo);
    }

    disc (s.dx, s.dy);

    if (! s.fromStart)
    {
        disc (0.0f, 0.0f);
        return {from, to};
    }

    // Only the part from the start on: a short segment's disc around its end reaches behind it.
    if (s.inverseAlong == 0.0f)
        return py * s.uy < 0.0f ? none : std::pair (from, to);

    const auto start = -py * s.uy * s.inverseAlong;
    return s.ux > 0.0f ? std::pair (std::max (from, start), to) : std::pair (from, std::min (to, start));
}

// Out of line, as is coverOfSides: inlined into their callers, they make the pixel loop about 1 %
// slower (bench: Strokes/Noise).
template <typename L> [[gnu::noinline]] void PolylineStrokes::coverFromDistances()
{
    // A stroke covers a pixel whole when every point of the pixel (within ½√2 of its centre) lies
    // inside one of its edges, and not at all when every point lies outside all of them: there
    // the level follows from the nearest side's distance alone, without clipping the square.
    wholeWithin2.resize (numLayers);
    noneBeyond2.resize (numLayers);

    for (size_t i = 0; i < numLayers; ++i)
    {
        const auto halfWidth = strokes[i].halfWidth;
        wholeWithin2[i] =
            halfWidth > pixelReach ? (halfWidth - pixelReach) * (halfWidth - pixelReach) : -1.0f;
        noneBeyond2[i] = (halfWidth + pixelReach) * (halfWidth + pixelReach);
    }

    for (int y = 0; y < height; ++y)
    {
        // The columns of the row behind each butt end, if any.
        std::array<std::pair<int, int>, 2> behind{};

        for (size_t end = 1; end <= 2; ++end)
            if (const auto& area = buttEnds[end].behindArea; y >= area.getY() && y < area.getBottom())
                behind[end - 1] = {area.getX(), area.getRight()};

        for (int x = 0; x < width; ++x)
        {
            coverPixel<L> (x, y,
                           (x >= behind[0].first && x < behind[0].second) ||
                               (x >= behind[1].first && x < behind[1].second));
        }
    }
}

template <typename L> void PolylineStrokes::coverPixel (int x, int y, bool nearEnds)
{
    const auto k = (size_t) y * (size_t) width + (size_t) x;
    const auto reach2 = reach * reach;

    // The four sides' records, a field to a vector.
    const auto* record = &nearest[k * numSides].distance2;
    auto d2 = L::loadu_ps (record), ex = L::loadu_ps (record + 4), ey = L::loadu_ps (record + 8),
         tags = L::loadu_ps (record + 12);
    L::transpose (d2, ex, ey, tags);

    const auto nearLanes = L::cmplt_ps (d2, L::set1_ps (reach2));
    const auto butt = L::and_si128 (L::castps_si128 (tags), L::set1_epi32 (3));
    const auto buttEndLanes =
        L::or_si128 (L::cmpeq_epi32 (butt, L::set1_epi32 (1)), L::cmpeq_epi32 (butt, L::set1_epi32 (2)));
    const auto near = L::movemask_ps (nearLanes);
    const auto behindNear = [&] (size_t end)
    {
        const auto* behind = buttEnds[end].behindRecord (x, y);
        return behind != nullptr && behind->distance2 < reach2;
    };

    // Beside a butt end of the line, the band is cut across and the joints are cut back.
    if ((L::movemask_ps (L::and_ps (nearLanes, L::castsi128_ps (buttEndLanes))) != 0) ||
        (nearEnds && (behindNear (1) || behindNear (2))))
    {
        coverBesideButtEnds<L> (x, y);
        return;
    }

    if (near == 0)
    {
        for (size_t i = 0; i < numLayers; ++i)
            coverage[i][k] = 0;

        return;
    }

    // The nearest side's distance (the others' are farther, or reach where none).
    auto least = L::min_ps (d2, L::template shuffle_ps<1, 0, 3, 2> (d2, d2));
    least = L::min_ps (least, L::template shuffle_ps<2, 3, 0, 1> (least, least));
    const auto nearest2 = L::cvtss_f32 (least);

    SideEdges<L> edges{};
    auto edgesReady = false;

    for (size_t i = 0; i < numLayers; ++i)
    {
        if (nearest2 <= wholeWithin2[i])
        {
            coverage[i][k] = 255;
            continue;
        }

        if (nearest2 >= noneBeyond2[i])
        {
            coverage[i][k] = 0;
            continue;
        }

        if (! edgesReady)
        {
            // Each side's distance and the edge's normal, from its nearest point to the centre
            // (any at the point itself).
            edges.distance = L::sqrt_ps (d2);
            const auto apart = L::cmpgt_ps (edges.distance, L::set1_ps (1.0e-6f));
            edges.nx =
                blendLanes<L> (apart, L::div_ps (ex, edges.distance), L::setr_ps (1.0f, -1.0f, 1.0f, 1.0f));
            edges.ny = L::and_ps (apart, L::div_ps (ey, edges.distance));
            edges.near = near;
            edgesReady = true;
        }

        coverage[i][k] = toLevel (coverOfSides<L> (edges, strokes[i].halfWidth));
    }
}

template <typename L> void PolylineStrokes::coverBesideButtEnds (int x, int y)
{
    const auto k = (size_t) y * (size_t) width + (size_t) x;
    const juce::Point<float> centre ((float) (x + origin.x) + 0.5f, (float) (y + origin.y) + 0.5f);
    const auto reach2 = reach * reach;

    // The pixel's records: its sides', and those of the butt ends it lies behind.
    constexpr auto numRecords = numSides + 2;
    std::array<Nearest, numRecords> records;
    std::copy_n (nearest.data() + k * numSides, numSides, records.begin());

    for (size_t end = 1; end <= 2; ++end)
    {
        const auto* behind = buttEnds[end].behindRecord (x, y);
        records[numSides + end - 1] = behind != nullptr ? *behind : Nearest{reach2};
    }

    // A pixel past a butt end of the line is covered by a round joint on another side only
    // where the framework's stroke has that joint: its disc would reach past the butt...
    const auto pastButt = [&] (juce::uint32 butt)
    {
        return (butt == 1 || butt == 2) &&
               (centre - buttEnds[butt].point).getDotProduct (buttEnds[butt].direction) < 0.0f;
    };

    // ... and then only inside the joint's sector, between its two segments' square ends.
    const auto outsideJoint = [&] (juce::uint32 j)
    {
        const auto offset = centre - line[j];
        return offset.getDotProduct (line[j] - line[j - 1]) < 0.0f ||
               offset.getDotProduct (line[j + 1] - line[j]) > 0.0f;
    };

    auto anyPastButt = false;

    for (const auto& n : records)
        anyPastButt = anyPastButt || (n.distance2 < reach2 && pastButt (n.butt()));

    // Each used record's nearest point: its distance and the edge's normal, from there to the
    // centre. A butt end's band is cut across as well: every stroke takes the clip.
    std::array<Edge, numRecords> edges;
    size_t numEdges = 0;

    for (size_t r = 0; r < numRecords; ++r)
    {
        const auto& n = records[r];

        if (n.distance2 >= reach2 || (anyPastButt && n.butt() == jointNearest && outsideJoint (n.joint())))
            continue;

        auto& e = edges[numEdges++];
        e.butt = n.butt();
        e.distance = std::sqrt (n.distance2);
        e.normal = e.distance > 1.0e-6f ? juce::Point<float> (n.offsetX, n.offsetY) / e.distance
                                        : juce::Point<float> (r == 1 ? -1.0f : 1.0f, 0.0f);
    }

    for (size_t i = 0; i < numLayers; ++i)
        coverage[i][k] = toLevel (coverOf<L> (edges.data(), numEdges, strokes[i].halfWidth, centre));
}

namespace
{
/** A convex polygon around a pixel's centre: the square, cut by half-planes. */
struct Polygon
{
    struct Vertex
    {
        float x, y;
    };

    // Plain vertices, set only as far as count: most pixels take no polygon at all, and clearing
    // them on every call cost a sixth of the time.
    Vertex vertices[16]; // the square's four, and one more for each of up to twelve cuts
    size_t count = 0;

    void setSquare() noexcept
    {
        vertices[0] = {-0.5f, -0.5f};
        vertices[1] = {0.5f, -0.5f};
        vertices[2] = {0.5f, 0.5f};
        vertices[3] = {-0.5f, 0.5f};
        count = 4;
    }

    Polygon cut (float nx, float ny, float offset) const noexcept
    {
        Polygon kept;
        cut (nx, ny, offset, kept);
        return kept;
    }

    /** The part where q . (nx, ny) >= offset, into kept. */
    void cut (float nx, float ny, float offset, Polygon& kept) const noexcept
    {
        kept.count = 0;

        for (size_t v = 0; v < count; ++v)
        {
            const auto p = vertices[v], q = vertices[v + 1 == count ? 0 : v + 1];
            const auto dp = p.x * nx + p.y * ny - offset, dq = q.x * nx + q.y * ny - offset;

            if (dp >= 0.0f)
                kept.vertices[kept.count++] = p;

            if ((dp >= 0.0f) != (dq >= 0.0f))
            {
                const auto r = dp / (dp - dq);
                kept.vertices[kept.count++] = {p.x + (q.x - p.x) * r, p.y + (q.y - p.y) * r};
            }
        }
    }

    float area() const noexcept
    {
        auto twiceArea = 0.0f;

        for (size_t v = 0; v < count; ++v)
        {
            const auto p = vertices[v], q = vertices[v + 1 == count ? 0 : v + 1];
            twiceArea += p.x * q.y - q.x * p.y;
        }

        return 0.5f * std::abs (twiceArea);
    }
};
} // namespace

namespace
{
/** The square less the inside of each of n edges: where q . (nxs[i], nys[i]) >= offsets[i]. In
    one of the two buffers. */
const Polygon& outsideEdges (const float* nxs, const float* nys, const float* offsets, size_t n,
                             Polygon (&buffers)[2]) noexcept
{
    auto* outside = &buffers[0];
    auto* cut = &buffers[1];
    outside->setSquare();

    for (size_t i = 0; i < n; ++i)
    {
        outside->cut (nxs[i], nys[i], offsets[i], *cut);
        std::swap (outside, cut);
    }

    return *outside;
}

/** Four segments p + t d, one to a lane, each kept from low to high along t. */
template <typename L> struct Segments
{
    Floats<L> px, py, dx, dy, low, high;

    /** Keeps, in the lanes of mask, the part of each where q . (mx, my) >= w. Along a segment
        that is a + t b >= 0: a bound on t from below where b > 0, from above where b < 0, and all
        or nothing where b is 0. */
    void keep (Floats<L> mx, Floats<L> my, Floats<L> w, Floats<L> mask) noexcept
    {
        const auto zero = L::setzero_ps();
        const auto a = L::sub_ps (L::add_ps (L::mul_ps (px, mx), L::mul_ps (py, my)), w);
        const auto b = L::add_ps (L::mul_ps (dx, mx), L::mul_ps (dy, my));
        const auto bound = L::div_ps (negated<L> (a), b);
        const auto none = L::and_ps (L::cmpeq_ps (b, zero), L::cmplt_ps (a, zero));

        low = blendLanes<L> (L::and_ps (mask, L::cmpgt_ps (b, zero)), L::max_ps (low, bound), low);
        high = blendLanes<L> (L::and_ps (mask, L::cmplt_ps (b, zero)), L::min_ps (high, bound), high);
        high = blendLanes<L> (L::and_ps (mask, none), low, high);
    }

    /** In the lanes of mask, each kept part's cross product (its start's with its end's): what
        it adds to twice the area of a polygon whose boundary it is part of, walked anticlockwise. */
    Floats<L> crossProducts (Floats<L> mask) const noexcept
    {
        const auto end = L::max_ps (low, high);
        const auto ax = L::add_ps (px, L::mul_ps (low, dx)), ay = L::add_ps (py, L::mul_ps (low, dy));
        const auto bx = L::add_ps (px, L::mul_ps (end, dx)), by = L::add_ps (py, L::mul_ps (end, dy));
        return L::and_ps (mask, L::sub_ps (L::mul_ps (ax, by), L::mul_ps (ay, bx)));
    }
};

/** The area of the pixel's square (around its centre) outside each edge in the lanes of edges
    (bit i for lane i): where q . (nx, ny) >= offset in each. As the square less each edge's
    inside in turn would give, without building the polygon and without a branch on its
    vertices: walked anticlockwise, its boundary is the parts of the square's sides outside every
    edge and, along each edge's line, the part inside the square and outside the other edges, and
    its area is half the sum of those parts' cross products. */
template <typename L>
float areaOutsideEdges (Floats<L> nx, Floats<L> ny, Floats<L> offset, int edges) noexcept
{
    const auto all = L::castsi128_ps (L::set1_epi32 (-1));
    const auto zero = L::setzero_ps(), one = L::set1_ps (1.0f), minusOne = L::set1_ps (-1.0f);
    const auto minusHalf = L::set1_ps (-0.5f), infinity = L::set1_ps (std::numeric_limits<float>::infinity());
    const auto laneBits = L::setr_epi32 (1, 2, 4, 8);
    const auto lanesOf = [&] (int bits)
    {
        const auto b = L::and_si128 (L::set1_epi32 (bits), laneBits);
        return L::castsi128_ps (L::cmpeq_epi32 (b, laneBits));
    };

    // The square's sides, each from a corner towards the next, anticlockwise.
    Segments<L> sides{L::setr_ps (-0.5f, 0.5f, 0.5f, -0.5f),
                      L::setr_ps (-0.5f, -0.5f, 0.5f, 0.5f),
                      L::setr_ps (1.0f, 0.0f, -1.0f, 0.0f),
                      L::setr_ps (0.0f, 1.0f, 0.0f, -1.0f),
                      zero,
                      one};

    // Each edge's line, through its point nearest the centre, with the outside on its left; first
    // the part inside the square (which bounds it on both sides: a unit direction is steep along
    // one axis at least).
    Segments<L> lines{L::mul_ps (offset, nx), L::mul_ps (offset, ny), ny,
                      negated<L> (nx),        negated<L> (infinity),  infinity};
    lines.keep (one, zero, minusHalf, all);
    lines.keep (minusOne, zero, minusHalf, all);
    lines.keep (zero, one, minusHalf, all);
    lines.keep (zero, minusOne, minusHalf, all);

    alignas (16) float nxs[4], nys[4], offsets[4];
    L::store_ps (nxs, nx);
    L::store_ps (nys, ny);
    L::store_ps (offsets, offset);

    for (int j = 0; j < 4; ++j)
    {
        if ((edges >> j & 1) == 0)
            continue;

        const auto mx = L::set1_ps (nxs[j]), my = L::set1_ps (nys[j]), w = L::set1_ps (offsets[j]);
        sides.keep (mx, my, w, all);
        lines.keep (mx, my, w, lanesOf (0xf & ~(1 << j)));
    }

    auto twiceArea = L::add_ps (sides.crossProducts (all), lines.crossProducts (lanesOf (edges)));
    twiceArea = L::add_ps (twiceArea, L::movehl_ps (twiceArea, twiceArea));
    twiceArea = L::add_ss (twiceArea, L::template shuffle_ps<1, 0, 0, 0> (twiceArea, twiceArea));
    return 0.5f * L::cvtss_f32 (twiceArea);
}
} // namespace

template <typename L>
[[gnu::noinline]] float PolylineStrokes::coverOfSides (const SideEdges<L>& sides, float halfWidth)
{
    // As coverOf, four sides at once.
    const auto halfWidths = L::set1_ps (halfWidth);
    const auto offsets = L::sub_ps (halfWidths, sides.distance); // each edge's, from the centre
    const auto inner = areasInside<L> (offsets, sides.nx, sides.ny);
    const auto c = bandCoverages<L> (inner, halfWidths, sides.distance, sides.nx, sides.ny, sides.near);

    if ((L::movemask_ps (L::cmpge_ps (c, L::set1_ps (1.0f))) & sides.near) != 0)
        return 1.0f;

    const auto partial = L::movemask_ps (L::cmpgt_ps (c, L::setzero_ps())) & sides.near;

    if (partial == 0)
        return 0.0f;

    alignas (16) float inners[4];
    L::store_ps (inners, inner);

    // Where one edge alone covers part of the pixel, the part of the square inside it.
    if ((partial & (partial - 1)) == 0)
        return inners[partial == 1 ? 0 : partial == 2 ? 1 : partial == 4 ? 2 : 3];

    return std::clamp (1.0f - areaOutsideEdges<L> (sides.nx, sides.ny, offsets, partial), 0.0f, 1.0f);
}

template <typename L>
float PolylineStrokes::coverOf (const Edge* edges, size_t numEdges, float halfWidth,
                                juce::Point<float> centre) const
{
    // The part of the pixel outside every side's edge, and outside the bands of the end segments
    // it lies beside, is left uncovered. First the edges that cover part of the pixel, and the
    // bands (each once, however many sides lie on it).
    std::array<const Edge*, numSides + 2> partial{};
    std::array<float, numSides + 2> partialInside; // the part of the square inside each
    size_t numPartial = 0;
    juce::uint32 bands = 0; // bit b for butt end b

    for (size_t j = 0; j < numEdges; ++j)
    {
        const auto& e = edges[j];

        if (e.butt == 1 || e.butt == 2)
        {
            const auto& end = buttEnds[e.butt];

            // Before the segment's other end, a band cut at the butt; past it, the round joint
            // it shares with the next segment, an edge like any other.
            if ((centre - end.point).getDotProduct (end.direction) < end.length)
            {
                bands |= 1u << e.butt;
                continue;
            }
        }

        const auto inner = areaInside<L> (halfWidth - e.distance, e.normal.x, e.normal.y);
        const auto c = bandCoverage<L> (inner, halfWidth, e.distance, e.normal.x, e.normal.y);

        if (c >= 1.0f)
            return 1.0f;

        if (c > 0.0f)
        {
            partialInside[numPartial] = inner;
            partial[numPartial++] = &e;
        }
    }

    // Where one edge alone covers part of the pixel (half the calls, for a noisy trace), the
    // covered part is the part of the square inside it, without clipping.
    if (bands == 0 && numPartial <= 1)
        return numPartial == 0 ? 0.0f : partialInside[0];

    // The square less each edge's inside: where q . normal >= the edge's offset from the centre.
    std::array<float, numSides + 2> cutX, cutY, offsets;

    for (size_t i = 0; i < numPartial; ++i)
    {
        cutX[i] = partial[i]->normal.x;
        cutY[i] = partial[i]->normal.y;
        offsets[i] = halfWidth - partial[i]->distance;
    }

    Polygon buffers[2];
    const auto* outside = &outsideEdges (cutX.data(), cutY.data(), offsets.data(), numPartial, buffers);

    // Less the bands: the part of the polygon inside them comes off (a part inside both, of a
    // short line, once).
    const auto withinBand = [&] (const Polygon& polygon, juce::uint32 butt)
    {
        const auto& end = buttEnds[butt];
        const auto u = end.direction;
        const auto offset = centre - end.point;
        const auto across = offset.getDotProduct ({-u.y, u.x}), along = offset.getDotProduct (u);
        return polygon.cut (u.x, u.y, -along)
            .cut (u.y, -u.x, across - halfWidth)
            .cut (-u.y, u.x, -halfWidth - across);
    };

    auto uncovered = outside->area();

    if (bands == 0b110)
    {
        const auto first = withinBand (*outside, 1);
        uncovered += withinBand (first, 2).area() - first.area() - withinBand (*outside, 2).area();
    }
    else if (bands != 0)
    {
        uncovered -= withinBand (*outside, bands == 0b10 ? 1 : 2).area();
    }

    return std::clamp (1.0f - uncovered, 0.0f, 1.0f);
}

template <typename L> void PolylineStrokes::coverSingleSegment (juce::Point<float> a, juce::Point<float> b)
{
    const auto length = a.getDistanceFrom (b);

    if (length <= 1.0e-6f)
        return; // no direction for its butt ends: nothing, as the framework strokes nothing there

    // A band across the segment, cut square at both ends.
    const auto ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    const auto [left, top, right, bottom] = pixelsNear (a, b);

    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const auto cx = (float) (x + origin.x) + 0.5f, cy = (float) (y + origin.y) + 0.5f;
            const auto along = (cx - a.x) * ux + (cy - a.y) * uy;
            const auto across = (cx - a.x) * -uy + (cy - a.y) * ux;
            const auto ends = areaInside<L> (along, ux, uy) * areaInside<L> (length - along, ux, uy);
            const auto k = (size_t) y * (size_t) width + (size_t) x;

            for (size_t i = 0; i < numLayers; ++i)
            {
                const auto halfWidth = strokes[i].halfWidth, distance = std::abs (across);
                const auto inner = areaInside<L> (halfWidth - distance, -uy, ux);
                coverage[i][k] = toLevel (bandCoverage<L> (inner, halfWidth, distance, -uy, ux) * ends);
            }
        }
    }
}

std::array<int, 4> PolylineStrokes::pixelsNear (juce::Point<float> a, juce::Point<float> b) const
{
    return {std::max (0, (int) std::floor (std::min (a.x, b.x) - reach) - origin.x),
            std::max (0, (int) std::floor (std::min (a.y, b.y) - reach) - origin.y),
            std::min (width, (int) std::ceil (std::max (a.x, b.x) + reach) - origin.x + 1),
            std::min (height, (int) std::ceil (std::max (a.y, b.y) + reach) - origin.y + 1)};
}

void PolylineStrokes::makeLayers()
{
    layers.resize (std::max (layers.size(), numLayers));

    for (size_t i = 0; i < numLayers; ++i)
    {
        if (layers[i].getWidth() != width || layers[i].getHeight() != height)
            layers[i] = juce::Image (juce::Image::ARGB, width, height, false);

        // What a solid fill blends in at each coverage level: the colour weighted by the level
        // (the framework's blend with an extra alpha), and the colour itself where covered whole.
        std::array<juce::PixelARGB, 256> weighted;
        const auto colour = strokes[i].colour.getPixelARGB();

        for (juce::uint32 level = 0; level < 255; ++level)
        {
            weighted[level].setARGB (0, 0, 0, 0);
            weighted[level].blend (colour, level);
        }

        weighted[255] = colour;

        const juce::Image::BitmapData data (layers[i], juce::Image::BitmapData::writeOnly);
        const auto* levels = coverage[i].data();

        for (int y = 0; y < height; ++y)
        {
            auto* out = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));

            for (int x = 0; x < width; ++x)
                out[x] = weighted[levels[(size_t) y * (size_t) width + (size_t) x]];
        }
    }
}

void PolylineStrokes::paint (juce::Graphics& g, float scale) const
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto placement =
        juce::AffineTransform::translation ((float) origin.x, (float) origin.y).scaled (1.0f / scale);

    for (size_t i = 0; i < numLayers; ++i)
        g.drawImageTransformed (layers[i], placement);
}

int PolylineStrokes::getCoverage (size_t i, int x, int y) const
{
    x -= origin.x;
    y -= origin.y;

    if (i >= numLayers || x < 0 || y < 0 || x >= width || y >= height)
        return 0;

    return coverage[i][(size_t) y * (size_t) width + (size_t) x];
}
