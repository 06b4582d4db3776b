/*
 * Paints a scene panel's buttons, scene pads, number boxes and step grid, and handles their
 * pointer, keyboard and screen-reader input. A number box sends user input through change() and
 * the grid through apply(); both compare old with new and call the owner's callback only on a real
 * change. The owner pushes state in through show(), setValue(), setScene() and setPlayingStep(),
 * which repaint but call nothing back, so a callback may safely refresh the control it came from.
 * A grid gesture starts in begin(), which fixes what is painted from the first cell; paintCell()
 * then repeats that choice across the steps a drag crosses.
 */
#include "ScenePanelControls.h"

#include "ButtonAccessibility.h"
#include "ButtonLooks.h"
#include "HeaderPalette.h"

namespace
{
using namespace HeaderPalette;

// The mode buttons' and the tempo-sync bar's colours.
using ButtonLooks::actionIdle;
using ButtonLooks::cornerSize;
using ButtonLooks::idleBackground;
using ButtonLooks::idleBorder;
using ButtonLooks::idleText;
using ButtonLooks::latchOnBackground;

constexpr juce::uint32 violet = 0xffaa44ff;
constexpr juce::uint32 hotPink = 0xffff2299;
constexpr juce::uint32 brightText = 0xffeeddff;
constexpr juce::uint32 focusOutline = 0xffddaaff;
constexpr juce::uint32 cellIdle = 0xff1f1848;
constexpr juce::uint32 teal = 0xff22ddcc;
constexpr juce::uint32 orange = 0xffffaa33;

// Used in an integer division that drops the remainder: 3 pixels of drag change nothing, 4 give
// one step and 11 give two.
constexpr int dragPixelsPerStep = 4;

// Replaces the colour's alpha instead of scaling it, so the alpha byte in the constant has no
// effect here.
juce::Colour colour (juce::uint32 argb, float alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}

juce::Font bold (float height)
{
    return juce::Font (height, juce::Font::bold);
}

void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The cast selects the overload that takes alpha as 0 to 255, so 200 is about 78 percent
    // opaque.
    g.setColour (juce::Colour (focusOutline).withAlpha ((juce::uint8) 200));
    // Half of the 1.5 pixel stroke falls on each side of the path, so the 0.75 inset keeps the
    // outer edge inside the area and unclipped.
    g.drawRoundedRectangle (area.reduced (0.75f), 4.0f, 1.5f);
}
} // namespace

//==============================================================================
PanelButton::PanelButton (const juce::String& buttonText, Look buttonLook, juce::Colour accentColour)
    : KeyboardFocusOutline (buttonText)
    , look (buttonLook)
    , accent (accentColour)
{
}

PanelButton::~PanelButton() = default;

// The shared route for a key and a screen reader's press action. It calls onClick directly and
// leaves the toggle state alone, so the owner's callback has to update that.
void PanelButton::press()
{
    if (onClick)
        onClick();
}

bool PanelButton::keyPressed (const juce::KeyPress& key)
{
    // Comparing a KeyPress with a key code matches only when no modifier is held, so Shift+Space
    // is left for the parent component.
    if (isEnabled() && (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey))
    {
        press();
        return true;
    }

    return false;
}

void PanelButton::paintFocusOutline (juce::Graphics& g) const
{
    if (showsFocusOutline())
        drawFocusOutline (g, getLocalBounds().toFloat());
}

// The pointer and toggle states pick the look, and the focus outline is painted last so that no
// look covers it.
void PanelButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto on = getToggleState();
    const juce::Rectangle<int> textArea (0, 0, getWidth(), getHeight());

    switch (look)
    {
        case Look::headerBox:
        {
            // The "?" box's fill and frame, brighter under the pointer and while on.
            g.setColour (juce::Colour (deepViolet)
                             .withAlpha ((juce::uint8) (on || down    ? 110
                                                        : highlighted ? 90
                                                                      : 64)));
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
            g.setColour (colour (deepViolet, on || highlighted ? 0.9f : 0.6f));
            g.drawRoundedRectangle (0.0f, 0.0f, w, h, 4.0f, on || highlighted ? 1.0f : 0.5f);
            g.setColour (juce::Colour (questionMark).brighter (highlighted ? 0.3f : 0.0f));
            g.setFont (bold (10.0f));
            g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
            break;
        }

        case Look::latch:
            ButtonLooks::paintLatch (g, *this, accent, highlighted);
            break;

        case Look::action:
            ButtonLooks::paintAction (g, *this, accent, highlighted, down, isEnabled());
            break;
    }

    paintFocusOutline (g);
}

