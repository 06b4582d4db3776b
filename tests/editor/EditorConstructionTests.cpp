/*
 * Checks a newly opened editor against a hand-written table of its children, then its starting
 * states, tooltips and accessibility. inventory() pairs child pointers with their bounds in the
 * 800 × 990 design space, in stacking order. One test walks that table against the real child
 * list, another resizes the window and checks that the children are scaled while their own bounds
 * stay put. The fixture opens an editor before each test. A call to openEditor() destroys that
 * editor and builds another on the same processor, so pointers taken earlier must not be used
 * after it.
 */
#include "EditorFixture.h"

using EditorConstructionTest = EditorFixture;

namespace
{
// Holds a plain pointer into the editor, valid only while that editor lives.
struct ExpectedChild
{
    juce::Component* component;
    juce::Rectangle<int> bounds;
};

// The order is the editor's child order, back to front, so a child added to the editor needs its
// entry at the same position here. The resize corner is left out and checked separately.
std::vector<ExpectedChild> inventory (VantorEditor& e)
{
    std::vector<ExpectedChild> list{
        {e.spectrumAnalyzer.get(), {24, 72, 384, 78}}, {e.amountKnob.get(), {24, 182, 80, 100}},
        {e.rateKnob.get(), {122, 182, 80, 100}},       {e.crushKnob.get(), {220, 182, 80, 100}},
        {e.pitchKnob.get(), {318, 182, 80, 100}},
    };

    // Columns are 98 apart, an 80 wide knob and a gap of 18: band 3 lands at 24 + 294 = 318, under
    // the pitch knob. Frequency and width knobs alternate in the list because they alternate in
    // the child order.
    for (int i = 0; i < 4; ++i)
    {
        list.push_back ({e.bandFreqKnobs[(size_t) i].get(), {24 + 98 * i, 325, 80, 100}});
        list.push_back ({e.bandWidthKnobs[(size_t) i].get(), {24 + 98 * i, 447, 80, 100}});
    }

    for (const auto& c : std::initializer_list<ExpectedChild>{{e.cutoffKnob.get(), {24, 595, 80, 100}},
                                                              {e.resonanceKnob.get(), {122, 595, 80, 100}},
                                                              {e.lfoKnob.get(), {220, 595, 80, 100}},
                                                              {e.depthKnob.get(), {24, 717, 80, 100}},
                                                              {e.filterModeKnob.get(), {122, 717, 80, 100}},
                                                              {e.envKnob.get(), {220, 717, 80, 100}},
                                                              {e.filterButton.get(), {318, 631, 80, 28}},
                                                              {e.masterKnob.get(), {619, 748, 80, 80}}})
        list.push_back (c);

    // Top-left corners by label index, not by position on screen. Each read-out starts where its
    // knob ends: the first at 182 + 100 = 282, the master's at 748 + 80 = 828. The master's is
    // entry 17, ahead of the envelope knob's.
    const juce::Point<int> readOuts[] = {{24, 282},  {122, 282}, {220, 282}, {318, 282}, {24, 425},
                                         {24, 547},  {122, 425}, {122, 547}, {220, 425}, {220, 547},
                                         {318, 425}, {318, 547}, {24, 695},  {122, 695}, {220, 695},
                                         {24, 817},  {122, 817}, {619, 828}, {220, 817}};
    for (int i = 0; i < 19; ++i)
        list.push_back ({e.valueLabels[(size_t) i].get(), {readOuts[i].x, readOuts[i].y, 80, 14}});

    list.push_back ({e.xyPad.get(), {434, 68, 330, 276}});
    for (int i = 0; i < 6; ++i)
        list.push_back ({e.modeButtons[(size_t) i].get(), {434, 352 + 27 * i, 330, 23}});
    list.push_back ({e.oscilloscope.get(), {434, 530, 330, 114}});
    list.push_back ({e.freezeButton.get(), {434, 664, 162, 34}});
    list.push_back ({e.reverseButton.get(), {602, 664, 162, 34}});
    list.push_back ({e.randomizeButton.get(), {434, 706, 330, 34}});
    list.push_back ({e.dryWetKnob.get(), {499, 748, 80, 80}});
    list.push_back ({e.tempoSyncBar.get(), {122, 298, 80, 14}});
    // Grain and panner knobs share one row. The fifth grain knob ends at 20 + 368 + 80 = 468, and
    // the panner group starts at 500.
    for (int i = 0; i < 5; ++i)
        list.push_back ({e.grainKnobs[(size_t) i].get(), {20 + 92 * i, 872, 80, 100}});
    for (int i = 0; i < 3; ++i)
        list.push_back ({e.pannerKnobs[(size_t) i].get(), {500 + 92 * i, 872, 80, 100}});
    list.push_back ({e.presetSelector.get(), {456, 13, 248, 20}});
    list.push_back ({e.aboutBox.get(), {714, 13, 22, 20}}); // over the "?" box, for the keyboard
    list.push_back ({e.scenesButton.get(), {360, 13, 72, 20}});
    // The two full-window panels come after every control, so they cover the controls when shown.
    list.push_back ({e.scenePanel.get(), {0, 0, 800, 990}});
    list.push_back ({e.aboutOverlay.get(), {0, 0, 800, 990}});
    return list;
}

// Searches the direct children by type and gives null when there is no corner.
juce::Component* resizer (VantorEditor& e)
{
    for (auto* c : e.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr)
            return c;
    return nullptr;
}
} // namespace

