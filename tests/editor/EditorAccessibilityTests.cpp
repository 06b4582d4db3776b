#include "EditorFixture.h"

#include <map>

namespace
{
/** Records, per parameter index, the value changes and the gesture starts and ends a host sees. */
struct HostRecorder final : juce::AudioProcessorParameter::Listener
{
    std::map<int, int> changes, starts, ends;

    void parameterValueChanged (int index, float) override { ++changes[index]; }
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? starts : ends)[index]; }
};

/** The editor with a host listening to every parameter. */
class EditorAccessibilityTest : public EditorFixture
{
public:
    HostRecorder host;

    void SetUp() override
    {
        EditorFixture::SetUp();

        for (auto* p : processor->getParameters())
            p->addListener (&host);
    }

    void TearDown() override
    {
        for (auto* p : processor->getParameters())
            p->removeListener (&host);

        EditorFixture::TearDown();
    }

    int index (const juce::String& id) const { return parameter (id)->getParameterIndex(); }

    /** The controls Tab reaches, in reading order. */
    std::vector<juce::Component*> expectedTabOrder() const
    {
        auto& e = *editor;
        std::vector<juce::Component*> order{e.scenesButton.get(),   &e.presetSelector->getPreviousArrow(),
                                            e.presetSelector.get(), &e.presetSelector->getNextArrow(),
                                            e.aboutBox.get(),       e.amountKnob.get(),
                                            e.rateKnob.get(),       e.crushKnob.get(),
                                            e.pitchKnob.get(),      e.tempoSyncBar.get()};

        for (const auto* row : {&e.bandFreqKnobs, &e.bandWidthKnobs})
            for (const auto& k : *row)
                order.push_back (k.get());

        for (auto* c : std::initializer_list<juce::Component*>{
                 e.cutoffKnob.get(), e.resonanceKnob.get(), e.lfoKnob.get(), e.filterButton.get(),
                 e.depthKnob.get(), e.filterModeKnob.get(), e.envKnob.get(), e.xyPad.get()})
            order.push_back (c);

        for (const auto& b : e.modeButtons)
            order.push_back (b.get());

        for (auto* c : std::initializer_list<juce::Component*>{e.freezeButton.get(), e.reverseButton.get(),
                                                               e.randomizeButton.get(), e.dryWetKnob.get(),
                                                               e.masterKnob.get()})
            order.push_back (c);

        for (const auto& k : e.grainKnobs)
            order.push_back (k.get());

        for (const auto& k : e.pannerKnobs)
            order.push_back (k.get());

        return order;
    }
};

/** A handler as a screen reader would get it, for the kinds of control the window is made of
    (the framework hands handlers out only to components on the desktop, and keeps the base
    class's maker private); null for other kinds. */
std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& c)
{
    if (auto* knob = dynamic_cast<RotaryKnob*> (&c))
        return knob->createAccessibilityHandler();
    if (auto* button = dynamic_cast<GlitchModeButton*> (&c))
        return button->createAccessibilityHandler();
    if (auto* button = dynamic_cast<GlitchActionButton*> (&c))
        return button->createAccessibilityHandler();
    if (auto* bar = dynamic_cast<TempoSyncBar*> (&c))
        return bar->createAccessibilityHandler();
    if (auto* cell = dynamic_cast<TempoSyncBar::Cell*> (&c))
        return cell->createAccessibilityHandler();
    if (auto* pad = dynamic_cast<GlitchXYPad*> (&c))
        return pad->createAccessibilityHandler();
    if (auto* slider = dynamic_cast<GlitchXYPad::AxisSlider*> (&c))
        return slider->createAccessibilityHandler();
    if (auto* selector = dynamic_cast<PresetSelector*> (&c))
        return selector->createAccessibilityHandler();
    if (auto* arrow = dynamic_cast<PresetSelector::Arrow*> (&c))
        return arrow->createAccessibilityHandler();
    if (auto* spectrum = dynamic_cast<SpectrumAnalyzer*> (&c))
        return spectrum->createAccessibilityHandler();
    if (auto* scope = dynamic_cast<GlitchOscilloscope*> (&c))
        return scope->createAccessibilityHandler();
    if (auto* box = dynamic_cast<AboutBox*> (&c))
        return box->createAccessibilityHandler();
    if (auto* button = dynamic_cast<PanelButton*> (&c))
        return button->createAccessibilityHandler();

    return nullptr;
}

