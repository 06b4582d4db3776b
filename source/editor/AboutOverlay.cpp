/*
 * Draws the about card over the editor and handles the box that opens it. The overlay closes by
 * click, by key or by a screen reader's press, each of which hides it, and hiding drops its wish
 * for keyboard focus. Only the key path also calls onClosedByKey. The box does no work of its own:
 * a key or a screen reader's press ends in its onPress callback. The painted card and the spoken
 * description draw on the same text constants, so an edit there reaches both.
 */
#include "AboutOverlay.h"

namespace
{
constexpr int cardWidth = 360;
constexpr int cardHeight = 280;
constexpr juce::uint32 backdrop = 0x99000000;
constexpr juce::uint32 card = 0xff18122e;
constexpr juce::uint32 cardHeader = 0xff13082a;
constexpr juce::uint32 violet = 0xff9933ff;
constexpr juce::uint32 titleFirst = 0xffcc44ff;
constexpr juce::uint32 titleSecond = 0xffff2299;
constexpr juce::uint32 description = 0xff9966cc;
constexpr juce::uint32 factLabel = 0xffaa88cc;
constexpr juce::uint32 factValue = 0xffeeddff;
constexpr juce::uint32 featureLine = 0xff8a78b0;
constexpr juce::uint32 makerLine = 0xff9977bb;
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour

// The card's texts (painted, and read to screen readers).
constexpr const char* descriptionText = "Real-time glitch and stutter processor";
// cardText() reads every row, but paint() draws a fixed four. A fifth row needs that loop bound
// changed and the layout below moved, since it would start at y + 172 and cross the divider at y +
// 176.
constexpr const char* facts[][2] = {
    {"Version", "1.1.0"},
    {"Developer", "Torvessa"},
    {"Format", "VST3  /  Standalone"},
    {"Built with", "JUCE"},
};
constexpr const char* featureText = "Six glitch engines with XY pad and MIDI control.";
constexpr const char* makerText = "\xc2\xa9 2026 Torvessa"; // UTF-8
constexpr const char* hintText = "click anywhere to close";

// The final true lets text that is too wide for its box end in an ellipsis.
void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
           juce::Justification j = juce::Justification::left)
{
    g.drawText (s, juce::Rectangle<float> (x, y, w, h), j, true);
}
} // namespace

AboutOverlay::AboutOverlay()
{
    setTitle (juce::String ("About ") + TitleRuns::first + TitleRuns::second);
}

// Runs for every way of closing, as they all go through setVisible (false).
void AboutOverlay::visibilityChanged()
{
    // It takes the keys only while a key opened it (see the editor); a click leaves them to the host.
    if (! isVisible())
        setWantsKeyboardFocus (false);
}

void AboutOverlay::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

bool AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    // Other keys are left unhandled, so they can travel on to the parent components.
    if (! isPressKey (key) && key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    // Hidden before the callback, which therefore finds the overlay already closed and no longer
    // wanting the focus.
    setVisible (false);

    if (onClosedByKey)
        onClosedByKey();

    return true;
}

// The title comes first, then each fact as a short sentence, such as "Version: 1.1.0.", so that a
// screen reader pauses between them. The closing hint is painted only.
juce::String AboutOverlay::cardText()
{
    auto text = juce::String (TitleRuns::first) + TitleRuns::second + ". " + descriptionText + ".";

    for (const auto& fact : facts)
        text << " " << fact[0] << ": " << fact[1] << ".";

    return text + " " + featureText + " " + juce::String (juce::CharPointer_UTF8 (makerText)) + ".";
}

std::unique_ptr<juce::AccessibilityHandler> AboutOverlay::createAccessibilityHandler()
{
    // A dialog whose description is the card; pressing it closes it, as a click does.
    struct Handler final : juce::AccessibilityHandler
    {
        // The reference captured here stays valid because the component owns its accessibility
        // handler.
        explicit Handler (AboutOverlay& o)
            : juce::AccessibilityHandler (
                  o, juce::AccessibilityRole::dialogWindow,
                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                          [&o] { o.setVisible (false); }))
        {
        }

        juce::String getDescription() const override { return cardText(); }
    };

    return std::make_unique<Handler> (*this);
}

AboutBox::AboutBox()
{
    setTitle ("About");
    // Mouse clicks pass through to whatever lies beneath; this component answers keys and
    // accessibility actions only.
    setInterceptsMouseClicks (false, false);
}

void AboutBox::press()
{
    if (onPress)
        onPress();
}

void AboutBox::takeFocusBack()
{
    grabKeyboardFocusWithOutline();
}

