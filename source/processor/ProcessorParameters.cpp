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

        switch (info.kind)
        {
            case ParameterKind::integer:
            {
                auto p = std::make_unique<juce::AudioParameterInt> (
                    id, info.name, (int) info.minValue, (int) info.maxValue, (int) info.defaultValue);
                modeParam = p.get();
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
                named = p.get();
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
                auto* raw = p.get();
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
    switch (slot)
    {
        case Slot::amount:
            return amountParam;
        case Slot::rate:
            return rateParam;
        case Slot::crush:
            return crushParam;
        case Slot::pitch:
            return pitchParam;
        case Slot::gain:
            return gainParam;
        case Slot::dryWet:
            return drywetParam;
        case Slot::mode:
            return modeParam;
        case Slot::freeze:
            return freezeParam;
        case Slot::reverse:
            return reverseParam;
        case Slot::filterOn:
            return filterParam;
        case Slot::autoTriggerOn:
            return autoTriggerParam;
        default:
            return slot >= 0 && slot < numSlots ? slotParams[(size_t) slot] : nullptr;
    }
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
    switch (slot)
    {
        case Slot::amount:
            if (amountParam != nullptr)
                assignFloat (*amountParam, value);
            break;
        case Slot::rate:
            if (rateParam != nullptr)
                assignFloat (*rateParam, value);
            break;
        case Slot::crush:
            if (crushParam != nullptr)
                assignFloat (*crushParam, value);
            break;
        case Slot::pitch:
            if (pitchParam != nullptr)
                assignFloat (*pitchParam, value);
            break;
        case Slot::gain:
            if (gainParam != nullptr)
                assignFloat (*gainParam, value);
            break;
        case Slot::dryWet:
            if (drywetParam != nullptr)
                assignFloat (*drywetParam, value);
            break;
        case Slot::mode:
            if (modeParam != nullptr)
                *modeParam = glitchModeFrom (value);
            break;
        case Slot::freeze:
            if (freezeParam != nullptr)
                *freezeParam = value > 0.5f;
            break;
        case Slot::reverse:
            if (reverseParam != nullptr)
                *reverseParam = value > 0.5f;
            break;
        case Slot::filterOn:
            if (filterParam != nullptr)
                *filterParam = value > 0.5f;
            break;
        case Slot::autoTriggerOn:
            if (autoTriggerParam != nullptr)
                *autoTriggerParam = value > 0.5f;
            break;
        default:
            if (auto* p = slotParams[(size_t) slot])
                assignFloat (*p, value);
            break;
    }
}

float VantorProcessor::heldValue (int slot, float value) const noexcept
{
    // What the slot's parameter holds once assigned value as assignParameter assigns it: the
    // current value within round-off, else the value clamped and snapped by its range.
    const auto heldByFloat = [value] (const juce::AudioParameterFloat* p)
    {
        return p == nullptr                       ? value
               : withinRoundOff (p->get(), value) ? p->get()
                                                  : p->convertFrom0to1 (p->convertTo0to1 (value));
    };

    switch (slot)
    {
        case Slot::amount:
            return heldByFloat (amountParam);
        case Slot::rate:
            return heldByFloat (rateParam);
        case Slot::crush:
            return heldByFloat (crushParam);
        case Slot::pitch:
            return heldByFloat (pitchParam);
        case Slot::gain:
            return heldByFloat (gainParam);
        case Slot::dryWet:
            return heldByFloat (drywetParam);
        case Slot::mode:
            return modeParam == nullptr ? value : (float) glitchModeFrom (value);
        case Slot::freeze:
            return freezeParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::reverse:
            return reverseParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::filterOn:
            return filterParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        case Slot::autoTriggerOn:
            return autoTriggerParam == nullptr ? value : value > 0.5f ? 1.0f : 0.0f;
        default:
            return heldByFloat (slotParams[(size_t) slot]);
    }
}

void VantorProcessor::readParameters (std::array<float, numSlots>& into) const noexcept
{
    // The slots without a parameter as the table holds them; the others from their parameters.
    for (size_t k = 0; k < into.size(); ++k)
        into[k] = slotValues[k].load (std::memory_order_acquire);

    // A host can hand a parameter NaN as its normalised value, and the framework keeps it; the slot
    // then keeps its value, brought into the parameter's range, rather than feed NaN to the chain.
    const auto fromFloat = [&into] (int slot, const juce::AudioParameterFloat* p)
    {
        if (p == nullptr)
            return;

        const auto v = p->get();
        auto& value = into[(size_t) slot];
        value = v == v ? v : juce::jlimit (p->range.start, p->range.end, value);
    };

    fromFloat (Slot::amount, amountParam);
    fromFloat (Slot::rate, rateParam);
    fromFloat (Slot::crush, crushParam);
    fromFloat (Slot::pitch, pitchParam);
    fromFloat (Slot::dryWet, drywetParam);
    fromFloat (Slot::gain, gainParam);

    if (modeParam != nullptr)
        into[Slot::mode] = (float) modeParam->get();

    if (freezeParam != nullptr)
        into[Slot::freeze] = freezeParam->get() ? 1.0f : 0.0f;

    if (reverseParam != nullptr)
        into[Slot::reverse] = reverseParam->get() ? 1.0f : 0.0f;

    if (filterParam != nullptr)
        into[Slot::filterOn] = filterParam->get() ? 1.0f : 0.0f;

    if (autoTriggerParam != nullptr)
        into[Slot::autoTriggerOn] = autoTriggerParam->get() ? 1.0f : 0.0f;

    for (size_t k = 0; k < slotParams.size(); ++k)
        fromFloat ((int) k, slotParams[k]);
}
