/*
 * Holds one clamped (x, y) position and turns mouse events, arrow keys and screen-reader edits
 * into changes of it, painted as a glowing cursor over a grid. The mouse goes through moveTo, keys
 * and screen readers through moveAsAGesture, and the owner's mirrored values through setPosition,
 * which stays silent so that they do not echo back. Each route stores the new coordinates first
 * and then calls positionChanged, which repaints and notifies the accessibility handlers. The two
 * axis sliders keep no value of their own: their handlers read and write the pad through a
 * reference.
 */
#include "GlitchXYPad.h"

#include "DisplayPainting.h"

namespace
{
// Colours are 0xAARRGGBB, the first byte being opacity: grid at 0xe6 is about 90 % opaque,
// levelColumn at 0x1a about 10 %.
constexpr juce::uint32 backgroundTop = 0xff130e28;
constexpr juce::uint32 backgroundBottom = 0xff0a0818;
constexpr juce::uint32 grid = 0xe62a1a50;
constexpr juce::uint32 diagonal = 0x803a1a6a;
constexpr juce::uint32 crossHair = 0x389933ff;
constexpr juce::uint32 levelColumn = 0x1a9933ff;
// The alpha byte here has no effect, as paint replaces it for each glow disc.
constexpr juce::uint32 glowRgb = 0xff9933ff;
constexpr juce::uint32 ring = 0x669933ff;
constexpr juce::uint32 cursorDot = 0xffff2299;
constexpr juce::uint32 cursorCore = 0xffffbbdd;
constexpr juce::uint32 border = 0x739933ff;
constexpr juce::uint32 axisLabel = 0xf2aa88cc;
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour
constexpr float cornerSize = 8.0f;
// Also the step the axis sliders announce to screen readers, so a change here alters both.
constexpr float keyStep = 0.01f; // of the travel, per arrow key

// fillEllipse wants a bounding box: centre (50, 50) with radius 5 becomes 45, 45, 10, 10.
void fillCircle (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
} // namespace

GlitchXYPad::GlitchXYPad()
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setTitle ("XY pad");

    for (auto axis : {Axis::x, Axis::y})
    {
        // x sits at index 0 and y at 1, the order getAxisSlider relies on. Both must exist before
        // the pad is resized or moved, since resized and positionChanged use them without a null
        // check.
        auto& slider = axisSliders[axis == Axis::x ? 0u : 1u];
        slider = std::make_unique<AxisSlider> (*this, axis);
        addAndMakeVisible (*slider);
    }

    // The two sliders are the pad's own for screen readers; the keyboard stops at the pad once,
    // and only when Tab brings it there.
    setFocusContainerType (FocusContainerType::focusContainer);
}

GlitchXYPad::~GlitchXYPad() = default;

GlitchXYPad::AxisSlider::AxisSlider (GlitchXYPad& p, Axis a)
    : pad (p)
    , axis (a)
{
    // Each slider covers the whole pad, so it would otherwise take the clicks meant for mouseDown
    // and mouseDrag.
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> GlitchXYPad::AxisSlider::createAccessibilityHandler()
{
    // The axis's position (0..1) with its value text; a screen reader's change is a gesture.
    struct Value final : juce::AccessibilityValueInterface
    {
        explicit Value (AxisSlider& s)
            : slider (s)
        {
        }

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return slider.pad.get (slider.axis); }
        juce::String getCurrentValueAsString() const override
        {
            return slider.pad.getValueText (slider.axis);
        }
        void setValue (double newValue) override
        {
            // No range check is needed here, because moveAsAGesture clamps.
            slider.pad.moveAsAGesture (slider.axis, (float) newValue);
        }
        void setValueAsString (const juce::String& text) override { setValue (text.getDoubleValue()); }
        AccessibleValueRange getRange() const override { return {{0.0, 1.0}, keyStep}; }

        AxisSlider& slider;
    };

    struct Handler final : juce::AccessibilityHandler
    {
        explicit Handler (AxisSlider& s)
            : juce::AccessibilityHandler (s, juce::AccessibilityRole::slider, {},
                                          {std::make_unique<Value> (s)})
            , slider (s)
        {
        }

        juce::String getTitle() const override
        {
            // Read from the pad at each call, so a title set after construction is picked up.
            return slider.axis == Axis::x ? slider.pad.xTitle : slider.pad.yTitle;
        }

        AxisSlider& slider;
    };

    return std::make_unique<Handler> (*this);
}

