/*
 * Offers one vocabulary of four-lane float and integer operations through two structs of static
 * functions, so the same stroke code can be written once against either. Values enter through the
 * set and load functions, pass through lane-wise arithmetic, and leave through the stores,
 * cvtss_f32 or movemask_ps. Comparisons yield bit masks rather than bools; the and, andnot and or
 * functions use them to choose between values without branching. The casts carry the same bits
 * between the float and integer types. Neither struct holds state, so calls depend only on their
 * arguments, and a change to one struct needs its match in the other.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Four float lanes, for PolylineStrokes: the SSE2 operations it uses, each named as the SSE2
// intrinsic without its _mm_ prefix (shuffles and shifts take their constants as template arguments).
// Sse2Lanes is those intrinsics; PortableLanes does the same lane by lane in plain C++, with the same
// results: the same IEEE operations on each lane, and SSE2's rules where they are its own (min and max
// give the second operand unless the first is strictly less or greater; comparisons give lanes of all
// ones). PolylineStrokes works in Sse2Lanes where the target has SSE2 (every 64-bit x86 target does)
// unless KELVANE_PORTABLE_STROKES is set, and in PortableLanes elsewhere.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KELVANE_STROKES_HAVE_SSE2 1
#include <emmintrin.h>
#else
#define KELVANE_STROKES_HAVE_SSE2 0
#endif

#if KELVANE_STROKES_HAVE_SSE2 && ! KELVANE_PORTABLE_STROKES
// An undefined KELVANE_PORTABLE_STROKES counts as 0 in an #if, so SSE2 is the default where it
// exists. To force the portable lanes it must be defined as a nonzero number before this header is
// read; defined as empty, it would leave the ! without an operand.
#define KELVANE_STROKES_USE_SSE2 1
#else
#define KELVANE_STROKES_USE_SSE2 0
#endif

#if KELVANE_STROKES_HAVE_SSE2
// Exists wherever the target has SSE2, even when KELVANE_STROKES_USE_SSE2 is 0, so code that names
// it directly must test KELVANE_STROKES_HAVE_SSE2.
struct Sse2Lanes
{
    using Float = __m128;
    using Int = __m128i;

    static Float add_ps (Float a, Float b) noexcept { return _mm_add_ps (a, b); }
    static Float sub_ps (Float a, Float b) noexcept { return _mm_sub_ps (a, b); }
    static Float mul_ps (Float a, Float b) noexcept { return _mm_mul_ps (a, b); }
    static Float div_ps (Float a, Float b) noexcept { return _mm_div_ps (a, b); }
    // Operand order matters for NaN here and in max_ps: min_ps (NaN, 1) gives 1, but min_ps (1,
    // NaN) gives NaN. Put the bound second to replace a NaN with it.
    static Float min_ps (Float a, Float b) noexcept { return _mm_min_ps (a, b); }
    static Float max_ps (Float a, Float b) noexcept { return _mm_max_ps (a, b); }
    static Float sqrt_ps (Float a) noexcept { return _mm_sqrt_ps (a); }
    // Sums lane 0 only; lanes 1 to 3 are copied from a.
    static Float add_ss (Float a, Float b) noexcept { return _mm_add_ss (a, b); }

    static Float and_ps (Float a, Float b) noexcept { return _mm_and_ps (a, b); }
    // The complement falls on the first operand: ~a & b. With a mask m, or_ps (and_ps (m, x),
    // andnot_ps (m, y)) therefore takes x where m is set and y elsewhere.
    static Float andnot_ps (Float a, Float b) noexcept { return _mm_andnot_ps (a, b); }
    static Float or_ps (Float a, Float b) noexcept { return _mm_or_ps (a, b); }
    static Float xor_ps (Float a, Float b) noexcept { return _mm_xor_ps (a, b); }

    // A NaN on either side makes each of these ordered comparisons and cmpeq_ps give a zero lane,
    // so cmpge_ps is not the complement of cmplt_ps.
    static Float cmplt_ps (Float a, Float b) noexcept { return _mm_cmplt_ps (a, b); }
    static Float cmple_ps (Float a, Float b) noexcept { return _mm_cmple_ps (a, b); }
    static Float cmpgt_ps (Float a, Float b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Float cmpge_ps (Float a, Float b) noexcept { return _mm_cmpge_ps (a, b); }
    static Float cmpeq_ps (Float a, Float b) noexcept { return _mm_cmpeq_ps (a, b); }
    // Only lane 0 becomes a mask; lanes 1 to 3 still hold the values of a, so a movemask_ps of the
    // result must be limited to bit 0.
    static Float cmplt_ss (Float a, Float b) noexcept { return _mm_cmplt_ss (a, b); }
    // Collects the sign bits, lane 0 in bit 0: lanes (-1, 2, -3, 4) give 1 + 4 = 5. A comparison
    // true in all four lanes gives 15.
    static int movemask_ps (Float a) noexcept { return _mm_movemask_ps (a); }

    static Float set1_ps (float v) noexcept { return _mm_set1_ps (v); }
    static Float set_ss (float v) noexcept { return _mm_set_ss (v); }
    static Float setr_ps (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
    static Float setzero_ps() noexcept { return _mm_setzero_ps(); }
    static Float loadu_ps (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void storeu_ps (float* p, Float a) noexcept { _mm_storeu_ps (p, a); }
    // Needs p aligned to 16 bytes, unlike storeu_ps, and can fault otherwise.
    static void store_ps (float* p, Float a) noexcept { _mm_store_ps (p, a); }
    static float cvtss_f32 (Float a) noexcept { return _mm_cvtss_f32 (a); }

    /** Lanes 2 and 3 of b, then lanes 2 and 3 of a. */
    static Float movehl_ps (Float a, Float b) noexcept { return _mm_movehl_ps (a, b); }
    /** Lanes i0 and i1 of a, then i2 and i3 of b. */
    template <int i0, int i1, int i2, int i3> static Float shuffle_ps (Float a, Float b) noexcept
    {
        // _MM_SHUFFLE takes the highest lane first, hence the reversed order. The indices are
        // template arguments because the instruction encodes them as a constant.
        return _mm_shuffle_ps (a, b, _MM_SHUFFLE (i3, i2, i1, i0));
    }
    static void transpose (Float& r0, Float& r1, Float& r2, Float& r3) noexcept
    {
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    }

    static Int add_epi32 (Int a, Int b) noexcept { return _mm_add_epi32 (a, b); }
    static Int and_si128 (Int a, Int b) noexcept { return _mm_and_si128 (a, b); }
    static Int andnot_si128 (Int a, Int b) noexcept { return _mm_andnot_si128 (a, b); }
    static Int or_si128 (Int a, Int b) noexcept { return _mm_or_si128 (a, b); }
    static Int cmpeq_epi32 (Int a, Int b) noexcept { return _mm_cmpeq_epi32 (a, b); }
    // A logical shift: zeros come in from the left, even when the lane is negative as a signed
    // number.
    template <int bits> static Int srli_epi32 (Int a) noexcept { return _mm_srli_epi32 (a, bits); }
    static Int set1_epi32 (int v) noexcept { return _mm_set1_epi32 (v); }
    static Int setr_epi32 (int a, int b, int c, int d) noexcept { return _mm_setr_epi32 (a, b, c, d); }
    // p must be aligned to 16 bytes, as for store_ps.
    static void store_si128 (std::uint32_t* p, Int a) noexcept
    {
        _mm_store_si128 (reinterpret_cast<__m128i*> (p), a);
    }

    // The casts reinterpret bits and convert nothing: 1.0f becomes 0x3f800000, not 1. cvtepi32_ps
    // is the one that converts the number.
    static Int castps_si128 (Float a) noexcept { return _mm_castps_si128 (a); }
    static Float castsi128_ps (Int a) noexcept { return _mm_castsi128_ps (a); }
    static Float cvtepi32_ps (Int a) noexcept { return _mm_cvtepi32_ps (a); }
};
#endif

