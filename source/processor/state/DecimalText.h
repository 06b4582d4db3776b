#pragma once

#include "Utf8Text.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace decimalText
{
/** For digits that from_chars found out of range: true when their magnitude is below 1 (so it is
    too small to hold rather than too large). The leading digit's place, plus the exponent. */
inline bool isBelowOne (const char* p, const char* end, bool hex) noexcept
{
    const auto isDigit = [hex] (char c)
    { return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))); };
    long long place = 0; // of the leading nonzero digit, in digits (1 for the units place)
    auto seenNonzero = false, afterPoint = false;

    for (; p != end && (isDigit (*p) || (*p == '.' && ! afterPoint)); ++p)
    {
        if (*p == '.')
            afterPoint = true;
        else if (! seenNonzero && *p != '0')
            seenNonzero = true, place += afterPoint ? 0 : 1;
        else if (seenNonzero && ! afterPoint)
            ++place;
        else if (! seenNonzero && afterPoint)
            --place;
    }

    long long exponent = 0;
    auto negativeExponent = false;

    if (p != end)
    {
        if (++p != end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';

        for (; p != end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), 1000000000LL);
    }

    // A hex digit is four binary places; the exponent counts binary places.
    const auto magnitude = (hex ? 4 * place : place) + (negativeExponent ? -exponent : exponent);
    return magnitude <= 0;
}
} // namespace decimalText

/** Text that is one finite decimal number and nothing else (white space around it aside): an
    optional sign, then decimal digits with an optional point and exponent, or "0x" and hex digits
    with an optional point and binary exponent. The framework's reader is lenient ("1x" reads as 1)
    and overflows on long exponents, and the C library's follows the locale (where the decimal
    separator is a comma it stops at the point, and "0.5" fails); preset files and command lines
    are read strictly with this instead, always with a point. A number too small to hold reads as
    0 (or the nearest subnormal), one too large fails. Any thread. */
inline std::optional<double> strictDecimal (const juce::String& text)
{
    const auto s = trimmedOfAsciiSpace (text).toStdString();
    const auto* p = s.c_str();
    const auto* const end = p + s.size();
    auto negative = false;

    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    auto format = std::chars_format::general;

    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        p += 2;
        format = std::chars_format::hex;
    }

    // from_chars takes no sign of its own here: a second one ("+-1", "--1") is not a number.
    if (p == end || *p == '+' || *p == '-')
        return std::nullopt;

    double v = 0.0;
    const auto [last, error] = std::from_chars (p, end, v, format);

    if (last != end)
        return std::nullopt;

    if (error == std::errc::result_out_of_range)
    {
        // Out of range either way: a huge magnitude fails; a tiny one is 0, as the C library reads it.
        if (! decimalText::isBelowOne (p, end, format == std::chars_format::hex))
            return std::nullopt;

        v = 0.0;
    }
    else if (error != std::errc())
        return std::nullopt;

    if (! std::isfinite (v))
        return std::nullopt;

    return negative ? -v : v;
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
