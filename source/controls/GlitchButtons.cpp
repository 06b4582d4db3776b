#include "GlitchButtons.h"

#include "ButtonAccessibility.h"

namespace
{
constexpr juce::uint32 modeOnBackground = 0xff220e3c;
constexpr juce::uint32 modeOffBackground = 0xff1a1230;
constexpr juce::uint32 modeOffBorder = 0xff664499;
constexpr juce::uint32 modeOffText = 0xffaa88cc;
constexpr juce::uint32 actionDown = 0xff2a0e48;
constexpr juce::uint32 actionHover = 0xff1e1038;
constexpr juce::uint32 actionIdle = 0xff18122e;
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour
constexpr float cornerSize = 5.0f;
constexpr float textHeight = 10.5f;

void paintBackground (juce::Graphics& g, const juce::Button& b, juce::Colour background)
{
    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) b.getWidth(), (float) b.getHeight(), cornerSize);
}

/** Border outline and centred bold text, shared by both buttons. */
void paintOutlineAndText (juce::Graphics& g, const juce::Button& b, juce::Colour border, juce::Colour text)
{
    const auto w = (float) b.getWidth();
    const auto h = (float) b.getHeight();
    g.setColour (border);
    g.drawRoundedRectangle (0.75f, 0.75f, w - 1.5f, h - 1.5f, cornerSize, 1.5f);
    g.setColour (text);
    g.setFont (juce::Font (textHeight, juce::Font::bold));
    g.drawText (b.getButtonText(), juce::Rectangle<int> (0, 0, (int) w, (int) h),
                juce::Justification::centred, true);
}
/** The outline that shows where the keyboard's focus is, inside the border. */
void paintFocusOutline (juce::Graphics& g, const juce::Button& b)
{
    g.setColour (juce::Colour (focusOutline));
    g.drawRoundedRectangle (b.getLocalBounds().toFloat().reduced (3.0f), 3.0f, 1.5f);
}

/** A button as screen readers see it (see ScreenReaderButtonHandler); a latching one with its
    state as value. Press (and toggle, for a latching one) act as a click does, at once. */
template <typename ButtonType>
std::unique_ptr<juce::AccessibilityHandler> createButtonHandler (ButtonType& b, juce::AccessibilityRole role)
{
    const auto latching = b.getClickingTogglesState();
    auto actions =
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&b] { b.press(); });

    if (latching)
        actions.addAction (juce::AccessibilityActionType::toggle, [&b] { b.press(); });

    auto interfaces = latching
                          ? juce::AccessibilityHandler::Interfaces{std::make_unique<ButtonStateValue> (b)}
                          : juce::AccessibilityHandler::Interfaces{};

    return std::make_unique<ScreenReaderButtonHandler> (b, role, std::move (actions), std::move (interfaces),
                                                        &juce::Button::getClickingTogglesState);
}
} // namespace

GlitchModeButton::GlitchModeButton (const juce::String& buttonText, juce::Colour accentColour)
    : KeyboardFocusOutline (buttonText)
    , accent (accentColour)
{
}

GlitchModeButton::~GlitchModeButton() = default;

void GlitchModeButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto on = getToggleState();
    auto background = juce::Colour (on ? modeOnBackground : modeOffBackground);
    auto border = on ? accent : juce::Colour (modeOffBorder);
    auto textColour = on ? accent : juce::Colour (modeOffText);

    if (highlighted)
    {
        background = background.brighter (0.25f);
        border = border.brighter (0.2f);
        textColour = textColour.brighter (0.3f);
    }

    paintBackground (g, *this, background);

    if (on)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 18));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f, 4.0f);
    }

    paintOutlineAndText (g, *this, border, textColour);

    if (showsFocusOutline())
        paintFocusOutline (g, *this);
}

void GlitchModeButton::press()
{
    // (The framework's triggerClick posts the click for later; a key or a screen reader's press
    // acts at once.)
    if (! isEnabled())
        return;

    if (getClickingTogglesState())
        setToggleState (! getToggleState(), juce::sendNotificationSync);
    else if (onClick)
        onClick();
}

bool GlitchModeButton::keyPressed (const juce::KeyPress& key)
{
    if (! isPressKey (key))
        return false; // every other key goes on to the host

    press();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> GlitchModeButton::createAccessibilityHandler()
{
    return createButtonHandler (*this, juce::AccessibilityRole::toggleButton);
}

void GlitchModeButton::mouseDown (const juce::MouseEvent& e)
{
    popupClick = e.mods.isPopupMenu() && onPopupMenu != nullptr;

    if (popupClick)
        onPopupMenu();
    else
        juce::Button::mouseDown (e);
}

void GlitchModeButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! popupClick)
        juce::Button::mouseDrag (e);
}

void GlitchModeButton::mouseUp (const juce::MouseEvent& e)
{
    if (! popupClick)
        juce::Button::mouseUp (e);
}

GlitchActionButton::GlitchActionButton (const juce::String& buttonText, juce::Colour accentColour)
    : KeyboardFocusOutline (buttonText)
    , accent (accentColour)
{
}

GlitchActionButton::~GlitchActionButton() = default;

void GlitchActionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto active = down || highlighted;
    const auto background = juce::Colour (down ? actionDown : highlighted ? actionHover : actionIdle);
    const auto border = active ? accent : accent.withAlpha ((juce::uint8) 140);
    const auto textColour = active ? accent : accent.withAlpha ((juce::uint8) 178);

    paintBackground (g, *this, background);
    paintOutlineAndText (g, *this, border, textColour);

    if (showsFocusOutline())
        paintFocusOutline (g, *this);
}

void GlitchActionButton::press()
{
    if (isEnabled() && onClick)
        onClick();
}

bool GlitchActionButton::keyPressed (const juce::KeyPress& key)
{
    if (! isPressKey (key))
        return false;

    press();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> GlitchActionButton::createAccessibilityHandler()
{
    return createButtonHandler (*this, juce::AccessibilityRole::button);
}