// The handler is given the address of valueText, a member that a subclass may fill in its own
// constructor, as ScenePad does. The role follows isToggleable().
std::unique_ptr<juce::AccessibilityHandler> PanelButton::createAccessibilityHandler()
{
    // A toggle button when it shows a state; its value is valueText()'s, else its state.
    return std::make_unique<ScreenReaderButtonHandler> (
        *this, isToggleable() ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { press(); }),
        juce::AccessibilityHandler::Interfaces{std::make_unique<ButtonStateValue> (*this, &valueText)},
        &juce::Button::isToggleable);
}

//==============================================================================
ScenePad::ScenePad (int sceneIndex)
    : PanelButton ("SCENE " + juce::String (sceneIndex + 1), Look::latch, juce::Colour (violet))
    , index (sceneIndex)
{
    // Builds the spoken state from the pad's current fields, so it needs no update when show()
    // changes them. A filled pad that is selected and playing reads "holds steps, selected,
    // playing".
    valueText = [this]
    {
        juce::StringArray parts;
        parts.add (holdsSteps() ? "holds steps" : "empty");

        if (selected)
            parts.add ("selected");
        if (playing)
            parts.add ("playing");
        if (auditioned)
            parts.add ("auditioned");

        return parts.joinIntoString (", ");
    };
}

// Returns early when nothing differs, so an owner can call it on every refresh without causing
// repaints. A new state that affects painting has to join this comparison, or its changes won't
// show.
void ScenePad::show (const Scene& scene, bool isSelectedNow, bool isPlayingNow, bool isAuditionedNow)
{
    if (scene == shown && selected == isSelectedNow && playing == isPlayingNow &&
        auditioned == isAuditionedNow)
        return;

    shown = scene;
    selected = isSelectedNow;
    playing = isPlayingNow;
    auditioned = isAuditionedNow;
    repaint();
}

void ScenePad::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto padAccent = juce::Colour (playing ? pink : violet);

    // Body: lit like a mode button while selected, pink while the scene plays.
    auto background = juce::Colour (selected || playing ? latchOnBackground : idleBackground);
    // Selection wins over playing: selected gives a full-strength border, pink if the scene also
    // plays and violet if not. A playing pad that isn't selected gets the softer pink, which keeps
    // the two states apart.
    auto border = selected  ? padAccent
                  : playing ? juce::Colour (pink).withAlpha (0.7f)
                            : juce::Colour (idleBorder);

    if (highlighted)
    {
        background = background.brighter (0.25f);
        border = border.brighter (0.2f);
    }

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerSize);

    if (playing)
    {
        g.setColour (juce::Colour (pink).withAlpha ((juce::uint8) 40));
        g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    }

    g.setColour (border);
    g.drawRoundedRectangle (0.75f, 0.75f, w - 1.5f, h - 1.5f, cornerSize, selected ? 2.0f : 1.5f);

    // Number, top left; the audition mark, top right.
    g.setFont (bold (13.0f));
    g.setColour (selected || playing ? juce::Colour (brightText) : juce::Colour (idleText));
    g.drawText (juce::String (index + 1), juce::Rectangle<float> (6.0f, 3.0f, w - 12.0f, 16.0f),
                juce::Justification::left, true);

    if (auditioned)
    {
        juce::Path play;
        // A right-pointing triangle 8 pixels wide and 9 high, placed from the right edge so that
        // it follows the pad's width.
        play.addTriangle (w - 15.0f, 6.0f, w - 15.0f, 15.0f, w - 7.0f, 10.5f);
        g.setColour (juce::Colour (hotPink));
        g.fillPath (play);
    }

    // A strip of the steps that play: one tick per step, lit where a step is on.
    const auto stripX = 6.0f, stripY = h - 12.0f, stripW = w - 12.0f;
    // Tick width comes from the longest possible scene, not this one's length, so a short scene
    // fills only the left part and pads can be compared by eye. The loop relies on length being no
    // more than maxSteps.
    const auto tick = stripW / (float) Scene::maxSteps;

    for (int s = 0; s < shown.length; ++s)
    {
        const auto on = shown.steps[(size_t) s].isOn();
        g.setColour (on ? juce::Colour (playing ? pink : titleFirst).withAlpha (0.9f)
                        : juce::Colour (idleBorder).withAlpha (0.35f));
        // Lit ticks are 6 pixels high and unlit ones 3, started 3 lower so that both end on the
        // same baseline. The width never drops below one pixel, which keeps ticks visible on a
        // narrow pad.
        g.fillRect (juce::Rectangle<float> (stripX + tick * (float) s, on ? stripY : stripY + 3.0f,
                                            std::max (1.0f, tick - 0.5f), on ? 6.0f : 3.0f));
    }

    paintFocusOutline (g);
}

