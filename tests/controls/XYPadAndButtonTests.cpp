#include "GuiTestHelpers.h"
#include "controls/GlitchButtons.h"
#include "controls/GlitchXYPad.h"

TEST (GlitchXYPad, ClicksAndDragsMapToThePosition)
{
    GlitchXYPad pad;
    pad.setBounds (0, 0, 330, 276);
    std::vector<std::pair<float, float>> calls;
    pad.onPositionChange = [&calls] (float x, float y) { calls.emplace_back (x, y); };

    struct Case
    {
        juce::Point<float> at;
        float x, y;
    };

    const Case cases[] = {
        {{0, 0}, 0.0f, 1.0f},                         // top-left pixel
        {{329, 275}, 329.0f / 330.0f, 1.0f / 276.0f}, // bottom-right pixel
        {{165, 69}, 0.5f, 0.75f},
        {{500, -40}, 1.0f, 1.0f}, // dragged past the right and top
        {{-20, 400}, 0.0f, 0.0f}, // past the left and bottom
    };

    for (const auto& c : cases)
    {
        pad.mouseDrag (mouseAt (pad, c.at));
        EXPECT_FLOAT_EQ (calls.back().first, c.x);
        EXPECT_FLOAT_EQ (calls.back().second, c.y);
        EXPECT_FLOAT_EQ (pad.getX(), c.x);
        EXPECT_FLOAT_EQ (pad.getY(), c.y);
    }

    // A click that does not move the cursor still reports.
    const auto before = calls.size();
    pad.mouseDown (mouseAt (pad, {-20, 400}));
    EXPECT_EQ (calls.size(), before + 1);

    // setPosition clamps and never reports.
    pad.setPosition (2.0f, -1.0f);
    EXPECT_EQ (pad.getX(), 1.0f);
    EXPECT_EQ (pad.getY(), 0.0f);
    EXPECT_EQ (calls.size(), before + 1);

    GlitchXYPad fresh;
    EXPECT_FLOAT_EQ (fresh.getX(), 0.09f);
    EXPECT_EQ (fresh.getY(), 0.0f);
    EXPECT_EQ (fresh.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
}

TEST (GlitchXYPad, CursorAndLevelColumn)
{
    GlitchXYPad pad;
    pad.setBounds (0, 0, 330, 276);

    for (const auto scale : {1.0f, 2.0f})
    {
        pad.setPosition (0.5f, 0.5f);
        const auto image = renderComponent (pad, scale);
        savePicture (image, "xypad-" + juce::String (scale));

        // Cursor core at (165, 138), cursor dot just beside it, background in a far corner.
        EXPECT_TRUE (coloursMatch (pixel (image, (int) (165 * scale), (int) (138 * scale)),
                                   juce::Colour (0xffffbbdd), 3));
        EXPECT_TRUE (coloursMatch (pixel (image, (int) (169 * scale), (int) (138 * scale)),
                                   juce::Colour (0xffff2299), 40));
        EXPECT_EQ (pixel (image, (int) (300 * scale), (int) (20 * scale)).getAlpha(), 255);
    }

    // The level column rises from the bottom under the cursor only above y = 0.02: compare a
    // cursor at 0.02 with one a float step above it (the cursor itself does not visibly move).
    const auto bottomUnderCursor = [&pad] (float y)
    {
        pad.setPosition (0.3f, y);
        const auto image = renderComponent (pad, 1.0f);
        return pixel (image, 99, 275); // below the cursor dot, which covers the rest of the column
    };

    const auto without = bottomUnderCursor (0.02f);
    const auto with = bottomUnderCursor (std::nextafter (0.02f, 1.0f));
    EXPECT_GT (with.getBlue(), without.getBlue());
}

TEST (GlitchModeButton, OnOffAndHoverLooks)
{
    const juce::Colour accent (0xff22aaff);
    GlitchModeButton button ("FREEZE", accent);
    button.setBounds (0, 0, 162, 34);

    const auto paint = [&button] (bool highlighted, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, (int) (162 * scale), (int) (34 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        button.paintButton (g, highlighted, false);
        return image;
    };

    // A point inside, away from the text and the border.
    const auto inside = [] (const juce::Image& image) { return pixel (image, 8, 17); };

    auto image = paint (false);
    EXPECT_TRUE (coloursMatch (inside (image), juce::Colour (0xff1a1230)));
    EXPECT_TRUE (coloursMatch (pixel (image, 80, 0), juce::Colour (0xff664499), 60)); // border

    image = paint (true);
    EXPECT_TRUE (coloursMatch (inside (image), juce::Colour (0xff1a1230).brighter (0.25f)));

    button.setToggleState (true, juce::dontSendNotification);
    image = paint (false, 2.0f);
    savePicture (image, "mode-button-on");
    const auto onBackground = over (accent.withAlpha ((juce::uint8) 18), juce::Colour (0xff220e3c));
    EXPECT_TRUE (coloursMatch (pixel (image, 16, 34), onBackground));
    EXPECT_TRUE (coloursMatch (pixel (image, 160, 1), accent, 60));

    image = paint (true);
    const auto hoverBackground =
        over (accent.withAlpha ((juce::uint8) 18), juce::Colour (0xff220e3c).brighter (0.25f));
    EXPECT_TRUE (coloursMatch (inside (image), hoverBackground));
    EXPECT_EQ (juce::Colour (0xff220e3c).brighter (0.25f), juce::Colour (0xff4e3e63));
}

TEST (GlitchActionButton, IdleHoverAndPressLooks)
{
    const juce::Colour accent (0xffbb44ff);
    GlitchActionButton button ("RANDOMIZE", accent);
    button.setBounds (0, 0, 330, 34);

    const auto paint = [&button] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 330, 34, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return image;
    };

    EXPECT_TRUE (coloursMatch (pixel (paint (false, false), 8, 17), juce::Colour (0xff18122e)));
    EXPECT_TRUE (coloursMatch (pixel (paint (true, false), 8, 17), juce::Colour (0xff1e1038)));
    EXPECT_TRUE (coloursMatch (pixel (paint (true, true), 8, 17), juce::Colour (0xff2a0e48)));

    // The toggle state does not matter.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (coloursMatch (pixel (paint (false, false), 8, 17), juce::Colour (0xff18122e)));

    // The border is dimmer at rest than under the mouse.
    const auto restBorder = pixel (paint (false, false), 165, 1);
    const auto hoverBorder = pixel (paint (true, false), 165, 1);
    EXPECT_GT (hoverBorder.getRed() + hoverBorder.getBlue(), restBorder.getRed() + restBorder.getBlue());
    savePicture (paint (true, false), "action-button-hover");
}

namespace
{
/** The flags of a handler's state that a screen reader reads for a button. */
struct ButtonState
{
    bool checkable, checked;
};

ButtonState stateOf (const juce::AccessibilityHandler& handler)
{
    const auto state = handler.getCurrentState();
    return {state.isCheckable(), state.isChecked()};
}
} // namespace

// A latching button reaches a screen reader as a toggle with its text and state; its press and
// toggle actions act as a click, at once; Space and Return do the same, other keys go to the host.
TEST (GlitchModeButton, ScreenReadersAndKeysPressIt)
{
    GlitchModeButton button ("FREEZE", juce::Colour (0xff22aaff));
    button.setClickingTogglesState (true);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    const auto handler = button.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler->getTitle(), "FREEZE");
    EXPECT_TRUE (stateOf (*handler).checkable);
    EXPECT_FALSE (stateOf (*handler).checked);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Off");

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (stateOf (*handler).checked);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "On");

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (clicks, 2);

    const int keys[] = {juce::KeyPress::spaceKey, juce::KeyPress::returnKey};

    for (const auto key : keys)
        EXPECT_TRUE (button.keyPressed (juce::KeyPress (key)));

    EXPECT_EQ (clicks, 4);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (clicks, 4);
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
}