/** What the window's own parts are besides its controls: the read-outs, the About panel, the scene
    panel (whose controls its own tests go through) and the host's resize corner. */
bool isReadOutOrFrame (juce::Component& c)
{
    return dynamic_cast<juce::Label*> (&c) != nullptr || dynamic_cast<AboutOverlay*> (&c) != nullptr ||
           dynamic_cast<ScenePanel*> (&c) != nullptr ||
           dynamic_cast<juce::ResizableCornerComponent*> (&c) != nullptr;
}

juce::String roleName (juce::AccessibilityRole role)
{
    switch (role)
    {
        case juce::AccessibilityRole::slider:
            return "slider";
        case juce::AccessibilityRole::toggleButton:
            return "toggle";
        case juce::AccessibilityRole::button:
            return "button";
        case juce::AccessibilityRole::radioButton:
            return "radio";
        case juce::AccessibilityRole::group:
            return "group";
        case juce::AccessibilityRole::comboBox:
            return "combo";
        case juce::AccessibilityRole::image:
            return "image";
        default:
            return "other";
    }
}
} // namespace

// Every control of the window, and every part of a control a screen reader reaches on its own,
// has a handler with a title and the role of its kind: 28 sliders for the knobs and 2 in the pad,
// 9 toggles, 5 buttons (randomize, the preset arrows, the "?" box, "SCENES"), 5 radio buttons in 2 groups, a
// combo box and 2 pictures.
TEST_F (EditorAccessibilityTest, EveryControlHasATitledHandlerOfItsRole)
{
    std::map<juce::String, int> roles;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (isReadOutOrFrame (*child))
                continue;

            const auto handler = handlerOf (*child);

            if (handler == nullptr)
            {
                ADD_FAILURE() << "a control of a kind this test does not know: " << typeid (*child).name();
                continue;
            }

            SCOPED_TRACE (handler->getTitle().toStdString());
            EXPECT_TRUE (handler->getTitle().isNotEmpty());
            ++roles[roleName (handler->getRole())];

            if (handler->getRole() == juce::AccessibilityRole::slider)
            {
                ASSERT_NE (handler->getValueInterface(), nullptr);
                EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().isNotEmpty());
            }

            if (handler->getRole() == juce::AccessibilityRole::toggleButton)
            {
                EXPECT_TRUE (handler->getCurrentState().isCheckable());
            }

            if (handler->getRole() == juce::AccessibilityRole::image)
            {
                EXPECT_TRUE (handler->getDescription().isNotEmpty());
            }

            visit (*child);
        }
    };

    visit (*editor);

    const std::map<juce::String, int> expected{{"slider", 30}, {"toggle", 9}, {"button", 5}, {"radio", 5},
                                               {"group", 2},   {"combo", 1},  {"image", 2}};
    EXPECT_EQ (roles, expected);

    // The help texts are the tooltips.
    EXPECT_EQ (handlerOf (*editor->amountKnob)->getHelp(), "Intensity of the glitch effect.");
    EXPECT_EQ (handlerOf (*editor->presetSelector)->getHelp(), editor->presetSelector->getTooltip());

    // The values read as the window shows them.
    processor->setSlotValue (Slot::freeze, 1.0f);
    processor->writeSlot (Slot::rate, 1.0f);
    processor->writeSlot (Slot::amount, 0.25f);
    editor->timerCallback();
    EXPECT_EQ (handlerOf (*editor->freezeButton)->getValueInterface()->getCurrentValueAsString(), "On");
    EXPECT_TRUE (handlerOf (*editor->freezeButton)->getCurrentState().isChecked());
    EXPECT_EQ (handlerOf (*editor->xyPad)->getValueInterface()->getCurrentValueAsString(),
               "RATE 1.0 Hz, AMOUNT 25%");
    EXPECT_EQ (handlerOf (editor->xyPad->getAxisSlider (GlitchXYPad::Axis::x))
                   ->getValueInterface()
                   ->getCurrentValueAsString(),
               editor->rateKnob->getValueText());
}