//==============================================================================
namespace
{
// Presents a number box to a screen reader as an editable value. It holds only a reference, so the
// box must outlive it.
struct BoxValue final : juce::AccessibilityValueInterface
{
    explicit BoxValue (SceneValueBox& b)
        : box (b)
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return box.getValue(); }
    juce::String getCurrentValueAsString() const override { return box.getValueText(); }
    // Goes through change(), not setValue(), so a value set by a screen reader is clamped and
    // reported to the owner just like a key press.
    void setValue (double newValue) override { box.change (juce::roundToInt (newValue)); }
    // Takes the number at the start of the text, so "12 steps" sets 12.
    void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }

    AccessibleValueRange getRange() const override
    {
        // The interval of 1 matches what one arrow click or arrow key does.
        return {{(double) box.getMinimum(), (double) box.getMaximum()}, 1.0};
    }

    SceneValueBox& box;
};

struct BoxHandler final : juce::AccessibilityHandler
{
    explicit BoxHandler (SceneValueBox& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::slider, {},
                                      {std::make_unique<BoxValue> (b)})
        , box (b)
    {
    }

    // Asks the box each time, so a tooltip changed later is read out correctly.
    juce::String getHelp() const override { return box.getTooltip(); }

    SceneValueBox& box;
};
} // namespace

// The starting value is clamped without a callback, as nobody can have set onValueChange yet. The
// minimum must not exceed the maximum, here and in each later clamp.
SceneValueBox::SceneValueBox (const juce::String& name, int minimum, int maximum, int initialValue, int page)
    : boxName (name)
    , minValue (minimum)
    , maxValue (maximum)
    , value (juce::jlimit (minimum, maximum, initialValue))
    , pageStep (page)
{
    setTitle (name);
}

SceneValueBox::~SceneValueBox() = default;

// The silent setter, for the owner: it clamps and repaints but doesn't call onValueChange. User
// input goes through change() instead.
void SceneValueBox::setValue (int newValue)
{
    const auto v = juce::jlimit (minValue, maxValue, newValue);

    if (v != value)
    {
        value = v;
        repaint();
    }
}

void SceneValueBox::change (int newValue)
{
    // Compares the value before and after clamping, not the requested one. In a box from 1 to 8
    // that stands at 8, change (9) leaves 8 and makes no callback.
    const auto before = value;
    setValue (newValue);

    if (value != before && onValueChange)
        onValueChange (value);
}

juce::String SceneValueBox::getValueText() const
{
    return textFromValue ? textFromValue (value) : juce::String (value);
}

void SceneValueBox::mouseDown (const juce::MouseEvent& e)
{
    // Cleared first, so that dragging on after a press on the name or an arrow doesn't move the
    // value.
    dragging = false;

    // The name above the box belongs to the component but doesn't react to presses.
    if (e.y < nameHeight)
        return;

    if (e.x < arrowWidth)
        change (value - 1);
    else if (e.x >= getWidth() - arrowWidth)
        change (value + 1);
    else
    {
        // Keeps both the position and the value at the press, because mouseDrag() works from these
        // and not from the previous event.
        dragging = true;
        dragStartY = e.y;
        dragStartValue = value;
    }
}

// Measuring from the start avoids losing the remainder of each small movement, and bringing the
// pointer back restores the starting value. From 10, dragging 9 pixels up gives 10 + 9 / 4 = 12.
void SceneValueBox::mouseDrag (const juce::MouseEvent& e)
{
    // Up is more; a step every few pixels from where the drag began.
    if (dragging)
        change (dragStartValue + (dragStartY - e.y) / dragPixelsPerStep);
}

void SceneValueBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One step per wheel event whatever its size. A purely horizontal scroll has a deltaY of zero
    // and must be skipped, or it would count as down.
    if (wheel.deltaY != 0.0f)
        change (value + (wheel.deltaY > 0.0f ? 1 : -1));
}

// A handled key returns true even at the end of the range, where the value can't move, so it
// doesn't go on to the parent component.
bool SceneValueBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        change (value + 1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        change (value - 1);
    else if (code == juce::KeyPress::pageUpKey)
        change (value + pageStep);
    else if (code == juce::KeyPress::pageDownKey)
        change (value - pageStep);
    else if (code == juce::KeyPress::homeKey)
        change (minValue);
    else if (code == juce::KeyPress::endKey)
        change (maxValue);
    else
        return false;

    return true;
}

void SceneValueBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto boxY = (float) nameHeight;
    const auto boxH = (float) getHeight() - boxY;
    const auto arrow = (float) arrowWidth;

    g.setFont (bold (9.5f));
    g.setColour (colour (mutedText, 0.95f));
    g.drawText (boxName, juce::Rectangle<float> (0.0f, 0.0f, w, boxY - 1.0f), juce::Justification::left,
                true);

    // The box and its two arrows, as the tempo-sync bar's cells.
    g.setColour (juce::Colour (idleBackground));
    g.fillRoundedRectangle (0.0f, boxY, w, boxH, 3.0f);
    g.setColour (juce::Colour (idleBorder));
    g.drawRoundedRectangle (0.5f, boxY + 0.5f, w - 1.0f, boxH - 1.0f, 3.0f, 1.0f);
    g.setColour (colour (idleBorder, 0.6f));
    g.fillRect (juce::Rectangle<float> (arrow, boxY + 3.0f, 1.0f, boxH - 6.0f));
    g.fillRect (juce::Rectangle<float> (w - arrow - 1.0f, boxY + 3.0f, 1.0f, boxH - 6.0f));

    const auto cy = boxY + boxH * 0.5f;
    juce::Path left, right;
    left.addTriangle (arrow * 0.5f + 3.0f, cy - 4.0f, arrow * 0.5f + 3.0f, cy + 4.0f, arrow * 0.5f - 3.0f,
                      cy);
    right.addTriangle (w - arrow * 0.5f - 3.0f, cy - 4.0f, w - arrow * 0.5f - 3.0f, cy + 4.0f,
                       w - arrow * 0.5f + 3.0f, cy);
    // An arrow is dimmed when the value has reached its end, where a click on it would change
    // nothing.
    g.setColour (juce::Colour (deepViolet).withAlpha (value > minValue ? 1.0f : 0.35f));
    g.fillPath (left);
    g.setColour (juce::Colour (deepViolet).withAlpha (value < maxValue ? 1.0f : 0.35f));
    g.fillPath (right);

    g.setFont (bold (11.0f));
    g.setColour (juce::Colour (brightText));
    g.drawText (getValueText(), juce::Rectangle<float> (arrow, boxY, w - 2.0f * arrow, boxH),
                juce::Justification::centred, true);

    // The outline goes round the box alone and leaves the name above it outside.
    if (showsFocusOutline())
        drawFocusOutline (g, juce::Rectangle<float> (0.0f, boxY, w, boxH));
}

std::unique_ptr<juce::AccessibilityHandler> SceneValueBox::createAccessibilityHandler()
{
    return std::make_unique<BoxHandler> (*this);
}

//==============================================================================
namespace
{
// Indexed by grid row, so the order must match the row constants. The first six entries double as
// mode names, with the mode number equal to the row: mode 3 is "GATE".
const char* const rowNames[SceneStepGrid::numRows] = {"STTR", "CRSH",   "MODR",    "GATE", "STRT", "SCAT",
                                                      "OFF",  "REPEAT", "REVERSE", "TIE",  "LEVEL"};

/** The grid's cursor step as a screen reader reads it. */
struct GridValue final : juce::AccessibilityTextValueInterface
{
    explicit GridValue (SceneStepGrid& g)
        : grid (g)
    {
    }

    bool isReadOnly() const override { return true; }

    // Joins the cursor's row name to a description of the whole step, so moving up or down is
    // heard even within one step. With the cursor on the fifth step, switched off, the LEVEL row
    // reads "LEVEL: step 5 off".
    juce::String getCurrentValueAsString() const override
    {
        const auto step = grid.getCursorStep();
        return juce::String (rowNames[grid.getCursorRow()]) + ": " +
               SceneStepGrid::describeStep (grid.getScene().steps[(size_t) step], step);
    }

    // Does nothing, in keeping with isReadOnly(); steps are edited through the grid's own keys.
    void setValueAsString (const juce::String&) override {}

    SceneStepGrid& grid;
};

struct GridHandler final : juce::AccessibilityHandler
{
    explicit GridHandler (SceneStepGrid& g)
        : juce::AccessibilityHandler (g, juce::AccessibilityRole::group, {},
                                      {std::make_unique<GridValue> (g)})
        , grid (g)
    {
    }

    juce::String getHelp() const override { return grid.getTooltip(); }

    SceneStepGrid& grid;
};
} // namespace

SceneStepGrid::SceneStepGrid()
{
    setTitle ("Steps");
}

SceneStepGrid::~SceneStepGrid() = default;

// Takes the owner's scene without calling onSceneChange. When the owner hands back the scene it
// has just received, the two are equal and nothing happens. The cursor stays where it was.
void SceneStepGrid::setScene (const Scene& newScene)
{
    if (newScene != scene)
    {
        scene = newScene;
        repaint();
    }
}

