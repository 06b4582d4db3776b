#pragma once

#include "controls/GlitchButtons.h"
#include "controls/RotaryKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VantorProcessor;

/**
    The MIDI menu of the window's knobs and switches, opened by the framework's popup-menu gesture
    (a right-click): the parameter's name, the controller bound to it ("CC 74", or "No CC"), "Learn
    MIDI CC" and "Forget CC". Learning waits for the next controller to arrive, which the processor
    then binds; while it waits the item is ticked (choosing it again stops the wait, as Esc does) and
    the control wears a pink frame. All six mode buttons are the one "Mode" parameter's.

    Message thread only.
*/
class MidiLearnMenus
{
public:
    explicit MidiLearnMenus (VantorProcessor& processor);
    ~MidiLearnMenus();

    /** The control opens the menu of this parameter (its index in the processor's list). */
    void attach (RotaryKnob& knob, int parameterIndex);
    void attach (GlitchModeButton& button, int parameterIndex);

    /** The menu of a parameter as it would open now. */
    juce::PopupMenu menuFor (int parameterIndex) const;

    /** What choosing an item of that menu does (0: nothing chosen), on the control it opened on. */
    void itemChosen (int parameterIndex, int itemId, juce::Component& control);

    /** Shows a menu at its control and calls chosen with the item's ID once it closes; replaceable,
        so that tests choose the items themselves. */
    std::function<void (juce::PopupMenu&, juce::Component&, std::function<void (int)> chosen)> showMenu;

    /** Esc: stops a learning that waits. True when one waited. */
    bool cancelLearning();

    /** The control whose learning waits, or null. */
    juce::Component* getWaitingControl() const noexcept { return waiting.getComponent(); }

    /** The editor's timer: once a learning has ended (bound, stopped, or another control's begun),
        the frame goes and the keyboard focus taken for Esc is given back. */
    void update();

    /** Paints the frame around the control that waits, over the editor's children. */
    void paintWaitingFrame (juce::Graphics& g, juce::Component& editor) const;

    enum ItemIds
    {
        learnItem = 1,
        forgetItem = 2
    };

    static constexpr const char* learnText = "Learn MIDI CC";
    static constexpr const char* forgetText = "Forget CC";

    /** "CC 74", or "No CC" for -1. */
    static juce::String controllerText (int controller);

private:
    void open (int parameterIndex, juce::Component& control);
    void endWait();

    VantorProcessor& processor;
    std::unique_ptr<juce::LookAndFeel> look;
    juce::Component::SafePointer<juce::Component> waiting; // the control whose learning waits
    int waitingParameter = -1;
    bool focusTaken = false; // the waiting control took the keyboard focus, for Esc

    JUCE_DECLARE_NON_COPYABLE (MidiLearnMenus)
};