std::unique_ptr<juce::AccessibilityHandler> GlitchXYPad::createAccessibilityHandler()
{
    // A group of the two sliders, whose value reads both.
    struct Value final : juce::AccessibilityTextValueInterface
    {
        explicit Value (const GlitchXYPad& p)
            : pad (p)
        {
        }

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            // With the default titles, no text callbacks and the starting position, this reads
            // "RATE 9%, AMOUNT 0%".
            return pad.xTitle + " " + pad.getValueText (Axis::x) + ", " + pad.yTitle + " " +
                   pad.getValueText (Axis::y);
        }
        void setValueAsString (const juce::String&) override {}

        const GlitchXYPad& pad;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::group, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces{std::make_unique<Value> (*this)});
}

juce::String GlitchXYPad::getValueText (Axis axis) const
{
    const auto v = get (axis);
    const auto& text = axis == Axis::x ? textFromX : textFromY;
    // Calling an empty std::function throws, hence the fallback to percent: 0.25 reads "25%".
    return text ? text (v) : juce::String (v * 100.0f, 0) + "%";
}

void GlitchXYPad::moveAsAGesture (Axis axis, float newValue)
{
    if (onGestureStart)
        onGestureStart (axis);

    auto& coordinate = axis == Axis::x ? x : y;
    const auto clamped = juce::jlimit (0.0f, 1.0f, newValue);

    // Compared after clamping, so a push against the end of the travel reports no move: from 1.0,
    // a right key asks for 1.01, which clamps back to 1.0.
    if (clamped != coordinate)
    {
        coordinate = clamped;
        positionChanged();

        if (onPositionChange)
            onPositionChange (x, y);
    }

    // Sent even when nothing moved, so each start has its matching end.
    if (onGestureEnd)
        onGestureEnd (axis);
}

