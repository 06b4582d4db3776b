/*
 * Draws a row of five exclusive cells and turns mouse clicks, keys and screen-reader presses into
 * one selection index. All three inputs end in choose(), which updates the index, has the display
 * and accessibility state refreshed, then calls the listener; setSelected() takes the same refresh
 * but skips the listener. The child cells exist for accessibility alone, while the bar does the
 * painting and hit testing itself. The width formula is therefore repeated in mouseDown(),
 * resized() and paint(), and must change in all of them together.
 */
#include "TempoSyncBar.h"

namespace
{
constexpr juce::uint32 selectedBackground = 0xff220e3c;
constexpr juce::uint32 selectedBorder = 0xff9933ff;
constexpr juce::uint32 selectedText = 0xffcc88ff;
// Alpha 0x1f is about 12 percent, so the fill below shows through.
constexpr juce::uint32 selectedGlow = 0x1f9933ff;
constexpr juce::uint32 idleBackground = 0xff1a1230;
constexpr juce::uint32 idleBorder = 0xff664499;
constexpr juce::uint32 idleText = 0xffaa88cc;
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour
// Indexed like cellTitles and by the number passed to onSelectionChange, so reordering one means
// reordering both and changes what listeners receive.
constexpr const char* cellLabels[TempoSyncBar::numCells] = {"1/2", "1/4", "1/8", "/16", "/32"};
constexpr const char* cellTitles[TempoSyncBar::numCells] = {"1/2", "1/4", "1/8", "1/16", "1/32"};
} // namespace

TempoSyncBar::Cell::Cell (TempoSyncBar& b, int k)
    : bar (b)
    , index (k)
{
    setTitle (cellTitle (k));
    // Clicks fall through to the bar, whose mouseDown() needs x in its own coordinates.
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> TempoSyncBar::Cell::createAccessibilityHandler()
{
    // A radio button, checked while selected, that a press chooses as a click on it would.
    struct Handler final : juce::AccessibilityHandler
    {
        // Capturing the cell by reference holds because a component owns its accessibility
        // handler.
        explicit Handler (Cell& c)
            : juce::AccessibilityHandler (
                  c, juce::AccessibilityRole::radioButton,
                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                          [&c] { c.bar.choose (c.index); }))
            , cell (c)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // The checked state is worked out from the bar on each query, so there is no second
            // copy to keep in step.
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return cell.bar.getSelected() == cell.index ? state.withChecked() : state;
        }

        Cell& cell;
    };

    return std::make_unique<Handler> (*this);
}

TempoSyncBar::TempoSyncBar()
{
    setTitle ("Tempo sync");

    for (int k = 0; k < numCells; ++k)
    {
        // The array owns the cells; addAndMakeVisible() with a reference takes no ownership.
        cells[(size_t) k] = std::make_unique<Cell> (*this, k);
        addAndMakeVisible (*cells[(size_t) k]);
    }

    // The cells are the bar's own for screen readers; the keyboard stops at the bar once.
    setFocusContainerType (FocusContainerType::focusContainer);
}

TempoSyncBar::~TempoSyncBar() = default;

juce::String TempoSyncBar::cellTitle (int cell)
{
    return cell >= 0 && cell < numCells ? cellTitles[cell] : "";
}

void TempoSyncBar::mouseDown (const juce::MouseEvent& e)
{
    // Each cell's hit range includes the 1-pixel gap after it.
    const auto cellWidth = ((float) getWidth() - 4.0f) / (float) numCells;
    // At width 204 a cell is 40 wide and the stride 41, so x = 81 gives cell 1 and x = 82 gives
    // cell 2.
    choose ((int) ((float) e.x / (cellWidth + 1.0f)));
}

void TempoSyncBar::choose (int k)
{
    if (k < 0 || k >= numCells)
        return;

    // With 2 selected, choosing 2 gives -1 and choosing 3 gives 3.
    selected = k == selected ? -1 : k;
    selectionChanged();

    // Runs last, so a listener that calls getSelected() already sees the new value. Calling an
    // empty std::function would throw.
    if (onSelectionChange)
        onSelectionChange (selected);
}