// Compiled on every target, so it can also be used beside Sse2Lanes.
struct PortableLanes
{
    struct Float
    {
        float v[4];
    };

    // A type of its own, so that floats and integers can't be mixed without a cast and the
    // overloads of each can be told apart. Unsigned lanes make overflow wrap and right shifts fill
    // with zeros, as the SSE2 operations do.
    struct Int
    {
        std::uint32_t v[4];
    };

private:
    // memcpy is the well-defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    static std::uint32_t bitsOf (float f) noexcept
    {
        std::uint32_t u;
        std::memcpy (&u, &f, sizeof u);
        return u;
    }

    static float floatOf (std::uint32_t u) noexcept
    {
        float f;
        std::memcpy (&f, &u, sizeof f);
        return f;
    }

    // All ones is a NaN when read as a float, so a mask is meant for the bitwise functions and
    // movemask_ps: cmpeq_ps of a set mask with itself gives zero.
    static float mask (bool set) noexcept { return floatOf (set ? 0xffffffffu : 0u); }

    template <typename Op> static Float each (Float a, Float b, Op op) noexcept
    {
        return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
    }

    // C++ has no bitwise operators on floats, so each pair of lanes goes through its integer bits
    // and back.
    template <typename Op> static Float eachBits (Float a, Float b, Op op) noexcept
    {
        return each (a, b, [op] (float x, float y) { return floatOf (op (bitsOf (x), bitsOf (y))); });
    }