void SceneStepGrid::setPlayingStep (int step)
{
    // Anything outside the grid becomes -1, meaning no step plays, so paint() can use playingStep
    // after checking only its sign.
    const auto s = step >= 0 && step < Scene::maxSteps ? step : -1;

    if (s != playingStep)
    {
        playingStep = s;
        repaint();
    }
}

float SceneStepGrid::rowTop (int row)
{
    const auto top = (float) numbersHeight;

    if (row <= offRow)
        return top + (float) (rowHeight * row);

    // The 7 counts the six mode rows and the OFF row above the gap. It has to change with them, or
    // drawing and hit testing would both shift.
    return top + (float) (rowHeight * 7 + gapAfterModes + rowHeight * (row - repeatRow));
}

// The cell is inset by one pixel on each side, leaving two between neighbours. rowAt() and
// stepAt() use the full row and column instead, so a press on the line between two cells still
// lands on one.
juce::Rectangle<float> SceneStepGrid::cellArea (int row, int step)
{
    const auto top = rowTop (row);
    return {(float) (labelWidth + columnWidth * step) + 1.0f, top + 1.0f, (float) columnWidth - 2.0f,
            rowBottom (row) - top - 2.0f};
}

// Searches the rows one by one because the gap after the mode rows rules out a plain division. The
// bottom edge is exclusive, so touching rows can't both match. Above the first row, among the step
// numbers, the result is -1.
int SceneStepGrid::rowAt (float y)
{
    for (int row = 0; row < numRows; ++row)
        if (y >= rowTop (row) && y < rowBottom (row))
            return row;

    return -1;
}

int SceneStepGrid::stepAt (float x)
{
    // Has to come before the conversion to int, which rounds towards zero: a point just left of
    // the first column would otherwise count as step 0.
    if (x < (float) labelWidth)
        return -1;

    const auto step = (int) ((x - (float) labelWidth) / (float) columnWidth);
    return step < Scene::maxSteps ? step : -1;
}

// The stored repeat is an index into the divisions table, not the division itself. It is clamped
// to the table's six entries before the lookup.
juce::String SceneStepGrid::repeatText (int repeat)
{
    const auto division = sceneRepeatDivisions[(size_t) juce::jlimit (0, 5, repeat)];
    return division == 1 ? juce::String ("1") : "1/" + juce::String (division);
}

const char* SceneStepGrid::modeName (int mode)
{
    return mode >= 0 && mode < 6 ? rowNames[mode] : "off";
}

// Steps are counted from 1 in the text and from 0 in code. Repeat, level and the flags are left
// out for a step that is off, although the step still holds them.
juce::String SceneStepGrid::describeStep (const SceneStep& step, int index)
{
    auto text = "step " + juce::String (index + 1) + " " + modeName (step.mode);

    if (step.isOn())
    {
        text << ", repeat " << repeatText (step.repeat) << ", level "
             << juce::roundToInt (step.level * 100.0f) << "%";

        if (step.reverse)
            text << ", reverse";
        if (step.tie)
            text << ", tied";
    }

    return text;
}

// The row is shortened by 3 pixels at each end, so 0 and 1 can be reached without leaving it.
// Halfway down gives 0.5, and positions beyond either end are clamped.
float SceneStepGrid::levelAt (float y)
{
    const auto top = rowTop (levelRow) + 3.0f;
    const auto bottom = rowBottom (levelRow) - 3.0f;
    return juce::jlimit (0.0f, 1.0f, (bottom - y) / (bottom - top));
}

// The grid's own edits, from pointer and keyboard, reach the scene here. An unchanged step returns
// early, so moving the pointer inside one cell doesn't flood the owner with calls. The step is
// stored before anyone is told, so that a screen reader and onSceneChange both see the new scene.
void SceneStepGrid::apply (int step, const SceneStep& value)
{
    if (scene.steps[(size_t) step] == value)
        return;

    scene.steps[(size_t) step] = value;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    if (onSceneChange)
        onSceneChange (scene);
}

// Chooses the paint from the first cell and keeps it for the whole gesture. Pressing a lit mode
// cell starts erasing, so dragging on clears the steps crossed instead of toggling each one.
// Reverse and tie likewise spread the opposite of the first cell's flag.
void SceneStepGrid::begin (int row, int step, float y, bool backwards)
{
    const auto& current = scene.steps[(size_t) step];
    paintRow = row;

    if (row < offRow)
        painting = current.mode == row ? Paint::off : Paint::mode;
    else if (row == offRow)
        painting = Paint::off;
    else if (row == repeatRow)
    {
        painting = Paint::repeat;
        // Adding 5 modulo 6 is one step back without going negative: 0 becomes 5 and 3 becomes 2.
        // Forward, 5 wraps to 0.
        paintRepeat = (current.repeat + (backwards ? 5 : 1)) % 6;
    }
    else if (row == reverseRow)
    {
        painting = Paint::reverse;
        paintFlag = ! current.reverse;
    }
    else if (row == tieRow)
    {
        painting = Paint::tie;
        paintFlag = ! current.tie;
    }
    else
        painting = Paint::level;

    // Called before the first cell changes, so the owner can still capture the scene as it was. It
    // comes once per gesture, even when the press ends up changing nothing.
    if (onEditStart)
        onEditStart();

    paintCell (row, step, y);
}

