#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Five note-value cells ("1/2" .. "/32") that lock the glitch rate to the host tempo. At most one
    is selected; clicking it again clears the selection. Message thread only.
*/
class TempoSyncBar final : public juce::Component
{
public:
    static constexpr int numCells = 5;

    TempoSyncBar() = default;

    /** Called with the new selection (0..4, or -1 for none) after every accepted click. */
    std::function<void (int)> onSelectionChange;

    int getSelected() const noexcept { return selected; }

    /** Shows a division (-1 none, else a cell) without calling onSelectionChange. */
    void setSelected (int division);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    int selected = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSyncBar)
};