// What a screen reader sets or presses reaches the processor and the host as a hand's would: the
// knobs, the pad's axes and the sync cells as gestures, the switches and buttons as clicks.
TEST_F (EditorAccessibilityTest, SettingAndPressingThroughHandlersMovesTheParameters)
{
    auto& e = *editor;

    // A knob and the pad's two axes.
    handlerOf (*e.amountKnob)->getValueInterface()->setValue (0.4);
    EXPECT_FLOAT_EQ (plainValue ("amount"), 0.4f);
    EXPECT_EQ (host.starts[index ("amount")], 1);
    EXPECT_EQ (host.ends[index ("amount")], 1);

    handlerOf (e.xyPad->getAxisSlider (GlitchXYPad::Axis::x))->getValueInterface()->setValue (0.75);
    EXPECT_NEAR (plainValue ("rate"), VantorEditor::rateFromPosition (0.75f),
                 0.01f); // in the parameter's steps
    EXPECT_FLOAT_EQ (e.rateKnob->getValue(), 0.75f);
    EXPECT_EQ (host.starts[index ("rate")], 1);
    EXPECT_EQ (host.ends[index ("rate")], 1);
    EXPECT_EQ (host.starts[index ("amount")], 1); // the other axis is not touched

    handlerOf (e.xyPad->getAxisSlider (GlitchXYPad::Axis::y))->getValueInterface()->setValue (0.6);
    EXPECT_FLOAT_EQ (plainValue ("amount"), 0.6f);
    EXPECT_FLOAT_EQ (e.amountKnob->getValue(), 0.6f);
    EXPECT_EQ (host.starts[index ("amount")], 2);
    EXPECT_EQ (host.ends[index ("amount")], 2);
    EXPECT_GT (host.changes[index ("amount")], 0);
    EXPECT_GT (host.changes[index ("rate")], 0);

    // Presses.
    const auto press = [] (juce::Component& c)
    { return handlerOf (c)->getActions().invoke (juce::AccessibilityActionType::press); };

    ASSERT_TRUE (press (*e.freezeButton));
    EXPECT_EQ (plainValue ("freeze"), 1.0f);
    ASSERT_TRUE (press (*e.reverseButton));
    EXPECT_EQ (plainValue ("reverse"), 1.0f);
    ASSERT_TRUE (press (*e.filterButton));
    EXPECT_EQ (plainValue ("filter"), 1.0f);
    EXPECT_EQ (e.filterButton->getButtonText(), "FILTER ON");

    ASSERT_TRUE (press (*e.modeButtons[2]));
    EXPECT_EQ (plainValue ("mode"), 2.0f);
    EXPECT_TRUE (processor->holdActive.load());
    EXPECT_TRUE (processor->triggerRequested.load());
    ASSERT_TRUE (press (*e.modeButtons[2])); // the lit one: releases the hold
    EXPECT_FALSE (processor->holdActive.load());

    ASSERT_TRUE (press (e.tempoSyncBar->getCell (2)));
    EXPECT_EQ (processor->syncDivision.load(), 2);
    EXPECT_EQ (processor->syncParam->getIndex(), 3);
    EXPECT_EQ (host.starts[index ("sync")], 1);
    EXPECT_EQ (host.ends[index ("sync")], 1);

    for (auto* id : {"freeze", "reverse", "filter", "mode", "sync"})
        EXPECT_GT (host.changes[index (id)], 0) << id;

    const auto before = std::make_tuple (plainValue ("amount"), plainValue ("crush"), plainValue ("pitch"));
    ASSERT_TRUE (press (*e.randomizeButton));
    EXPECT_NE (std::make_tuple (plainValue ("amount"), plainValue ("crush"), plainValue ("pitch")), before);

    // (The window opened on the first preset's settings, which the randomizer changed.)
    ASSERT_TRUE (press (e.presetSelector->getNextArrow()));
    EXPECT_EQ (e.presetSelector->getDisplayedText(), PresetLibrary::factoryPresets()[1].name);
    ASSERT_TRUE (press (e.presetSelector->getPreviousArrow()));
    EXPECT_EQ (e.presetSelector->getDisplayedText(), PresetLibrary::factoryPresets()[0].name);
    EXPECT_EQ (processor->getSlotValue (Slot::amount),
               PresetLibrary::factoryPresets()[0].slots[Slot::amount]);
}

