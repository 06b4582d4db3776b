#include "PointerTooltips.h"

PointerTooltips::PointerTooltips (juce::Component& c)
    : watched (c)
{
    watched.addMouseListener (this, true);
}

PointerTooltips::~PointerTooltips()
{
    watched.removeMouseListener (this);
}

juce::TooltipWindow* PointerTooltips::getWindow() const noexcept
{
    return window.has_value() ? &window->get() : nullptr;
}

void PointerTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (! window.has_value())
        window.emplace();
}

void PointerTooltips::mouseExit (const juce::MouseEvent& e)
{
    // Moving from one child to the next leaves the first while the pointer is still inside.
    if (! watched.getLocalBounds().toFloat().contains (e.getEventRelativeTo (&watched).position))
        window.reset();
}