    template <typename Op> static Int each (Int a, Int b, Op op) noexcept
    {
        return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
    }

public:
    static Float add_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x + y; });
    }
    static Float sub_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x - y; });
    }
    static Float mul_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x * y; });
    }
    static Float div_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x / y; });
    }
    static Float min_ps (Float a, Float b) noexcept
    {
        // Not std::min, which returns its first argument on a tie or a NaN, where SSE2 returns the
        // second.
        return each (a, b, [] (float x, float y) { return x < y ? x : y; });
    }
    static Float max_ps (Float a, Float b) noexcept
    {
        // As with min_ps, std::max would differ: max_ps (NaN, 0) must give 0.
        return each (a, b, [] (float x, float y) { return x > y ? x : y; });
    }
    static Float sqrt_ps (Float a) noexcept
    {
        return {{std::sqrt (a.v[0]), std::sqrt (a.v[1]), std::sqrt (a.v[2]), std::sqrt (a.v[3])}};
    }
    static Float add_ss (Float a, Float b) noexcept
    {
        // a is a by-value copy, so writing lane 0 leaves the caller's value alone and the other
        // lanes pass through.
        a.v[0] += b.v[0];
        return a;
    }

    static Float and_ps (Float a, Float b) noexcept
    {
        return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; });
    }
    static Float andnot_ps (Float a, Float b) noexcept
    {
        return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return ~x & y; });
    }
    static Float or_ps (Float a, Float b) noexcept
    {
        return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x | y; });
    }
    static Float xor_ps (Float a, Float b) noexcept
    {
        return eachBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x ^ y; });
    }

    static Float cmplt_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return mask (x < y); });
    }
    static Float cmple_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return mask (x <= y); });
    }
    static Float cmpgt_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return mask (x > y); });
    }
    static Float cmpge_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return mask (x >= y); });
    }
    static Float cmpeq_ps (Float a, Float b) noexcept
    {
        return each (a, b, [] (float x, float y) { return mask (x == y); });
    }
    static Float cmplt_ss (Float a, Float b) noexcept
    {
        a.v[0] = mask (a.v[0] < b.v[0]);
        return a;
    }
    static int movemask_ps (Float a) noexcept
    {
        auto bits = 0;

        // Shifting right by 31 leaves just the sign bit, which then moves to the lane's own
        // position. Working on bits rather than testing for less than zero also counts -0 and set
        // masks, which are NaNs.
        for (int i = 0; i < 4; ++i)
            bits |= (int) (bitsOf (a.v[i]) >> 31) << i;

        return bits;
    }

    static Float set1_ps (float x) noexcept { return {{x, x, x, x}}; }
    static Float set_ss (float x) noexcept { return {{x, 0.0f, 0.0f, 0.0f}}; }
    static Float setr_ps (float a, float b, float c, float d) noexcept { return {{a, b, c, d}}; }
    static Float setzero_ps() noexcept { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
    static Float loadu_ps (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static void storeu_ps (float* p, Float a) noexcept { std::memcpy (p, a.v, sizeof a.v); }
    // Takes any address, so a misaligned buffer works here and can still fault with Sse2Lanes;
    // callers must align it for both.
    static void store_ps (float* p, Float a) noexcept { std::memcpy (p, a.v, sizeof a.v); }
    static float cvtss_f32 (Float a) noexcept { return a.v[0]; }

    /** Lanes 2 and 3 of b, then lanes 2 and 3 of a. */
    static Float movehl_ps (Float a, Float b) noexcept { return {{b.v[2], b.v[3], a.v[2], a.v[3]}}; }
    /** Lanes i0 and i1 of a, then i2 and i3 of b. */
    template <int i0, int i1, int i2, int i3> static Float shuffle_ps (Float a, Float b) noexcept
    {
        return {{a.v[i0], a.v[i1], b.v[i2], b.v[i3]}};
    }
    static void transpose (Float& r0, Float& r1, Float& r2, Float& r3) noexcept
    {
        // Copies the rows first because the outputs are the same four variables: writing r0's lane
        // 1 from r1 would otherwise destroy the value that r1's lane 0 needs.
        const Float rows[] = {r0, r1, r2, r3};
        Float* columns[] = {&r0, &r1, &r2, &r3};

        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                columns[i]->v[j] = rows[j].v[i];
    }

    static Int add_epi32 (Int a, Int b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x + y; });
    }
    static Int and_si128 (Int a, Int b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; });
    }
    static Int andnot_si128 (Int a, Int b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return ~x & y; });
    }
    static Int or_si128 (Int a, Int b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x | y; });
    }
    static Int cmpeq_epi32 (Int a, Int b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x == y ? 0xffffffffu : 0u; });
    }
    template <int bits> static Int srli_epi32 (Int a) noexcept
    {
        // bits must be 0 to 31: a C++ shift by 32 or more is undefined, while the SSE2 one gives
        // zero.
        return {{a.v[0] >> bits, a.v[1] >> bits, a.v[2] >> bits, a.v[3] >> bits}};
    }
    static Int set1_epi32 (int x) noexcept
    {
        const auto u = (std::uint32_t) x;
        return {{u, u, u, u}};
    }
    static Int setr_epi32 (int a, int b, int c, int d) noexcept
    {
        return {{(std::uint32_t) a, (std::uint32_t) b, (std::uint32_t) c, (std::uint32_t) d}};
    }
    static void store_si128 (std::uint32_t* p, Int a) noexcept { std::memcpy (p, a.v, sizeof a.v); }

    static Int castps_si128 (Float a) noexcept
    {
        return {{bitsOf (a.v[0]), bitsOf (a.v[1]), bitsOf (a.v[2]), bitsOf (a.v[3])}};
    }
    static Float castsi128_ps (Int a) noexcept
    {
        return {{floatOf (a.v[0]), floatOf (a.v[1]), floatOf (a.v[2]), floatOf (a.v[3])}};
    }
    static Float cvtepi32_ps (Int a) noexcept
    {
        // The step through int32_t restores the sign: 0xffffffff becomes -1.0f rather than about
        // 4.29 billion. Magnitudes above 2^24 may be rounded.
        return {{(float) (std::int32_t) a.v[0], (float) (std::int32_t) a.v[1], (float) (std::int32_t) a.v[2],
                 (float) (std::int32_t) a.v[3]}};
    }
};
