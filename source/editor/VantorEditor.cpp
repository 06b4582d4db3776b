#include "VantorEditor.h"

#include "controls/HeaderPalette.h"
#include "processor/VantorProcessor.h"

#include <cstring>

namespace
{
constexpr juce::uint32 modeAccent = 0xff9933ff;
constexpr juce::uint32 freezeAccent = 0xff22aaff;
constexpr juce::uint32 reverseAccent = 0xff22ff88;
constexpr juce::uint32 randomizeAccent = 0xffbb44ff;
constexpr juce::uint32 readOutColour = 0xffcc99ff;
constexpr int resizerSize = 16;

const char* const modeNames[] = {"STUTTER", "CRUSH", "MODULATOR", "GATER", "STRETCHER", "SCATTER"};

constexpr int grainKnobSlots[] = {Slot::grainMix, Slot::grainTime, Slot::grainFeedback, Slot::grainPitch,
                                  Slot::grainSpray};
constexpr int pannerKnobSlots[] = {Slot::pan, Slot::panRate, Slot::panDepth};

/** The knob of a slot's parameter, with its label, range, default and tooltip. A knob on the
    logarithmic taper (the rate) turns over its travel 0..1 instead of the parameter's range. */
std::unique_ptr<RotaryKnob> makeKnob (int slot)
{
    const auto& info = *parameterForSlot (slot);
    auto knob =
        info.taper == Taper::logarithmic
            ? std::make_unique<RotaryKnob> (info.knobLabel, 0.0f, 1.0f,
                                            VantorEditor::positionFromRate (info.defaultValue))
            : std::make_unique<RotaryKnob> (info.knobLabel, info.minValue, info.maxValue, info.defaultValue);

    if (info.tooltip != nullptr)
        knob->setTooltip (info.tooltip);

    return knob;
}

/** change() as one gesture on the parameter (a click, a cell of the sync bar); just change() when
    there is none. */
template <typename Change> void asGesture (juce::AudioProcessorParameter* parameter, Change&& change)
{
    if (parameter != nullptr)
        parameter->beginChangeGesture();

    change();

    if (parameter != nullptr)
        parameter->endChangeGesture();
}

/** The framework's traversal (of keyboard focus, or for screen readers) in another order: the
    components the order names first, in that order, then the others as the framework has them. */
class ReadingOrderTraverser final : public juce::ComponentTraverser
{
public:
    /** While `only` is set, nothing outside it is listed (a panel over the rest of the window). */
    ReadingOrderTraverser (juce::Component& window,
                           std::unique_ptr<juce::ComponentTraverser> frameworkTraverser,
                           std::vector<juce::Component*> orderToFollow, bool forKeyboard,
                           juce::Component* only = nullptr)
        : root (window)
        , framework (std::move (frameworkTraverser))
        , order (std::move (orderToFollow))
        , keyboard (forKeyboard)
        , onlyWithin (only)
    {
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        const auto all = getAllComponents (parent);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        auto all = framework->getAllComponents (parent);

        if (onlyWithin != nullptr)
            all.erase (std::remove_if (all.begin(), all.end(),
                                       [this] (juce::Component* c)
                                       { return c != onlyWithin && ! onlyWithin->isParentOf (c); }),
                       all.end());

        const auto rank = [this] (juce::Component* c)
        { return std::find (order.begin(), order.end(), c) - order.begin(); };
        std::stable_sort (all.begin(), all.end(),
                          [&rank] (juce::Component* a, juce::Component* b) { return rank (a) < rank (b); });
        return all;
    }

private:
    juce::Component* step (juce::Component* current, int direction)
    {
        // From the window itself (focused when it opens), Tab goes to the first control and
        // Shift+Tab to the last.
        if (current == &root)
        {
            const auto all = getAllComponents (&root);
            return all.empty() ? nullptr : direction > 0 ? all.front() : all.back();
        }

        auto* container = keyboard ? current->findKeyboardFocusContainer() : current->findFocusContainer();

        if (container == nullptr)
            return nullptr;

        const auto all = getAllComponents (container);
        const auto at = std::find (all.begin(), all.end(), current);

        if (at == all.end())
            return nullptr;

        const auto index = (at - all.begin()) + direction;

        if (index >= 0 && index < (std::ptrdiff_t) all.size())
            return all[(size_t) index];

        // Past either end, Tab goes on to what the window around the editor has (the app's
        // buttons), and from there back to the editor; where it has nothing, round the controls.
        if (keyboard && container == &root)
            if (auto* parent = root.getParentComponent())
                if (auto outer = parent->createKeyboardFocusTraverser())
                    return direction > 0 ? outer->getNextComponent (&root)
                                         : outer->getPreviousComponent (&root);

        return nullptr;
    }

