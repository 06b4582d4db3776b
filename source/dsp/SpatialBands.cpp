/*
 * Designs the four bell filters from the band settings and keeps their running copies in step with
 * them. Only filters that would change the side signal are copied into the working list, and while
 * they are there the copy holds the live state. So every change hands the states back first,
 * alters the filters, then builds the list again.
 */
#include "SpatialBands.h"

SpatialBands::Coefficients SpatialBands::design (double sampleRate, const Settings& s) noexcept
{
    Coefficients result;

    for (size_t b = 0; b < numBands; ++b)
    {
        const auto f = clampFilterFrequency (s.frequenciesHz[b], sampleRate);
        // Width 0.75 gives (0.75 - 0.5) * 24 = 6 dB, a gain of about 2.0.
        const auto db = juce::jlimit (-12.0f, 12.0f, (s.widths[b] - 0.5f) * 24.0f);
        const auto gain = std::pow (10.0f, db * 0.05f);
        result[b] = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (sampleRate, f, 1.0f, gain);
    }

    return result;
}

float SpatialBands::widthScale (const Settings& s) noexcept
{
    return (s.widths[0] + s.widths[1] + s.widths[2] + s.widths[3]) * 0.25f;
}

void SpatialBands::reset() noexcept
{
    handBackStates();

    for (auto& f : filters)
        f.reset();

    findWorkingFilters();
}

// A band set back to 0 dB stays listed while its state is not zero, until a later install or reset
// looks again.
void SpatialBands::findWorkingFilters() noexcept
{
    numWorkingFilters = 0;

    for (int b = 0; b < numBands; ++b)
    {
        if (! filters[(size_t) b].passesExactly())
        {
            working[(size_t) numWorkingFilters] = PlainBiquad::of (filters[(size_t) b]);
            workingFilters[(size_t) numWorkingFilters++] = b;
        }
    }
}

void SpatialBands::handBackStates() noexcept
{
    for (int k = 0; k < numWorkingFilters; ++k)
    {
        const auto& w = working[(size_t) k];
        filters[(size_t) workingFilters[(size_t) k]].setState ({w.s0, w.s1});
    }
}

void SpatialBands::install (const Coefficients& c) noexcept
{
    followedInstalled = false;
    handBackStates();

    for (size_t b = 0; b < numBands; ++b)
        filters[b].install (c[b]);

    findWorkingFilters();
}

void SpatialBands::follow (double sampleRate, const Settings& s) noexcept
{
    if (followedInstalled && sampleRate == followedRate && s.frequenciesHz == followed.frequenciesHz &&
        s.widths == followed.widths)
        return;

    install (design (sampleRate, s));
    followed = s;
    followedRate = sampleRate;
    // Set last, because install() clears it.
    followedInstalled = true;
}
