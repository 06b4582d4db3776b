/*
 * Drives the editor's controls through values, clicks and mouse events, and checks that slots,
 * host parameters, read-outs and related controls follow. The other direction is tested as well: a
 * host change reaches the slots when a block runs, and the window at the timer tick after it, so
 * those tests call setParameter, processOneBlock and timerCallback in that order. Gesture tests
 * listen to the parameters themselves and check that each start gets one end, even when the editor
 * is destroyed during a drag.
 */
#include "EditorFixture.h"

using EditorWiringTest = EditorFixture;

TEST_F (EditorWiringTest, ReadOutFormats)
{
    EXPECT_EQ (VantorEditor::formatRate (0.5f), "0.50 Hz");
    // The number of decimals is chosen before rounding: 0.999 is still below 1, so it keeps two
    // decimals and prints as 1.00, not 1.0.
    EXPECT_EQ (VantorEditor::formatRate (0.999f), "1.00 Hz");
    EXPECT_EQ (VantorEditor::formatRate (2.5f), "2.5 Hz");
    EXPECT_EQ (VantorEditor::formatRate (10.0f), "10 Hz");
    // From 10 Hz on the fraction is cut off, not rounded, so 16.7 reads 16.
    EXPECT_EQ (VantorEditor::formatRate (16.7f), "16 Hz");
    EXPECT_EQ (VantorEditor::formatFrequency (999.9f), "999.9");
    EXPECT_EQ (VantorEditor::formatFrequency (1000.0f), "1.0k");
    EXPECT_EQ (VantorEditor::formatFrequency (20000.0f), "20.0k");
    EXPECT_EQ (VantorEditor::formatFrequency (37.5f), "37.5");

    // The three points lie on 0.1 × 100^position, a logarithmic scale: position 0.5 gives 0.1 × 10
    // = 1 Hz.
    EXPECT_FLOAT_EQ (VantorEditor::rateFromPosition (0.0f), 0.1f);
    EXPECT_FLOAT_EQ (VantorEditor::rateFromPosition (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (VantorEditor::rateFromPosition (1.0f), 10.0f);
    EXPECT_FLOAT_EQ (VantorEditor::positionFromRate (1.0f), 0.5f);
    // Rates outside 0.1 to 10 Hz are clamped to the ends of the knob's travel.
    EXPECT_FLOAT_EQ (VantorEditor::positionFromRate (50.0f), 1.0f);
    EXPECT_FLOAT_EQ (VantorEditor::positionFromRate (0.01f), 0.0f);
}

TEST_F (EditorWiringTest, KnobMovesWriteSlotsParametersAndReadOuts)
{
    struct Case
    {
        RotaryKnob* knob;
        float value;
        int slot;
        float slotValue;
        const char* parameterId;
        int label; // -1: no read-out
        const char* text;
    };

    auto& e = *editor;
    // The cases run in sequence on one editor. The rate knob holds a position, so its value
    // differs from its slot: 1.0 is stored as 10 Hz. Band read-outs alternate frequency and width,
    // starting at label 4: band 1 has its frequency at label 6 and its width at 7. The slots
    // instead keep the frequencies together, band 1 being slot 5 and its width slot 9.
    const Case cases[] = {
        {e.amountKnob.get(), 0.25f, 0, 0.25f, "amount", 0, "Intensity: 25%"},
        {e.rateKnob.get(), 1.0f, 1, 10.0f, "rate", 1, "Speed: 10 Hz"},
        {e.rateKnob.get(), 0.0f, 1, 0.1f, "rate", 1, "Speed: 0.10 Hz"},
        {e.crushKnob.get(), 0.375f, 2, 0.375f, "crush", 2, "Crush: 37.5%"},
        {e.pitchKnob.get(), -3.3f, 3, -3.3f, "pitch", 3, "Pitch: -3.3 st"},
        {e.bandFreqKnobs[0].get(), 999.9f, 4, 999.9f, "sfreq1", 4, "LOW F: 999.9"},
        {e.bandFreqKnobs[1].get(), 1000.0f, 5, 1000.0f, "sfreq2", 6, "MID F: 1.0k"},
        {e.bandFreqKnobs[3].get(), 20000.0f, 7, 20000.0f, "sfreq4", 10, "AIR F: 20.0k"},
        {e.bandWidthKnobs[1].get(), 0.25f, 9, 0.25f, "swid2", 7, "MID W: 0.25"},
        {e.cutoffKnob.get(), 500.0f, 12, 500.0f, "mfreq", 12, "Cutoff: 500"},
        {e.resonanceKnob.get(), 2.0f, 13, 2.0f, "mres", 13, "Res: 2.00"},
        {e.lfoKnob.get(), 2.5f, 14, 2.5f, "mlfo", 14, "LFO: 2.50 Hz"},
        {e.depthKnob.get(), 0.5f, 15, 0.5f, "mdepth", 15, "Depth: 50%"},
        {e.filterModeKnob.get(), 0.5f, 16, 0.5f, "mtype", 16, "Mode: HPF"},
        {e.filterModeKnob.get(), 0.7f, 16, 0.7f, "mtype", 16, "Mode: BPF"},
        {e.filterModeKnob.get(), 0.2f, 16, 0.2f, "mtype", 16, "Mode: LPF"},
        {e.envKnob.get(), 0.3f, 35, 0.3f, "menv", 18, "Env: 30%"},
        {e.masterKnob.get(), 6.0f, 17, 6.0f, "gain", 17, "Master: 6.0 dB"},
        {e.dryWetKnob.get(), 0.5f, 19, 0.5f, "drywet", -1, ""},
        {e.grainKnobs[0].get(), 0.6f, 23, 0.6f, "gmix", -1, ""},
        {e.grainKnobs[1].get(), 500.0f, 24, 500.0f, "gtime", -1, ""},
        {e.grainKnobs[2].get(), 0.9f, 25, 0.9f, "gfb", -1, ""},
        {e.grainKnobs[3].get(), -7.0f, 26, -7.0f, "gpitch", -1, ""},
        {e.grainKnobs[4].get(), 0.4f, 27, 0.4f, "gspray", -1, ""},
        {e.pannerKnobs[0].get(), -0.5f, 28, -0.5f, "pan", -1, ""},
        {e.pannerKnobs[1].get(), 3.0f, 29, 3.0f, "panrate", -1, ""},
        {e.pannerKnobs[2].get(), 0.8f, 30, 0.8f, "pandep", -1, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        // Called without the second argument, setValue notifies, and the handler does the writing
        // that is checked next.
        c.knob->setValue (c.value);
        EXPECT_NEAR (processor->getSlotValue (c.slot), c.slotValue, 1e-4f);
        // The tolerance is wider than the slot's because a parameter snaps its value to its own
        // step, while the slot keeps what the knob sent.
        EXPECT_NEAR (plainValue (c.parameterId), c.slotValue, 0.006f);

        if (c.label >= 0)
        {
            EXPECT_EQ (e.valueLabels[(size_t) c.label]->getText(), juce::String (c.text));
        }
    }

    // The amount and rate knobs move the pad along.
    e.amountKnob->setValue (0.4f);
    // The pad's x axis is the same 0 to 1 position as the rate knob, so it takes 0.7 itself and
    // not the rate in Hz.
    e.rateKnob->setValue (0.7f);
    EXPECT_FLOAT_EQ (e.xyPad->getY(), 0.4f);
    EXPECT_FLOAT_EQ (e.xyPad->getX(), 0.7f);
}

TEST_F (EditorWiringTest, FilterKnobsReachTheFilterAtTheNextBlock)
{
    // Not prepared: the slot and parameter change, nothing else happens (and nothing breaks).
    editor->cutoffKnob->setValue (300.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (12), 300.0f);

    // Prepared, with the filter on: a band-pass at 300 Hz, Q 5, passes a 300 Hz tone and takes
    // most of a 5 kHz one away; moved to 5 kHz, the next block does the opposite.
    processor->prepareToPlay (44100.0, 4096);
    // The filter is switched on through its button. With it off, the tones would pass whatever the
    // knobs say.
    click (*editor->filterButton);
    editor->resonanceKnob->setValue (5.0f);
    editor->filterModeKnob->setValue (0.9f);
    processOneBlock();
    EXPECT_FLOAT_EQ (processor->getSlotValue (13), 5.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (16), 0.9f);

    // Returns the gain at 300 Hz and at 5 kHz, where 1.0 means the tone comes out as loud as it
    // went in.
    const auto levels = [this]
    {
        juce::AudioBuffer<float> b (2, 4096);
        std::array<double, 2> result{};
        const double tones[] = {300.0, 5000.0};

        for (size_t t = 0; t < 2; ++t)
        {
            for (int block = 0; block < 2; ++block) // the second block, once the filter has settled
            {
                for (int i = 0; i < 4096; ++i)
                {
                    // Counting samples as block * 4096 + i keeps the sine's phase continuous from
                    // the first block to the second. A jump there would excite the filter again
                    // just before the measurement.
                    const auto v = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * tones[t] *
                                                            (block * 4096 + i) / 44100.0));
                    b.setSample (0, i, v);
                    b.setSample (1, i, v);
                }

                juce::MidiBuffer m;
                processor->processBlock (b, m);
            }

            // Measures the second half of the last block on the left channel and divides by the
            // input's RMS, 0.5 / √2 ≈ 0.354.
            result[t] = b.getRMSLevel (0, 2048, 2048) / (0.5 / std::sqrt (2.0));
        }

        return result;
    };

    const auto at300 = levels();
    EXPECT_GT (at300[0], 0.9);
    EXPECT_LT (at300[1], 0.1);

    // No block is run here on purpose: the first one inside levels() has to pick up the new cutoff
    // by itself.
    editor->cutoffKnob->setValue (5000.0f);
    const auto at5000 = levels();
    EXPECT_LT (at5000[0], 0.1);
    EXPECT_GT (at5000[1], 0.9);
}

TEST_F (EditorWiringTest, PadMovesRateAndAmountTogether)
{
    auto& pad = *editor->xyPad;
    // The y axis points up while mouse coordinates grow downwards, so the amount is 1 − 207 / 276
    // = 0.25, and the rate position is 165 / 330 = 0.5.
    pad.mouseDown (mouseAt (pad, 165.0f, 207.0f)); // (0.5, 0.25) on a 330 × 276 pad

    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 1.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.25f);
    // The knob shows the position 0.5, while the slot and the parameter hold the rate it stands
    // for, 1 Hz.
    EXPECT_FLOAT_EQ (editor->rateKnob->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (editor->amountKnob->getValue(), 0.25f);
    EXPECT_EQ (editor->valueLabels[1]->getText(), "Speed: 1.0 Hz");
    EXPECT_EQ (editor->valueLabels[0]->getText(), "Intensity: 25%");
    EXPECT_FLOAT_EQ (plainValue ("rate"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue ("amount"), 0.25f);
}

TEST_F (EditorWiringTest, ModeButtonsSelectHoldAndRelease)
{
    auto& stutter = *editor->modeButtons[0];
    auto& modulator = *editor->modeButtons[2];

    click (stutter);
    EXPECT_TRUE (stutter.getToggleState());
    EXPECT_FLOAT_EQ (processor->getSlotValue (18), 0.0f);
    EXPECT_TRUE (processor->holdActive.load());
    // exchange reads the request and clears it, so a request seen after the next click can only
    // come from that click.
    EXPECT_TRUE (processor->triggerRequested.exchange (false));

    click (modulator);
    EXPECT_FALSE (stutter.getToggleState());
    EXPECT_TRUE (modulator.getToggleState());
    EXPECT_FLOAT_EQ (processor->getSlotValue (18), 2.0f);
    EXPECT_EQ (processor->modeParam->get(), 2);
    EXPECT_TRUE (processor->holdActive.load());
    EXPECT_TRUE (processor->triggerRequested.exchange (false));

    // Clicking the lit button releases the hold, writes the mode again and triggers nothing.
    click (modulator);
    EXPECT_FALSE (modulator.getToggleState());
    EXPECT_FALSE (processor->holdActive.load());
    // The flag was cleared by the exchange above, so a true here would have to come from the
    // releasing click.
    EXPECT_FALSE (processor->triggerRequested.load());
    EXPECT_FLOAT_EQ (processor->getSlotValue (18), 2.0f);
}

TEST_F (EditorWiringTest, SwitchesFreezeReverseAndFilter)
{
    click (*editor->freezeButton);
    EXPECT_FLOAT_EQ (processor->getSlotValue (20), 1.0f);
    EXPECT_TRUE (processor->freezeParam->get());
    click (*editor->freezeButton);
    EXPECT_FLOAT_EQ (processor->getSlotValue (20), 0.0f);
    EXPECT_FALSE (processor->freezeParam->get());

    click (*editor->reverseButton);
    EXPECT_TRUE (processor->reverseParam->get());

    click (*editor->filterButton);
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER ON");
    EXPECT_FLOAT_EQ (processor->getSlotValue (33), 1.0f);
    click (*editor->filterButton);
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER OFF");
    EXPECT_FLOAT_EQ (processor->getSlotValue (33), 0.0f);
}

TEST_F (EditorWiringTest, TempoSyncSelectionDimsTheRateKnob)
{
    auto& bar = *editor->tempoSyncBar;
    // The bar is 80 wide, with five cells and four gaps of 1 between them. A cell is (80 − 4) / 5
    // = 15.2 wide and the next one starts 16.2 further on. The added 3 puts the click inside the
    // cell: cell 3 starts at 48.6 and is clicked at 51.6.
    const auto cellX = [] (int k) { return (float) k * ((80.0f - 4.0f) / 5.0f + 1.0f) + 3.0f; };

    bar.mouseDown (mouseAt (bar, cellX (3), 7.0f));
    EXPECT_EQ (processor->syncDivision.load(), 3);
    // 0.45 × 255 is 114.75, and the neighbouring bytes 114 and 115 read back as about 0.447 and
    // 0.451, both within the tolerance.
    EXPECT_NEAR (editor->rateKnob->getAlpha(), 0.45f, 0.003f); // stored as a byte

    // A second click on the selected cell clears the selection, which the processor holds as -1,
    // and the rate knob gets its full opacity back.
    bar.mouseDown (mouseAt (bar, cellX (3), 7.0f));
    EXPECT_EQ (processor->syncDivision.load(), -1);
    EXPECT_FLOAT_EQ (editor->rateKnob->getAlpha(), 1.0f);

    // A new editor starts without a selection and shows the processor's at its first tick.
    bar.mouseDown (mouseAt (bar, cellX (1), 7.0f));
    // The reference bar belongs to the editor that is replaced here, so the checks below go
    // through the new editor's bar.
    openEditor();
    EXPECT_EQ (editor->tempoSyncBar->getSelected(), -1);
    // Opening a window must not write its own empty selection over the one the processor already
    // has.
    EXPECT_EQ (processor->syncDivision.load(), 1);
    editor->timerCallback();
    EXPECT_EQ (editor->tempoSyncBar->getSelected(), 1);
    EXPECT_NEAR (editor->rateKnob->getAlpha(), 0.45f, 0.003f);
}

TEST_F (EditorWiringTest, RandomizeDrawsInOrder)
{
    // Two generators with the same seed give the same sequence: one predicts the values, the other
    // is handed to the editor.
    juce::Random expected (42), used (42);
    // The order of these draws is what is being tested: amount, rate position, crush, pitch, mode.
    // Swapping two calls in randomize would give each of them the other's number.
    const auto a = expected.nextFloat();
    const auto u = expected.nextFloat();
    const auto c = 0.7f * expected.nextFloat();
    const auto p = 24.0f * expected.nextFloat() - 12.0f;
    // nextFloat stays below 1, so truncating six times its value gives 0 to 5, one number for each
    // mode button.
    const auto m = (int) (6.0f * expected.nextFloat());

    editor->randomize (used);

    EXPECT_FLOAT_EQ (processor->getSlotValue (0), a);
    // The draw is a knob position. The slot gets the rate in Hz, whereas the rate knob and the pad
    // show u itself.
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), VantorEditor::rateFromPosition (u));
    EXPECT_FLOAT_EQ (processor->getSlotValue (2), c);
    EXPECT_FLOAT_EQ (processor->getSlotValue (3), p);
    EXPECT_FLOAT_EQ (processor->getSlotValue (18), (float) m);
    EXPECT_EQ (processor->modeParam->get(), m);
    EXPECT_FLOAT_EQ (editor->amountKnob->getValue(), a);
    EXPECT_FLOAT_EQ (editor->rateKnob->getValue(), u);
    EXPECT_FLOAT_EQ (editor->xyPad->getX(), u);
    EXPECT_FLOAT_EQ (editor->xyPad->getY(), a);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (editor->modeButtons[(size_t) i]->getToggleState(), i == m);

    // Drawing a mode neither holds nor triggers the effect, unlike a click on a mode button.
    EXPECT_FALSE (processor->holdActive.load());
    EXPECT_FALSE (processor->triggerRequested.load());

    // Without a hold the next tick turns the drawn mode's button off again.
    editor->timerCallback();
    for (auto& b : editor->modeButtons)
        EXPECT_FALSE (b->getToggleState());
}

