#pragma once

#include <cstring>

// KELVANE_PAIR_LANES_SSE2=0 on the command line takes the plain C++ lanes on any target (to test
// them against the SSE2 ones).
#ifndef KELVANE_PAIR_LANES_SSE2
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define KELVANE_PAIR_LANES_SSE2 1
#else
#define KELVANE_PAIR_LANES_SSE2 0
#endif
#endif

#if KELVANE_PAIR_LANES_SSE2
#include <emmintrin.h>
#endif

/**
    Four float lanes for the stages that work on a stereo pair: left in lane 0 and right in lane 1
    (lanes 2 and 3 carry a second pair where an operation says so, or values nobody reads). Each
    arithmetic operation is the same IEEE single-precision operation on every lane that the scalar
    code would do on each side, so a stage computes the same samples bit for bit either way. SSE2
    where the target has it (every 64-bit x86 target does); plain C++ lane by lane elsewhere.
    Any thread; nothing here allocates.
*/
struct PairLanes
{
#if KELVANE_PAIR_LANES_SSE2
    __m128 v;
#else
    float v[4];
#endif

    /** {left, right, 0, 0}. */
    static PairLanes pair (float left, float right) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        // (Built from _mm_set_ss, GCC moves each side out to an integer register and back.)
        return {_mm_setr_ps (left, right, 0.0f, 0.0f)};
#else
        return {{left, right, 0.0f, 0.0f}};
#endif
    }

    /** x in every lane. */
    static PairLanes all (float x) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_set1_ps (x)};
#else
        return {{x, x, x, x}};
#endif
    }

    /** p[0..3] (any alignment). */
    static PairLanes load4 (const float* p) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_loadu_ps (p)};
#else
        PairLanes r;
        std::memcpy (r.v, p, sizeof (r.v));
        return r;
#endif
    }

    /** {p[0], p[1], 0, 0} (any alignment). */
    static PairLanes load2 (const float* p) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)))};
#else
        return {{p[0], p[1], 0.0f, 0.0f}};
#endif
    }

    /** {a[0], a[1], b[0], b[1]} (any alignment). */
    static PairLanes load2x2 (const float* a, const float* b) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        const auto low = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (a)));
        return {_mm_loadh_pi (low, reinterpret_cast<const __m64*> (b))};
#else
        return {{a[0], a[1], b[0], b[1]}};
#endif
    }

    /** Lanes 0 and 1 into p[0] and p[1]. */
    void store2 (float* p) const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        _mm_storel_pi (reinterpret_cast<__m64*> (p), v);
#else
        p[0] = v[0];
        p[1] = v[1];
#endif
    }

    float lane0() const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return _mm_cvtss_f32 (v);
#else
        return v[0];
#endif
    }

    float lane1() const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
#else
        return v[1];
#endif
    }

    /** Lanes 2 and 3 moved to lanes 0 and 1 (and kept in 2 and 3). */
    PairLanes high() const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_movehl_ps (v, v)};
#else
        return {{v[2], v[3], v[2], v[3]}};
#endif
    }

    /** Each lane moved one lane down: lane 1 to 0, 3 to 2 (lanes 1 and 3 become 0). */
    PairLanes nextDown() const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_castsi128_ps (_mm_srli_epi64 (_mm_castps_si128 (v), 32))};
#else
        return {{v[1], 0.0f, v[3], 0.0f}};
#endif
    }

    /** Lanes 0 and 2 as lanes 0 and 1 (lanes 2 and 3 become lanes 0 and 2 again). */
    PairLanes evens() const noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 0, 2, 0))};
#else
        return {{v[0], v[2], v[0], v[2]}};
#endif
    }

    friend PairLanes operator+ (PairLanes a, PairLanes b) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_add_ps (a.v, b.v)};
#else
        return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
#endif
    }

    friend PairLanes operator- (PairLanes a, PairLanes b) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_sub_ps (a.v, b.v)};
#else
        return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
#endif
    }

    friend PairLanes operator* (PairLanes a, PairLanes b) noexcept
    {
#if KELVANE_PAIR_LANES_SSE2
        return {_mm_mul_ps (a.v, b.v)};
#else
        return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
#endif
    }
};
