#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the module's windows repainting where the display reports no vertical blanks.

    On Windows the framework hands a window's pending repaints to the system only on the vertical
    blank of its display, which it waits for on a thread of its own. Where that wait always fails
    (Wine's DXGI, some remote and virtual displays), every window would keep its first picture. This
    notes the vertical blanks that reach the editor's window; once none has come for
    `stalledMilliseconds` while the editor is on screen, each call of `repaintIfStalled()` paints
    what every window of this module (the editor's, popups, dialogs) has pending.

    Where vertical blanks arrive this does nothing but note them. On other systems, whose windows
    repaint without them, it is empty. Message thread only.
*/
class WindowRepaints final
{
public:
    /** How long without a vertical blank counts as none coming (several frames at any rate). */
    static constexpr juce::uint32 stalledMilliseconds = 250;

    /** The component must outlive this object. */
    explicit WindowRepaints (juce::Component& watched);
    ~WindowRepaints();

    /** Called on a timer (the editor's): paints every window's pending repaints if vertical
        blanks have stalled. */
    void repaintIfStalled();

    /** True when vertical blanks have not reached the watched component's window for a while. */
    bool stalled() const noexcept;

private:
#if JUCE_WINDOWS
    juce::Component& component;
    juce::uint32 lastBlank = 0;
    juce::VBlankAttachment blanks;
#endif

    JUCE_DECLARE_NON_COPYABLE (WindowRepaints)
};