// Works on a copy of the step and alters a single field, so switching a step off keeps its repeat,
// flags and level for when it comes back on.
void SceneStepGrid::paintCell (int row, int step, float y)
{
    auto value = scene.steps[(size_t) step];

    switch (painting)
    {
        case Paint::none:
            return;
        case Paint::mode:
            // The row under the pointer; off the mode rows, the row of the last cell painted.
            if (row >= 0 && row <= offRow)
                paintRow = row;
            // Dragging a mode down onto the OFF row clears steps. Further down, over the repeat
            // row for example, paintRow keeps its last value and clearing continues.
            value.mode = paintRow == offRow ? SceneStep::off : paintRow;
            break;
        case Paint::off:
            value.mode = SceneStep::off;
            break;
        case Paint::repeat:
            value.repeat = paintRepeat;
            break;
        case Paint::reverse:
            value.reverse = paintFlag;
            break;
        case Paint::tie:
            value.tie = paintFlag;
            break;
        case Paint::level:
            value.level = levelAt (y);
            break;
    }

    apply (step, value);
}

void SceneStepGrid::mouseDown (const juce::MouseEvent& e)
{
    // Reset before the hit test, so a press on the labels or the step numbers leaves the following
    // drag without effect.
    painting = Paint::none;
    const auto row = rowAt (e.position.y);
    const auto step = stepAt (e.position.x);

    if (row < 0 || step < 0)
        return;

    // The pointer moves the keyboard's cursor too. mouseDrag() also relies on cursorStep as the
    // last step painted, so it must be set before a drag arrives.
    cursorRow = row;
    cursorStep = step;
    begin (row, step, e.position.y, e.mods.isShiftDown());
}

void SceneStepGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (painting == Paint::none)
        return;

    // Past either end the drag paints the end step.
    const auto x = juce::jlimit ((float) labelWidth, (float) (designWidth - 1), e.position.x);
    const auto step = stepAt (x);
    const auto row = rowAt (e.position.y);

    if (step < 0)
        return;

    // The steps after the last one painted, up to this one: a fast drag skips none.
    const auto direction = step > cursorStep ? 1 : -1;

    // From step 3 to 7 this paints 4, 5, 6 and 7; from 7 back to 5 it paints 6 and 5. With no
    // change of step it repaints the same one, so that mode and level follow vertical movement.
    // Steps skipped by a fast drag all take the current row and height.
    for (int s = step == cursorStep ? step : cursorStep + direction; s != step + direction; s += direction)
        paintCell (row, s, e.position.y);

    cursorStep = step;
}

bool SceneStepGrid::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Clamps at the edges without wrapping. The grid's accessible value describes the cursor's
    // step, so moving the cursor counts as a value change for a screen reader.
    const auto moveCursor = [this] (int row, int step)
    {
        cursorRow = juce::jlimit (0, numRows - 1, row);
        cursorStep = juce::jlimit (0, Scene::maxSteps - 1, step);
        repaint();

        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    };
    // Each key press is an edit of its own, announced through onEditStart before the level
    // changes. Clamping makes a step of 0.1 from 0.95 stop at 1.
    const auto changeLevel = [this] (float delta)
    {
        if (onEditStart)
            onEditStart();

        auto value = scene.steps[(size_t) cursorStep];
        value.level = juce::jlimit (0.0f, 1.0f, value.level + delta);
        apply (cursorStep, value);
    };

    if (code == juce::KeyPress::leftKey)
        moveCursor (cursorRow, cursorStep - 1);
    else if (code == juce::KeyPress::rightKey)
        moveCursor (cursorRow, cursorStep + 1);
    else if (code == juce::KeyPress::upKey)
        moveCursor (cursorRow - 1, cursorStep);
    else if (code == juce::KeyPress::downKey)
        moveCursor (cursorRow + 1, cursorStep);
    else if (code == juce::KeyPress::homeKey)
        moveCursor (cursorRow, 0);
    else if (code == juce::KeyPress::endKey)
        moveCursor (cursorRow, scene.length - 1);
    else if (cursorRow == levelRow && (code == juce::KeyPress::pageUpKey || key.getTextCharacter() == '+'))
        changeLevel (0.1f);
    else if (cursorRow == levelRow && (code == juce::KeyPress::pageDownKey || key.getTextCharacter() == '-'))
        changeLevel (-0.1f);
    else if (isPressKey (key))
    {
        // A level has no on or off state, so the press key jumps to an end: the full-range delta
        // is clamped, taking 0.3 to 1 and 0.5 to 0.
        if (cursorRow == levelRow)
            changeLevel (scene.steps[(size_t) cursorStep].level < 0.5f ? 1.0f : -1.0f);
        else
            begin (cursorRow, cursorStep, 0.0f, key.getModifiers().isShiftDown());

        // A key paints one cell only. Ending the gesture here keeps a later drag event from
        // carrying on with the key's choice.
        painting = Paint::none;
    }
    else
        return false;

    return true;
}