TEST_F (EditorWiringTest, TimerMirrorsHostChangesAfterABlock)
{
    processor->prepareToPlay (44100.0, 64);
    setParameter ("gtime", 500.0f);
    setParameter ("rate", 10.0f);
    setParameter ("amount", 0.75f);
    setParameter ("freeze", 1.0f);
    setParameter ("mode", 3.0f);
    setParameter ("sfreq2", 1500.0f);
    setParameter ("gain", -6.0f);
    // A mode button stays lit at a tick only while a hold is active; without this line the check
    // for button 3 below would fail.
    processor->holdActive = true;

    // Nothing moves before a block has copied the parameters into the slots.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->grainKnobs[1]->getValue(), 250.0f);

    processOneBlock();
    editor->timerCallback();

    EXPECT_FLOAT_EQ (editor->grainKnobs[1]->getValue(), 500.0f);
    // The slot holds 10 Hz, the top of the range, which the tick turns back into position 1.0.
    EXPECT_FLOAT_EQ (editor->rateKnob->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (editor->amountKnob->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (editor->bandFreqKnobs[1]->getValue(), 1500.0f);
    EXPECT_FLOAT_EQ (editor->masterKnob->getValue(), -6.0f);
    EXPECT_TRUE (editor->freezeButton->getToggleState());
    EXPECT_FALSE (editor->reverseButton->getToggleState());
    EXPECT_FLOAT_EQ (editor->xyPad->getX(), 1.0f);
    EXPECT_FLOAT_EQ (editor->xyPad->getY(), 0.75f);
    EXPECT_EQ (editor->valueLabels[1]->getText(), "Speed: 10 Hz");
    EXPECT_EQ (editor->valueLabels[6]->getText(), "MID F: 1.5k");

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (editor->modeButtons[(size_t) i]->getToggleState(), i == 3);

    // The timer writes nothing back.
    EXPECT_FLOAT_EQ (plainValue ("gtime"), 500.0f);

    // Mirroring does not notify: the knob handlers stay silent.
    int calls = 0;
    // This replaces the handler the editor installed, so any notification sent by the next tick is
    // counted here.
    editor->grainKnobs[1]->onValueChange = [&calls] (float) { ++calls; };
    setParameter ("gtime", 100.0f);
    processOneBlock();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->grainKnobs[1]->getValue(), 100.0f);
    EXPECT_EQ (calls, 0);

    // A state restored while the window is open switches the filter button with it, silently.
    for (const auto on : {true, false})
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        // Attribute p33 carries slot 33, the filter switch. Editing it in a state just saved
        // changes the switch and leaves the other values as they were.
        xml->setAttribute ("p33", on ? 1.0 : 0.0);
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        processor->setStateInformation (state.getData(), (int) state.getSize());

        // Holds the slot's value after the restore, not a number of writes. An unchanged value
        // after the tick shows that moving the button did not write another one back.
        const auto writesBefore = processor->getSlotValue (33);
        // No block runs between the restore and this tick: restoring the state sets the slot
        // directly, unlike a parameter change from the host.
        editor->timerCallback();
        EXPECT_EQ (editor->filterButton->getToggleState(), on);
        EXPECT_EQ (editor->filterButton->getButtonText(), on ? "FILTER ON" : "FILTER OFF");
        EXPECT_EQ (processor->getSlotValue (33), writesBefore);
    }
}

