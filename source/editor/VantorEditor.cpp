#include "VantorEditor.h"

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

const juce::StringArray& bandNames()
{
    static const juce::StringArray names { "LOW", "MID", "HIGH", "AIR" };
    return names;
}

const char* const modeNames[] = { "STUTTER", "CRUSH", "MODULATOR", "GATER", "STRETCHER", "SCATTER" };

struct KnobInfo
{
    const char* name;
    float minValue, maxValue, initialValue;
    const char* tooltip;
    int slot;
};

constexpr KnobInfo grainKnobInfo[] = {
    { "GRAIN MIX", 0.0f, 1.0f, 0.0f, "Grain delay dry/wet mix.", Slot::grainMix },
    { "TIME", 10.0f, 1000.0f, 250.0f, "Grain delay time in milliseconds.", Slot::grainTime },
    { "FEEDBACK", 0.0f, 0.95f, 0.3f, "Grain delay feedback amount.", Slot::grainFeedback },
    { "GR PITCH", -12.0f, 12.0f, 0.0f, "Transpose the delayed grains in semitones.", Slot::grainPitch },
    { "SPRAY", 0.0f, 1.0f, 0.2f, "Randomize grain positions for a diffuse cloud.", Slot::grainSpray },
};

constexpr KnobInfo pannerKnobInfo[] = {
    { "PAN", -1.0f, 1.0f, 0.0f, "Manual stereo pan position.", Slot::pan },
    { "AUTO RATE", 0.0f, 10.0f, 0.0f, "Auto-pan LFO speed.", Slot::panRate },
    { "AUTO DEPTH", 0.0f, 1.0f, 0.0f, "Auto-pan depth (0 = off).", Slot::panDepth },
};

std::unique_ptr<RotaryKnob> makeKnob (const char* name, float minValue, float maxValue, float initialValue)
{
    return std::make_unique<RotaryKnob> (name, minValue, maxValue, initialValue);
}

/** Read-out positions in design units, by read-out index. */
constexpr juce::Point<int> readOutPositions[VantorEditor::numValueLabels] = {
    { 24, 282 },  { 122, 282 }, { 220, 282 }, { 318, 282 }, // amount, rate, crush, pitch
    { 24, 425 },  { 24, 547 },  { 122, 425 }, { 122, 547 }, // LOW F, LOW W, MID F, MID W
    { 220, 425 }, { 220, 547 }, { 318, 425 }, { 318, 547 }, // HIGH F, HIGH W, AIR F, AIR W
    { 24, 695 },  { 122, 695 }, { 220, 695 },               // cutoff, resonance, LFO
    { 24, 817 },  { 122, 817 },                             // depth, filter mode
    { 619, 828 },                                           // master
    { 220, 817 },                                           // envelope
};
} // namespace