// Call this only after x and y are stored, since the handlers read them back through the pad. Both
// sliders are notified even if one axis moved.
void GlitchXYPad::positionChanged()
{
    repaint();

    // A screen reader reads the new values.
    for (auto* c :
         {static_cast<juce::Component*> (this), static_cast<juce::Component*> (axisSliders[0].get()),
          static_cast<juce::Component*> (axisSliders[1].get())})
        if (auto* handler = c->getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

bool GlitchXYPad::keyPressed (const juce::KeyPress& key)
{
    // The key code leaves out modifiers, so Shift with an arrow moves the pad too. An arrow counts
    // as used even at the end of the travel.
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::rightKey)
        moveAsAGesture (Axis::x, x + keyStep);
    else if (code == juce::KeyPress::leftKey)
        moveAsAGesture (Axis::x, x - keyStep);
    else if (code == juce::KeyPress::upKey)
        moveAsAGesture (Axis::y, y + keyStep);
    else if (code == juce::KeyPress::downKey)
        moveAsAGesture (Axis::y, y - keyStep);
    else
        return false; // every other key goes on to the host

    return true;
}

void GlitchXYPad::resized()
{
    for (auto& slider : axisSliders)
        slider->setBounds (getLocalBounds());
}

void GlitchXYPad::setPosition (float newX, float newY)
{
    // Clamping comes before the comparison, so a repeated out-of-range value also counts as a
    // still pad.
    const auto clampedX = juce::jlimit (0.0f, 1.0f, newX);
    const auto clampedY = juce::jlimit (0.0f, 1.0f, newY);

    // The editor mirrors the position on every tick; a still pad costs no repaint.
    if (clampedX == x && clampedY == y)
        return;

    x = clampedX;
    y = clampedY;
    positionChanged();
}

void GlitchXYPad::mouseDown (const juce::MouseEvent& e)
{
    moveTo (e);
}

void GlitchXYPad::mouseDrag (const juce::MouseEvent& e)
{
    moveTo (e);
}

void GlitchXYPad::moveTo (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    x = juce::jlimit (0.0f, 1.0f, (float) p.x / (float) getWidth());
    // Screen y grows downwards, so it is flipped: 50 pixels from the top of a 200-pixel pad gives
    // 0.75. A drag may leave the pad, and the clamp then holds the position at the edge.
    y = juce::jlimit (0.0f, 1.0f, 1.0f - (float) p.y / (float) getHeight());
    positionChanged();

    // Unlike moveAsAGesture, this reports even when the event left the position unchanged.
    if (onPositionChange)
        onPositionChange (x, y);
}

void GlitchXYPad::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cx = x * w;
    const auto cy = (1.0f - y) * h;

    // Background and grid: the same whatever the position.
    staticLayers.paint (g, getWidth(), getHeight(), cornerSize,
                        [w, h] (juce::Graphics& layers)
                        {
                            // Only what follows from the size belongs in this lambda: its result
                            // is kept between repaints, so a cursor drawn here could go stale.
                            DisplayPainting::fillGradientBackground (layers, w, h, backgroundTop,
                                                                     backgroundBottom, cornerSize);

                            // 6 × 6 grid.
                            layers.setColour (juce::Colour (grid));

                            for (int i = 1; i <= 5; ++i)
                            {
                                // Skips lines whose length, h - 4, would be zero or less.
                                // Positions are cut to whole pixels: a width of 200 puts the lines
                                // at 33, 66, 100, 133 and 166.
                                if (h - 2.0f > 2.0f)
                                    layers.fillRect (juce::Rectangle<float> (
                                        (float) (int) ((float) i * w / 6.0f), 2.0f, 1.0f, h - 4.0f));

                                if (w - 2.0f > 2.0f)
                                    layers.fillRect (juce::Rectangle<float> (
                                        2.0f, (float) (int) ((float) i * h / 6.0f), w - 4.0f, 1.0f));
                            }
                        });

    // The diagonals are painted every time: their anti-aliased edges land a shade differently
    // where the pad sits at another device offset than the kept layers' origin.
    g.setColour (juce::Colour (diagonal));
    // The long diagonal marks x equal to y; the two shorter ones mark y = x + 0.5 and y = x - 0.5.
    g.drawLine (0.0f, h, w, 0.0f, 1.0f);
    g.drawLine (0.0f, h * 0.5f, w * 0.5f, 0.0f, 1.0f);
    g.drawLine (w * 0.5f, h, w, h * 0.5f, 1.0f);

    g.setColour (juce::Colour (crossHair));
    g.drawLine (cx, 2.0f, cx, h - 2.0f, 1.0f);
    g.drawLine (2.0f, cy, w - 2.0f, cy, 1.0f);

    // The column reaches from the cursor to the bottom edge, y * h pixels; at 0.02 that is 4
    // pixels of 200, and up to there it is left out.
    if (y > 0.02f)
    {
        g.setColour (juce::Colour (levelColumn));
        g.fillRect (juce::Rectangle<float> (cx - 1.5f, cy, 3.0f, h - cy));
    }

    // The discs shrink from radius 34 at 12 % opacity to radius 13 at 3 %. They overlap, so the
    // glow builds up to about 27 % at the centre.
    for (int n = 4; n >= 1; --n)
    {
        g.setColour (juce::Colour (glowRgb).withAlpha ((float) n * 0.03f));
        fillCircle (g, cx, cy, 7.0f * (float) n + 6.0f);
    }

    g.setColour (juce::Colour (ring));
    g.drawEllipse (cx - 11.0f, cy - 11.0f, 22.0f, 22.0f, 1.2f);

    g.setColour (juce::Colour (cursorDot));
    fillCircle (g, cx, cy, 5.0f);
    g.setColour (juce::Colour (cursorCore));
    fillCircle (g, cx, cy, 2.5f);

    g.setColour (juce::Colour (border));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, cornerSize, 1.2f);

    g.setColour (juce::Colour (axisLabel));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    // The arrows are multi-byte UTF-8, which juce::String must be told through CharPointer_UTF8.
    // These captions are fixed: xTitle and yTitle do not change them.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("RATE \xe2\x86\x92")),
                juce::Rectangle<int> (4, (int) (h - 14.0f), 56, 12), juce::Justification::centredLeft, true);
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x91 AMOUNT")),
                juce::Rectangle<int> (4, 4, 60, 12), juce::Justification::centredLeft, true);

    // The focus outline, when the keyboard brought focus here (never for the mouse).
    if (showsFocusOutline())
    {
        g.setColour (juce::Colour (focusOutline));
        // The corner radius shrinks with the 3-pixel inset, from 8 to 5, so the outline's curves
        // follow the border's.
        g.drawRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, cornerSize - 3.0f, 1.5f);
    }
}
