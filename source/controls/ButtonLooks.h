#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bodies of the window's latching (mode) and momentary (action) buttons, which the scene
    panel's buttons wear too. Each paints the whole of a button's bounds; a focus outline is the
    button's own. Message thread only. */
namespace ButtonLooks
{
constexpr juce::uint32 latchOnBackground = 0xff220e3c;
constexpr juce::uint32 idleBackground = 0xff1a1230;
constexpr juce::uint32 idleBorder = 0xff664499;
constexpr juce::uint32 idleText = 0xffaa88cc;
constexpr juce::uint32 actionDown = 0xff2a0e48;
constexpr juce::uint32 actionHover = 0xff1e1038;
constexpr juce::uint32 actionIdle = 0xff18122e;
constexpr float cornerSize = 5.0f;
constexpr float textHeight = 10.5f;

/** The border inside the bounds and the centred bold text, over a body already filled. */
inline void paintBorderAndText (juce::Graphics& g, const juce::Button& b, juce::Colour border,
                                juce::Colour text)
{
    const auto w = (float) b.getWidth();
    const auto h = (float) b.getHeight();
    g.setColour (border);
    g.drawRoundedRectangle (0.75f, 0.75f, w - 1.5f, h - 1.5f, cornerSize, 1.5f);
    g.setColour (text);
    g.setFont (juce::Font (textHeight, juce::Font::bold));
    g.drawText (b.getButtonText(), juce::Rectangle<int> (0, 0, (int) w, (int) h),
                juce::Justification::centred, true);
}

/** A latching button: filled and framed with its accent while on, brighter under the pointer. */
inline void paintLatch (juce::Graphics& g, const juce::Button& b, juce::Colour accent, bool highlighted)
{
    const auto w = (float) b.getWidth();
    const auto h = (float) b.getHeight();
    const auto on = b.getToggleState();
    auto background = juce::Colour (on ? latchOnBackground : idleBackground);
    auto border = on ? accent : juce::Colour (idleBorder);
    auto textColour = on ? accent : juce::Colour (idleText);

    if (highlighted)
    {
        background = background.brighter (0.25f);
        border = border.brighter (0.2f);
        textColour = textColour.brighter (0.3f);
    }

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    if (on)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 18));
        g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    }

    paintBorderAndText (g, b, border, textColour);
}

/** A momentary button: its accent lights under the pointer and while held down; unless lit,
    the border and text are dimmed further while it is drawn as disabled. */
inline void paintAction (juce::Graphics& g, const juce::Button& b, juce::Colour accent, bool highlighted,
                         bool down, bool drawnEnabled)
{
    const auto active = (down || highlighted) && drawnEnabled;
    const auto dim = [drawnEnabled] (juce::Colour c)
    { return drawnEnabled ? c : c.withMultipliedAlpha (0.45f); };

    g.setColour (juce::Colour (down ? actionDown : highlighted ? actionHover : actionIdle));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) b.getWidth(), (float) b.getHeight(), cornerSize);
    paintBorderAndText (g, b, active ? accent : dim (accent.withAlpha ((juce::uint8) 140)),
                        active ? accent : dim (accent.withAlpha ((juce::uint8) 178)));
}
} // namespace ButtonLooks
