#pragma once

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
