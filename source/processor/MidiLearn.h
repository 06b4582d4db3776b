#pragma once

#include "Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

/** A row's index in the parameter table, which is its index in the processor's parameter list. */
inline constexpr int parameterIndexOf (const ParameterInfo& info) noexcept
{
    return (int) (&info - parameterTable.data());
}

/** True for the parameters a MIDI controller can be bound to: those with a slot, which a block can
    play from the controller at once. */
inline constexpr bool takesController (int parameter) noexcept
{
    return parameter >= 0 && parameter < (int) parameterTable.size() &&
           parameterTable[(size_t) parameter].slot != noSlot;
}

/** True when a controller plays its parameter for one block only, as controllers 1, 7 and 74 play
    amount, dry/wet and rate out of the box. Every other binding is a learned one. */
inline constexpr bool playsForOneBlock (int controller, int parameter) noexcept
{
    return controller >= 0 && controller < (int) controllerParameters.size() &&
           controllerParameters[(size_t) controller] != nullptr &&
           parameterIndexOf (*controllerParameters[(size_t) controller]) == parameter;
}

/** What a learned controller's value 0..127 sets its parameter to, as the parameter then holds it:
    a knob's parameter over its taper (value / 127 as the knob's travel), a switch on from 64, and
    the mode by six equal parts of 0..127 (0-21 the first, 107-127 the sixth). Any thread. */
inline float valueFromController (const ParameterInfo& info, int value) noexcept
{
    const auto v = juce::jlimit (0, 127, value);

    switch (info.kind)
    {
        case ParameterKind::toggle:
            return v >= 64 ? 1.0f : 0.0f;
        case ParameterKind::integer:
        case ParameterKind::choice:
        {
            const auto steps = (int) info.maxValue - (int) info.minValue + 1;
            return info.minValue + (float) (v * steps / 128);
        }
        case ParameterKind::floating:
            break;
    }

    return heldByParameter (info, plainFromTravel (info, (float) v / 127.0f));
}

/**
    Which MIDI controller plays which host parameter, the learning of a new binding, and the values
    that learned controllers hand from the audio thread to the message thread.

    The map: one atomic per controller 0..127 holding the parameter's index, or -1. The message
    thread writes it (one controller per parameter, one parameter per controller); the audio thread
    reads it whole, once in each block that brings a controller.

    Learning: the message thread names a parameter; the audio thread records the first controller
    that arrives after that (any channel) and plays nothing with it; the message thread then binds it.

    The hand-over: each parameter has a mailbox of its latest learned value and two counts. The audio
    thread writes the value and counts it sent; the message thread takes the latest value, assigns
    the parameter and counts it applied. Until the counts meet, the audio thread keeps playing the
    value it sent, so that the sound neither waits for the message thread nor falls back to the
    parameter's old value meanwhile. Nothing is queued, so nothing can overflow: values that come
    faster than the message thread takes them merge into the latest.
*/
class MidiLearn
{
public:
    static constexpr int numControllers = 128;
    static constexpr int numParameters = (int) parameterTable.size();
    static constexpr int none = -1;

    /** The map of a fresh processor: controllers 1, 7 and 74 on amount, dry/wet and rate. */
    MidiLearn() noexcept;

    //==============================================================================
    // The map. Writers: the message thread. Readers: any thread.

    /** The controller bound to a parameter, or -1. */
    int controllerOf (int parameter) const noexcept;

    /** The parameter a controller is bound to, or -1. */
    int parameterOf (int controller) const noexcept;

    /** Binds a controller to a parameter that takes one; whatever either was bound to before is let
        go. Out-of-range numbers and parameters without a slot are ignored. */
    void bind (int controller, int parameter) noexcept;

    /** Unbinds the parameter's controller, if it has one. */
    void forget (int parameter) noexcept;

    /** Back to the map of a fresh processor. */
    void resetToDefault() noexcept;