// The momentary button is a plain button: no state, a press runs its handler once.
TEST (GlitchActionButton, ScreenReadersAndKeysPressIt)
{
    GlitchActionButton button ("RANDOMIZE", juce::Colour (0xffbb44ff));
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    const auto handler = button.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "RANDOMIZE");
    EXPECT_FALSE (stateOf (*handler).checkable);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::toggle));

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 3);
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
}

// Both buttons draw a focus outline only while the keyboard brought focus; otherwise not a pixel
// changes.
TEST (GlitchButtons, FocusOutlineOnlyFromTheKeyboard)
{
    GlitchModeButton mode ("STUTTER", juce::Colour (0xff9933ff));
    mode.setBounds (0, 0, 330, 23);
    GlitchActionButton action ("RANDOMIZE", juce::Colour (0xffbb44ff));
    action.setBounds (0, 0, 330, 34);

    expectFocusOutlineOnlyFromTheKeyboard (
        mode, [&] { return renderComponent (mode, 2.0f); }, "mode-button-focus-outline", 500);
    expectFocusOutlineOnlyFromTheKeyboard (
        action, [&] { return renderComponent (action, 2.0f); }, "action-button-focus-outline", 500);
}

namespace
{
/** A pad counting its reports and its gestures by axis. */
struct WatchedPad
{
    GlitchXYPad pad;
    std::vector<std::pair<float, float>> positions;
    std::vector<juce::String> gestures; // "x(", "x)", "y(", "y)"

