#include "SceneCodec.h"

#include "DecimalText.h"
#include "XmlText.h"

#include <algorithm>
#include <cmath>

// A preset with a full bank must pass the text guard, with the state around it and room besides.
static_assert (SceneCodec::mostBankElements + 16 <= mostXmlElementStarts);

namespace
{
const juce::Identifier firstKeyAttribute{"firstKey"}, indexAttribute{"index"}, lengthAttribute{"length"},
    sizeAttribute{"size"}, swingAttribute{"swing"}, modeAttribute{"mode"}, repeatAttribute{"repeat"},
    reverseAttribute{"reverse"}, tieAttribute{"tie"}, levelAttribute{"level"}, valueAttribute{"value"};

/** A whole number an attribute holds, rounded to the nearest; otherwise (missing, not a plain
    number) the default. Far beyond any range a scene has, it is cut to ±2^20 so that it converts
    safely; constrain() brings it into range afterwards. */
int wholeNumber (const juce::XmlElement& e, const juce::Identifier& name, int otherwise)
{
    if (! e.hasAttribute (name))
        return otherwise;

    const auto v = strictDecimal (e.getStringAttribute (name));

    if (! v)
        return otherwise;

    constexpr double limit = 1 << 20;
    return (int) std::lround (std::clamp (*v, -limit, limit));
}

/** An attribute's number as a float (missing, not a number, or beyond a float: the default). */
float fraction (const juce::XmlElement& e, const juce::Identifier& name, float otherwise)
{
    if (! e.hasAttribute (name))
        return otherwise;

    return strictFloat (e.getStringAttribute (name)).value_or (otherwise);
}

/** "1" or "0" as written; "true" and "false" too, as a hand-edited file may have them. */
bool flag (const juce::XmlElement& e, const juce::Identifier& name, bool otherwise)
{
    if (! e.hasAttribute (name))
        return otherwise;

    const auto text = e.getStringAttribute (name).trim();

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    if (const auto v = strictDecimal (text))
        return *v != 0.0;

    return otherwise;
}

void writeStep (juce::XmlElement& scene, int index, const SceneStep& step)
{
    const SceneStep defaults;
    auto& e = *scene.createNewChildElement (SceneCodec::stepTag);
    e.setAttribute (indexAttribute, index);
    e.setAttribute (modeAttribute, step.mode);

    if (step.repeat != defaults.repeat)
        e.setAttribute (repeatAttribute, step.repeat);

    if (step.reverse != defaults.reverse)
        e.setAttribute (reverseAttribute, step.reverse ? 1 : 0);

    if (step.tie != defaults.tie)
        e.setAttribute (tieAttribute, step.tie ? 1 : 0);

    if (step.level != defaults.level)
        e.setAttribute (levelAttribute, (double) step.level);
}

SceneStep readStep (const juce::XmlElement& e)
{
    const SceneStep defaults;
    SceneStep step;
    step.mode = wholeNumber (e, modeAttribute, defaults.mode);
    step.repeat = wholeNumber (e, repeatAttribute, defaults.repeat);
    step.reverse = flag (e, reverseAttribute, defaults.reverse);
    step.tie = flag (e, tieAttribute, defaults.tie);
    step.level = fraction (e, levelAttribute, defaults.level);
    return step;
}

Scene readScene (const juce::XmlElement& e)
{
    const Scene defaults;
    Scene scene;
    scene.length = wholeNumber (e, lengthAttribute, defaults.length);
    scene.stepSize = wholeNumber (e, sizeAttribute, defaults.stepSize);
    scene.swing = fraction (e, swingAttribute, defaults.swing);

    // The first step element of each index counts; a repeated index or one outside 0..31 is left.
    std::array<bool, Scene::maxSteps> read{};

    for (const auto* step : e.getChildWithTagNameIterator (SceneCodec::stepTag))
    {
        const auto index = wholeNumber (*step, indexAttribute, -1);

        if (index < 0 || index >= Scene::maxSteps || read[(size_t) index])
            continue;

        read[(size_t) index] = true;
        scene.steps[(size_t) index] = readStep (*step);
    }

    return scene;
}
} // namespace

namespace SceneCodec
{
std::unique_ptr<juce::XmlElement> toElement (const SceneBank& bank)
{
    if (bank == SceneBank{})
        return nullptr;

    auto e = std::make_unique<juce::XmlElement> (scenesTag);
    e->setAttribute (firstKeyAttribute, bank.firstKey);

    const Scene empty;
    const SceneStep off;

    for (int s = 0; s < SceneBank::numScenes; ++s)
    {
        const auto& scene = bank.scenes[(size_t) s];

        if (scene == empty)
            continue;

        auto& se = *e->createNewChildElement (sceneTag);
        se.setAttribute (indexAttribute, s);
        se.setAttribute (lengthAttribute, scene.length);
        se.setAttribute (sizeAttribute, scene.stepSize);
        se.setAttribute (swingAttribute, (double) scene.swing);

        // Steps past the length are kept too: lengthening the scene again brings them back.
        for (int k = 0; k < Scene::maxSteps; ++k)
            if (scene.steps[(size_t) k] != off)
                writeStep (se, k, scene.steps[(size_t) k]);
    }

    return e;
}

SceneBank fromElement (const juce::XmlElement* scenes)
{
    SceneBank bank;

    if (scenes == nullptr)
        return bank;

    bank.firstKey = wholeNumber (*scenes, firstKeyAttribute, SceneBank::defaultFirstKey);
    std::array<bool, SceneBank::numScenes> read{};

    for (const auto* scene : scenes->getChildWithTagNameIterator (sceneTag))
    {
        const auto index = wholeNumber (*scene, indexAttribute, -1);

        if (index < 0 || index >= SceneBank::numScenes || read[(size_t) index])
            continue;

        read[(size_t) index] = true;
        bank.scenes[(size_t) index] = readScene (*scene);
    }

    bank.constrain();
    return bank;
}

void addTo (juce::XmlElement& extension, const SceneBank& bank, int sceneValue)
{
    if (auto scenes = toElement (bank))
        extension.addChildElement (scenes.release());

    // (A host's value that is not a number leaves the parameter any whole number.)
    if (const auto value = std::clamp (sceneValue, 0, highestSceneValue); value != 0)
        extension.createNewChildElement (sceneParameterTag)->setAttribute (valueAttribute, value);
}

SceneBank bankOf (const juce::XmlElement* extension)
{
    return fromElement (extension != nullptr ? extension->getChildByName (scenesTag) : nullptr);
}

int sceneValueOf (const juce::XmlElement* extension)
{
    const auto* e = extension != nullptr ? extension->getChildByName (sceneParameterTag) : nullptr;

    if (e == nullptr)
        return 0;

    return std::clamp (wholeNumber (*e, valueAttribute, 0), 0, highestSceneValue);
}
} // namespace SceneCodec
