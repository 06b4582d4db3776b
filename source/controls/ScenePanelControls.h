#pragma once

#include "scenes/Scene.h"

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A button of the scene panel (and the header's "SCENES" box), in the window's own looks: the
    header's box, the mode buttons' latch, the action buttons' frame. Space and Enter press it once
    the keyboard has brought focus to it; screen readers see a button (a toggle button when it
    shows a state) with its text, its tooltip as help and valueText() as its value. Message thread
    only.
*/
class PanelButton : public KeyboardFocusOutline<juce::Button>
{
public:
    enum class Look
    {
        headerBox, // the "?" box of the header
        latch,     // a mode button: filled with its accent while on
        action     // a momentary button
    };

    PanelButton (const juce::String& text, Look look, juce::Colour accent);
    ~PanelButton() override;

    /** What a screen reader reads as the value; "On" or "Off" for a latch when unset. */
    std::function<juce::String()> valueText;

    /** Runs onClick at once, as a click would: Space, Enter and a screen reader's press. */
    void press();

    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void paintFocusOutline (juce::Graphics&) const;

private:
    Look look;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};

/** One of the twelve scene pads: its number, a strip of the scene's steps, and whether it is
    selected, plays or is auditioned. */
class ScenePad final : public PanelButton
{
public:
    explicit ScenePad (int sceneIndex);

    /** What the pad shows; repaints only when something changed. */
    void show (const Scene& scene, bool selected, bool playing, bool auditioned);

    bool isSelected() const noexcept { return selected; }
    bool isPlaying() const noexcept { return playing; }
    bool isAuditioned() const noexcept { return auditioned; }
    bool holdsSteps() const noexcept { return shown.hasSteps(); }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    int index;
    Scene shown;
    bool selected = false, playing = false, auditioned = false;
};

/**
    A whole number in a box between two arrows, with its name above: the arrows step it by one, a
    vertical drag on the box moves it a step per 4 pixels, the wheel a step a notch. From the
    keyboard: the arrows by one, Page Up and Page Down by pageStep, Home and End to the ends. Screen
    readers see a slider with its name, tooltip and text. Message thread only.
*/
class SceneValueBox final : public KeyboardFocusOutline<juce::Component>, public juce::SettableTooltipClient
{
public:
    SceneValueBox (const juce::String& name, int minimum, int maximum, int initialValue, int pageStep);
    ~SceneValueBox() override;

    /** Called with the new value after every change the user makes (not after setValue). */
    std::function<void (int)> onValueChange;
    /** The text of a value; the number itself when unset. */
    std::function<juce::String (int)> textFromValue;

    /** Clamps to the range; repaints; calls no one. */
    void setValue (int newValue);
    int getValue() const noexcept { return value; }
    juce::String getValueText() const;
    const juce::String& getBoxName() const noexcept { return boxName; }

    /** Moves the value as the user does, and tells onValueChange when it changed. */
    void change (int newValue);

    int getMinimum() const noexcept { return minValue; }
    int getMaximum() const noexcept { return maxValue; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The name's strip above the box, in the component's height. */
    static constexpr int nameHeight = 12;
    static constexpr int arrowWidth = 18;

private:
    juce::String boxName;
    int minValue, maxValue, value, pageStep;
    int dragStartY = 0, dragStartValue = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneValueBox)
};

/**
    The step grid of one scene: a column per step (all 32; those past the scene's length dimmed),
    six mode rows and an off row, and a row each for the repeat division, reverse, tie and level.
    A click sets a step and a drag paints the same across steps: on a mode row it sets the mode of
    the row under the pointer (a click on a step's own mode turns it off, and the drag then turns
    off), on the off row it turns steps off, on repeat it cycles the division (1, 1/2, 1/3, 1/4,
    1/6, 1/8; with Shift backwards), on reverse and tie it flips, on level it sets the level from
    the pointer's height. From the keyboard a cursor cell moves with the arrows and Space or Enter
    acts on it as a click; on the level row Page Up and Page Down (and + and -) move the level by a
    tenth. Message thread only.
*/
class SceneStepGrid final : public KeyboardFocusOutline<juce::Component>, public juce::SettableTooltipClient
{
public:
    enum Row
    {
        firstModeRow = 0, // rows 0..5 are the modes STTR .. SCAT
        offRow = 6,
        repeatRow = 7,
        reverseRow = 8,
        tieRow = 9,
        levelRow = 10,
        numRows = 11
    };

    static constexpr int labelWidth = 52;
    static constexpr int columnWidth = 20;
    static constexpr int numbersHeight = 14;
    static constexpr int rowHeight = 18;
    static constexpr int levelHeight = 40;
    static constexpr int gapAfterModes = 8;
    static constexpr int designWidth = labelWidth + columnWidth * Scene::maxSteps;
    static constexpr int designHeight =
        numbersHeight + rowHeight * 7 + gapAfterModes + rowHeight * 3 + levelHeight;

    SceneStepGrid();
    ~SceneStepGrid() override;

    /** Before the first change of each gesture (a press, a drag, a key): the owner keeps what to
        undo. */
    std::function<void()> onEditStart;
    /** After each change of a step: the whole scene as it now is. */
    std::function<void (const Scene&)> onSceneChange;

    /** Shows a scene (and the step that plays, or -1); repaints only when something changed. */
    void setScene (const Scene& scene);
    void setPlayingStep (int step);
    const Scene& getScene() const noexcept { return scene; }
    int getPlayingStep() const noexcept { return playingStep; }

    /** The area of a cell in the grid's own coordinates. */
    static juce::Rectangle<float> cellArea (int row, int step);
    static float rowTop (int row);
    static float rowBottom (int row)
    {
        return rowTop (row) + (float) (row == levelRow ? levelHeight : rowHeight);
    }

    /** The row and step under a point, or -1 for either outside. */
    static int rowAt (float y);
    static int stepAt (float x);

    /** "1", "1/2" .. "1/8" for a repeat index. */
    static juce::String repeatText (int repeat);
    static const char* modeName (int mode);
    /** What a screen reader says of a step. */
    static juce::String describeStep (const SceneStep& step, int index);

    int getCursorRow() const noexcept { return cursorRow; }
    int getCursorStep() const noexcept { return cursorStep; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    enum class Paint
    {
        none,
        mode,    // the mode of the row under the pointer
        off,     // steps off
        repeat,  // the division chosen on the press
        reverse, // the flag chosen on the press
        tie,     // the flag chosen on the press
        level    // the pointer's height
    };

    /** Starts a gesture at a cell: decides what it paints, and paints the first cell. */
    void begin (int row, int step, float y, bool backwards);
    /** Paints one more cell of the gesture. */
    void paintCell (int row, int step, float y);
    void apply (int step, const SceneStep& value);
    static float levelAt (float y);

    Scene scene;
    int playingStep = -1;
    Paint painting = Paint::none;
    int paintRepeat = 0;
    bool paintFlag = false;
    int paintRow = 0;
    int cursorRow = 0, cursorStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneStepGrid)
};