    juce::Component& root;
    std::unique_ptr<juce::ComponentTraverser> framework;
    std::vector<juce::Component*> order;
    bool keyboard;
    juce::Component* onlyWithin;
};

/** A knob's value as its read-out writes it, after the prefix. */
juce::String readOutText (const ParameterInfo& info, float value)
{
    switch (info.readOutFormat)
    {
        case ReadOutFormat::percent:
            return juce::String (value * 100.0f, 0) + "%";
        case ReadOutFormat::rate:
            return VantorEditor::formatRate (VantorEditor::rateFromPosition (value));
        case ReadOutFormat::frequency:
            return VantorEditor::formatFrequency (value);
        case ReadOutFormat::decimals:
            return juce::String (value, info.decimals) + info.readOutSuffix;
        case ReadOutFormat::filterType:
            return value < 0.33f ? "LPF" : value < 0.66f ? "HPF" : "BPF";
        case ReadOutFormat::none:
            break;
    }

    return {};
}

/** Read-out positions in design units, by read-out index. */
constexpr juce::Point<int> readOutPositions[VantorEditor::numValueLabels] = {
    {24, 282},  {122, 282}, {220, 282}, {318, 282}, // amount, rate, crush, pitch
    {24, 425},  {24, 547},  {122, 425}, {122, 547}, // LOW F, LOW W, MID F, MID W
    {220, 425}, {220, 547}, {318, 425}, {318, 547}, // HIGH F, HIGH W, AIR F, AIR W
    {24, 695},  {122, 695}, {220, 695},             // cutoff, resonance, LFO
    {24, 817},  {122, 817},                         // depth, filter mode
    {619, 828},                                     // master
    {220, 817},                                     // envelope
};
} // namespace

