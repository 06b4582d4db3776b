#include "SpectrumTransform.h"

#include <fftw3.h>

#include <mutex>
#include <new>

namespace
{
// FFTW's planner keeps global state: making and destroying plans are serialised between
// instances. Executing a plan needs no lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

SpectrumTransform::SpectrumTransform (int order)
    : size (1 << order)
{
    const std::lock_guard<std::mutex> guard (plannerLock());

    in = fftwf_alloc_real ((size_t) size);
    auto* complexOut = fftwf_alloc_complex ((size_t) (size / 2 + 1));
    out = reinterpret_cast<float*> (complexOut);

    // FFTW_ESTIMATE leaves the arrays alone while planning and picks the same plan on every run.
    if (in != nullptr && out != nullptr)
        plan = fftwf_plan_dft_r2c_1d (size, in, complexOut, FFTW_ESTIMATE);

    if (plan == nullptr)
    {
        fftwf_free (in);
        fftwf_free (out);
        throw std::bad_alloc();
    }

    for (int k = 0; k < size; ++k)
        in[k] = 0.0f;

    for (int k = 0; k < size + 2; ++k)
        out[k] = 0.0f;
}

SpectrumTransform::~SpectrumTransform()
{
    const std::lock_guard<std::mutex> guard (plannerLock());

    if (plan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (plan));

    fftwf_free (in);
    fftwf_free (out);
}

void SpectrumTransform::perform() noexcept
{
    fftwf_execute (static_cast<fftwf_plan> (plan));
}
