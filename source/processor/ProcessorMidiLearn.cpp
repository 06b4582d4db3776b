#include "VantorProcessor.h"

//==============================================================================
// Audio thread.

void VantorProcessor::playController (int controller, int value) noexcept
{
    const auto parameter = midiLearn.parameterPlayedBy (controller);

    if (parameter < 0)
        return;

    const auto& info = parameterTable[(size_t) parameter];
    auto& slot = blockSlots[(size_t) info.slot];

    // Controllers 1, 7 and 74 on amount, dry/wet and rate set the slot for this block alone; the
    // next block reads the parameter again.
    if (playsForOneBlock (controller, parameter))
    {
        slot = plainFromTravel (info, (float) value / 127.0f);
        return;
    }

    // A learned one plays from this block on and goes to the message thread, which assigns the
    // parameter; the block snapshots hold the value until it has.
    slot = valueFromController (info, value);
    midiLearn.send (parameter, slot);
}

//==============================================================================
// Message thread.

void VantorProcessor::learnMidiController (int parameterIndex)
{
    if (! canLearnController (parameterIndex))
        return;

    midiLearn.beginLearning (parameterIndex);
    updateControllerTimer();
}

void VantorProcessor::cancelMidiLearning()
{
    midiLearn.cancelLearning();
    updateControllerTimer();
}

void VantorProcessor::bindMidiController (int controller, int parameterIndex)
{
    if (controller < 0 || controller >= MidiLearn::numControllers || ! canLearnController (parameterIndex))
        return;

    midiLearn.bind (controller, parameterIndex);
    midiMapChanged();
}

void VantorProcessor::forgetMidiController (int parameterIndex)
{
    if (midiLearn.controllerOf (parameterIndex) < 0)
        return;

    midiLearn.forget (parameterIndex);
    midiMapChanged();
}

void VantorProcessor::midiMapChanged()
{
    updateControllerTimer();

    // The map is saved with the state: the host marks the project changed.
    updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void VantorProcessor::handleLearnedControllers (juce::uint32 nowMs)
{
    if (const auto parameter = midiLearn.learningParameter(); parameter >= 0)
    {
        if (const auto controller = midiLearn.takeHeardController(); controller >= 0)
        {
            midiLearn.cancelLearning();
            midiLearn.bind (controller, parameter);
            midiMapChanged();
        }
    }

    midiLearn.takeValues (
        [this, nowMs] (int parameter, float value)
        {
            const auto p = (size_t) parameter;
            const auto slot = parameterTable[p].slot;
            auto* hostParameter = getSlotParameter (slot);

            if (hostParameter == nullptr)
                return;

            if (! controllerGestureOpen[p])
            {
                hostParameter->beginChangeGesture();
                controllerGestureOpen[p] = true;
            }

            writeSlot (slot, value);
            controllerMovedAt[p] = nowMs;
        });

    // A gesture lasts while the controller moves, as a hand's does while it holds a knob.
    for (size_t p = 0; p < controllerGestureOpen.size(); ++p)
    {
        if (controllerGestureOpen[p] && nowMs - controllerMovedAt[p] >= gestureRestMilliseconds)
        {
            controllerGestureOpen[p] = false;

            if (auto* hostParameter = getSlotParameter (parameterTable[p].slot))
                hostParameter->endChangeGesture();
        }
    }

    // Stopped only once nothing has been left to do for a while: a block that read the map before
    // its last learned binding went may still hand over a value.
    if (controllersNeedTheTimer())
        controllersBusyAt = nowMs;
    else if (nowMs - controllersBusyAt >= controllerRestMilliseconds)
        controllerTimer.stopTimer();
}

void VantorProcessor::closeControllerGestures()
{
    for (size_t p = 0; p < controllerGestureOpen.size(); ++p)
    {
        if (! controllerGestureOpen[p])
            continue;

        controllerGestureOpen[p] = false;

        if (auto* hostParameter = getSlotParameter (parameterTable[p].slot))
            hostParameter->endChangeGesture();
    }
}

bool VantorProcessor::controllersNeedTheTimer() const noexcept
{
    auto gestureOpen = false;

    for (const auto open : controllerGestureOpen)
        gestureOpen = gestureOpen || open;

    return midiLearn.learningParameter() >= 0 || midiLearn.hasLearnedBindings() ||
           midiLearn.hasValuesToTake() || gestureOpen;
}

void VantorProcessor::updateControllerTimer()
{
    // Started here when there is something to hand over: a learning, a learned binding, a value, an
    // open gesture. Without a message loop (the renderer) it never fires, and the blocks hold the
    // learned values all the same.
    if (! controllersNeedTheTimer())
        return;

    controllersBusyAt = juce::Time::getMillisecondCounter();

    if (! controllerTimer.isTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        controllerTimer.startTimer (controllerTimerMilliseconds);
}