namespace
{
/** Records gesture starts and ends, in order. */
struct GestureRecorder final : juce::AudioProcessorParameter::Listener
{
    // Each entry is a parameter index with true for a start and false for an end.
    std::vector<std::pair<int, bool>> gestures;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        gestures.emplace_back (index, starting);
    }
};
} // namespace

TEST_F (EditorWiringTest, KnobDragsAreGestures)
{
    GestureRecorder recorder;

    // Listening to every parameter means that a gesture sent for the wrong one is recorded too and
    // breaks the count below.
    for (auto* p : processor->getParameters())
        p->addListener (&recorder);

    auto& knob = *editor->masterKnob;
    knob.mouseDown (mouseAt (knob, 40, 40));
    knob.mouseDrag (mouseAt (knob, 40, 30));
    knob.mouseUp (mouseAt (knob, 40, 30));

    // Pressing this knob must add nothing to the record, which is why exactly two entries are
    // expected in the end.
    auto& plain = *editor->grainKnobs[0]; // not bound to a gesture
    plain.mouseDown (mouseAt (plain, 40, 40));
    plain.mouseUp (mouseAt (plain, 40, 40));

    // The recorder is a local and the processor outlives it, so it has to be removed before the
    // test returns, also when the assertion below returns early.
    for (auto* p : processor->getParameters())
        p->removeListener (&recorder);

    ASSERT_EQ (recorder.gestures.size(), 2u);
    EXPECT_EQ (recorder.gestures[0], std::make_pair (processor->gainParam->getParameterIndex(), true));
    EXPECT_EQ (recorder.gestures[1], std::make_pair (processor->gainParam->getParameterIndex(), false));
}

