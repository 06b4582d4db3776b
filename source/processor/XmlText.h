#pragma once

#include <juce_core/juce_core.h>

/** True when every numeric character reference in the text ("&#65;", "&#x41;") is complete and
    names a character: digits (at most 12 decimal or 8 hex), then ';', for a value from 1 to
    0x10FFFF that is not a surrogate. The framework's XML reader steps one character past a hex
    reference that ends without its ';', which at the end of the text is past the end of its
    buffer; and the value it builds becomes a character whatever it is. Any thread. */
inline bool characterReferencesAreWellFormed (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&' || p[1] != '#')
            continue;

        auto q = p + 2;
        const auto hex = *q == 'x' || *q == 'X';

        if (hex)
            ++q;

        juce::uint32 value = 0;
        int digits = 0;

        for (;; ++q)
        {
            const auto c = *q;
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c) : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);

            if (digit < 0)
                break;

            if (++digits > (hex ? 8 : 12))
                return false;

            value = value * (hex ? 16u : 10u) + (juce::uint32) digit;

            if (value > 0x10ffff)
                return false;
        }

        if (digits == 0 || *q != ';' || value == 0 || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}

/** False when the framework's XML reader must not be given this text:
    - a processing instruction ("<?...?>") after the XML declaration: followed by text inside an
      element, it sends the framework's parser round the same spot for ever;
    - a numeric character reference that is cut short or names no character (above).
    Text decoded from bytes must first have been checked as UTF-8 (isWellFormedUtf8, Utf8Text.h):
    the framework's string code writes past the end of text that is not. Any thread. */
inline bool xmlTextIsSafeToParse (juce::String text)
{
    if (! characterReferencesAreWellFormed (text))
        return false;

    text = text.trimStart();

    if (text.startsWith ("<?xml"))
        text = text.fromFirstOccurrenceOf ("?>", false, false);

    return ! text.contains ("<?");
}