    WatchedPad()
    {
        pad.setBounds (0, 0, 330, 276);
        pad.setPosition (0.5f, 0.25f);
        pad.onPositionChange = [this] (float x, float y) { positions.emplace_back (x, y); };
        pad.onGestureStart = [this] (GlitchXYPad::Axis a) { gestures.push_back (name (a) + "("); };
        pad.onGestureEnd = [this] (GlitchXYPad::Axis a) { gestures.push_back (name (a) + ")"); };
    }

    static juce::String name (GlitchXYPad::Axis a) { return a == GlitchXYPad::Axis::x ? "x" : "y"; }

    /** The gestures of one move on an axis. */
    static std::vector<juce::String> bracket (const char* axis)
    {
        return {juce::String (axis) + "(", juce::String (axis) + ")"};
    }
};
} // namespace

// Screen readers see the pad as a group of two sliders, rate and amount, with their value texts;
// setting one moves that axis alone, as one gesture on it.
TEST (GlitchXYPad, ScreenReadersSeeTwoSlidersTheyCanSet)
{
    WatchedPad w;
    w.pad.textFromX = [] (float v) { return juce::String (v, 2) + " X"; };

    const auto group = w.pad.createAccessibilityHandler();
    EXPECT_EQ (group->getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE (group->getTitle().isNotEmpty());
    EXPECT_TRUE (w.pad.isFocusContainer());
    ASSERT_NE (group->getValueInterface(), nullptr);
    EXPECT_EQ (group->getValueInterface()->getCurrentValueAsString(), "RATE 0.50 X, AMOUNT 25%");

    struct Case
    {
        GlitchXYPad::Axis axis;
        const char* title;
        const char* text;
        double set;
        std::pair<float, float> reported;
        const char* gesture;
    };

    const Case cases[] = {
        {GlitchXYPad::Axis::x, "RATE", "0.50 X", 0.75, {0.75f, 0.25f}, "x"},
        {GlitchXYPad::Axis::y, "AMOUNT", "25%", 1.5, {0.75f, 1.0f}, "y"}, // clamped to the top
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto& slider = w.pad.getAxisSlider (c.axis);
        bool clicks = true, childClicks = true;
        slider.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks); // the mouse stays the pad's
        EXPECT_EQ (slider.getBounds(), w.pad.getLocalBounds());

        const auto handler = slider.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), c.title);
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_FALSE (value->isReadOnly());
        EXPECT_EQ (value->getCurrentValueAsString(), c.text);
        EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), 0.0);
        EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), 1.0);

        w.gestures.clear();
        value->setValue (c.set);
        EXPECT_EQ (w.positions.back(), c.reported);
        EXPECT_EQ (w.gestures, WatchedPad::bracket (c.gesture));
    }

    EXPECT_EQ (w.positions.size(), 2u);
}

// The arrows move the pad by a hundredth of either axis, each press a gesture on that axis; at an
// edge the press is still a gesture but reports nothing; other keys go to the host.
TEST (GlitchXYPad, ArrowsMoveItInStepsAsGestures)
{
    WatchedPad w;

    struct Case
    {
        int key;
        float x, y;
        const char* gesture;
    };

    const Case cases[] = {
        {juce::KeyPress::rightKey, 0.51f, 0.25f, "x"},
        {juce::KeyPress::leftKey, 0.50f, 0.25f, "x"},
        {juce::KeyPress::upKey, 0.50f, 0.26f, "y"},
        {juce::KeyPress::downKey, 0.50f, 0.25f, "y"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        w.gestures.clear();
        EXPECT_TRUE (w.pad.keyPressed (juce::KeyPress (c.key)));
        EXPECT_FLOAT_EQ (w.pad.getX(), c.x);
        EXPECT_FLOAT_EQ (w.pad.getY(), c.y);
        EXPECT_FLOAT_EQ (w.positions.back().first, c.x);
        EXPECT_FLOAT_EQ (w.positions.back().second, c.y);
        EXPECT_EQ (w.gestures, WatchedPad::bracket (c.gesture));
    }

    w.pad.setPosition (1.0f, 0.0f);
    const auto reports = w.positions.size();
    EXPECT_TRUE (w.pad.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (w.pad.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (w.positions.size(), reports);

    EXPECT_FALSE (w.pad.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (w.pad.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_TRUE (w.pad.getWantsKeyboardFocus());
    EXPECT_FALSE (w.pad.getMouseClickGrabsKeyboardFocus());
}

// The outline shows only when the keyboard brought focus to the pad; a pad the mouse used looks
// as it always did, pixel for pixel.
TEST (GlitchXYPad, FocusOutlineOnlyFromTheKeyboard)
{
    GlitchXYPad pad;
    pad.setBounds (0, 0, 330, 276);
    pad.setPosition (0.3f, 0.6f);
    expectFocusOutlineOnlyFromTheKeyboard (
        pad, [&] { return renderComponent (pad, 2.0f); }, "xypad-focus-outline", 2000);
}
