/*
 * Ties each attached control's popup gesture to the processor's MIDI learning: open builds the
 * parameter's menu, showMenu puts it up without blocking, and the chosen ID comes back later to
 * itemChosen. The processor decides which parameter is learning; the waiting control, its
 * parameter and the borrowed focus are kept here only to show that state. The two can drift apart
 * when a controller arrives, so update has to be called regularly to notice that the wait is over.
 */
#include "MidiLearnMenus.h"

#include "controls/MenuLook.h"
#include "processor/VantorProcessor.h"

namespace
{
constexpr juce::uint32 waitingFrameColour = 0xffff44aa; // the accent pink
constexpr float waitingFrameThickness = 1.5f;
constexpr float waitingFrameCorner = 5.0f;
constexpr int noController = -1;
} // namespace

MidiLearnMenus::MidiLearnMenus (VantorProcessor& p)
    : processor (p)
{
    // The default way to show a menu; whoever assigns showMenu afterwards replaces it whole, the
    // look included.
    showMenu = [this] (juce::PopupMenu& menu, juce::Component& control, std::function<void (int)> chosen)
    {
        // Made for the first menu and kept as a member, because the menu still draws with it after
        // this function has returned.
        if (look == nullptr)
            look = std::make_unique<MenuLook>();

        menu.setLookAndFeel (look.get());
        menu.showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (&control).withDeletionCheck (control),
            std::move (chosen));
    };
}

MidiLearnMenus::~MidiLearnMenus()
{
    // A learning begun from a window that closes waits no longer: nothing would show it.
    if (waitingParameter >= 0 && processor.getParameterLearning() == waitingParameter)
        processor.cancelMidiLearning();
}

void MidiLearnMenus::attach (RotaryKnob& knob, int parameterIndex)
{
    // The knob holds this callback itself, so the reference to it stays good as long as the
    // callback exists.
    knob.onPopupMenu = [this, &knob, parameterIndex] { open (parameterIndex, knob); };
}

void MidiLearnMenus::attach (GlitchModeButton& button, int parameterIndex)
{
    button.onPopupMenu = [this, &button, parameterIndex] { open (parameterIndex, button); };
}

juce::String MidiLearnMenus::controllerText (int controller)
{
    return controller >= 0 ? "CC " + juce::String (controller) : juce::String ("No CC");
}

juce::PopupMenu MidiLearnMenus::menuFor (int parameterIndex) const
{
    juce::PopupMenu menu;

    // An empty menu is the sign open takes to show nothing.
    if (! VantorProcessor::canLearnController (parameterIndex))
        return menu;

    const auto controller = processor.getMidiController (parameterIndex);
    menu.addSectionHeader (parameterTable[(size_t) parameterIndex].name);
    menu.addItem (juce::PopupMenu::Item (controllerText (controller)).setEnabled (false));
    menu.addSeparator();
    menu.addItem (learnItem, learnText, true, processor.getParameterLearning() == parameterIndex);
    menu.addItem (forgetItem, forgetText, controller != noController);
    return menu;
}

void MidiLearnMenus::open (int parameterIndex, juce::Component& control)
{
    auto menu = menuFor (parameterIndex);

    if (menu.getNumItems() == 0 || ! showMenu)
        return;

    // The answer arrives after this function has returned, by which time the control may have been
    // deleted.
    juce::Component::SafePointer<juce::Component> safe (&control);
    showMenu (menu, control,
              [this, safe, parameterIndex] (int itemId)
              {
                  // A control that is gone took its window, and this, with it.
                  if (safe != nullptr)
                      itemChosen (parameterIndex, itemId, *safe);
              });
}

void MidiLearnMenus::itemChosen (int parameterIndex, int itemId, juce::Component& control)
{
    if (itemId == forgetItem)
    {
        processor.forgetMidiController (parameterIndex);
        return;
    }

    // A menu dismissed without a choice gives 0 and ends here.
    if (itemId != learnItem)
        return;

    // Chosen again while it waits: the wait ends.
    if (processor.getParameterLearning() == parameterIndex)
    {
        processor.cancelMidiLearning();
        update();
        return;
    }

    // Must come before waiting is overwritten: if knob A waits and Learn is chosen on knob B, this
    // gives back A's focus and clears its frame while A is still known.
    endWait();
    processor.learnMidiController (parameterIndex);
    waiting = &control;
    waitingParameter = parameterIndex;
    control.repaint();

    // Esc reaches the editor from the focused control; a control without the focus takes it (no
    // outline shows for focus given this way) and gives it back when the wait ends.
    if (control.getWantsKeyboardFocus() && ! control.hasKeyboardFocus (true) && control.isShowing())
    {
        control.grabKeyboardFocus();
        // Asked again because the grab can fail; endWait gives back only focus that was really
        // taken.
        focusTaken = control.hasKeyboardFocus (true);
    }

    if (auto* editor = control.getParentComponent())
        editor->repaint();
}

bool MidiLearnMenus::cancelLearning()
{
    if (processor.getParameterLearning() < 0)
        return false;

    processor.cancelMidiLearning();
    update();
    return true;
}

void MidiLearnMenus::update()
{
    // With parameter 5 waiting, a processor that reports -1 or 7 has moved on, so the frame goes.
    if (waiting != nullptr && processor.getParameterLearning() != waitingParameter)
        endWait();
}

void MidiLearnMenus::endWait()
{
    if (auto* control = waiting.getComponent())
    {
        // If the user has since moved the focus elsewhere, it stays there.
        if (focusTaken && control->hasKeyboardFocus (true))
            control->giveAwayKeyboardFocus();

        if (auto* editor = control->getParentComponent())
            editor->repaint();
    }

    // Cleared even when the control was deleted, so no stale parameter is left to compare.
    waiting = nullptr;
    waitingParameter = -1;
    focusTaken = false;
}

void MidiLearnMenus::paintWaitingFrame (juce::Graphics& g, juce::Component& editor) const
{
    auto* control = waiting.getComponent();

    if (control == nullptr || control->getParentComponent() != &editor)
        return;

    // The control's bounds as the editor shows them (the children are scaled with the window).
    const auto area = editor.getLocalArea (control, control->getLocalBounds().toFloat());
    g.setColour (juce::Colour (waitingFrameColour));
    // Inset by half the stroke, 0.75, so the whole line falls inside the control's bounds.
    g.drawRoundedRectangle (area.reduced (waitingFrameThickness * 0.5f), waitingFrameCorner,
                            waitingFrameThickness);
}
