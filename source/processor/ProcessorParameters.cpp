#include "VantorProcessor.h"

namespace
{
/** True when a and b differ by no more than float round-off: within epsilon of the larger
    magnitude, or both (nearly) zero. The framework's own test scales by the larger signed value,
    so for two negative values it would accept only exact equality. */
bool withinRoundOff (float a, float b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference < std::numeric_limits<float>::min() ||
           difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

/** The framework's plain-value assignment, skipped when the value is the current one within float
    round-off, so that round-off never notifies the host. */
void assignFloat (juce::AudioParameterFloat& p, float value)
{
    if (! withinRoundOff (p.get(), value))
        p = value;
}
} // namespace

void VantorProcessor::createParameters()
{
    for (const auto& info : parameterTable)
    {
        const juce::ParameterID id{info.id, 0};
        auto* bind = info.slot != noSlot ? &bound[(size_t) info.slot] : nullptr;

        if (bind != nullptr)
            bind->info = &info;

        switch (info.kind)
        {
            case ParameterKind::integer:
            {
                auto p = std::make_unique<juce::AudioParameterInt> (
                    id, info.name, (int) info.minValue, (int) info.maxValue, (int) info.defaultValue);
                // The mode, bound to its slot, and the scene, which has none.
                if (bind != nullptr)
                    modeParam = bind->integer = p.get();
                else
                    sceneParam = p.get();

                addParameter (p.release());
                break;
            }
            case ParameterKind::toggle:
            {
                auto p = std::make_unique<juce::AudioParameterBool> (id, info.name, info.defaultValue > 0.5f);
                auto*& named = info.slot == Slot::freeze     ? freezeParam
                               : info.slot == Slot::reverse  ? reverseParam
                               : info.slot == Slot::filterOn ? filterParam
                                                             : autoTriggerParam;
                named = bind->toggle = p.get();
                addParameter (p.release());
                break;
            }
            case ParameterKind::choice:
            {
                auto p = std::make_unique<juce::AudioParameterChoice> (
                    id, info.name, juce::StringArray (info.choiceNames, info.numChoices),
                    (int) info.defaultValue);
                syncParam = p.get();
                addParameter (p.release());
                break;
            }
            case ParameterKind::floating:
            {
                auto p = std::make_unique<juce::AudioParameterFloat> (id, info.name, info.minValue,
                                                                      info.maxValue, info.defaultValue);
                auto* raw = bind->floating = p.get();
                addParameter (p.release());

                switch (info.slot)
                {
                    case Slot::amount:
                        amountParam = raw;
                        break;
                    case Slot::rate:
                        rateParam = raw;
                        break;
                    case Slot::crush:
                        crushParam = raw;
                        break;
                    case Slot::pitch:
                        pitchParam = raw;
                        break;
                    case Slot::dryWet:
                        drywetParam = raw;
                        break;
                    case Slot::gain:
                        gainParam = raw;
                        break;
                    default:
                        slotParams[(size_t) info.slot] = raw;
                        break;
                }
                break;
            }
        }
    }
}

juce::RangedAudioParameter* VantorProcessor::getSlotParameter (int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots)
        return nullptr;

    const auto& b = bound[(size_t) slot];
    return b.floating != nullptr  ? static_cast<juce::RangedAudioParameter*> (b.floating)
           : b.integer != nullptr ? static_cast<juce::RangedAudioParameter*> (b.integer)
                                  : b.toggle;
}

juce::RangedAudioParameter* VantorProcessor::getParameterById (const juce::String& id) const
{
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->getParameterID() == id)
            return ranged;

    return nullptr;
}

void VantorProcessor::setParameterById (const juce::String& id, float plainValue)
{
    if (auto* p = getParameterById (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void VantorProcessor::assignParameter (int slot, float value)
{
    const auto& b = bound[(size_t) slot];

    if (b.floating != nullptr)
        assignFloat (*b.floating, value);
    else if (b.integer != nullptr)
        *b.integer = glitchModeFrom (value);
    else if (b.toggle != nullptr)
        *b.toggle = value > 0.5f;
}

float VantorProcessor::heldValue (int slot, float value) const noexcept
{
    // What the slot's parameter holds once assignParameter has assigned it value: a float within
    // round-off of its current value keeps that.
    const auto& b = bound[(size_t) slot];

    if (b.floating != nullptr && withinRoundOff (b.floating->get(), value))
        return b.floating->get();

    return b.info != nullptr ? heldByParameter (*b.info, value) : value;
}

void VantorProcessor::readParameters (std::array<float, numSlots>& into) const noexcept
{
    for (size_t k = 0; k < into.size(); ++k)
    {
        // The slots without a parameter as the table holds them; the others from their parameters.
        const auto& b = bound[k];
        auto& value = into[k];
        value = slotValues[k].load (std::memory_order_acquire);

        if (b.floating != nullptr)
        {
            // A host can hand a parameter NaN as its normalised value, and the framework keeps it;
            // the slot then keeps its value, brought into the parameter's range, rather than feed
            // NaN to the chain.
            const auto v = b.floating->get();
            value = v == v ? v : juce::jlimit (b.floating->range.start, b.floating->range.end, value);
        }
        else if (b.integer != nullptr)
        {
            value = (float) b.integer->get();
        }
        else if (b.toggle != nullptr)
        {
            value = b.toggle->get() ? 1.0f : 0.0f;
        }
    }
}
