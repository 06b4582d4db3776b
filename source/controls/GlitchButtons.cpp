#include "GlitchButtons.h"

#include "ButtonAccessibility.h"
#include "ButtonLooks.h"

namespace
{
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour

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
    ButtonLooks::paintLatch (g, *this, accent, highlighted);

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
    return pressOnPressKey (key, [this] { press(); });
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
    // Drawn alike whether enabled or not.
    ButtonLooks::paintAction (g, *this, accent, highlighted, down, true);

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
    return pressOnPressKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> GlitchActionButton::createAccessibilityHandler()
{
    return createButtonHandler (*this, juce::AccessibilityRole::button);
}