//==============================================================================
VantorEditor::VantorEditor (VantorProcessor& p)
    : juce::AudioProcessorEditor (p)
    , vantor (p)
{
    spectrumAnalyzer = std::make_unique<SpectrumAnalyzer> (vantor);
    addAndMakeVisible (*spectrumAnalyzer);

    amountKnob = makeKnob ("AMOUNT", 0.0f, 1.0f, 0.0f);
    amountKnob->setTooltip ("Intensity of the glitch effect.");
    rateKnob = makeKnob ("RATE", 0.0f, 1.0f, 0.5f);
    rateKnob->textFromValueFunction = [] (float v) { return formatRate (rateFromPosition (v)); };
    rateKnob->setTooltip ("How often glitch events fire.");
    crushKnob = makeKnob ("BIT CRUSH", 0.0f, 1.0f, 0.0f);
    crushKnob->setTooltip ("Bit reduction for digital grit.");
    pitchKnob = makeKnob ("PITCH", -12.0f, 12.0f, 0.0f);
    pitchKnob->setTooltip ("Granular pitch shift in semitones.");

    for (auto* k : { amountKnob.get(), rateKnob.get(), crushKnob.get(), pitchKnob.get() })
        addAndMakeVisible (*k);

    for (int i = 0; i < 4; ++i)
    {
        const auto& name = bandNames()[i];
        const float frequencies[] = { 200.0f, 800.0f, 3000.0f, 8000.0f };
        auto freq = std::make_unique<RotaryKnob> (name + " FREQ", 20.0f, 20000.0f, frequencies[i]);
        freq->setTooltip (name + " side-EQ band frequency.");
        auto width = std::make_unique<RotaryKnob> (name + " WIDTH", 0.0f, 1.0f, 0.5f);
        width->setTooltip (name + " stereo width.");
        bandFreqKnobs.push_back (std::move (freq));
        bandWidthKnobs.push_back (std::move (width));
        addAndMakeVisible (*bandFreqKnobs.back());
        addAndMakeVisible (*bandWidthKnobs.back());
    }

    cutoffKnob = makeKnob ("CUTOFF", 20.0f, 20000.0f, 1000.0f);
    resonanceKnob = makeKnob ("RESONANCE", 0.1f, 10.0f, 0.707f);
    lfoKnob = makeKnob ("LFO FREQ", 0.1f, 10.0f, 0.5f);
    depthKnob = makeKnob ("DEPTH", 0.0f, 1.0f, 0.0f);
    filterModeKnob = makeKnob ("MODE", 0.0f, 1.0f, 0.0f);
    envKnob = makeKnob ("ENV FOLLOW", 0.0f, 1.0f, 0.0f);

    for (auto* k : { cutoffKnob.get(), resonanceKnob.get(), lfoKnob.get(), depthKnob.get(), filterModeKnob.get(),
                     envKnob.get() })
        addAndMakeVisible (*k);

    const auto filterOn = vantor.getSlotValue (Slot::filterOn) > 0.5f;
    filterButton = std::make_unique<GlitchModeButton> (filterOn ? "FILTER ON" : "FILTER OFF", juce::Colour (modeAccent));
    filterButton->setClickingTogglesState (true);
    filterButton->setToggleState (filterOn, juce::dontSendNotification);
    addAndMakeVisible (*filterButton);
    filterButton->onClick = [this]
    {
        const auto on = filterButton->getToggleState();
        filterButton->setButtonText (on ? "FILTER ON" : "FILTER OFF");
        writeSlot (Slot::filterOn, on ? 1.0f : 0.0f);
    };

    masterKnob = makeKnob ("MASTER", -40.0f, 40.0f, 0.0f);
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

    for (int i = 0; i < 6; ++i)
    {
        modeButtons[(size_t) i] = std::make_unique<GlitchModeButton> (modeNames[i], juce::Colour (modeAccent));
        modeButtons[(size_t) i]->setClickingTogglesState (true);
        modeButtons[(size_t) i]->onClick = [this, i] { selectMode (i); };
        addAndMakeVisible (*modeButtons[(size_t) i]);
    }

    oscilloscope = std::make_unique<GlitchOscilloscope> (vantor);
    addAndMakeVisible (*oscilloscope);

    freezeButton = std::make_unique<GlitchModeButton> ("FREEZE", juce::Colour (freezeAccent));
    freezeButton->setClickingTogglesState (true);
    freezeButton->onClick = [this] { vantor.setSlotValue (Slot::freeze, freezeButton->getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (*freezeButton);

    reverseButton = std::make_unique<GlitchModeButton> ("REVERSE", juce::Colour (reverseAccent));
    reverseButton->setClickingTogglesState (true);
    reverseButton->onClick = [this] { vantor.setSlotValue (Slot::reverse, reverseButton->getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (*reverseButton);

    randomizeButton = std::make_unique<GlitchActionButton> ("RANDOMIZE", juce::Colour (randomizeAccent));
    addAndMakeVisible (*randomizeButton);
    randomizeButton->onClick = [this] { randomize(); };

    dryWetKnob = makeKnob ("DRY/WET", 0.0f, 1.0f, 1.0f);
    dryWetKnob->setTooltip ("Blend between dry input and processed signal.");
    addAndMakeVisible (*dryWetKnob);
    dryWetKnob->onValueChange = [this] (float v) { writeSlot (Slot::dryWet, v); };

    // Knob handlers: a direct write of the slot (and its parameter), then the read-outs.
    const auto writesSlot = [this] (int slot) { return [this, slot] (float v) { writeSlot (slot, v); updateValueLabels(); }; };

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

    for (int i = 0; i < 4; ++i)
    {
        bandFreqKnobs[(size_t) i]->onValueChange = [this, i] (float v)
        {
            vantor.setSlotValue (Slot::bandFreq1 + i, v);
            updateValueLabels();
        };
        bandWidthKnobs[(size_t) i]->onValueChange = [this, i] (float v)
        {
            vantor.setSlotValue (Slot::bandWidth1 + i, v);
            updateValueLabels();
        };
    }

    const auto writesFilterSlot = [this] (int slot)
    {
        return [this, slot] (float v)
        {
            writeSlot (slot, v);
            refreshMetaFilter();
            updateValueLabels();
        };
    };

    cutoffKnob->onValueChange = writesFilterSlot (Slot::cutoff);
    resonanceKnob->onValueChange = writesFilterSlot (Slot::resonance);
    lfoKnob->onValueChange = writesSlot (Slot::lfoRate);
    depthKnob->onValueChange = writesSlot (Slot::lfoDepth);
    filterModeKnob->onValueChange = writesFilterSlot (Slot::filterType);
    envKnob->onValueChange = writesSlot (Slot::envelopeAmount);
    masterKnob->onValueChange = writesSlot (Slot::gain);

    // Drags of these six knobs are gestures on their parameters.
    const std::pair<RotaryKnob*, juce::AudioProcessorParameter*> gestures[] = {
        { amountKnob.get(), vantor.amountParam }, { rateKnob.get(), vantor.rateParam },
        { crushKnob.get(), vantor.crushParam },   { pitchKnob.get(), vantor.pitchParam },
        { dryWetKnob.get(), vantor.drywetParam }, { masterKnob.get(), vantor.gainParam },
    };

    for (const auto& gesture : gestures)
    {
        auto* knob = gesture.first;
        auto* parameter = gesture.second; // a plain variable: lambdas cannot capture a structured binding
        knob->onDragStart = [parameter] { if (parameter != nullptr) parameter->beginChangeGesture(); };
        knob->onDragEnd = [parameter] { if (parameter != nullptr) parameter->endChangeGesture(); };
    }

    tempoSyncBar = std::make_unique<TempoSyncBar>();
    addAndMakeVisible (*tempoSyncBar);
    tempoSyncBar->onSelectionChange = [this] (int division)
    {
        vantor.syncDivision.exchange (division);
        // Dimmed while the rate follows the host tempo; it stays usable.
        rateKnob->setAlpha (division < 0 ? 1.0f : 0.45f);
    };

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        grainKnobs[i] = makeKnob (grainKnobInfo[i].name, grainKnobInfo[i].minValue, grainKnobInfo[i].maxValue,
                                  grainKnobInfo[i].initialValue);

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        pannerKnobs[i] = makeKnob (pannerKnobInfo[i].name, pannerKnobInfo[i].minValue, pannerKnobInfo[i].maxValue,
                                   pannerKnobInfo[i].initialValue);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        grainKnobs[i]->setTooltip (grainKnobInfo[i].tooltip);

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        pannerKnobs[i]->setTooltip (pannerKnobInfo[i].tooltip);

    for (auto& k : grainKnobs)
        addAndMakeVisible (*k);

    for (auto& k : pannerKnobs)
        addAndMakeVisible (*k);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        grainKnobs[i]->onValueChange = [this, slot = grainKnobInfo[i].slot] (float v) { writeSlot (slot, v); };

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        pannerKnobs[i]->onValueChange = [this, slot = pannerKnobInfo[i].slot] (float v) { writeSlot (slot, v); };

    updateValueLabels();

    // In the header, over the panels and under the About overlay.
    presetSelector = std::make_unique<PresetSelector> (PresetLibrary());
    addAndMakeVisible (*presetSelector);
    presetSelector->onPresetChosen = [this] (const Preset& preset)
    {
        const auto state = preset.stateBlob();
        vantor.setStateInformation (state.getData(), (int) state.getSize());
        timerCallback(); // the controls show the preset at once
    };
    presetSelector->getCurrentState = [this]
    {
        juce::MemoryBlock state;
        vantor.getStateInformation (state);
        return state;
    };
    presetSelector->setCurrentSlots (currentSlots());

    aboutOverlay = std::make_unique<AboutOverlay>();
    addChildComponent (*aboutOverlay);

    showLoadError = [] (const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load error", message); };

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

    for (auto* child : getChildren())
        child->removeComponentListener (&cornerKeeper);
}

//==============================================================================
float VantorEditor::rateFromPosition (float position)
{
    return 0.1f * std::pow (100.0f, position);
}

float VantorEditor::positionFromRate (float rate)
{
    return juce::jlimit (0.0f, 1.0f, std::log10 (juce::jlimit (0.1f, 10.0f, rate) / 0.1f) * 0.5f);
}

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
    return hz >= 1000.0f ? juce::String (hz / 1000.0f, 1) + "k" : juce::String (hz, 0);
}

void VantorEditor::writeSlot (int slot, float value)
{
    vantor.writeSlot (slot, value);
}

void VantorEditor::refreshMetaFilter()
{
    if (vantor.prepared.load())
        vantor.updateMetaFilter();
}

//==============================================================================
void VantorEditor::selectMode (int index)
{
    const auto on = modeButtons[(size_t) index]->getToggleState();
    writeSlot (Slot::mode, (float) index);

    if (! on)
    {
        vantor.holdActive.exchange (false);
        return;
    }

    for (int i = 0; i < (int) modeButtons.size(); ++i)
        if (i != index)
            modeButtons[(size_t) i]->setToggleState (false, juce::dontSendNotification);

    vantor.holdActive.exchange (true);
    vantor.triggerRequested.exchange (true);
}

void VantorEditor::randomize()
{
    juce::Random random;
    random.setSeedRandomly();
    randomize (random);
}

void VantorEditor::randomize (juce::Random& random)
{
    const auto amount = random.nextFloat();
    const auto ratePosition = random.nextFloat();
    const auto crush = 0.7f * random.nextFloat();
    const auto pitch = 24.0f * random.nextFloat() - 12.0f;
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
    const std::array<float, numValueLabels> values{
        amountKnob->getValue(),       rateKnob->getValue(),
        crushKnob->getValue(),        pitchKnob->getValue(),
        bandFreqKnobs[0]->getValue(), bandWidthKnobs[0]->getValue(),
        bandFreqKnobs[1]->getValue(), bandWidthKnobs[1]->getValue(),
        bandFreqKnobs[2]->getValue(), bandWidthKnobs[2]->getValue(),
        bandFreqKnobs[3]->getValue(), bandWidthKnobs[3]->getValue(),
        cutoffKnob->getValue(),       resonanceKnob->getValue(),
        lfoKnob->getValue(),          depthKnob->getValue(),
        filterModeKnob->getValue(),   masterKnob->getValue(),
        envKnob->getValue()};

    // (Compared bit for bit: -0 and 0 write "-0%" and "0%".)
    if (readOutsWritten && std::memcmp (values.data(), readOutValues.data(), sizeof (values)) == 0)
        return;

    readOutValues = values;
    readOutsWritten = true;
    const auto percent = [] (float v) { return juce::String (v * 100.0f, 0) + "%"; };
    juce::String texts[numValueLabels];

    texts[0] = "Intensity: " + percent (values[0]);
    texts[1] = "Speed: " + formatRate (rateFromPosition (values[1]));
    texts[2] = "Crush: " + percent (values[2]);
    texts[3] = "Pitch: " + juce::String (values[3], 1) + " st";

    for (size_t i = 0; i < 4; ++i)
    {
        texts[4 + 2 * i] = bandNames()[(int) i] + " F: " + formatFrequency (values[4 + 2 * i]);
        texts[5 + 2 * i] = bandNames()[(int) i] + " W: " + juce::String (values[5 + 2 * i], 2);
    }

    texts[12] = "Cutoff: " + formatFrequency (values[12]);
    texts[13] = "Res: " + juce::String (values[13], 2);
    texts[14] = "LFO: " + juce::String (values[14], 2) + " Hz";
    texts[15] = "Depth: " + percent (values[15]);
    texts[16] = juce::String ("Mode: ") + (values[16] < 0.33f ? "LPF" : values[16] < 0.66f ? "HPF" : "BPF");
    texts[17] = "Master: " + juce::String (values[17], 1) + " dB";
    texts[18] = "Env: " + percent (values[18]);

    for (int i = 0; i < numValueLabels; ++i)
        valueLabels[(size_t) i]->setText (texts[i], juce::dontSendNotification);
}

void VantorEditor::timerCallback()
{
    const auto slot = [this] (int k) { return vantor.getSlotValue (k); };
    const auto mirror = [&slot] (RotaryKnob& knob, int k) { knob.setValue (slot (k), false); };

    mirror (*amountKnob, Slot::amount);
    rateKnob->setValue (positionFromRate (slot (Slot::rate)), false);
    mirror (*crushKnob, Slot::crush);
    mirror (*pitchKnob, Slot::pitch);

    for (int i = 0; i < 4; ++i)
    {
        mirror (*bandFreqKnobs[(size_t) i], Slot::bandFreq1 + i);
        mirror (*bandWidthKnobs[(size_t) i], Slot::bandWidth1 + i);
    }

    mirror (*cutoffKnob, Slot::cutoff);
    mirror (*resonanceKnob, Slot::resonance);
    mirror (*lfoKnob, Slot::lfoRate);
    mirror (*depthKnob, Slot::lfoDepth);
    mirror (*filterModeKnob, Slot::filterType);
    mirror (*envKnob, Slot::envelopeAmount);
    mirror (*masterKnob, Slot::gain);
    mirror (*dryWetKnob, Slot::dryWet);

    for (size_t i = 0; i < grainKnobs.size(); ++i)
        mirror (*grainKnobs[i], grainKnobInfo[i].slot);

    for (size_t i = 0; i < pannerKnobs.size(); ++i)
        mirror (*pannerKnobs[i], pannerKnobInfo[i].slot);

    const auto held = vantor.holdActive.load();
    const auto mode = truncateToInt (slot (Slot::mode));

    for (int i = 0; i < (int) modeButtons.size(); ++i)
        modeButtons[(size_t) i]->setToggleState (i == mode && held, juce::dontSendNotification);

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
    presetSelector->setCurrentSlots (currentSlots());

    // Last, so that what this tick changed is painted with it.
    windowRepaints.repaintIfStalled();
}

std::array<float, numSlots> VantorEditor::currentSlots() const
{
    std::array<float, numSlots> slots {};

    for (int k = 0; k < numSlots; ++k)
        slots[(size_t) k] = vantor.getSlotValue (k);

    return slots;
}

//==============================================================================
void VantorEditor::resized()
{
    const auto place = [] (juce::Component& c, int x, int y, int w, int h) { c.setBounds (x, y, w, h); };

    aboutOverlay->setBounds (0, 0, designWidth, designHeight);
    place (*spectrumAnalyzer, 24, 72, 384, 78);

    RotaryKnob* glitchKnobs[] = { amountKnob.get(), rateKnob.get(), crushKnob.get(), pitchKnob.get() };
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
        corner.setBounds (editor->getWidth() - resizerSize, editor->getHeight() - resizerSize, resizerSize, resizerSize);
}

void VantorEditor::mouseDown (const juce::MouseEvent& e)
{
    // The "?" box of the header, in design units, edges included.
    const auto xd = (float) designWidth / (float) getWidth() * (float) e.x;
    const auto yd = (float) designHeight / (float) getHeight() * (float) e.y;

    if (xd >= 714.0f && xd <= 736.0f && yd >= 13.0f && yd <= 33.0f)
    {
        aboutOverlay->setVisible (true);
        aboutOverlay->toFront (true);
    }
}

//==============================================================================
bool VantorEditor::isInterestedInFileDrag (const juce::StringArray&)
{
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
    fileDragOver = false;
    repaint();

    if (files.isEmpty())
        return;

    const auto message = vantor.loadSampleFile (juce::File (files[0]));

    if (message.isNotEmpty() && showLoadError)
        showLoadError (message);
}
