/*
 * Draws a rotary knob and turns mouse, key and screen reader input into a value between its
 * minimum and maximum. Mouse movement is worked out as an angle on a 270 degree sweep, and
 * setAngle() converts it back, while keys and screen readers give values directly; both end in
 * setValue(), which clamps, repaints and can notify the owner. Drags, key presses and screen
 * reader changes are enclosed by onDragStart and onDragEnd, so the owner can treat each as one
 * gesture. The value is the only stored position; painting derives its angles from it.
 */
#include "RotaryKnob.h"

namespace
{
constexpr juce::uint32 violet = 0xffaa44ff;
constexpr juce::uint32 pink = 0xffff44aa;
constexpr juce::uint32 tickAhead = 0xe62e1e58;
constexpr juce::uint32 bodyLight = 0xff3e1c78;
constexpr juce::uint32 bodyDark = 0xff0c0620;
constexpr juce::uint32 rimLight = 0xffddaaff;
constexpr juce::uint32 valueTextColour = 0xffeeccff;
constexpr juce::uint32 labelColour = 0xf2cc99ff;

constexpr int numTicks = 15;
constexpr float sweepDegrees = 270.0f;
// Angles run clockwise from the top, so the sweep goes from lower left through the top to lower
// right and leaves the gap at the bottom.
constexpr float startDegrees = -135.0f;
// The full sweep takes 270 / 2 = 135 pixels of dragging, or 270 / 2.5 = 108 wheel steps, whatever
// the value range.
constexpr float dragDegreesPerPixel = 2.0f;
constexpr float wheelStepDegrees = 2.5f;

// Replaces the alpha inside the constant. Colours whose own alpha matters, such as tickAhead and
// labelColour, are therefore passed to juce::Colour directly.
juce::Colour colour (juce::uint32 argb, int alpha = 255)
{
    return juce::Colour (argb).withAlpha ((juce::uint8) alpha);
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter);
}
} // namespace

// The initial value is stored as given, without the clamping of setValue(), so it has to lie
// within the range. No callback runs for it.
RotaryKnob::RotaryKnob (const juce::String& name, float minimum, float maximum, float initialValue)
    : knobName (name)
    , minValue (minimum)
    , maxValue (maximum)
    , value (initialValue)
{
    setSize (80, 100);
    setTitle (name);
}

RotaryKnob::~RotaryKnob()
{
    // A window closed mid-drag never sees the mouse-up; the owner still hears that the drag ended,
    // so that a host's automation gesture does not stay open.
    if (dragOpen && onDragEnd)
        onDragEnd();
}

// Clamps first and compares afterwards, so pushing against an end causes no repaint or callback:
// at 1 in a range of 0 to 1, a request for 1.2 changes nothing. An owner can pass false to show a
// value it already knows without being called back.
void RotaryKnob::setValue (float newValue, bool sendNotification)
{
    const auto clamped = newValue < minValue ? minValue : std::min (newValue, maxValue);

    if (clamped == value)
        return;

    value = clamped;
    valueChanged();

    if (sendNotification && onValueChange)
        onValueChange (value);
}

void RotaryKnob::valueChanged()
{
    repaint();

    // A screen reader reads the new value.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// Maps -135 to 135 degrees linearly onto the range. In a range of 0 to 10, an angle of 0 gives 135
// / 270 * 10 + 0 = 5. The angle is limited first, so overshoot stops at an end.
void RotaryKnob::setAngle (float degrees)
{
    const auto angle = juce::jlimit (startDegrees, -startDegrees, degrees);
    setValue ((angle - startDegrees) / sweepDegrees * (maxValue - minValue) + minValue);
}

// For changes that have no mouse-down and mouse-up of their own. Start and end are sent as a pair
// even if clamping leaves the value as it was.
void RotaryKnob::changeAsAGesture (float newValue)
{
    if (onDragStart)
        onDragStart();

    setValue (newValue);

    if (onDragEnd)
        onDragEnd();
}

// Arrow keys move by a hundredth of the range and page keys by a tenth: 0.48 and 4.8 in a range of
// -24 to 24. Steps beyond an end are clamped by setValue(). Keys that are handled return true even
// at an end, so they do not reach the host.
bool RotaryKnob::keyPressed (const juce::KeyPress& key)
{
    const auto range = maxValue - minValue;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        changeAsAGesture (value + range * 0.01f);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        changeAsAGesture (value - range * 0.01f);
    else if (code == juce::KeyPress::pageUpKey)
        changeAsAGesture (value + range * 0.1f);
    else if (code == juce::KeyPress::pageDownKey)
        changeAsAGesture (value - range * 0.1f);
    else if (code == juce::KeyPress::homeKey)
        changeAsAGesture (minValue);
    else if (code == juce::KeyPress::endKey)
        changeAsAGesture (maxValue);
    else
        return false; // every other key goes on to the host

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> RotaryKnob::createAccessibilityHandler()
{
    // The knob's value as a screen reader reads and sets it: the value text it draws, its range,
    // and a change made as a gesture, as a hand would.
    struct Value final : juce::AccessibilityValueInterface
    {
        explicit Value (RotaryKnob& k)
            : knob (k)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.value; }
        juce::String getCurrentValueAsString() const override { return knob.getValueText(); }
        void setValue (double newValue) override { knob.changeAsAGesture ((float) newValue); }
        void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }

        AccessibleValueRange getRange() const override
        {
            // The step size equals that of the arrow keys, one hundredth of the range.
            return {{knob.minValue, knob.maxValue}, (knob.maxValue - knob.minValue) * 0.01};
        }

        RotaryKnob& knob;
    };

    // The tooltip is its help text.
    struct Handler final : juce::AccessibilityHandler
    {
        explicit Handler (RotaryKnob& k)
            : juce::AccessibilityHandler (k, juce::AccessibilityRole::slider, {},
                                          {std::make_unique<Value> (k)})
            , knob (k)
        {
        }

        juce::String getHelp() const override { return knob.getTooltip(); }

        RotaryKnob& knob;
    };

    return std::make_unique<Handler> (*this);
}

