#include "GuiTestHelpers.h"
#include "controls/RotaryKnob.h"

namespace
{
constexpr juce::uint32 violet = 0xffaa44ff;
constexpr juce::uint32 pink = 0xffff44aa;

/** Centre of tick dot i of an 80 × 100 knob, in pixels at a scale. */
juce::Point<int> tickPixel (int i, float scale)
{
    const auto r = 0.32f * 80.0f;
    const auto degrees = -135.0f + (float) i * 270.0f / 14.0f;
    const auto p = juce::Point<float> (40.0f, 45.0f)
                       .getPointOnCircumference (r + 11.0f, juce::degreesToRadians (degrees));
    return {(int) (p.x * scale), (int) (p.y * scale)};
}
} // namespace

TEST (RotaryKnob, ValueTextTable)
{
    struct Case
    {
        const char* name;
        float value;
        const char* text;
    };

    const Case cases[] = {
        {"PAN", -0.5f, "L50"},           {"PAN", 0.01f, "C"},           {"PAN", -0.019f, "C"},
        {"PAN", 0.25f, "R25"},           {"ROOT", 200.0f, "G9"},        {"ROOT", -3.0f, "C-1"},
        {"ROOT", 60.0f, "C4"},           {"ROOT", 61.9f, "C#4"},        {"RATE", 1.0f, "1.00 Hz"},
        {"AUTO RATE", 2.5f, "2.50 Hz"},  {"LFO FREQ", 0.5f, "0.50 Hz"}, {"PITCH", -3.25f, "-3.2 st"},
        {"GR PITCH", 12.0f, "12.0 st"},  {"MASTER", 6.0f, "6.0 dB"},    {"BIT CRUSH", 0.375f, "37.5%"},
        {"DEPTH", 1.0f, "100%"},         {"AUTO DEPTH", 0.3f, "30%"},   {"DRY/WET", 0.5f, "50%"},
        {"TIME", 250.0f, "250 ms"},      {"GRAIN MIX", 0.2f, "20%"},    {"FEEDBACK", 0.95f, "95%"},
        {"SPRAY", 0.0f, "0%"},           {"LOW FREQ", 200.0f, "200"},   {"CUTOFF", 12345.6f, "12345.6"},
        {"AMOUNT", 0.25f, "0.25"},       {"MODE", 0.5f, "0.5"},         {"RESONANCE", 0.707f, "0.707"},
        {"pitch depth", 0.5f, "0.5 st"},                          // first matching rule wins
        {"rate time", 3.0f, "3.00 Hz"},  {"PANNER", 0.5f, "0.5"}, // "is PAN" means the whole name
    };

    for (const auto& c : cases)
        EXPECT_EQ (RotaryKnob::formatValue (c.name, c.value), juce::String (c.text))
            << c.name << " " << c.value;

    RotaryKnob knob ("RATE", 0.0f, 1.0f, 0.5f);
    knob.textFromValueFunction = [] (float v) { return "custom " + juce::String (v, 1); };
    EXPECT_EQ (knob.getValueText(), "custom 0.5");
}

TEST (RotaryKnob, SetValueClampsAndNotifiesOnlyOnChange)
{
    RotaryKnob knob ("AMOUNT", 0.0f, 1.0f, 0.5f);
    std::vector<float> calls;
    knob.onValueChange = [&calls] (float v) { calls.push_back (v); };

    knob.setValue (0.5f);
    EXPECT_TRUE (calls.empty());
    knob.setValue (5.0f);
    EXPECT_EQ (knob.getValue(), 1.0f);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], 1.0f);
    knob.setValue (7.0f); // clamps to the current value
    EXPECT_EQ (calls.size(), 1u);
    // With false as the second argument the value still changes and still clamps, but the callback
    // stays quiet.
    knob.setValue (-3.0f, false);
    EXPECT_EQ (knob.getValue(), 0.0f);
    EXPECT_EQ (calls.size(), 1u);

    // The constructor keeps its initial value unclamped.
    RotaryKnob odd ("X", 0.0f, 1.0f, 3.0f);
    EXPECT_EQ (odd.getValue(), 3.0f);
}