void TempoSyncBar::selectionChanged()
{
    repaint();

    // A screen reader reads the new state of the bar and of its cells.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    // Every cell is told, since one choice can uncheck one cell and check another.
    for (auto& cell : cells)
        if (auto* handler = cell->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void TempoSyncBar::resized()
{
    // Bounds are truncated to whole pixels: at width 200 the stride is 40.2, so cell 3 starts at
    // 120 while paint() draws it from 120.6.
    const auto cellWidth = ((float) getWidth() - 4.0f) / (float) numCells;

    for (int k = 0; k < numCells; ++k)
        cells[(size_t) k]->setBounds ((int) ((float) k * (cellWidth + 1.0f)), 0, (int) cellWidth,
                                      getHeight());
}

bool TempoSyncBar::keyPressed (const juce::KeyPress& key)
{
    // Only the key code is compared for the arrows, Home and End, so they also match with
    // modifiers held.
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        moveKeyboardCell (keyboardCell + 1);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        moveKeyboardCell (keyboardCell - 1);
    else if (code == juce::KeyPress::homeKey)
        moveKeyboardCell (0);
    else if (code == juce::KeyPress::endKey)
        moveKeyboardCell (numCells - 1);
    else if (isPressKey (key))
        choose (keyboardCell);
    else
        return false; // every other key goes on to the host

    // An arrow at either end moves nothing but still counts as handled.
    return true;
}

void TempoSyncBar::moveKeyboardCell (int cell)
{
    // Clamps rather than wraps, 5 to 4 and -1 to 0, which keeps the index valid for cells[].
    keyboardCell = juce::jlimit (0, numCells - 1, cell);
    repaint();

    // A screen reader follows the outline from cell to cell.
    if (auto* handler = cells[(size_t) keyboardCell]->getAccessibilityHandler())
        handler->grabFocus();
}

// With nothing selected, the outline returns to the cell where it was last left.
void TempoSyncBar::focusGained (FocusChangeType cause)
{
    // The outline starts on the selected cell, if there is one.
    if (selected >= 0)
        keyboardCell = selected;

    KeyboardFocusOutline::focusGained (cause);
}

std::unique_ptr<juce::AccessibilityHandler> TempoSyncBar::createAccessibilityHandler()
{
    // A group whose value is the chosen division, or "Off".
    struct Value final : juce::AccessibilityTextValueInterface
    {
        explicit Value (const TempoSyncBar& b)
            : bar (b)
        {
        }

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            return bar.selected < 0 ? juce::String ("Off") : cellTitle (bar.selected);
        }
        void setValueAsString (const juce::String&) override {}

        const TempoSyncBar& bar;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::group, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{std::make_unique<Value> (*this)});
}

void TempoSyncBar::setSelected (int division)
{
    // Out-of-range values clear the selection, so 7 becomes -1, whereas choose() ignores them.
    const auto k = division >= 0 && division < numCells ? division : -1;

    // Setting the current value again causes no repaint or announcement.
    if (k != selected)
    {
        selected = k;
        selectionChanged();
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
        // A one-pixel stroke is centred on its path, so the half-pixel inset keeps it inside the
        // cell.
        g.drawRoundedRectangle (x + 0.5f, 0.5f, cellWidth - 1.0f, h - 1.0f, 3.0f, 1.0f);

        g.setColour (juce::Colour (isSelected ? selectedText : idleText));
        g.drawText (cellLabels[k], juce::Rectangle<int> ((int) x, 0, (int) cellWidth, (int) h),
                    juce::Justification::centred, true);
    }

    // The outline of the cell the keyboard points at, when the keyboard brought focus here.
    if (showsFocusOutline())
    {
        // Drawn after the loop, so no cell's fill can cover it.
        const auto x = (float) keyboardCell * (cellWidth + 1.0f);
        g.setColour (juce::Colour (focusOutline));
        g.drawRoundedRectangle (x + 1.5f, 1.5f, cellWidth - 3.0f, h - 3.0f, 2.0f, 1.5f);
    }
}
