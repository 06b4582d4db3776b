#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>

/** True when the bytes are well-formed UTF-8 as Unicode defines it: no overlong forms, no
    surrogates, nothing past U+10FFFF and no sequence cut short. The framework's own check
    (CharPointer_UTF8::isValidString) lets overlong forms through, and its string code then sizes
    such text by one reading and copies it by another, writing past the end of what it allocated;
    text from outside (saved states, preset files, command lines) passes this check instead. Zero
    bytes may only end the text (a saved state ends in one): the framework's XML reader can step
    over a zero byte inside the text, into whatever follows it. Any thread; allocates nothing. */
inline bool isWellFormedUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (std::size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];

        if (lead == 0)
            return std::all_of (bytes + i, bytes + size, [] (unsigned char b) { return b == 0; });

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The continuation bytes that may follow each lead byte, the second one's range narrowed
        // where it must be (overlong forms, surrogates, beyond U+10FFFF).
        std::size_t following = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            following = 1;
        else if (lead == 0xe0)
            following = 2, low = 0xa0;
        else if (lead == 0xed)
            following = 2, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            following = 2;
        else if (lead == 0xf0)
            following = 3, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            following = 3;
        else if (lead == 0xf4)
            following = 3, high = 0x8f;
        else
            return false;

        if (size - i <= following || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (std::size_t k = 2; k <= following; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += following + 1;
    }

    return true;
}

/** The text without the ASCII white space (space, tab, line feed, vertical tab, form feed,
    carriage return) at either end. juce::String::trim asks the C library, whose answer follows the
    locale: in a UTF-8 locale it also takes U+001C to U+001F and the Unicode spaces, so a preset's
    name or a number would read differently in a host that sets the locale. Any thread. */
inline juce::String trimmedOfAsciiSpace (const juce::String& text)
{
    const auto isSpace = [] (juce::juce_wchar c) { return c == ' ' || (c >= 9 && c <= 13); };
    auto start = text.getCharPointer();

    while (isSpace (*start))
        ++start;

    auto end = start.findTerminatingNull();

    while (end != start && isSpace (*(end - 1)))
        --end;

    return juce::String (start, end);
}
