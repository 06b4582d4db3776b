#pragma once

#include "processor/Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <utility>

/**
    The saved state's one format, read and written here for the processor, the presets and the
    renderer alike.

    A state is one element "VantorState" with the 36 slot values as attributes "p0" to "p35" (each
    float widened to double, in the framework's shortest form), wrapped for hosts in the framework's
    binary envelope for XML. What later features keep goes into one optional child element,
    "KelvaneExtension", whose "version" says which form it has; a state without it is exactly the
    first release's, byte for byte, and a reader that finds a newer or unreadable extension reads the
    36 slots and leaves the rest.

    Reading guards the framework's XML reader against what trips it (text that is not well-formed
    UTF-8, deep nesting, markup that is not plain ASCII, exponents too long for it). Any thread.
*/
namespace StateCodec
{
inline constexpr const char* stateTag = "VantorState";
inline constexpr const char* extensionTag = "KelvaneExtension";

/** The extension's form that this build writes and reads; older forms are read as they were. */
inline constexpr int extensionVersion = 1;

/** What a state holds. */
struct Contents
{
    /** Each slot that the state names with a finite number (text that is not a number reads as 0,
        as the framework's reader gives it); empty for the others. */
    std::array<std::optional<float>, numSlots> slots;

    /** The extension, when the state has one of a version this build reads. */
    std::unique_ptr<juce::XmlElement> extension;
};

/** The state element for these slots, with a copy of the extension as its child when one is given. */
std::unique_ptr<juce::XmlElement> toElement (const std::array<float, numSlots>& slots,
                                             const juce::XmlElement* extension = nullptr);

/** The state as hosts keep it: the element in the framework's binary envelope. */
juce::MemoryBlock toBlob (const std::array<float, numSlots>& slots,
                          const juce::XmlElement* extension = nullptr);

/** True for a state element: its tag, in any letter case, as hosts' states have been accepted. */
bool isStateElement (const juce::XmlElement& element);

/** A host's blob, read as forgivingly as hosts need: empty when it is no state at all (too short,
    another magic number, damaged or unsafe text, another root element). */
std::optional<Contents> fromBlob (const void* data, size_t size);

/** A state element, read as forgivingly as fromBlob. */
Contents fromElement (const juce::XmlElement& state);

/** The 36 slots of a state element that a user's file holds: every one there, each a plain decimal
    number. Otherwise the reason, in words for the user. */
std::pair<std::optional<std::array<float, numSlots>>, juce::String>
completeSlotsOf (const juce::XmlElement& state);

/** The state element of a host's blob, or null when it holds none (see fromBlob). */
std::unique_ptr<juce::XmlElement> parseBlob (const void* data, size_t size);
} // namespace StateCodec