// Tab goes through the controls in reading order (the header, the left column, the right column,
// the bottom row) and round again; Shift+Tab goes back the same way. Screen readers meet the
// displays and each read-out after its knob in the same order.
TEST_F (EditorAccessibilityTest, TabFollowsTheReadingOrder)
{
    const auto expected = expectedTabOrder();
    ASSERT_EQ (expected.size(), 45u);

    // (Tab asks the focused control's traverser, which is the window's.)
    auto traverser = editor->amountKnob->createKeyboardFocusTraverser();
    std::vector<juce::Component*> forwards{traverser->getDefaultComponent (editor.get())};

    while (auto* next = traverser->getNextComponent (forwards.back()))
        forwards.push_back (next);

    EXPECT_EQ (forwards, expected);
    EXPECT_EQ (traverser->getAllComponents (editor.get()), expected); // where Tab wraps round

    std::vector<juce::Component*> backwards{expected.back()};

    while (auto* previous = traverser->getPreviousComponent (backwards.back()))
        backwards.push_back (previous);

    EXPECT_EQ (backwards, std::vector<juce::Component*> (expected.rbegin(), expected.rend()));
    EXPECT_TRUE (editor->isKeyboardFocusContainer());

    // The window opens with the focus on the editor itself, which uses no key; Tab goes from
    // there to the first control, Shift+Tab to the last.
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (editor->getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (traverser->getNextComponent (editor.get()), expected.front());
    EXPECT_EQ (traverser->getPreviousComponent (editor.get()), expected.back());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    // Screen readers: the same order, with the displays and the read-outs in their places, and the
    // parts of the pad and the bar inside them.
    const auto all = editor->amountKnob->createFocusTraverser()->getAllComponents (editor.get());
    const auto at = [&all] (juce::Component* c)
    { return std::find (all.begin(), all.end(), c) - all.begin(); };
    auto& e = *editor;
    juce::Component* const inOrder[] = {&e.presetSelector->getNextArrow(),
                                        e.spectrumAnalyzer.get(),
                                        e.amountKnob.get(),
                                        e.valueLabels[0].get(),
                                        e.rateKnob.get(),
                                        e.valueLabels[1].get(),
                                        e.tempoSyncBar.get(),
                                        e.envKnob.get(),
                                        e.valueLabels[18].get(),
                                        e.xyPad.get(),
                                        e.modeButtons[5].get(),
                                        e.oscilloscope.get(),
                                        e.freezeButton.get(),
                                        e.masterKnob.get(),
                                        e.valueLabels[17].get(),
                                        e.grainKnobs[0].get()};

    for (size_t i = 1; i < std::size (inOrder); ++i)
        EXPECT_LT (at (inOrder[i - 1]), at (inOrder[i])) << i;

    EXPECT_EQ (at (&e.xyPad->getAxisSlider (GlitchXYPad::Axis::x)), (std::ptrdiff_t) all.size());
    EXPECT_EQ (at (&e.tempoSyncBar->getCell (0)), (std::ptrdiff_t) all.size());
}

// In a window with controls of its own around the editor (the app's buttons), Tab goes on from
// the last control to them and from them back through the editor; Shift+Tab the other way.
TEST_F (EditorAccessibilityTest, TabLeavesForTheWindowAroundAndComesBack)
{
    juce::Component window;
    juce::TextButton before ("Options"), after ("Settings");
    window.setBounds (0, 0, 800, 1100);
    before.setBounds (0, 0, 80, 20);
    editor->setTopLeftPosition (0, 30);
    after.setBounds (0, 1050, 80, 20);

    for (auto* c : std::initializer_list<juce::Component*>{&before, editor.get(), &after})
        window.addAndMakeVisible (c);

    const auto order = expectedTabOrder();
    auto traverser = editor->amountKnob->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (order.back()), &after);
    EXPECT_EQ (traverser->getPreviousComponent (order.front()), &before);
    EXPECT_EQ (before.createKeyboardFocusTraverser()->getNextComponent (&before), editor.get());
    EXPECT_EQ (traverser->getNextComponent (editor.get()), order.front());

    window.removeAllChildren();
}