// The owner's function takes precedence; the guess from the knob's name is the fallback. Both the
// drawing and the screen reader use this text.
juce::String RotaryKnob::getValueText() const
{
    return textFromValueFunction ? textFromValueFunction (value) : formatValue (knobName, value);
}

// Picks the unit from words in the name, ignoring case. The first match wins, so the order
// matters: a name with both LFO and DEPTH reads as Hz, not as a percentage.
juce::String RotaryKnob::formatValue (const juce::String& name, float v)
{
    const auto upper = name.toUpperCase();
    const auto has = [&upper] (const char* word) { return upper.contains (word); };
    const auto percent = [v] { return juce::String (v * 100.0f, 0) + "%"; };

    if (has ("RATE") || has ("LFO"))
        return juce::String (v, 2) + " Hz";

    if (has ("PITCH"))
        return juce::String (v, 1) + " st";

    if (has ("MASTER"))
        return juce::String (v, 1) + " dB";

    if (has ("CRUSH") || has ("DEPTH") || has ("DRY"))
        return percent();

    if (has ("TIME"))
        return juce::String (v, 0) + " ms";

    if (has ("MIX") || has ("FEEDBACK") || has ("SPRAY"))
        return percent();

    // PAN and ROOT must be the whole name, because as parts they would also match longer words, as
    // "PAN" does in "EXPAND".
    if (upper == "PAN")
    {
        // Values within 0.02 of the middle read as centre, so a tiny offset does not show as left
        // or right.
        if (std::abs (v) < 0.02f)
            return "C";

        // The letter gives the side, so the left value is negated to drop its minus sign.
        return v < 0.0f ? "L" + juce::String (-v * 100.0f, 0) : "R" + juce::String (v * 100.0f, 0);
    }

    if (upper == "ROOT")
    {
        static const char* const noteNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                "F#", "G",  "G#", "A",  "A#", "B"};
        // The limits keep the remainder a valid index into the twelve names. The fraction is cut
        // off, so 60.9 counts as 60.
        const auto n = juce::jlimit (0, 127, (int) v);
        // 60 gives index 0 and 60 / 12 - 1 = 4, so "C4"; the ends of the range are "C-1" and "G9".
        return juce::String (noteNames[n % 12]) + juce::String (n / 12 - 1);
    }

    return juce::String (v, 0);
}

void RotaryKnob::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void RotaryKnob::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// popupClick is kept until the next press, so the drag and release that follow a menu click
// neither turn the knob nor end a gesture that was never started. Without an onPopupMenu callback,
// a popup click drags like an ordinary one.
void RotaryKnob::mouseDown (const juce::MouseEvent& e)
{
    popupClick = e.mods.isPopupMenu() && onPopupMenu != nullptr;

    if (popupClick)
    {
        onPopupMenu();
        return;
    }

    lastMousePosition = e.getPosition();
    // Marks the gesture as open for the destructor, which sends the missing end if the knob goes
    // away during the drag.
    dragOpen = true;

    if (onDragStart)
        onDragStart();
}

void RotaryKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (popupClick)
        return;

    // Each step is relative to the previous event, so moving back after passing an end turns the
    // knob back at once.
    setAngle (angleDegrees() + dragDegreesPerPixel * (float) (lastMousePosition.y - e.getPosition().y));
    lastMousePosition = e.getPosition();
}

void RotaryKnob::mouseUp (const juce::MouseEvent&)
{
    if (popupClick)
        return;

    // Cleared before the callback, so the destructor does not report the same end again.
    dragOpen = false;

    if (onDragEnd)
        onDragEnd();
}

// The size of the wheel movement is ignored and its direction alone counts, so a fast scroll moves
// further through more events, not bigger steps.
void RotaryKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    setAngle (angleDegrees() + (wheel.deltaY > 0.0f ? wheelStepDegrees : -wheelStepDegrees));
}