// Follows a single press through several moves, so each expected value builds on the position and
// value left by the move before.
TEST (RotaryKnob, DragIsRelativeAndStopsAtTheEnds)
{
    RotaryKnob knob ("GAIN", -40.0f, 40.0f, 0.0f);
    int starts = 0, ends = 0;
    std::vector<float> calls;
    knob.onDragStart = [&] { ++starts; };
    knob.onDragEnd = [&] { ++ends; };
    knob.onValueChange = [&] (float v) { calls.push_back (v); };

    knob.mouseDown (mouseAt (knob, 40, 50));
    EXPECT_EQ (starts, 1);

    // 10 pixels up: +20 degrees of 270 over a range of 80.
    knob.mouseDrag (mouseAt (knob, 40, 40));
    // Two degrees per pixel: 20 / 270 × 80 is about 5.93 above the starting 0.
    EXPECT_NEAR (knob.getValue(), 20.0f / 270.0f * 80.0f, 1e-4f);

    // Sideways does nothing; far up stops at the top.
    knob.mouseDrag (mouseAt (knob, 70, 40));
    EXPECT_NEAR (knob.getValue(), 20.0f / 270.0f * 80.0f, 1e-4f);
    knob.mouseDrag (mouseAt (knob, 40, -200));
    EXPECT_EQ (knob.getValue(), 40.0f);

    // Back down 5 pixels from there turns it back at once.
    knob.mouseDrag (mouseAt (knob, 40, -195));
    // The travel beyond the top is not stored up: 5 pixels are 10 degrees, about 2.96, so the knob
    // reads about 37.04. Measured from the press position it would still be stuck at 40.
    EXPECT_NEAR (knob.getValue(), 40.0f - 10.0f / 270.0f * 80.0f, 1e-4f);

    knob.mouseDrag (mouseAt (knob, 40, 400));
    EXPECT_EQ (knob.getValue(), -40.0f);
    knob.mouseUp (mouseAt (knob, 40, 400));
    EXPECT_EQ (ends, 1);
    // The callback gets the clamped value, not the one the drag would have reached.
    EXPECT_EQ (calls.back(), -40.0f);
}

TEST (RotaryKnob, WheelTurnsByFixedSteps)
{
    RotaryKnob knob ("AMOUNT", 0.0f, 1.0f, 0.5f);
    juce::MouseWheelDetails wheel{};

    wheel.deltaY = 0.8f;
    knob.mouseWheelMove (mouseAt (knob, 40, 40), wheel);
    EXPECT_NEAR (knob.getValue(), 0.5f + 1.0f / 108.0f, 1e-5f);

    wheel.deltaY = 0.01f;
    knob.mouseWheelMove (mouseAt (knob, 40, 40), wheel);
    EXPECT_NEAR (knob.getValue(), 0.5f + 2.0f / 108.0f, 1e-5f);

    // Pure horizontal scrolling (delta 0) turns it down.
    wheel.deltaY = 0.0f;
    wheel.deltaX = 1.0f;
    knob.mouseWheelMove (mouseAt (knob, 40, 40), wheel);
    EXPECT_NEAR (knob.getValue(), 0.5f + 1.0f / 108.0f, 1e-5f);
}

TEST (RotaryKnob, TicksShowPassedCurrentAndAhead)
{
    struct Case
    {
        float value;
        int current;
    };

    for (const auto& c : {Case{0.0f, 0}, Case{0.5f, 7}, Case{1.0f, 14}})
    {
        SCOPED_TRACE (c.value);
        RotaryKnob knob ({}, 0.0f, 1.0f, c.value); // no label over the top dot
        knob.setBounds (0, 0, 80, 100);
        const auto image = renderComponent (knob, 2.0f);
        savePicture (image, "knob-" + juce::String (c.current));

        for (int i = 0; i < 15; ++i)
        {
            const auto p = tickPixel (i, 2.0f);
            const auto colour = pixel (image, p.x, p.y);

            if (i < c.current)
                EXPECT_TRUE (coloursMatch (colour, juce::Colour (violet).withAlpha ((juce::uint8) 166), 3))
                    << "dot " << i;
            else if (i == c.current)
                EXPECT_TRUE (coloursMatch (colour, juce::Colour (pink))) << "dot " << i;
            else
                EXPECT_TRUE (coloursMatch (colour, juce::Colour (0xe62e1e58), 3)) << "dot " << i;
        }
    }
}

TEST (RotaryKnob, HoverBrightensPassedDots)
{
    RotaryKnob knob ({}, 0.0f, 1.0f, 1.0f);
    knob.setBounds (0, 0, 80, 100);
    knob.mouseEnter (mouseAt (knob, 40, 40));
    const auto image = renderComponent (knob, 2.0f);
    const auto p = tickPixel (3, 2.0f);
    EXPECT_TRUE (
        coloursMatch (pixel (image, p.x, p.y), juce::Colour (violet).withAlpha ((juce::uint8) 217), 3));
    knob.mouseExit (mouseAt (knob, 40, 40));
    const auto p2 = renderComponent (knob, 2.0f);
    EXPECT_TRUE (coloursMatch (pixel (p2, p.x, p.y), juce::Colour (violet).withAlpha ((juce::uint8) 166), 3));
}