TEST_F (EditorConstructionTest, ChildrenInStackingOrderWithTheirBounds)
{
    const auto expected = inventory (*editor);
    const auto& children = editor->getChildren();
    // Stops here on a wrong count, since one missing child would shift every later index and bury
    // the cause in failures.
    ASSERT_EQ (children.size(), (int) expected.size() + 1); // and the resize corner, last

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (children[(int) i], expected[i].component);
        EXPECT_EQ (expected[i].component->getBounds(), expected[i].bounds);
        // getBoundsInParent() includes the component's transform and getBounds() does not. At the
        // design size the two agree.
        EXPECT_EQ (expected[i].component->getBoundsInParent(), expected[i].bounds);
    }

    EXPECT_EQ (children.getLast(), resizer (*editor));
    EXPECT_FALSE (editor->aboutOverlay->isVisible());
    EXPECT_FALSE (editor->scenePanel->isVisible());
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 990);
}

TEST_F (EditorConstructionTest, ScalesUniformlyAndKeepsTheCornerInRealPixels)
{
    // Taken once for all sizes: a resize must keep the same child objects.
    const auto expected = inventory (*editor);

    // Ends on the design size, so coming back from a scaled window is checked as well.
    for (const auto& [w, h, scale] :
         {std::tuple{400, 495, 0.5f}, std::tuple{1600, 1980, 2.0f}, std::tuple{800, 990, 1.0f}})
    {
        SCOPED_TRACE (w);
        editor->setSize (w, h);

        for (const auto& child : expected)
        {
            EXPECT_EQ (child.component->getBounds(), child.bounds);
            // Scaled edges can fall between pixels, and the rectangle then grows outwards. The
            // master knob at half size spans 309.5 to 349.5, which gives x 309 and width 41.
            EXPECT_EQ (child.component->getBoundsInParent(),
                       (child.bounds.toFloat() * scale).getSmallestIntegerContainer());
        }

        auto* corner = resizer (*editor);
        ASSERT_NE (corner, nullptr);
        // The corner is not scaled: at 1600 × 1980 it is still 16 × 16, at (1584, 1964).
        EXPECT_EQ (corner->getBoundsInParent(), juce::Rectangle<int> (w - 16, h - 16, 16, 16));
    }

    // The constrainer keeps the aspect ratio and the limits.
    auto* c = editor->getConstrainer();
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 800.0 / 990.0);
    // The limits are half and twice the design size, so both have the fixed ratio and can be
    // reached exactly.
    EXPECT_EQ (c->getMinimumWidth(), 400);
    EXPECT_EQ (c->getMinimumHeight(), 495);
    EXPECT_EQ (c->getMaximumWidth(), 1600);
    EXPECT_EQ (c->getMaximumHeight(), 1980);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorConstructionTest, InitialControlStates)
{
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER OFF");
    EXPECT_FALSE (editor->filterButton->getToggleState());

    // Set before the editor is reopened, with no timer tick in between, so the new editor has to
    // read the state while it is being built.
    processor->setSlotValue (33, 1.0f);
    openEditor();
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER ON");
    EXPECT_TRUE (editor->filterButton->getToggleState());

    EXPECT_EQ (editor->tempoSyncBar->getSelected(), -1);
    // With no tempo division selected the rate knob is fully opaque and reads in Hz. Label 1
    // repeats that text after its own prefix.
    EXPECT_EQ (editor->rateKnob->getAlpha(), 1.0f);
    EXPECT_EQ (editor->rateKnob->getValueText(), "1.0 Hz");
    EXPECT_EQ (editor->valueLabels[1]->getText(), "Speed: 1.0 Hz");

    for (auto& b : editor->modeButtons)
        EXPECT_FALSE (b->getToggleState());

    for (auto& l : editor->valueLabels)
    {
        EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xffcc99ff));
        EXPECT_EQ (l->getJustificationType(), juce::Justification (juce::Justification::centred));
        // False means that neither a click nor a double-click opens a text editor on the label.
        EXPECT_FALSE (l->isEditable());
        EXPECT_EQ (l->getFont().getHeight(), 10.0f);
    }
}

