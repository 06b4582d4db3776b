/*
 * Binds MIDI controllers to parameters in an array of atomics that the message thread writes and
 * the audio thread copies when a block's first controller arrives. Learning runs from
 * beginLearning through parameterPlayedBy, which records a controller, to takeHeardController,
 * whose result goes to bind. Learned values travel the other way through send and the mailboxes,
 * and stay held on the audio side until the applied count catches up. beginBlock has to come first
 * in each block: it drops the previous block's map copy and releases the values already applied.
 */
#include "MidiLearn.h"

namespace
{
/** The parameter a fresh processor binds to a controller, or -1. */
int defaultParameterOf (int controller) noexcept
{
    // Indexed without a check, so the controller must be 0..127; the callers loop over exactly
    // that range.
    const auto* info = controllerParameters[(size_t) controller];
    return info != nullptr ? parameterIndexOf (*info) : MidiLearn::none;
}

/** The controller number a state writes: plain digits, 0..127; otherwise none. */
int controllerNumberFrom (const juce::String& text)
{
    // Three digits at most keep getIntValue from overflowing. "007" gives 7, "-1" fails on its
    // sign, and "128" gets past here but fails the range test below.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return MidiLearn::none;

    const auto number = text.getIntValue();
    return number < MidiLearn::numControllers ? number : MidiLearn::none;
}

/** The parameter with this ID that takes a controller, or -1. */
int controllerParameterWithId (const juce::String& id)
{
    // "sync" and "scene" are in the table but have no slot, so their IDs give none, as an unknown
    // ID does.
    for (const auto& info : parameterTable)
        if (id == info.id && takesController (parameterIndexOf (info)))
            return parameterIndexOf (info);

    return MidiLearn::none;
}
} // namespace

MidiLearn::MidiLearn() noexcept
{
    for (auto& p : parameters)
        p.store (none, std::memory_order_relaxed);

    resetToDefault();
}

//==============================================================================
int MidiLearn::controllerOf (int parameter) const noexcept
{
    // Unbound controllers hold -1 too, so without this test a search for -1 would return the first
    // unbound controller.
    if (parameter < 0)
        return none;

    for (int c = 0; c < numControllers; ++c)
        if (parameters[(size_t) c].load (std::memory_order_relaxed) == parameter)
            return c;

    return none;
}

int MidiLearn::parameterOf (int controller) const noexcept
{
    if (controller < 0 || controller >= numControllers)
        return none;

    return parameters[(size_t) controller].load (std::memory_order_relaxed);
}

void MidiLearn::bind (int controller, int parameter) noexcept
{
    if (controller < 0 || controller >= numControllers || ! takesController (parameter))
        return;

    // The parameter's old controller is cleared first, which keeps it to one controller; the store
    // then overwrites whatever this controller played.
    forget (parameter);
    parameters[(size_t) controller].store (parameter, std::memory_order_relaxed);
}

void MidiLearn::forget (int parameter) noexcept
{
    for (auto& p : parameters)
        if (p.load (std::memory_order_relaxed) == parameter)
            p.store (none, std::memory_order_relaxed);
}

void MidiLearn::resetToDefault() noexcept
{
    for (int c = 0; c < numControllers; ++c)
        parameters[(size_t) c].store (defaultParameterOf (c), std::memory_order_relaxed);
}

bool MidiLearn::isDefault() const noexcept
{
    for (int c = 0; c < numControllers; ++c)
        if (parameterOf (c) != defaultParameterOf (c))
            return false;

    return true;
}

bool MidiLearn::hasLearnedBindings() const noexcept
{
    // Controller 7 moved to amount counts as learned. A default binding merely removed does not,
    // so this and isDefault can both be false.
    for (int c = 0; c < numControllers; ++c)
        if (const auto p = parameterOf (c); p != none && ! playsForOneBlock (c, p))
            return true;

    return false;
}

std::unique_ptr<juce::XmlElement> MidiLearn::toXml() const
{
    // One element whatever the map holds (a state's elements are counted, its attributes are not):
    // each bound parameter's ID, in the parameters' order, with its controller's number.
    auto map = std::make_unique<juce::XmlElement> (mapTag);

    for (int p = 0; p < numParameters; ++p)
        if (const auto controller = controllerOf (p); controller != none)
            map->setAttribute (parameterTable[(size_t) p].id, controller);

    return map;
}

void MidiLearn::restoreFrom (const juce::XmlElement* map)
{
    // A null map differs from an element without attributes, which leaves every controller
    // unbound.
    if (map == nullptr)
    {
        resetToDefault();
        return;
    }

    for (auto& p : parameters)
        p.store (none, std::memory_order_relaxed);

    // In the order written: of two attributes naming one controller, the later keeps it.
    for (int i = 0; i < map->getNumAttributes(); ++i)
        bind (controllerNumberFrom (map->getAttributeValue (i).trim()),
              controllerParameterWithId (map->getAttributeName (i)));
}