    /** True while the map is a fresh processor's. */
    bool isDefault() const noexcept;

    /** True when some binding is a learned one (not one of the three that play for one block). */
    bool hasLearnedBindings() const noexcept;

    /** The map as a state keeps it: one element "MidiMap" whose attributes are the IDs of the bound
        parameters, each with its controller's number ("crush"="20"); none for a map with nothing
        bound. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** The map a state keeps: exactly what it names (IDs of parameters that take a controller, with
        numbers 0..127 written as plain digits; anything else is skipped), or, with no map at all, a
        fresh processor's. */
    void restoreFrom (const juce::XmlElement* map);

    static constexpr const char* mapTag = "MidiMap";

    //==============================================================================
    // Learning. Message thread, except where it says.

    /** Waits for the next controller to arrive, for this parameter (one that takes a controller). */
    void beginLearning (int parameter) noexcept;

    /** Stops waiting; a controller already heard is dropped. */
    void cancelLearning() noexcept;

    /** The parameter waiting for a controller, or -1. Any thread. */
    int learningParameter() const noexcept;

    /** The controller heard while the current learning waits, once; -1 when none has come yet. */
    int takeHeardController() noexcept;

    //==============================================================================
    // The hand-over of learned values. Message thread.

    /** Calls take (parameter, value) for each parameter whose latest learned value has not been
        taken yet, then counts it applied: take must have assigned the parameter by then. */
    template <typename Take> void takeValues (Take&& take)
    {
        for (int p = 0; p < numParameters; ++p)
        {
            auto& box = mailboxes[(size_t) p];
            const auto sent = box.sent.load (std::memory_order_acquire);

            if (sent == box.applied.load (std::memory_order_relaxed))
                continue;

            take (p, box.value.load (std::memory_order_relaxed));

            // Released after the assignment: a block that sees the count reads the parameter new.
            box.applied.store (sent, std::memory_order_release);
        }
    }

    /** Counts every value sent so far applied without assigning it: what a restore assigns since
        replaces it. */
    void discardValues() noexcept;

    /** True while a value waits to be taken. */
    bool hasValuesToTake() const noexcept;

    //==============================================================================
    // The audio thread.

    /** At the start of a block, before the parameters are read: lets go of the values the message
        thread has assigned to their parameters since. */
    void beginBlock() noexcept;

    /** Writes the values still on their way to the message thread into their slots. */
    void holdValues (std::array<float, numSlots>& slots) const noexcept;

    /** The parameter a controller plays in this block, or -1; a controller that a waiting learning
        takes plays nothing. */
    int parameterPlayedBy (int controller) noexcept;

    /** Hands a learned controller's value (as the parameter holds it) to the message thread. */
    void send (int parameter, float value) noexcept;

private:
    struct Mailbox
    {
        std::atomic<float> value{0.0f};       // audio thread writes, message thread reads
        std::atomic<juce::uint32> sent{0};    // audio thread writes
        std::atomic<juce::uint32> applied{0}; // message thread writes
    };

    // Learning tokens: serial × 256 + parameter (or, for what was heard, + controller), so that a
    // controller heard for one learning is never bound by the next.
    static constexpr int serialStep = 256;
    static constexpr int serialLimit = 1 << 22;

    std::array<std::atomic<int>, numControllers> parameters; // message thread writes
    std::atomic<int> learning{none};                         // message thread writes
    std::atomic<int> heard{none};                            // audio thread sets, message thread clears
    int learningSerial = 0;                                  // message thread
    std::array<Mailbox, numParameters> mailboxes;

    // Audio thread only.
    std::array<juce::uint32, numParameters> sentCounts{};
    std::array<float, numParameters> sentValues{};
    std::array<bool, numParameters> holding{};
    int numHolding = 0;
    std::array<juce::int8, numControllers> blockMap{};
    bool blockMapTaken = false;
    int blockLearning = none;

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