// The order of drawing matters: beat lines go under the cells, the veil over the cells past the
// scene's end, then the playing step, and the keyboard cursor on top of everything.
void SceneStepGrid::paint (juce::Graphics& g)
{
    const auto right = (float) designWidth;
    const auto modesTop = rowTop (0);
    const auto modesBottom = rowBottom (offRow);

    // Step numbers: every step's in the beat's first column, the others as dots.
    g.setFont (bold (8.5f));

    for (int s = 0; s < Scene::maxSteps; ++s)
    {
        const auto x = (float) (labelWidth + columnWidth * s);
        const auto inScene = s < scene.length;
        const auto beatStart = s % 4 == 0;
        g.setColour (colour (mutedText, inScene ? (beatStart ? 0.95f : 0.5f) : 0.25f));

        if (beatStart)
            g.drawText (juce::String (s + 1), juce::Rectangle<float> (x, 0.0f, (float) columnWidth, 12.0f),
                        juce::Justification::centred, false);
        else
            g.fillEllipse (x + (float) columnWidth * 0.5f - 1.0f, 5.0f, 2.0f, 2.0f);
    }

    // Row names.
    for (int row = 0; row < numRows; ++row)
    {
        const auto top = rowTop (row);
        const auto isMode = row < offRow;
        g.setFont (bold (isMode ? 9.5f : 8.5f));
        g.setColour (isMode ? colour (titleFirst, 0.9f) : colour (mutedText, 0.95f));
        g.drawText (rowNames[row],
                    juce::Rectangle<float> (0.0f, top, (float) labelWidth - 6.0f, (float) rowHeight),
                    juce::Justification::left, true);
    }

    // Beat lines behind the cells, a little brighter on each bar.
    for (int s = 4; s < Scene::maxSteps; s += 4)
    {
        g.setColour (colour (deepViolet, s % 16 == 0 ? 0.5f : 0.22f));
        g.fillRect (juce::Rectangle<float> ((float) (labelWidth + columnWidth * s) - 0.5f, modesTop, 1.0f,
                                            rowBottom (levelRow) - modesTop));
    }

    // Cells, step by step.
    for (int s = 0; s < Scene::maxSteps; ++s)
    {
        const auto& step = scene.steps[(size_t) s];
        const auto on = step.isOn();

        for (int row = 0; row <= offRow; ++row)
        {
            const auto cell = cellArea (row, s);
            // In a mode row the cell matching the step's mode is lit; the OFF row's cell is lit
            // when the step isn't on.
            const auto lit = row < offRow ? step.mode == row : ! on;
            g.setColour (juce::Colour (cellIdle));
            g.fillRoundedRectangle (cell, 2.0f);

            if (lit && row < offRow)
            {
                // Opacity runs from 0.35 at level 0 to 1 at full level, so a silent step still
                // shows its mode. Level 0.5 gives 0.675.
                g.setColour (juce::Colour (violet).withAlpha (0.35f + 0.65f * step.level));
                g.fillRoundedRectangle (cell.reduced (1.0f), 2.0f);
                g.setColour (juce::Colour (titleFirst));
                g.drawRoundedRectangle (cell.reduced (0.5f), 2.0f, 1.0f);
            }
            else if (lit)
            {
                g.setColour (colour (idleBorder, 0.55f));
                g.fillRoundedRectangle (cell.reduced (5.0f, 6.0f), 1.5f);
            }
        }

        // Steps that are off keep their other settings, which are drawn faintly to show what would
        // return with a mode.
        const auto dim = on ? 1.0f : 0.3f;

        // Repeat: the division's denominator.
        {
            const auto cell = cellArea (repeatRow, s);
            g.setColour (juce::Colour (cellIdle));
            g.fillRoundedRectangle (cell, 2.0f);
            const auto division = sceneRepeatDivisions[(size_t) step.repeat];
            g.setFont (bold (9.0f));

            if (division == 1)
            {
                g.setColour (colour (mutedText, 0.35f * dim));
                g.fillEllipse (cell.getCentreX() - 1.5f, cell.getCentreY() - 1.5f, 3.0f, 3.0f);
            }
            else
            {
                g.setColour (colour (pink, dim));
                g.drawText (juce::String (division), cell, juce::Justification::centred, false);
            }
        }

        // Reverse: a backward arrow.
        {
            const auto cell = cellArea (reverseRow, s);
            g.setColour (juce::Colour (cellIdle));
            g.fillRoundedRectangle (cell, 2.0f);

            if (step.reverse)
            {
                juce::Path back;
                const auto cx = cell.getCentreX(), cy = cell.getCentreY();
                back.addTriangle (cx + 4.0f, cy - 4.5f, cx + 4.0f, cy + 4.5f, cx - 4.0f, cy);
                g.setColour (colour (teal, dim));
                g.fillPath (back);
            }
        }

        // Tie: a bar joined to the step before.
        {
            const auto cell = cellArea (tieRow, s);
            g.setColour (juce::Colour (cellIdle));
            g.fillRoundedRectangle (cell, 2.0f);

            if (step.tie)
            {
                g.setColour (colour (orange, dim));
                // The bar starts 3 pixels further left to bridge the two-pixel gap and touch the
                // previous cell, which is already drawn and so can't cover it. The width grows by
                // the same 3, leaving the right end in place. The first step has no neighbour to
                // reach.
                g.fillRoundedRectangle (cell.getX() - (s > 0 ? 3.0f : 0.0f), cell.getCentreY() - 2.0f,
                                        cell.getWidth() * 0.7f + (s > 0 ? 3.0f : 0.0f), 4.0f, 2.0f);
            }
        }

        // Level: a bar from the bottom.
        {
            const auto cell = cellArea (levelRow, s);
            g.setColour (juce::Colour (cellIdle));
            g.fillRoundedRectangle (cell, 2.0f);
            const auto inner = cell.reduced (3.0f, 2.0f);
            const auto barHeight = inner.getHeight() * step.level;
            // The gradient spans the whole cell and not the bar, so a colour stands for a fixed
            // height: a low bar is violet and only a high one reaches pink.
            g.setGradientFill (juce::ColourGradient (colour (pink, dim), 0.0f, inner.getY(),
                                                     colour (violet, dim), 0.0f, inner.getBottom(), false));
            // withTop() moves the top edge and keeps the bottom, so the bar grows upwards.
            g.fillRect (inner.withTop (inner.getBottom() - barHeight));
        }
    }

    // The steps past the scene's length, veiled.
    if (scene.length < Scene::maxSteps)
    {
        // The veil is see-through because the steps beneath it still exist and can be edited:
        // stepAt() checks against maxSteps, not the scene's length.
        const auto x = (float) (labelWidth + columnWidth * scene.length);
        g.setColour (juce::Colour (actionIdle).withAlpha (0.62f));
        g.fillRect (juce::Rectangle<float> (x, modesTop, right - x, rowBottom (levelRow) - modesTop));
        g.setColour (colour (pink, 0.7f));
        g.fillRect (juce::Rectangle<float> (x - 0.5f, 0.0f, 1.5f, rowBottom (levelRow)));
    }

    // The step that plays: a frame down the mode rows and a mark over its number.
    if (playingStep >= 0)
    {
        const auto x = (float) (labelWidth + columnWidth * playingStep);
        g.setColour (juce::Colour (hotPink).withAlpha ((juce::uint8) 46));
        g.fillRect (juce::Rectangle<float> (x, modesTop, (float) columnWidth, modesBottom - modesTop));
        g.setColour (juce::Colour (hotPink));
        g.drawRoundedRectangle (
            juce::Rectangle<float> (x, modesTop, (float) columnWidth, modesBottom - modesTop).reduced (0.5f),
            3.0f, 1.5f);
        // Filled with the hot pink set for the frame above. The triangle points down from the
        // number strip towards the playing column.
        juce::Path mark;
        mark.addTriangle (x + 5.0f, 8.0f, x + (float) columnWidth - 5.0f, 8.0f,
                          x + (float) columnWidth * 0.5f, 13.0f);
        g.fillPath (mark);
    }

    // The keyboard's cursor.
    if (showsFocusOutline())
        drawFocusOutline (g, cellArea (cursorRow, cursorStep).expanded (1.0f));
}

std::unique_ptr<juce::AccessibilityHandler> SceneStepGrid::createAccessibilityHandler()
{
    return std::make_unique<GridHandler> (*this);
}
