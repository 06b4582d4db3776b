#pragma once

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/**
    Five note-value cells ("1/2" .. "/32") that lock the glitch rate to the host tempo. At most one
    is selected; clicking it again clears the selection. From the keyboard, once Tab has brought
    focus to the bar: Left and Right (Home, End) move a focus outline from cell to cell, Space and
    Return choose the outlined cell as a click would; a click leaves the keys to the host. Screen
    readers see a group of five radio buttons. Message thread only.
*/
class TempoSyncBar final : public KeyboardFocusOutline<juce::Component>
{
public:
    static constexpr int numCells = 5;

    TempoSyncBar();
    ~TempoSyncBar() override;

    /** Called with the new selection (0..4, or -1 for none) after every accepted click. */
    std::function<void (int)> onSelectionChange;

    int getSelected() const noexcept { return selected; }

    /** Shows a division (-1 none, else a cell) without calling onSelectionChange. */
    void setSelected (int division);

    /** What a click on a cell does: selects it, or clears the selection when it is selected, and
        reports the result. Cells outside 0..4 are ignored. */
    void choose (int cell);

    /** The cell the keyboard points at (outlined while focus came from the keyboard). */
    int getKeyboardCell() const noexcept { return keyboardCell; }

    /** A cell's name as screen readers read it ("1/16" for the cell drawn "/16"). */
    static juce::String cellTitle (int cell);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One cell as screen readers find it: a child that paints nothing and leaves the mouse to the
        bar. */
    struct Cell final : juce::Component
    {
        Cell (TempoSyncBar&, int index);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        TempoSyncBar& bar;
        const int index;
    };

    Cell& getCell (int cell) { return *cells[(size_t) cell]; }

private:
    void moveKeyboardCell (int cell);
    /** Repaints and tells a screen reader. */
    void selectionChanged();

    int selected = -1;
    int keyboardCell = 0;
    std::array<std::unique_ptr<Cell>, numCells> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSyncBar)
};
