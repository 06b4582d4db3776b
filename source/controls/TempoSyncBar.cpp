#include "TempoSyncBar.h"

namespace
{
constexpr juce::uint32 selectedBackground = 0xff220e3c;
constexpr juce::uint32 selectedBorder = 0xff9933ff;
constexpr juce::uint32 selectedText = 0xffcc88ff;
constexpr juce::uint32 selectedGlow = 0x1f9933ff;
constexpr juce::uint32 idleBackground = 0xff1a1230;
constexpr juce::uint32 idleBorder = 0xff664499;
constexpr juce::uint32 idleText = 0xffaa88cc;
constexpr const char* cellLabels[TempoSyncBar::numCells] = {"1/2", "1/4", "1/8", "/16", "/32"};
} // namespace

void TempoSyncBar::mouseDown (const juce::MouseEvent& e)
{
    // Each cell's hit range includes the 1-pixel gap after it.
    const auto cellWidth = ((float) getWidth() - 4.0f) / (float) numCells;
    const auto k = (int) ((float) e.x / (cellWidth + 1.0f));

    if (k < 0 || k >= numCells)
        return;

    selected = k == selected ? -1 : k;
    repaint();

    if (onSelectionChange)
        onSelectionChange (selected);
}

void TempoSyncBar::setSelected (int division)
{
    const auto k = division >= 0 && division < numCells ? division : -1;

    if (k != selected)
    {
        selected = k;
        repaint();
    }
}

void TempoSyncBar::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto cellWidth = ((float) getWidth() - 4.0f) / (float) numCells;
    g.setFont (juce::Font (8.5f, juce::Font::bold));

    for (int k = 0; k < numCells; ++k)
    {
        const auto x = (float) k * (cellWidth + 1.0f);
        const auto isSelected = k == selected;

        g.setColour (juce::Colour (isSelected ? selectedBackground : idleBackground));
        g.fillRoundedRectangle (x, 0.0f, cellWidth, h, 3.0f);

        if (isSelected)
        {
            g.setColour (juce::Colour (selectedGlow));
            g.fillRoundedRectangle (x + 1.0f, 1.0f, cellWidth - 2.0f, h - 2.0f, 2.0f);
        }

        g.setColour (juce::Colour (isSelected ? selectedBorder : idleBorder));
        g.drawRoundedRectangle (x + 0.5f, 0.5f, cellWidth - 1.0f, h - 1.0f, 3.0f, 1.0f);

        g.setColour (juce::Colour (isSelected ? selectedText : idleText));
        g.drawText (cellLabels[k], juce::Rectangle<int> ((int) x, 0, (int) cellWidth, (int) h),
                    juce::Justification::centred, true);
    }
}