void AboutBox::paint (juce::Graphics& g)
{
    // The box itself is the editor's; only the outline is this component's own.
    if (showsFocusOutline())
    {
        g.setColour (juce::Colour (focusOutline));
        // Inset by half the 1.5 pixel stroke, so that the whole line falls inside the component's
        // bounds.
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.75f), 3.0f, 1.5f);
    }
}

bool AboutBox::keyPressed (const juce::KeyPress& key)
{
    return pressOnPressKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> AboutBox::createAccessibilityHandler()
{
    return createPressableButtonHandler (*this, [this] { press(); });
}

void AboutOverlay::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (backdrop));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    // Integer division keeps the card on whole pixels: a width of 801 gives (801 - 360) / 2 = 220.
    // An overlay smaller than the card gives a negative origin, and the card is cut off on both
    // sides.
    const auto x0 = (getWidth() - cardWidth) / 2;
    const auto y0 = (getHeight() - cardHeight) / 2;
    const auto x = (float) x0;
    const auto y = (float) y0;
    const juce::Rectangle<float> cardArea (x, y, (float) cardWidth, (float) cardHeight);

    g.setColour (juce::Colour (card));
    g.fillRoundedRectangle (cardArea, 10.0f);
    g.setColour (juce::Colour (violet));
    g.drawRoundedRectangle (cardArea, 10.0f, 1.0f);

    g.setColour (juce::Colour (cardHeader));
    g.fillRoundedRectangle (x, y, (float) cardWidth, 44.0f, 10.0f);
    // Squares off the header's lower corners: the strip covers y0 + 24 to y0 + 44, the bottom of
    // the rounded shape, and leaves the top corners round.
    g.fillRect (juce::Rectangle<int> (x0, y0 + 24, cardWidth, 20));

    g.setColour (juce::Colour (violet).withAlpha ((juce::uint8) 128));
    g.fillRect (juce::Rectangle<float> (x, y + 44.0f, (float) cardWidth, 1.0f));

    const juce::Font titleFont (22.0f, juce::Font::bold);
    g.setFont (titleFont);
    g.setColour (juce::Colour (titleFirst));
    text (g, TitleRuns::first, x + 16.0f, y + 10.0f, 170.0f, 28.0f);
    // Measured with the font in use, so that the second part of the title starts where the first
    // ends, in its own colour.
    const auto firstWidth = (int) titleFont.getStringWidthFloat (TitleRuns::first);
    g.setColour (juce::Colour (titleSecond));
    text (g, TitleRuns::second, x + 16.0f + (float) firstWidth, y + 10.0f, 100.0f, 28.0f);

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (juce::Colour (description));
    text (g, descriptionText, x + 16.0f, y + 56.0f, 328.0f, 16.0f);

    // Labels start 16 from the card's left edge and values at 140. The value width of 360 - 156 =
    // 204 ends at 344, which leaves the same margin of 16 on the right.
    const auto infoRow = [&] (float rowY, const juce::String& label, const juce::String& value)
    {
        g.setFont (juce::Font (13.0f, juce::Font::plain));
        g.setColour (juce::Colour (factLabel));
        text (g, label, x + 16.0f, rowY, 120.0f, 18.0f);
        g.setColour (juce::Colour (factValue));
        text (g, value, x + 140.0f, rowY, (float) (cardWidth - 156), 18.0f);
    };

    // Rows start at 84, 106, 128 and 150; the last ends at 168, just above the divider at 176.
    for (int i = 0; i < 4; ++i)
        infoRow (y + 84.0f + 22.0f * (float) i, facts[i][0], facts[i][1]);

    g.setColour (juce::Colour (violet).withAlpha ((juce::uint8) 51));
    g.fillRect (juce::Rectangle<float> (x + 16.0f, y + 176.0f, 328.0f, 1.0f));

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.setColour (juce::Colour (featureLine));
    text (g, featureText, x + 16.0f, y + 184.0f, 328.0f, 16.0f);

    g.setColour (juce::Colour (violet).withAlpha ((juce::uint8) 51));
    g.fillRect (juce::Rectangle<float> (x + 16.0f, y + 208.0f, 328.0f, 1.0f));

    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.setColour (juce::Colour (makerLine));
    // The text holds a character outside ASCII, so it has to be decoded explicitly as UTF-8.
    text (g, juce::String (juce::CharPointer_UTF8 (makerText)), x + 16.0f, y + 216.0f, 328.0f, 16.0f);

    g.setColour (juce::Colour (makerLine).withAlpha (0.7f));
    text (g, hintText, x, y + 248.0f, (float) cardWidth, 16.0f, juce::Justification::centred);
}
