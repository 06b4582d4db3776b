#pragma once

#include "HeaderPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's popup menus (the preset list, the controls' MIDI menus) in the header's colours: the
    header bar behind them, the title's violet for the items, the muted text for the section headers.
    Message thread only. */
struct MenuLook final : juce::LookAndFeel_V4
{
    MenuLook()
    {
        using namespace HeaderPalette;
        setColour (juce::PopupMenu::backgroundColourId, juce::Colour (headerBar));
        setColour (juce::PopupMenu::textColourId, juce::Colour (titleFirst));
        setColour (juce::PopupMenu::headerTextColourId, juce::Colour (mutedText));
        setColour (juce::PopupMenu::highlightedBackgroundColourId,
                   juce::Colour (deepViolet).withAlpha (0.55f));
        setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    }
};