// Paints from back to front, so the order of the blocks decides what covers what. At the initial
// 80 by 100 the centre is (40, 45) and the radius 0.32 * 80 = 25.6; the centre sits above the
// middle.
void RotaryKnob::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cx = 0.5f * w;
    const auto cy = 0.45f * h;
    const auto r = 0.32f * std::min (w, h);
    const juce::Point<float> centre (cx, cy);
    const auto norm = normalised();
    const auto pointAt = [&] (float degrees, float distance)
    { return centre.getPointOnCircumference (distance, juce::degreesToRadians (degrees)); };

    // Tick dots: passed, current, ahead.
    const auto current = (int) (juce::jlimit (0.0f, 1.0f, norm) * (float) (numTicks - 1) + 0.5f);

    for (int i = 0; i < numTicks; ++i)
    {
        // Fifteen dots have fourteen gaps, so the first and last sit exactly on the ends of the
        // sweep, about 19.3 degrees apart.
        const auto p = pointAt (startDegrees + (float) i * sweepDegrees / (float) (numTicks - 1), r + 11.0f);

        if (i < current)
        {
            g.setColour (colour (violet, hovered ? 217 : 166));
            fillCircle (g, p, 3.3f);
        }
        else if (i == current)
        {
            g.setColour (colour (pink, 64));
            fillCircle (g, p, 11.0f);
            g.setColour (juce::Colour (pink));
            fillCircle (g, p, 4.4f);
        }
        else
        {
            g.setColour (juce::Colour (tickAhead));
            fillCircle (g, p, 2.86f);
        }
    }

    // Drop shadow, body, lower shade, specular highlight.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
    // Offset to the right and down and drawn before the body, so just a crescent of it remains
    // visible.
    g.fillEllipse (cx - r + 2.0f, cy - r + 2.5f, 2.0f * r, 2.0f * r);

    const juce::Rectangle<float> body (cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setGradientFill (juce::ColourGradient (juce::Colour (bodyLight), cx - 0.35f * r, cy - 0.4f * r,
                                             juce::Colour (bodyDark), cx + 0.6f * r, cy + 0.7f * r, true));
    g.fillEllipse (body);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), cx, cy - 0.2f * r,
                                             juce::Colour (0x80000000), cx, cy + r, false));
    g.fillEllipse (body);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x2effffff), cx - 0.28f * r, cy - 0.5f * r,
                                             juce::Colour (0x00ffffff), cx + 0.05f * r, cy - 0.05f * r,
                                             true));
    g.fillEllipse (cx - 0.72f * r, cy - 0.88f * r, 0.95f * r, 0.72f * r);

    // Rim and the light along its left side.
    g.setColour (colour (violet, 56));
    g.drawEllipse (body, 1.5f);

    const juce::PathStrokeType thinStroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Path rimArc;
    // Measured clockwise from the top, 200 to 340 degrees is the left side, centred on 270.
    rimArc.addCentredArc (cx, cy, r, r, 0.0f, juce::degreesToRadians (200.0f),
                          juce::degreesToRadians (340.0f), true);
    g.setColour (colour (rimLight, 64));
    g.strokePath (rimArc, thinStroke);

    if (hovered)
    {
        g.setColour (colour (violet, 56));
        // The ring covers r + 2.25 to r + 4.75, which keeps it between the rim and the halo of the
        // current dot, whose inner edge is at r + 5.5.
        g.drawEllipse (cx - r - 3.5f, cy - r - 3.5f, 2.0f * r + 7.0f, 2.0f * r + 7.0f, 2.5f);
    }

    // Value arc, pointer and cap.
    const auto valueDegrees = startDegrees + sweepDegrees * norm;

    // With an empty clip nothing could show, so building and stroking the arc is skipped.
    if (! g.getClipBounds().isEmpty())
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, r - 4.0f, r - 4.0f, 0.0f, juce::degreesToRadians (startDegrees),
                           juce::degreesToRadians (valueDegrees), true);
        g.setColour (colour (violet, 140));
        g.strokePath (arc,
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (juce::Colour (pink));
    // Stops 10 short of the rim, inside the value arc at r - 4, so the two do not touch.
    g.drawLine (juce::Line<float> (centre, pointAt (valueDegrees, r - 10.0f)), 2.0f);

    g.setColour (juce::Colour (violet));
    fillCircle (g, centre, 6.0f);
    g.setColour (colour (pink, 140));
    fillCircle (g, centre, 3.0f);

    // Value text and name label.
    g.setColour (juce::Colour (valueTextColour));
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    // Drawn after the pointer and cap because it lies over them: with the centre at y = 45 the
    // text box runs from 35 to 51.
    g.drawText (getValueText(), juce::Rectangle<int> (0, (int) (cy - 10.0f), (int) w, 16),
                juce::Justification::centred, true);

    g.setColour (juce::Colour (labelColour));
    // Takes the font set for the value text and changes its height alone, so the label is bold too
    // and depends on that earlier setFont().
    g.setFont (g.getCurrentFont().withHeight (9.5f));
    g.drawText (knobName, juce::Rectangle<int> (0, 4, (int) w, 12), juce::Justification::centred, true);

    // The focus outline, when the keyboard brought focus here (never for the mouse).
    if (showsFocusOutline())
    {
        g.setColour (colour (rimLight, 200));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 6.0f, 1.5f);
    }
}
