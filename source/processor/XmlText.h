#pragma once

#include <juce_core/juce_core.h>

/** False when the framework's XML reader must not be given this text:
    - a processing instruction ("<?...?>") after the XML declaration: followed by text inside an
      element, it sends the framework's parser round the same spot for ever.
    Text decoded from bytes must first have been checked as UTF-8 (isWellFormedUtf8, Utf8Text.h):
    the framework's string code writes past the end of text that is not. Any thread. */
inline bool xmlTextIsSafeToParse (juce::String text)
{
    text = text.trimStart();

    if (text.startsWith ("<?xml"))
        text = text.fromFirstOccurrenceOf ("?>", false, false);

    return ! text.contains ("<?");
}
