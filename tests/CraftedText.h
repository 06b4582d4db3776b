#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** s, times over: deep nesting and long runs for the text guards' tests. */
inline std::string repeated (const std::string& s, int times)
{
    std::string r;

    for (int i = 0; i < times; ++i)
        r += s;

    return r;
}

/** The framework's binary envelope around any text (magic number, length, text, zero byte), as a
    host hands a state back. */
inline juce::MemoryBlock envelope (const std::string& text)
{
    juce::MemoryBlock m;
    m.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size() + 1);
    m.append (&length, 4);
    m.append (text.data(), text.size());
    m.append ("", 1);
    return m;
}
