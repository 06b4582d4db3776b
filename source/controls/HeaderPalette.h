#pragma once

#include <juce_core/juce_core.h>

/** The header's colours: the window's header bar, title, subtitle and "?" box, and the preset
    selector that sits in it. */
namespace HeaderPalette
{
constexpr juce::uint32 headerBar = 0xff1c1040;
constexpr juce::uint32 deepViolet = 0xff9933ff;
constexpr juce::uint32 pink = 0xffff44aa;
constexpr juce::uint32 titleFirst = 0xffdd66ff;
constexpr juce::uint32 mutedText = 0xffaa88cc;
constexpr juce::uint32 questionMark = 0xffcc44ff;
} // namespace HeaderPalette
