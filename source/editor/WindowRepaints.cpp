#include "WindowRepaints.h"

#if JUCE_WINDOWS
WindowRepaints::WindowRepaints (juce::Component& watched)
    : component (watched)
    , lastBlank (juce::Time::getMillisecondCounter())
    , blanks (&watched, [this] { lastBlank = juce::Time::getMillisecondCounter(); })
{
}

WindowRepaints::~WindowRepaints() = default;

bool WindowRepaints::stalled() const noexcept
{
    // (Unsigned: the counter's wrap after 49 days still gives the time since.)
    return juce::Time::getMillisecondCounter() - lastBlank > stalledMilliseconds;
}

void WindowRepaints::repaintIfStalled()
{
    // Off screen there is nothing to wait for: the wait starts when a window shows the component.
    if (component.getPeer() == nullptr || ! component.isShowing())
    {
        lastBlank = juce::Time::getMillisecondCounter();
        return;
    }

    if (! stalled())
        return;

    // By index, counted again each time: a paint may close a window (a popup that lost focus).
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
}
#else
WindowRepaints::WindowRepaints (juce::Component&) {}

WindowRepaints::~WindowRepaints() = default;

bool WindowRepaints::stalled() const noexcept
{
    return false;
}

void WindowRepaints::repaintIfStalled() {}
#endif