TEST_F (EditorConstructionTest, TooltipsAndTheWindowThatShowsThem)
{
    struct Case
    {
        RotaryKnob* knob;
        const char* tip;
    };

    // A sample from each group, with both ends of the band names (LOW and AIR). The empty strings
    // are knobs that show no tip.
    const Case cases[] = {
        {editor->amountKnob.get(), "Intensity of the glitch effect."},
        {editor->rateKnob.get(), "How often glitch events fire."},
        {editor->crushKnob.get(), "Bit reduction for digital grit."},
        {editor->pitchKnob.get(), "Granular pitch shift in semitones."},
        {editor->bandFreqKnobs[0].get(), "LOW side-EQ band frequency."},
        {editor->bandWidthKnobs[3].get(), "AIR stereo width."},
        {editor->dryWetKnob.get(), "Blend between dry input and processed signal."},
        {editor->grainKnobs[4].get(), "Randomize grain positions for a diffuse cloud."},
        {editor->pannerKnobs[2].get(), "Auto-pan depth (0 = off)."},
        {editor->cutoffKnob.get(), ""},
        {editor->masterKnob.get(), ""},
    };

    // The editor's tooltip window asks each component under the mouse for its tip.
    for (const auto& c : cases)
    {
        // Goes through Component first because a tooltip window only has a Component pointer and
        // must find the TooltipClient from there.
        auto* client = dynamic_cast<juce::TooltipClient*> (static_cast<juce::Component*> (c.knob));
        ASSERT_NE (client, nullptr);
        EXPECT_EQ (client->getTooltip(), juce::String (c.tip));
    }

    // It is there while the pointer is over the editor, and is not one of the editor's children
    // (it opens on the desktop).
    editor->tooltips.mouseEnter (mouseAt (*editor->cutoffKnob, 10.0f, 10.0f));
    ASSERT_NE (editor->getTooltipWindow(), nullptr);
    EXPECT_EQ (editor->getTooltipWindow()->getParentComponent(), nullptr);
    EXPECT_EQ (editor->getChildren().indexOf (editor->getTooltipWindow()), -1);

    // Two open editors share it, so a tip never shows twice.
    auto other = std::make_unique<VantorProcessor>();
    // Declared after its processor, so it is destroyed before it.
    VantorEditor second (*other);
    second.tooltips.mouseEnter (mouseAt (second, 5.0f, 5.0f));
    EXPECT_EQ (second.getTooltipWindow(), editor->getTooltipWindow());

    EXPECT_EQ (editor->bandFreqKnobs[0]->getKnobName(), "LOW FREQ");
    EXPECT_EQ (editor->bandWidthKnobs[2]->getKnobName(), "HIGH WIDTH");
}

TEST_F (EditorConstructionTest, OpeningAndClosingRepeatedly)
{
    for (int i = 0; i < 5; ++i)
    {
        // The old editor is destroyed before the new one is built, so the processor never has two
        // at once here.
        openEditor();
        editor->timerCallback();
    }

    editor.reset();
    // The processor outlives its editors, and opening, ticking and closing them must leave this
    // slot untouched.
    EXPECT_EQ (processor->getSlotValue (0), 0.0f);
}

// Every knob reaches a screen reader as a slider with a title and a value (the buttons have the
// framework's own button handlers); the keyboard reaches the knobs in reading order, the top row
// left to right first.
TEST_F (EditorConstructionTest, EveryKnobHasATitledSliderHandlerAndAKeyboardOrder)
{
    auto& e = *editor;
    int knobs = 0;

    for (auto* child : e.getChildren())
    {
        if (auto* knob = dynamic_cast<RotaryKnob*> (child))
        {
            SCOPED_TRACE (knob->getKnobName());
            // Made directly, because getAccessibilityHandler() returns null for a component
            // without a native window.
            const auto handler = knob->createAccessibilityHandler();
            EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
            EXPECT_TRUE (handler->getTitle().isNotEmpty());
            ASSERT_NE (handler->getValueInterface(), nullptr);
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), knob->getValueText());
            ++knobs;
        }
    }

    // 4 in the top row, 8 for the bands, 6 for the filter, master, dry/wet, 5 grain and 3 panner
    // knobs.
    EXPECT_EQ (knobs, 28);

    const auto order = juce::KeyboardFocusTraverser().getAllComponents (&e);
    // Gives order.size() for a component that is not in the list.
    const auto at = [&order] (juce::Component* c)
    { return std::find (order.begin(), order.end(), c) - order.begin(); };
    EXPECT_LT (at (e.amountKnob.get()), at (e.rateKnob.get()));
    EXPECT_LT (at (e.rateKnob.get()), at (e.crushKnob.get()));
    EXPECT_LT (at (e.crushKnob.get()), at (e.pitchKnob.get()));
    EXPECT_LT (at (e.pitchKnob.get()), at (e.bandFreqKnobs[0].get()));
    EXPECT_LT (at (e.bandFreqKnobs[0].get()), at (e.cutoffKnob.get()));
    // Proves that the cutoff knob was found, and through the chain above that the knobs before it
    // were too.
    EXPECT_LT (at (e.cutoffKnob.get()), (std::ptrdiff_t) order.size());
}