//==============================================================================
VantorEditor::VantorEditor (VantorProcessor& p)
    : juce::AudioProcessorEditor (p)
    , midiMenus (p)
    , vantor (p)
{
    // Each knob is its parameter's, and the read-outs and the timer find it by its slot.
    const auto knobFor = [this] (int slot)
    {
        auto knob = makeKnob (slot);
        knobsBySlot[(size_t) slot] = knob.get();
        return knob;
    };

    spectrumAnalyzer = std::make_unique<SpectrumAnalyzer> (vantor);
    addAndMakeVisible (*spectrumAnalyzer);

    amountKnob = knobFor (Slot::amount);
    rateKnob = knobFor (Slot::rate);
    rateKnob->textFromValueFunction = [] (float v) { return formatRate (rateFromPosition (v)); };
    crushKnob = knobFor (Slot::crush);
    pitchKnob = knobFor (Slot::pitch);

    for (auto* k : {amountKnob.get(), rateKnob.get(), crushKnob.get(), pitchKnob.get()})
        addAndMakeVisible (*k);

    for (int i = 0; i < 4; ++i)
    {
        bandFreqKnobs.push_back (knobFor (Slot::bandFreq1 + i));
        bandWidthKnobs.push_back (knobFor (Slot::bandWidth1 + i));
        addAndMakeVisible (*bandFreqKnobs.back());
        addAndMakeVisible (*bandWidthKnobs.back());
    }

    cutoffKnob = knobFor (Slot::cutoff);
    resonanceKnob = knobFor (Slot::resonance);
    lfoKnob = knobFor (Slot::lfoRate);
    depthKnob = knobFor (Slot::lfoDepth);
    filterModeKnob = knobFor (Slot::filterType);
    envKnob = knobFor (Slot::envelopeAmount);

    for (auto* k : {cutoffKnob.get(), resonanceKnob.get(), lfoKnob.get(), depthKnob.get(),
                    filterModeKnob.get(), envKnob.get()})
        addAndMakeVisible (*k);

    const auto filterOn = vantor.getSlotValue (Slot::filterOn) > 0.5f;
    filterButton =
        std::make_unique<GlitchModeButton> (filterOn ? "FILTER ON" : "FILTER OFF", juce::Colour (modeAccent));
    filterButton->setClickingTogglesState (true);
    filterButton->setToggleState (filterOn, juce::dontSendNotification);
    addAndMakeVisible (*filterButton);
    filterButton->onClick = [this]
    {
        const auto on = filterButton->getToggleState();
        filterButton->setButtonText (on ? "FILTER ON" : "FILTER OFF");

        // A click is a whole gesture on the switch's host parameter.
        asGesture (vantor.getSlotParameter (Slot::filterOn),
                   [&] { writeSlot (Slot::filterOn, on ? 1.0f : 0.0f); });
    };

    masterKnob = knobFor (Slot::gain);
    addAndMakeVisible (*masterKnob);

    for (int i = 0; i < numValueLabels; ++i)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), juce::String());
        label->setFont (juce::Font ("Monaco", 10.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (readOutColour));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false);
        valueLabels.push_back (std::move (label));
        addAndMakeVisible (*valueLabels.back());
    }

    xyPad = std::make_unique<GlitchXYPad>();
    addAndMakeVisible (*xyPad);
    xyPad->onPositionChange = [this] (float x, float y)
    {
        writeSlot (Slot::rate, rateFromPosition (x));
        writeSlot (Slot::amount, y);
        rateKnob->setValue (x);
        amountKnob->setValue (y);
        updateValueLabels();
    };

    // A move from a key or a screen reader is a gesture on the axis's parameter (the mouse's moves
    // are plain changes); screen readers read the axes as the read-outs write them.
    const auto axisParameter = [this] (GlitchXYPad::Axis axis)
    { return vantor.getSlotParameter (axis == GlitchXYPad::Axis::x ? Slot::rate : Slot::amount); };
    xyPad->onGestureStart = [axisParameter] (GlitchXYPad::Axis axis)
    {
        if (auto* parameter = axisParameter (axis))
            parameter->beginChangeGesture();
    };
    xyPad->onGestureEnd = [axisParameter] (GlitchXYPad::Axis axis)
    {
        if (auto* parameter = axisParameter (axis))
            parameter->endChangeGesture();
    };
    xyPad->textFromX = [] (float x) { return formatRate (rateFromPosition (x)); };
    xyPad->textFromY = [] (float y) { return juce::String (y * 100.0f, 0) + "%"; };

    for (int i = 0; i < 6; ++i)
    {
        modeButtons[(size_t) i] =
            std::make_unique<GlitchModeButton> (modeNames[i], juce::Colour (modeAccent));
        modeButtons[(size_t) i]->setClickingTogglesState (true);
        modeButtons[(size_t) i]->onClick = [this, i] { selectMode (i); };
        addAndMakeVisible (*modeButtons[(size_t) i]);
    }

    oscilloscope = std::make_unique<GlitchOscilloscope> (vantor);
    addAndMakeVisible (*oscilloscope);

    freezeButton = std::make_unique<GlitchModeButton> ("FREEZE", juce::Colour (freezeAccent));
    freezeButton->setClickingTogglesState (true);
    freezeButton->onClick = [this]
    { vantor.setSlotValue (Slot::freeze, freezeButton->getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (*freezeButton);

    reverseButton = std::make_unique<GlitchModeButton> ("REVERSE", juce::Colour (reverseAccent));
    reverseButton->setClickingTogglesState (true);
    reverseButton->onClick = [this]
    { vantor.setSlotValue (Slot::reverse, reverseButton->getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (*reverseButton);

    randomizeButton = std::make_unique<GlitchActionButton> ("RANDOMIZE", juce::Colour (randomizeAccent));
    addAndMakeVisible (*randomizeButton);
    randomizeButton->onClick = [this] { randomize(); };

    dryWetKnob = knobFor (Slot::dryWet);
    addAndMakeVisible (*dryWetKnob);
    dryWetKnob->onValueChange = [this] (float v) { writeSlot (Slot::dryWet, v); };

    // Knob handlers: a direct write of the slot (and its parameter), then the read-outs.
    const auto writesSlot = [this] (int slot)
    {
        return [this, slot] (float v)
        {
            writeSlot (slot, v);
            updateValueLabels();
        };
    };

    amountKnob->onValueChange = [this] (float v)
    {
        writeSlot (Slot::amount, v);
        xyPad->setPosition (xyPad->getX(), v);
        updateValueLabels();
    };
    rateKnob->onValueChange = [this] (float v)
    {
        writeSlot (Slot::rate, rateFromPosition (v));
        xyPad->setPosition (v, xyPad->getY());
        updateValueLabels();
    };
    crushKnob->onValueChange = writesSlot (Slot::crush);
    pitchKnob->onValueChange = writesSlot (Slot::pitch);

    // (The next block designs the filters from what these write: nothing more to refresh here.)
    for (int i = 0; i < 4; ++i)
    {
        bandFreqKnobs[(size_t) i]->onValueChange = writesSlot (Slot::bandFreq1 + i);
        bandWidthKnobs[(size_t) i]->onValueChange = writesSlot (Slot::bandWidth1 + i);
    }

    cutoffKnob->onValueChange = writesSlot (Slot::cutoff);
    resonanceKnob->onValueChange = writesSlot (Slot::resonance);
    lfoKnob->onValueChange = writesSlot (Slot::lfoRate);
    depthKnob->onValueChange = writesSlot (Slot::lfoDepth);
    filterModeKnob->onValueChange = writesSlot (Slot::filterType);
    envKnob->onValueChange = writesSlot (Slot::envelopeAmount);
    masterKnob->onValueChange = writesSlot (Slot::gain);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        grainKnobs[i] = knobFor (grainKnobSlots[i]);

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        pannerKnobs[i] = knobFor (pannerKnobSlots[i]);

    // Drags of the knobs whose parameters take gestures are gestures on them.
    for (const auto& info : parameterTable)
    {
        if (! info.gesture)
            continue;

        auto* parameter = vantor.getSlotParameter (info.slot);
        auto* knob = knobsBySlot[(size_t) info.slot];
        knob->onDragStart = [parameter]
        {
            if (parameter != nullptr)
                parameter->beginChangeGesture();
        };
        knob->onDragEnd = [parameter]
        {
            if (parameter != nullptr)
                parameter->endChangeGesture();
        };
    }

    tempoSyncBar = std::make_unique<TempoSyncBar>();
    addAndMakeVisible (*tempoSyncBar);
    tempoSyncBar->onSelectionChange = [this] (int division)
    {
        // The host's "Sync" parameter follows, as one gesture when it moves.
        auto* sync = vantor.syncParam;
        asGesture (sync != nullptr && sync->getIndex() != division + 1 ? sync : nullptr,
                   [&] { vantor.setSyncDivision (division); });
        dimRateKnobFor (division);
    };

    for (auto& k : grainKnobs)
        addAndMakeVisible (*k);

    for (auto& k : pannerKnobs)
        addAndMakeVisible (*k);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        grainKnobs[i]->onValueChange = [this, slot = grainKnobSlots[i]] (float v) { writeSlot (slot, v); };

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        pannerKnobs[i]->onValueChange = [this, slot = pannerKnobSlots[i]] (float v) { writeSlot (slot, v); };

    updateValueLabels();

    // A right-click on a knob or switch opens its parameter's MIDI menu; the six mode buttons are
    // the mode's.
    for (const auto& info : parameterTable)
        if (auto* knob = info.slot != noSlot ? knobsBySlot[(size_t) info.slot] : nullptr)
            midiMenus.attach (*knob, parameterIndexOf (info));

    const auto parameterOfSlot = [] (int slot) { return parameterIndexOf (*parameterForSlot (slot)); };

    for (auto& b : modeButtons)
        midiMenus.attach (*b, parameterOfSlot (Slot::mode));

    midiMenus.attach (*freezeButton, parameterOfSlot (Slot::freeze));
    midiMenus.attach (*reverseButton, parameterOfSlot (Slot::reverse));
    midiMenus.attach (*filterButton, parameterOfSlot (Slot::filterOn));

    // In the header, over the panels and under the About overlay.
    presetSelector = std::make_unique<PresetSelector> (PresetLibrary());
    addAndMakeVisible (*presetSelector);
    presetSelector->onPresetChosen = [this] (const Preset& preset)
    {
        const auto state = preset.stateBlob();
        vantor.applyPreset (state.getData(), (int) state.getSize());
        timerCallback(); // the controls show the preset at once
    };
    presetSelector->getCurrentState = [this]
    {
        juce::MemoryBlock state;
        vantor.getStateInformation (state);
        return state;
    };
    presetSelector->setCurrentSound (currentSlots(), vantor.getScenes(), vantor.sceneParam->get());

    aboutBox = std::make_unique<AboutBox>();
    addAndMakeVisible (*aboutBox);
    aboutBox->onPress = [this]
    {
        // Opened from the keyboard, the panel takes the keys, which close it.
        aboutOverlay->setVisible (true);
        aboutOverlay->setWantsKeyboardFocus (true);
        aboutOverlay->toFront (true);
    };

    // In the header's free stretch between the subtitle and the preset selector; the panel it opens
    // lies over every control and under the About overlay.
    scenesButton = std::make_unique<PanelButton> ("SCENES", PanelButton::Look::headerBox,
                                                  juce::Colour (HeaderPalette::deepViolet));
    scenesButton->setTooltip ("Opens the scene panel: twelve step patterns of glitches");
    scenesButton->valueText = [this]
    { return scenePanel->isVisible() ? juce::String ("open") : juce::String ("closed"); };
    scenesButton->onClick = [this] { openScenePanel(); };
    addAndMakeVisible (*scenesButton);

    scenePanel = std::make_unique<ScenePanel> (vantor);
    addChildComponent (*scenePanel);

    aboutOverlay = std::make_unique<AboutOverlay>();
    addChildComponent (*aboutOverlay);
    aboutOverlay->onClosedByKey = [this] { aboutBox->takeFocusBack(); };

    showLoadError = [] (const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load error", message);
    };

    // Tab and Shift+Tab go round the window's controls (see readingOrder). The editor itself takes
    // the focus when the window gets it, and uses no key: they go on to the host until Tab brings
    // focus to a control.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // paint() covers every pixel with its opaque background: the framework then paints nothing of
    // the host's or the app's window behind the editor.
    setOpaque (true);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    getConstrainer()->setSizeLimits (designWidth / 2, designHeight / 2, designWidth * 2, designHeight * 2);

    for (auto* child : getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            child->addComponentListener (&cornerKeeper);

    setSize (designWidth, designHeight);
    startTimer (timerMilliseconds);
}

VantorEditor::~VantorEditor()
{
    // The timer stops before any child goes; the children then go in reverse order of declaration.
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    for (auto* child : getChildren())
        child->removeComponentListener (&cornerKeeper);
}

//==============================================================================
float VantorEditor::rateFromPosition (float position)
{
    // Equal knob steps multiply the rate by equal factors: the full travel covers a factor of 100,
    // so position 0.75 gives about 3.16 Hz. The position is not limited here; callers pass 0 to 1.
    return 0.1f * std::pow (100.0f, position);
}

float VantorEditor::positionFromRate (float rate)
{
    // The rate is limited before the logarithm, so zero and negative slot values give position 0
    // instead of an invalid number. The logarithm then runs from 0 to 2 and is halved: 1 Hz gives
    // log10(10) × 0.5 = 0.5. Rates above 10 Hz stay at position 1.
    return juce::jlimit (0.0f, 1.0f, std::log10 (juce::jlimit (0.1f, 10.0f, rate) / 0.1f) * 0.5f);
}

// The number of decimals is chosen before rounding, so values just below a limit keep the finer
// format: 0.999 reads "1.00 Hz" and 9.96 reads "10.0 Hz". From 10 upwards the fraction is cut off,
// not rounded.
juce::String VantorEditor::formatRate (float rate)
{
    if (rate < 1.0f)
        return juce::String (rate, 2) + " Hz";

    if (rate < 10.0f)
        return juce::String (rate, 1) + " Hz";

    return juce::String ((int) rate) + " Hz";
}

juce::String VantorEditor::formatFrequency (float hz)
{
    // Zero decimals tells juce::String to leave the number of decimals open, not to round to a
    // whole number: 200 reads "200" and 999.9 keeps its fraction. At 1000 the text switches to
    // thousands with one decimal.
    return hz >= 1000.0f ? juce::String (hz / 1000.0f, 1) + "k" : juce::String (hz, 0);
}

void VantorEditor::dimRateKnobFor (int division)
{
    // Dimmed while the rate follows the host tempo; it stays usable.
    rateKnob->setAlpha (division < 0 ? 1.0f : 0.45f);
}

void VantorEditor::writeSlot (int slot, float value)
{
    vantor.writeSlot (slot, value);
}

void VantorEditor::openScenePanel()
{
    // Opened from the keyboard, the keyboard comes back to the box when the panel closes.
    const auto fromKeyboard = scenesButton->hasKeyboardFocus (false);
    scenePanel->onClose = [this, fromKeyboard]
    {
        if (fromKeyboard && scenesButton->isShowing())
            scenesButton->grabKeyboardFocus();
    };
    scenePanel->open();
}

//==============================================================================
void VantorEditor::selectMode (int index)
{
    // The button's toggle state decides between select and release, so code that calls this
    // directly must set the button first. After a click it already holds the new state.
    const auto on = modeButtons[(size_t) index]->getToggleState();
    // Written on release too: the mode number stays in the slot and only the hold flag drops.
    writeSlot (Slot::mode, (float) index);

    if (! on)
    {
        vantor.holdActive.exchange (false);
        return;
    }

    // Makes the six buttons exclusive. They are switched off without notification, since running
    // their handlers would take the release branch and drop the hold that is about to be set.
    for (int i = 0; i < (int) modeButtons.size(); ++i)
        if (i != index)
            modeButtons[(size_t) i]->setToggleState (false, juce::dontSendNotification);

    // The hold is raised before the trigger is requested, so a reader that sees the request also
    // finds the hold in place.
    vantor.holdActive.exchange (true);
    vantor.triggerRequested.exchange (true);
}

void VantorEditor::randomize()
{
    // A fresh seed gives a different result on each press. The overload does the actual work with
    // the generator it is given, so a fixed seed repeats the same settings.
    juce::Random random;
    random.setSeedRandomly();
    randomize (random);
}

void VantorEditor::randomize (juce::Random& random)
{
    // The draws are taken in a fixed order before anything is written; changing that order changes
    // what a given seed produces.
    const auto amount = random.nextFloat();
    const auto ratePosition = random.nextFloat();
    // Crush is kept to the lower 70 percent of its range. Pitch below spreads over -12 to 12
    // semitones: a draw of 0.25 gives 24 × 0.25 - 12 = -6.
    const auto crush = 0.7f * random.nextFloat();
    const auto pitch = 24.0f * random.nextFloat() - 12.0f;
    // nextFloat() stays below 1, so the truncated product is 0 to 5 and is a valid index into
    // modeButtons. A draw of 0.5 gives 3, which is GATER.
    const auto mode = (int) (6.0f * random.nextFloat());

    writeSlot (Slot::amount, amount);
    writeSlot (Slot::rate, rateFromPosition (ratePosition));
    writeSlot (Slot::crush, crush);
    writeSlot (Slot::pitch, pitch);
    writeSlot (Slot::mode, (float) mode);

    amountKnob->setValue (amount);
    rateKnob->setValue (ratePosition);
    crushKnob->setValue (crush);
    pitchKnob->setValue (pitch);
    xyPad->setPosition (ratePosition, amount);

    // Toggled without notification, so selectMode() does not run: the hold flag keeps its value
    // and no trigger is requested.
    for (auto& b : modeButtons)
        b->setToggleState (false, juce::dontSendNotification);

    modeButtons[(size_t) mode]->setToggleState (true, juce::dontSendNotification);
    updateValueLabels();
}

void VantorEditor::updateValueLabels()
{
    // The value each read-out shows, in read-out order. The texts follow these values alone: the
    // same values write the same texts, which the timer would otherwise format again 30 times a
    // second.
    std::array<float, numValueLabels> values{};

    for (const auto& info : parameterTable)
        if (info.readOut >= 0)
            values[(size_t) info.readOut] = knobsBySlot[(size_t) info.slot]->getValue();

    // (Compared bit for bit: -0 and 0 write "-0%" and "0%".)
    if (readOutsWritten && std::memcmp (values.data(), readOutValues.data(), sizeof (values)) == 0)
        return;

    readOutValues = values;
    readOutsWritten = true;
    juce::String texts[numValueLabels];

    for (const auto& info : parameterTable)
        if (info.readOut >= 0)
            texts[info.readOut] = info.readOutPrefix + readOutText (info, values[(size_t) info.readOut]);

    for (int i = 0; i < numValueLabels; ++i)
        valueLabels[(size_t) i]->setText (texts[i], juce::dontSendNotification);
}

void VantorEditor::timerCallback()
{
    const auto slot = [this] (int k) { return vantor.getSlotValue (k); };

    for (const auto& info : parameterTable)
        if (auto* knob = info.slot != noSlot ? knobsBySlot[(size_t) info.slot] : nullptr)
            knob->setValue (info.taper == Taper::logarithmic ? positionFromRate (slot (info.slot))
                                                             : slot (info.slot),
                            false);

    const auto held = vantor.holdActive.load();
    const auto mode = truncateToInt (slot (Slot::mode));

    for (int i = 0; i < (int) modeButtons.size(); ++i)
        modeButtons[(size_t) i]->setToggleState (i == mode && held, juce::dontSendNotification);

    // The tempo sync as the host's automation (or the renderer) left it.
    if (const auto division = vantor.syncDivision.load(); tempoSyncBar->getSelected() != division)
    {
        tempoSyncBar->setSelected (division);
        dimRateKnobFor (division);
    }

    freezeButton->setToggleState (slot (Slot::freeze) > 0.5f, juce::dontSendNotification);
    reverseButton->setToggleState (slot (Slot::reverse) > 0.5f, juce::dontSendNotification);

    // A restored state (a preset, a host reopening its project) can switch the filter while the
    // window is open: the button follows slot 33, its text with it.
    if (const auto filterOn = slot (Slot::filterOn) > 0.5f; filterButton->getToggleState() != filterOn)
    {
        filterButton->setToggleState (filterOn, juce::dontSendNotification);
        filterButton->setButtonText (filterOn ? "FILTER ON" : "FILTER OFF");
    }

    xyPad->setPosition (positionFromRate (slot (Slot::rate)), slot (Slot::amount));
    updateValueLabels();
    presetSelector->setCurrentSound (currentSlots(), vantor.getScenes(), vantor.sceneParam->get());

    if (scenePanel->isVisible())
        scenePanel->refresh();

    midiMenus.update();

    // Last, so that what this tick changed is painted with it.
    windowRepaints.repaintIfStalled();
}

std::vector<juce::Component*> VantorEditor::readingOrder() const
{
    std::vector<juce::Component*> order;

    // Each knob, then its read-out, if it has one.
    const auto knobThenReadOut = [this, &order] (RotaryKnob* knob)
    {
        order.push_back (knob);

        for (const auto& info : parameterTable)
            if (info.slot != noSlot && knobsBySlot[(size_t) info.slot] == knob && info.readOut >= 0)
                order.push_back (valueLabels[(size_t) info.readOut].get());
    };

    // The header.
    order.push_back (scenesButton.get());
    order.push_back (&presetSelector->getPreviousArrow());
    order.push_back (presetSelector.get());
    order.push_back (&presetSelector->getNextArrow());
    order.push_back (aboutBox.get());

    // The left column: spectrum, glitch, spatial bands, metafilter.
    order.push_back (spectrumAnalyzer.get());

    for (auto* k : {amountKnob.get(), rateKnob.get(), crushKnob.get(), pitchKnob.get()})
        knobThenReadOut (k);

    order.push_back (tempoSyncBar.get());

    for (const auto* row : {&bandFreqKnobs, &bandWidthKnobs})
        for (const auto& k : *row)
            knobThenReadOut (k.get());

    for (auto* k : {cutoffKnob.get(), resonanceKnob.get(), lfoKnob.get()})
        knobThenReadOut (k);

    order.push_back (filterButton.get());

    for (auto* k : {depthKnob.get(), filterModeKnob.get(), envKnob.get()})
        knobThenReadOut (k);

    // The right column: the pad, the modes, the scope, performance, output.
    order.push_back (xyPad.get());

    for (const auto& b : modeButtons)
        order.push_back (b.get());

    order.push_back (oscilloscope.get());
    order.push_back (freezeButton.get());
    order.push_back (reverseButton.get());
    order.push_back (randomizeButton.get());
    knobThenReadOut (dryWetKnob.get());
    knobThenReadOut (masterKnob.get());

    // The bottom row: grain delay, panner.
    for (const auto& k : grainKnobs)
        knobThenReadOut (k.get());

    for (const auto& k : pannerKnobs)
        knobThenReadOut (k.get());

    return order;
}

std::unique_ptr<juce::ComponentTraverser> VantorEditor::createKeyboardFocusTraverser()
{
    // While the About panel or the scene panel is open, the keys stay with it.
    auto* open = aboutOverlay->isVisible() ? static_cast<juce::Component*> (aboutOverlay.get())
                 : scenePanel->isVisible() ? static_cast<juce::Component*> (scenePanel.get())
                                           : nullptr;
    return std::make_unique<ReadingOrderTraverser> (*this, std::make_unique<juce::KeyboardFocusTraverser>(),
                                                    readingOrder(), true, open);
}

std::unique_ptr<juce::ComponentTraverser> VantorEditor::createFocusTraverser()
{
    return std::make_unique<ReadingOrderTraverser> (*this, std::make_unique<juce::FocusTraverser>(),
                                                    readingOrder(), false);
}

void VantorEditor::globalFocusChanged (juce::Component* focused)
{
    // The app's window takes the focus itself when it is activated, where the keys Tab sends on
    // never reach the editor: the editor takes it over (in the same window, so no other window
    // loses it), so that Tab goes on into the controls.
    // (Only while the window still has the focus: this is called some time after the change.)
    auto* peer = getPeer();

    if (focused != nullptr && focused != this && focused->isParentOf (this) && isShowing() &&
        peer != nullptr && peer->isFocused())
        grabKeyboardFocus();
}

std::array<float, numSlots> VantorEditor::currentSlots() const
{
    std::array<float, numSlots> slots{};

    for (int k = 0; k < numSlots; ++k)
        slots[(size_t) k] = vantor.getSlotValue (k);

    return slots;
}

//==============================================================================
void VantorEditor::resized()
{
    const auto place = [] (juce::Component& c, int x, int y, int w, int h) { c.setBounds (x, y, w, h); };

    aboutOverlay->setBounds (0, 0, designWidth, designHeight);
    scenePanel->setBounds (0, 0, designWidth, designHeight);
    place (*spectrumAnalyzer, 24, 72, 384, 78);

    RotaryKnob* glitchKnobs[] = {amountKnob.get(), rateKnob.get(), crushKnob.get(), pitchKnob.get()};
    for (int i = 0; i < 4; ++i)
        place (*glitchKnobs[i], 24 + 98 * i, 182, 80, 100);

    place (*tempoSyncBar, 122, 298, 80, 14);

    for (int i = 0; i < 4; ++i)
    {
        place (*bandFreqKnobs[(size_t) i], 24 + 98 * i, 325, 80, 100);
        place (*bandWidthKnobs[(size_t) i], 24 + 98 * i, 447, 80, 100);
    }

    place (*cutoffKnob, 24, 595, 80, 100);
    place (*resonanceKnob, 122, 595, 80, 100);
    place (*lfoKnob, 220, 595, 80, 100);
    place (*filterButton, 318, 631, 80, 28);
    place (*depthKnob, 24, 717, 80, 100);
    place (*filterModeKnob, 122, 717, 80, 100);
    place (*envKnob, 220, 717, 80, 100);
    place (*xyPad, 434, 68, 330, 276);

    for (int i = 0; i < 6; ++i)
        place (*modeButtons[(size_t) i], 434, 352 + 27 * i, 330, 23);

    place (*oscilloscope, 434, 530, 330, 114);
    place (*presetSelector, 456, 13, PresetSelector::designWidth, PresetSelector::designHeight);
    place (*scenesButton, 360, 13, 72, 20);
    place (*aboutBox, 714, 13, 22, 20);
    place (*freezeButton, 434, 664, 162, 34);
    place (*reverseButton, 434 + 168, 664, 162, 34);
    place (*randomizeButton, 434, 706, 330, 34);
    place (*dryWetKnob, 499, 748, 80, 80);
    place (*masterKnob, 619, 748, 80, 80);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        place (*grainKnobs[i], 20 + 92 * (int) i, 872, 80, 100);

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        place (*pannerKnobs[i], 500 + 92 * (int) i, 872, 80, 100);

    for (int i = 0; i < numValueLabels; ++i)
        place (*valueLabels[(size_t) i], readOutPositions[i].x, readOutPositions[i].y, 80, 14);

    // One uniform scale for the whole design; the resize corner stays in real pixels.
    const auto scale = juce::AffineTransform::scale ((float) getWidth() / (float) designWidth);

    for (auto* child : getChildren())
    {
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
        {
            child->setTransform ({});
            child->setBounds (getWidth() - resizerSize, getHeight() - resizerSize, resizerSize, resizerSize);
        }
        else
        {
            child->setTransform (scale);
        }
    }
}

void VantorEditor::CornerKeeper::componentMovedOrResized (juce::Component& corner, bool, bool)
{
    if (auto* editor = corner.getParentComponent())
        corner.setBounds (editor->getWidth() - resizerSize, editor->getHeight() - resizerSize, resizerSize,
                          resizerSize);
}

bool VantorEditor::keyPressed (const juce::KeyPress& key)
{
    return key.isKeyCode (juce::KeyPress::escapeKey) && midiMenus.cancelLearning();
}

void VantorEditor::paintOverChildren (juce::Graphics& g)
{
    midiMenus.paintWaitingFrame (g, *this);
}

void VantorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The "?" box of the header, in design units, edges included.
    const auto xd = (float) designWidth / (float) getWidth() * (float) e.x;
    // The editor itself is not transformed, so its mouse positions are window pixels and have to
    // be converted back. In a 1600 × 1980 window, a click at (1440, 46) becomes (720, 23), which
    // lies inside the box tested below.
    const auto yd = (float) designHeight / (float) getHeight() * (float) e.y;

    if (xd >= 714.0f && xd <= 736.0f && yd >= 13.0f && yd <= 33.0f)
    {
        aboutOverlay->setVisible (true);
        // The argument also asks for keyboard focus.
        aboutOverlay->toFront (true);
    }
}

//==============================================================================
bool VantorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    // Any drag is accepted, whatever the file type; a file that cannot be loaded is reported after
    // the drop through the loader's message.
    return true;
}

void VantorEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragOver = true;
    repaint();
}

void VantorEditor::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void VantorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Cleared before the empty-list check, so the drag state ends even when the drop brings no
    // files.
    fileDragOver = false;
    repaint();

    if (files.isEmpty())
        return;

    // Only the first file of a drop is loaded; the others are ignored.
    const auto message = vantor.loadSampleFile (juce::File (files[0]));

    // An empty message means there is nothing to report. The handler is replaceable and may be
    // unset, and calling an empty std::function would throw.
    if (message.isNotEmpty() && showLoadError)
        showLoadError (message);
}