// Space and Return press whatever has the keyboard's focus; the arrows move the knobs, the pad and
// the sync bar's outline, and step the presets; a key a control does not use goes on to the host.
TEST_F (EditorAccessibilityTest, KeysPressAndMoveTheFocusedControl)
{
    auto& e = *editor;
    const auto key = [] (juce::Component& c, int code) { return c.keyPressed (juce::KeyPress (code)); };

    EXPECT_TRUE (key (*e.freezeButton, juce::KeyPress::spaceKey));
    EXPECT_EQ (plainValue ("freeze"), 1.0f);
    EXPECT_TRUE (key (*e.freezeButton, juce::KeyPress::returnKey));
    EXPECT_EQ (plainValue ("freeze"), 0.0f);

    EXPECT_TRUE (key (*e.modeButtons[4], juce::KeyPress::returnKey));
    EXPECT_EQ (plainValue ("mode"), 4.0f);
    EXPECT_TRUE (processor->holdActive.load());

    EXPECT_TRUE (key (*e.tempoSyncBar, juce::KeyPress::rightKey));
    EXPECT_EQ (processor->syncDivision.load(), -1); // moving the outline chooses nothing
    EXPECT_TRUE (key (*e.tempoSyncBar, juce::KeyPress::spaceKey));
    EXPECT_EQ (processor->syncDivision.load(), 1);
    EXPECT_NEAR (e.rateKnob->getAlpha(), 0.45f, 0.01f);

    EXPECT_TRUE (key (*e.xyPad, juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (plainValue ("amount"), 0.01f);
    EXPECT_EQ (host.starts[index ("amount")], 1);
    EXPECT_EQ (host.ends[index ("amount")], 1);

    EXPECT_TRUE (key (*e.masterKnob, juce::KeyPress::pageUpKey));
    EXPECT_FLOAT_EQ (plainValue ("gain"), 8.0f);

    EXPECT_TRUE (key (*e.presetSelector, juce::KeyPress::downKey));
    EXPECT_EQ (e.presetSelector->getDisplayedText(), PresetLibrary::factoryPresets()[1].name);

    const auto before = std::make_tuple (plainValue ("amount"), plainValue ("crush"), plainValue ("pitch"));
    EXPECT_TRUE (key (*e.randomizeButton, juce::KeyPress::spaceKey));
    EXPECT_NE (std::make_tuple (plainValue ("amount"), plainValue ("crush"), plainValue ("pitch")), before);

    EXPECT_FALSE (key (*e.freezeButton, juce::KeyPress::leftKey));
    EXPECT_FALSE (key (*e.xyPad, juce::KeyPress::spaceKey));
    EXPECT_FALSE (key (*e.amountKnob, juce::KeyPress::spaceKey));
}

// Clicks take no focus anywhere, so a window driven with the mouse never shows an outline and
// leaves the host its keys.
TEST_F (EditorAccessibilityTest, ClicksTakeNoFocus)
{
    for (auto* c : expectedTabOrder())
    {
        EXPECT_TRUE (c->getWantsKeyboardFocus());
        EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus());
    }
}

// The "?" box is a Tab stop that Space and Return press: the About panel opens with the keys,
// which stay with it until Escape, Space or Return closes it and brings the focus back to the box
// with its outline. Opened with the mouse, the panel leaves the keys to the host. Screen readers
// read the panel as a dialog with the card's text.
TEST_F (EditorAccessibilityTest, TheAboutPanelFromTheKeyboard)
{
    auto& box = *editor->aboutBox;
    auto& panel = *editor->aboutOverlay;
    const auto boxHandler = box.createAccessibilityHandler();
    EXPECT_EQ (boxHandler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (boxHandler->getTitle(), "About");

    // The mouse still finds the editor there, whose click opens the panel.
    editor->setVisible (true);
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (725, 20)), editor.get());

    const int closingKeys[] = {juce::KeyPress::escapeKey, juce::KeyPress::spaceKey,
                               juce::KeyPress::returnKey};

    for (const auto key : closingKeys)
    {
        SCOPED_TRACE (key);
        EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        ASSERT_TRUE (panel.isVisible());
        EXPECT_TRUE (panel.getWantsKeyboardFocus());
        EXPECT_EQ (editor->amountKnob->createKeyboardFocusTraverser()->getAllComponents (editor.get()),
                   std::vector<juce::Component*>{&panel}); // Tab stays in the panel

        EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (panel.keyPressed (juce::KeyPress (key)));
        EXPECT_FALSE (panel.isVisible());
        EXPECT_FALSE (panel.getWantsKeyboardFocus());
        EXPECT_EQ (editor->amountKnob->createKeyboardFocusTraverser()->getAllComponents (editor.get()),
                   expectedTabOrder());
    }

    ASSERT_TRUE (boxHandler->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (panel.isVisible());
    const auto dialog = panel.createAccessibilityHandler();
    EXPECT_EQ (dialog->getRole(), juce::AccessibilityRole::dialogWindow);
    EXPECT_EQ (dialog->getTitle(), "About Kelvane");
    EXPECT_TRUE (dialog->getDescription().contains ("Version: 1.1.0."));
    EXPECT_TRUE (dialog->getDescription().contains ("Real-time glitch and stutter processor"));
    ASSERT_TRUE (dialog->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FALSE (panel.isVisible());

    editor->mouseDown (mouseAt (*editor, 725, 20));
    ASSERT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.getWantsKeyboardFocus());
}

// The box draws only its focus outline, and only when the keyboard brought focus to it (or the
// keyboard closed the panel); otherwise the window's pixels are as they were.
TEST_F (EditorAccessibilityTest, TheAboutBoxOutlineOnlyFromTheKeyboard)
{
    auto& box = *editor->aboutBox;
    const auto plain = renderEditor();
    const auto outlined = expectFocusOutlineOnlyFromTheKeyboard (
        box, [this] { return renderEditor(); }, "about-box-focus-outline", 40, {690, 0, 110, 50});

    // Only the box changed.
    for (int y = 0; y < plain.getHeight(); ++y)
    {
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            if (plain.getPixelAt (x, y) != outlined.getPixelAt (x, y))
            {
                ASSERT_TRUE (juce::Rectangle<int> (714, 13, 22, 20).contains (x, y)) << x << "," << y;
            }
        }
    }
}