//==============================================================================
void MidiLearn::beginLearning (int parameter) noexcept
{
    if (! takesController (parameter))
        return;

    // With serial 3 and parameter 2 the token is 3 × 256 + 2 = 770. Parameters and controllers
    // both stay below 256, and wrapping the serial at 2^22 keeps the largest token below 2^30,
    // within an int.
    learningSerial = (learningSerial + 1) % serialLimit;
    heard.store (none, std::memory_order_relaxed);
    learning.store (learningSerial * serialStep + parameter, std::memory_order_relaxed);
}

void MidiLearn::cancelLearning() noexcept
{
    // A block that has already copied the old token may still set heard after this; its serial
    // will not match the next learning's.
    learning.store (none, std::memory_order_relaxed);
    heard.store (none, std::memory_order_relaxed);
}

int MidiLearn::learningParameter() const noexcept
{
    const auto token = learning.load (std::memory_order_relaxed);
    return token < 0 ? none : token % serialStep;
}

int MidiLearn::takeHeardController() noexcept
{
    const auto token = learning.load (std::memory_order_relaxed);

    if (token < 0)
        return none;

    // The exchange empties the slot, so a controller is returned once and a stale one makes room
    // for the next. Learning itself goes on until cancelLearning or another beginLearning.
    const auto got = heard.exchange (none, std::memory_order_relaxed);

    // Heard for an earlier learning: dropped.
    if (got < 0 || got / serialStep != token / serialStep)
        return none;

    return got % serialStep;
}

//==============================================================================
void MidiLearn::discardValues() noexcept
{
    for (auto& box : mailboxes)
        box.applied.store (box.sent.load (std::memory_order_acquire), std::memory_order_release);
}

bool MidiLearn::hasValuesToTake() const noexcept
{
    // Only inequality matters, so the counts may wrap. Relaxed loads suffice because no value is
    // read here; takeValues loads the count again with acquire.
    for (const auto& box : mailboxes)
        if (box.sent.load (std::memory_order_relaxed) != box.applied.load (std::memory_order_relaxed))
            return true;

    return false;
}

//==============================================================================
void MidiLearn::beginBlock() noexcept
{
    blockMapTaken = false;

    if (numHolding == 0)
        return;

    numHolding = 0;

    for (size_t p = 0; p < holding.size(); ++p)
    {
        // If values 5 and 6 were sent and only 5 was applied, the counts differ and 6 stays held.
        // The acquire pairs with the release in takeValues, so a parameter read after this shows
        // its assignment.
        if (holding[p])
            holding[p] = mailboxes[p].applied.load (std::memory_order_acquire) != sentCounts[p];

        numHolding += holding[p] ? 1 : 0;
    }
}

void MidiLearn::holdValues (std::array<float, numSlots>& slots) const noexcept
{
    if (numHolding == 0)
        return;

    // The slot is used unchecked as an index, so a held parameter must have one; those that bind
    // accepts do.
    for (size_t p = 0; p < holding.size(); ++p)
        if (holding[p])
            slots[(size_t) parameterTable[p].slot] = sentValues[p];
}

int MidiLearn::parameterPlayedBy (int controller) noexcept
{
    if (controller < 0 || controller >= numControllers)
        return none;

    // The map and the learning as they are when the block's first controller arrives.
    if (! blockMapTaken)
    {
        // Parameter indices and -1 fit in eight bits.
        for (size_t c = 0; c < blockMap.size(); ++c)
            blockMap[c] = (juce::int8) parameters[c].load (std::memory_order_relaxed);

        blockLearning = learning.load (std::memory_order_relaxed);
        blockMapTaken = true;
    }

    if (blockLearning >= 0)
    {
        const auto token = blockLearning;
        // Cleared at once, so only the first controller of a block can be taken for learning.
        blockLearning = none;
        auto expected = none;

        // Token 770 and controller 20 store 3 × 256 + 20 = 788. If an earlier controller still
        // waits to be collected, the exchange fails and this one plays its binding as usual.
        if (heard.compare_exchange_strong (expected, token / serialStep * serialStep + controller,
                                           std::memory_order_relaxed))
            return none;
    }

    return blockMap[(size_t) controller];
}

void MidiLearn::send (int parameter, float value) noexcept
{
    if (parameter < 0 || parameter >= numParameters)
        return;

    const auto p = (size_t) parameter;
    sentValues[p] = value;
    mailboxes[p].value.store (value, std::memory_order_relaxed);
    // Stored after the value, with release, so whoever acquires this count sees that value or a
    // newer one. A newer value read under an older count is simply taken again later.
    mailboxes[p].sent.store (++sentCounts[p], std::memory_order_release);

    // Several sends while a value is held count once, keeping numHolding equal to the number of
    // true flags.
    if (! holding[p])
    {
        holding[p] = true;
        ++numHolding;
    }
}