// The host closes the window (or the app quits) while a bound knob is held: the gesture still
// ends, or the host's touch and latch automation would stay "touched".
TEST_F (EditorWiringTest, ClosingTheWindowMidDragEndsTheGesture)
{
    // Holds functions instead of pointers because every round opens a new editor: knob pointers
    // taken in advance would dangle after the first one.
    struct Case
    {
        RotaryKnob* (*knob) (VantorEditor&);
        juce::AudioProcessorParameter* (*parameter) (VantorProcessor&);
    };

    const Case cases[] = {
        {[] (VantorEditor& e) { return e.amountKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.amountParam; }},
        {[] (VantorEditor& e) { return e.rateKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.rateParam; }},
        {[] (VantorEditor& e) { return e.crushKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.crushParam; }},
        {[] (VantorEditor& e) { return e.pitchKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.pitchParam; }},
        {[] (VantorEditor& e) { return e.dryWetKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.drywetParam; }},
        {[] (VantorEditor& e) { return e.masterKnob.get(); },
         [] (VantorProcessor& p) -> juce::AudioProcessorParameter* { return p.gainParam; }},
    };

    for (const auto& c : cases)
    {
        openEditor();
        auto* parameter = c.parameter (*processor);
        SCOPED_TRACE (parameter->getName (20).toStdString());
        GestureRecorder recorder;
        parameter->addListener (&recorder);

        auto& knob = *c.knob (*editor);
        knob.mouseDown (mouseAt (knob, 40, 40));
        knob.mouseDrag (mouseAt (knob, 40, 20));
        // Destroys the editor with no mouseUp before it, so the end of the gesture has to come
        // from the teardown. The reference knob is invalid from here on.
        editor.reset();

        parameter->removeListener (&recorder);
        // Exactly one start followed by one end: a missing end and a doubled one both fail.
        const std::vector<std::pair<int, bool>> expected{{parameter->getParameterIndex(), true},
                                                         {parameter->getParameterIndex(), false}};
        EXPECT_EQ (recorder.gestures, expected);
    }

    // A finished drag ends its gesture once, not again when the window closes.
    openEditor();
    GestureRecorder recorder;
    processor->gainParam->addListener (&recorder);
    editor->masterKnob->mouseDown (mouseAt (*editor->masterKnob, 40, 40));
    editor->masterKnob->mouseUp (mouseAt (*editor->masterKnob, 40, 40));
    editor.reset();
    processor->gainParam->removeListener (&recorder);
    // mouseDown and mouseUp account for the two entries. A third would mean that closing the
    // window ended the gesture again.
    EXPECT_EQ (recorder.gestures.size(), 2u);
}

