#pragma once

#include <cstddef>

/**
    The forward real FFT of the spectrum frame: fftSize real samples in, bins 0..fftSize/2 out as
    interleaved (re, im) pairs, unnormalised. Runs on FFTW with a plan of its own, made for this
    object's own aligned arrays: the framework's FFT executes an in-place plan on the caller's
    array, for which FFTW allocates scratch space on every call.

    Threads: construct and destroy on any thread (FFTW's planner is serialised between instances;
    nothing else in the program plans with FFTW); perform on one thread at a time, where it neither
    allocates nor locks.
*/
class SpectrumTransform
{
public:
    explicit SpectrumTransform (int order);
    ~SpectrumTransform();

    SpectrumTransform (const SpectrumTransform&) = delete;
    SpectrumTransform& operator= (const SpectrumTransform&) = delete;

    int getSize() const noexcept { return size; }

    /** The transform's input, getSize() floats, written by the caller before perform. */
    float* input() noexcept { return in; }

    /** Transforms input() into output(): getSize() / 2 + 1 (re, im) pairs. */
    void perform() noexcept;
    const float* output() const noexcept { return out; }

private:
    int size;
    float* in = nullptr;
    float* out = nullptr;
    void* plan = nullptr;
};