TEST (RotaryKnob, PointerFollowsTheValue)
{
    // The pointer runs from the centre towards the value's angle: lower left at the minimum,
    // straight up in the middle, lower right at the maximum.
    struct Case
    {
        float value, degrees;
    };

    for (const auto& c : {Case{0.0f, -135.0f}, Case{0.5f, 0.0f}, Case{1.0f, 135.0f}})
    {
        SCOPED_TRACE (c.value);
        RotaryKnob knob ("AMOUNT", 0.0f, 1.0f, c.value);
        knob.setBounds (0, 0, 80, 100);
        const auto image = renderComponent (knob, 4.0f);
        const juce::Point<float> centre (40.0f, 45.0f);
        const auto along = centre.getPointOnCircumference (10.0f, juce::degreesToRadians (c.degrees)) * 4.0f;
        const auto opposite =
            centre.getPointOnCircumference (10.0f, juce::degreesToRadians (c.degrees + 180.0f)) * 4.0f;
        EXPECT_TRUE (coloursMatch (pixel (image, (int) along.x, (int) along.y), juce::Colour (pink), 8));
        EXPECT_LT (pixel (image, (int) opposite.x, (int) opposite.y).getRed(), 140);
    }
}

TEST (RotaryKnob, DrawsItsNameAndValueText)
{
    RotaryKnob knob ("FEEDBACK", 0.0f, 0.95f, 0.3f);
    knob.setBounds (0, 0, 80, 100);
    const auto image = renderComponent (knob, 1.0f);
    savePicture (image, "knob-feedback");

    // Some label-coloured pixels in the label strip (y 4..16), value-text ones around y = 35..51.
    const auto countLike = [&image] (juce::Rectangle<int> area, juce::Colour c)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (coloursMatch (pixel (image, x, y).withAlpha ((juce::uint8) 255),
                                  c.withAlpha ((juce::uint8) 255), 40))
                    ++n;
        return n;
    };

    EXPECT_GT (countLike ({0, 4, 80, 12}, juce::Colour (0xf2cc99ff)), 10);
    EXPECT_GT (countLike ({0, 35, 80, 16}, juce::Colour (0xffeeccff)), 10);
}

namespace
{
/** A knob with a tooltip, counting its changes and gestures. */
struct WatchedKnob
{
    RotaryKnob knob{"CUTOFF", 20.0f, 20000.0f, 1000.0f};
    std::vector<float> values;
    int starts = 0, ends = 0;

    WatchedKnob()
    {
        knob.setTooltip ("Filter cutoff.");
        knob.onValueChange = [this] (float v) { values.push_back (v); };
        knob.onDragStart = [this] { ++starts; };
        knob.onDragEnd = [this] { ++ends; };
    }
};
} // namespace

// A screen reader finds a slider named after the knob, with its tooltip as help, its value text,
// and its range; setting the value moves the knob as one gesture.
TEST (RotaryKnob, ScreenReadersSeeASliderTheyCanSet)
{
    WatchedKnob w;
    // (The framework hands a handler out only for a component on the desktop; the knob's own is the
    // one it would hand out.)
    const auto handler = w.knob.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "CUTOFF");
    EXPECT_EQ (handler->getHelp(), "Filter cutoff.");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), w.knob.getValueText());
    EXPECT_DOUBLE_EQ (value->getRange().getMinimumValue(), 20.0);
    EXPECT_DOUBLE_EQ (value->getRange().getMaximumValue(), 20000.0);

    value->setValue (5000.0);
    EXPECT_EQ (w.knob.getValue(), 5000.0f);
    EXPECT_EQ (w.values, std::vector<float>{5000.0f});
    EXPECT_EQ (w.starts, 1);
    EXPECT_EQ (w.ends, 1);
}

// The keys move the knob by a hundredth, a tenth, or to an end, each press a gesture; other keys
// are left for the host.
TEST (RotaryKnob, KeysMoveItInStepsAsGestures)
{
    WatchedKnob w;
    const auto range = 20000.0f - 20.0f;

    struct Case
    {
        int key;
        float expected;
    };

    const Case cases[] = {
        {juce::KeyPress::upKey, 1000.0f + range * 0.01f},
        {juce::KeyPress::downKey, 1000.0f},
        {juce::KeyPress::pageUpKey, 1000.0f + range * 0.1f},
        {juce::KeyPress::pageDownKey, 1000.0f},
        {juce::KeyPress::endKey, 20000.0f},
        {juce::KeyPress::homeKey, 20.0f},
        {juce::KeyPress::leftKey, 20.0f}, // at the end already: no change
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_TRUE (w.knob.keyPressed (juce::KeyPress (c.key)));
        EXPECT_FLOAT_EQ (w.knob.getValue(), c.expected);
    }

    EXPECT_EQ (w.starts, 7);
    EXPECT_EQ (w.ends, 7);
    EXPECT_EQ (w.values.size(), 6u);
    EXPECT_FALSE (w.knob.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

// The outline shows only when the keyboard brought focus to the knob; a knob the mouse used looks
// as it always did, pixel for pixel.
TEST (RotaryKnob, FocusOutlineOnlyFromTheKeyboard)
{
    RotaryKnob knob ("AMOUNT", 0.0f, 1.0f, 0.3f);
    expectFocusOutlineOnlyFromTheKeyboard (
        knob, [&] { return renderComponent (knob, 2.0f); }, "knob-focus-outline", 200);
}
