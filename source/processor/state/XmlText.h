#pragma once

#include "Utf8Text.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

/** True when every reference in the text ('&' up to ';') is one of XML's five predefined entities
    ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") or a numeric character reference that is complete
    and names a character: digits (at most 12 decimal or 8 hex), then ';', for a value from 1 to
    0x10FFFF that is not a surrogate. The framework's XML reader steps one character past a hex
    reference that ends without its ';', which at the end of a text is past the end of its buffer;
    it parses the name of any other entity that starts with '<' as XML of its own (where a reference
    can end without its ';'); and the value of a numeric one becomes a character whatever it is.
    Any thread. */
inline bool referencesAreWellFormed (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&')
            continue;

        auto q = p + 1;

        if (*q != '#')
        {
            const auto predefined = [&q] (const char* name)
            { return q.compareUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0; };

            if (! (predefined ("amp;") || predefined ("lt;") || predefined ("gt;") || predefined ("quot;") ||
                   predefined ("apos;")))
                return false;

            continue;
        }

        ++q;
        const auto hex = *q == 'x' || *q == 'X';

        if (hex)
            ++q;

        juce::uint32 value = 0;
        int digits = 0;

        for (;; ++q)
        {
            const auto c = *q;
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                   : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);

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

/** The deepest nesting of elements a preset or a saved state may have: a preset's root holds the
    state element, which holds the extension, its scenes, a scene and its steps (six levels). A
    little room is left for hand-edited files. */
constexpr int deepestXmlNesting = 8;

/** The most element starts ('<' followed by anything but '/') a document may hold, comments and
    all. The framework's XML reader reads each element's children by calling itself, one level per
    element start it meets, and that recursion has no limit of its own: 30 000 levels overflow an
    8 MB stack, 7 000 a Windows thread's 1 MB. Counting every '<' bounds the reader's depth
    whatever it makes of the text around them. A preset with a full bank of scenes holds about 400
    (twelve scenes of 32 steps, the rest of the state and the declaration); the rest is room for
    what the extension may hold besides, still far below what overflows a stack. */
constexpr int mostXmlElementStarts = 512;

/** Moves p past the next occurrence of the terminator; false (p where it was) when there is none. */
inline bool skipPastText (juce::String::CharPointerType& p, const char* terminator)
{
    const auto at = p.indexOf (juce::CharPointer_ASCII (terminator));

    if (at < 0)
        return false;

    p += at + (int) std::strlen (terminator);
    return true;
}

/** True when the text's elements nest at most deepestXmlNesting deep and it holds at most
    mostXmlElementStarts element starts. Scanned as the framework's reader scans it: comments,
    processing instructions and CDATA sections hold no elements, and a quoted attribute value no
    tags. Any thread; allocates nothing. */
inline bool xmlNestingIsShallow (const juce::String& text)
{
    int depth = 0, starts = 0;
    auto p = text.getCharPointer();

    const auto skipPast = [&p] (const char* terminator) { return skipPastText (p, terminator); };

    for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
    {
        if (c != '<')
            continue;

        if (*p != '/' && ++starts > mostXmlElementStarts)
            return false;

        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            if (! skipPast ("-->"))
                return true;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        {
            if (! skipPast ("]]>"))
                return true;
        }
        else if (*p == '?')
        {
            if (! skipPast ("?>"))
                return true;
        }
        else if (*p == '/')
        {
            depth = std::max (0, depth - 1);
        }
        else
        {
            // An element (or something the reader takes for one): it is a level deeper unless its
            // tag ends with "/>". Quoted values may hold '>' and '/'.
            if (++depth > deepestXmlNesting)
                return false;

            for (juce::juce_wchar quote = 0, previous = 0;; previous = c)
            {
                c = p.getAndAdvance();

                if (c == 0)
                    return true;

                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '<')
                {
                    --p; // a new tag where this one has not ended: scanned as one
                    break;
                }
                else if (c == '>')
                {
                    if (previous == '/')
                        --depth;
                    break;
                }
            }
        }
    }

    return true;
}

/** True when the markup (the text outside comments, CDATA sections, processing instructions and
    quoted attribute values) is printable ASCII, tabs and line ends. The framework's XML reader asks
    the C library whether a character is white space or may be part of a name, and the answer
    follows the locale: in a UTF-8 locale U+001C to U+001F and the Unicode spaces count as white
    space and every letter as a name character, so one document would read differently in a host
    that sets the locale. Presets and states hold nothing else there (their names are ASCII; what
    else they hold is quoted). Any thread; allocates nothing. */
inline bool xmlMarkupIsAscii (const juce::String& text)
{
    const auto plain = [] (juce::juce_wchar c)
    { return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r'; };
    auto p = text.getCharPointer();
    juce::juce_wchar quote = 0;
    auto inTag = false;

    const auto skipPast = [&p] (const char* terminator) { return skipPastText (p, terminator); };

    while (! p.isEmpty())
    {
        const auto c = *p;

        if (quote != 0)
        {
            quote = c == quote ? 0 : quote;
            ++p;
            continue;
        }

        if (c == '<' && p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            if (! skipPast ("-->"))
                return true;
            continue;
        }

        if (! inTag && c == '<' && p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            if (! skipPast ("]]>"))
                return true;
            continue;
        }

        if (c == '<' && p[1] == '?')
        {
            if (! skipPast ("?>"))
                return true;
            continue;
        }

        if (! plain (c))
            return false;

        if (c == '<')
            inTag = true;
        else if (inTag && (c == '"' || c == '\''))
            quote = c;
        else if (c == '>')
            inTag = false;

        ++p;
    }

    return true;
}

/** False when the framework's XML reader must not be given this text:
    - a processing instruction ("<?...?>") after the XML declaration: followed by text inside an
      element, it sends the framework's parser round the same spot for ever;
    - a reference other than the predefined entities and complete character references (above);
    - elements nested deeper than the formats need (xmlNestingIsShallow), which would overflow the
      reader's stack;
    - markup that is not plain ASCII (xmlMarkupIsAscii), which the reader reads by the locale.
    Text decoded from bytes must first have been checked as UTF-8 (isWellFormedUtf8, Utf8Text.h):
    the framework's string code writes past the end of text that is not. Any thread. */
inline bool xmlTextIsSafeToParse (juce::String text)
{
    if (! referencesAreWellFormed (text) || ! xmlNestingIsShallow (text) || ! xmlMarkupIsAscii (text))
        return false;

    text = text.trimStart();

    if (text.startsWith ("<?xml"))
        text = text.fromFirstOccurrenceOf ("?>", false, false);

    return ! text.contains ("<?");
}

/** The bytes as text, when they are well-formed UTF-8 (isWellFormedUtf8) and the text is safe to
    give to the framework's XML reader (xmlTextIsSafeToParse); nothing otherwise. Every text from
    outside (a saved state, a preset file) comes through here before the reader sees it. Any thread. */
inline std::optional<juce::String> xmlTextFromUtf8 (const char* bytes, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max() || ! isWellFormedUtf8 (bytes, size))
        return std::nullopt;

    auto text = juce::String::fromUTF8 (bytes, (int) size);

    if (! xmlTextIsSafeToParse (text))
        return std::nullopt;

    return text;
}