// A slot far outside the int range (a damaged state, before the next block settles it): the
// timer and the paint truncate it without an undefined conversion (checked under UBSan).
TEST_F (EditorWiringTest, HugeModeSlotShowsNoModeButton)
{
    // Without a hold the tick turns every mode button off anyway, and the check below would prove
    // nothing.
    processor->holdActive = true;

    // All three lie outside the int range, which ends near ±2.15e9, and converting such a float
    // straight to int is undefined in C++.
    for (const auto value : {3.0e9f, -1.0e20f, 1.0e20f})
    {
        // Writes the slot array directly and runs no block, so the tick and the paint meet the raw
        // value.
        processor->slotValues[Slot::mode] = value;
        editor->timerCallback();
        renderEditor();

        for (auto& b : editor->modeButtons)
            EXPECT_FALSE (b->getToggleState());
    }
}

// The filter switch and the tempo-sync bar move their host parameters as whole gestures, and the
// host's automation of them shows in the window at the next tick.
TEST_F (EditorWiringTest, SwitchesAndTheSyncBarAreInStepWithTheirParameters)
{
    GestureRecorder recorder;

    for (auto* p : processor->getParameters())
        p->addListener (&recorder);

    click (*editor->filterButton);
    auto& bar = *editor->tempoSyncBar;
    bar.mouseDown (mouseAt (bar, 3.0f, 7.0f)); // "1/2"

    for (auto* p : processor->getParameters())
        p->removeListener (&recorder);

    const auto filter = processor->filterParam->getParameterIndex();
    const auto sync = processor->syncParam->getParameterIndex();
    // The order matters as well: the filter's gesture has to be closed before the sync bar's
    // begins.
    const std::vector<std::pair<int, bool>> expected{
        {filter, true}, {filter, false}, {sync, true}, {sync, false}};
    EXPECT_EQ (recorder.gestures, expected);
    EXPECT_TRUE (processor->filterParam->get());
    // The parameter's index is one above the bar's cell: cell 0 gives index 1 here, and index 5
    // below selects cell 4.
    EXPECT_EQ (processor->syncParam->getIndex(), 1);

    // The click above left the filter on, so this is a real change which the button has to follow.
    setParameter ("filter", 0.0f);
    setParameter ("sync", 5.0f); // "1/32"
    // The block carries both parameters over to the processor's own values, which the tick then
    // shows.
    processOneBlock();
    editor->timerCallback();
    EXPECT_FALSE (editor->filterButton->getToggleState());
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER OFF");
    EXPECT_EQ (editor->tempoSyncBar->getSelected(), 4);
    EXPECT_EQ (processor->syncDivision.load(), 4);
}
