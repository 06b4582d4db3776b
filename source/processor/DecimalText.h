#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

/** Text that is one finite decimal number and nothing else (white space around it aside). The
    framework's reader is lenient ("1x" reads as 1) and overflows on long exponents; preset files
    and command lines are read strictly with this instead. Any thread. */
inline std::optional<double> strictDecimal (const juce::String& text)
{
    const auto s = text.trim().toStdString();

    if (s.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto v = std::strtod (s.c_str(), &end);

    if (end != s.c_str() + s.size() || ! std::isfinite (v))
        return std::nullopt;

    return v;
}

/** A strict decimal number that a float holds (slot values are floats): beyond that it would be
    infinite. */
inline std::optional<float> strictFloat (const juce::String& text)
{
    const auto v = strictDecimal (text);

    if (! v || std::abs (*v) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    return (float) *v;
}
