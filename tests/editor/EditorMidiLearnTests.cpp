/*
 * Drives MIDI learn the way a user does, through the menus that right-clicks open. The test class
 * replaces the editor's showMenu hook, so a menu is recorded as plain lines together with its
 * callback, and a test picks an item by calling choose(). A learned controller then passes through
 * three steps in order: blockWith() sends it in an audio block, handleLearnedControllers() binds
 * or applies it, and timerCallback() brings the editor up to date. Tests check both sides, the
 * processor's learning parameter and the editor's waiting control, because each is kept
 * separately.
 */
#include "EditorFixture.h"
#include "ParameterIndex.h"

#include <cstring>

namespace
{
/** A synthesized right-click (the popup-menu gesture) at a position in the component. */
juce::MouseEvent rightMouseAt (juce::Component& c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position{x, y};
    // The position serves as the mouse-down position too, so even a drag event made here reports
    // no distance from its start. Code under test has to compare positions between events to see
    // movement.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}

/** One line of a menu as it shows. */
struct MenuLine
{
    juce::String text;
    bool header, separator, enabled, ticked;
    // The id the menu reports when the item is chosen. Headers and separators have 0.
    int id;

    // Compares every field, so a wrong tick or a wrongly disabled item fails a test just as a
    // wrong text does.
    bool operator== (const MenuLine& other) const
    {
        return text == other.text && header == other.header && separator == other.separator &&
               enabled == other.enabled && ticked == other.ticked && id == other.id;
    }
};

// Lets GoogleTest print readable lines when menus differ. Only unusual states are written: an
// unbound controller line prints as {No CC disabled -1}.
std::ostream& operator<< (std::ostream& s, const MenuLine& l)
{
    return s << "{" << l.text << (l.header ? " header" : "") << (l.separator ? " separator" : "")
             << (l.enabled ? "" : " disabled") << (l.ticked ? " ticked" : "") << " " << l.id << "}";
}

std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;

    // Visits the top level only and does not enter submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back (
            {item.text, item.isSectionHeader, item.isSeparator, item.isEnabled, item.isTicked, item.itemID});
    }

    return lines;
}

/** The menu a control's right-click opens, and its control and item chooser. */
struct OpenedMenu
{
    std::vector<MenuLine> lines;
    juce::Component* control = nullptr;
    // Empty in a default-made OpenedMenu, and calling it then throws std::bad_function_call.
    std::function<void (int)> choose;
};

/** What a host hears of gestures. */
struct GestureListener final : juce::AudioProcessorListener
{
    // Counts calls for all parameters together, so a stray change to another parameter is noticed
    // too.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    int begun = 0, changes = 0;
};

class EditorMidiLearnTest : public EditorFixture
{
public:
    // Every menu caught so far, oldest first.
    std::vector<OpenedMenu> opened;

    void SetUp() override
    {
        // Has to run first, since it creates the editor whose hook is replaced next.
        EditorFixture::SetUp();
        catchMenus();
    }

    // Acts on the current editor only. A test that calls openEditor() again must call this again,
    // or the new editor keeps its own hook.
    void catchMenus()
    {
        editor->midiMenus.showMenu = [this] (juce::PopupMenu& menu, juce::Component& control,
                                             std::function<void (int)> chosen) {
            // The lines are copied at once because the menu is only passed by reference for this
            // call.
            opened.push_back ({linesOf (menu), &control, std::move (chosen)});
        };
    }

    /** Right-clicks a control and returns the menu it opened. */
    OpenedMenu rightClick (juce::Component& control)
    {
        // Exactly one more menu must appear, so both a missing menu and a double one (on press and
        // again on release) are failures.
        const auto before = opened.size();
        control.mouseDown (rightMouseAt (control, 10.0f, 10.0f));
        control.mouseUp (rightMouseAt (control, 10.0f, 10.0f));

        if (opened.size() != before + 1)
        {
            ADD_FAILURE() << "no menu opened";
            return {};
        }

        // A copy, so a test can keep it while later clicks make the vector grow and move its
        // elements.
        return opened.back();
    }

    /** The lines of a parameter's menu: its name, its controller, then the two items. */
    static std::vector<MenuLine> expectedLines (const char* id, int controller, bool learning = false)
    {
        const auto& info = parameterTable[(size_t) indexOf (id)];
        // A negative controller means none, and CC 0 counts as bound. The controller line is
        // information only, so it is disabled. "Learn MIDI CC" is entry 3, which the Esc test
        // reads by index, and "Forget CC" is enabled only when there is something to forget.
        return {
            {info.name, true, false, true, false, 0},
            {controller >= 0 ? "CC " + juce::String (controller) : juce::String ("No CC"), false, false,
             false, false, -1},
            {{}, false, true, true, false, 0},
            {"Learn MIDI CC", false, false, true, learning, MidiLearnMenus::learnItem},
            {"Forget CC", false, false, controller >= 0, false, MidiLearnMenus::forgetItem},
        };
    }

    // Sends one silent stereo block with the controller message at its first sample, on channel 3.
    // Tests that need the binding or the new value call handleLearnedControllers() afterwards.
    void blockWith (int controller, int value)
    {
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::controllerEvent (3, controller, value), 0);
        processor->processBlock (b, m);
    }
};
} // namespace

TEST_F (EditorMidiLearnTest, EveryKnobAndSwitchOpensItsParametersMenu)
{
    struct Control
    {
        juce::Component* component;
        const char* id;
    };

    std::vector<Control> controls{
        {editor->amountKnob.get(), "amount"},      {editor->rateKnob.get(), "rate"},
        {editor->crushKnob.get(), "crush"},        {editor->pitchKnob.get(), "pitch"},
        {editor->cutoffKnob.get(), "mfreq"},       {editor->resonanceKnob.get(), "mres"},
        {editor->lfoKnob.get(), "mlfo"},           {editor->depthKnob.get(), "mdepth"},
        {editor->filterModeKnob.get(), "mtype"},   {editor->envKnob.get(), "menv"},
        {editor->masterKnob.get(), "gain"},        {editor->dryWetKnob.get(), "drywet"},
        {editor->grainKnobs[0].get(), "gmix"},     {editor->grainKnobs[1].get(), "gtime"},
        {editor->grainKnobs[2].get(), "gfb"},      {editor->grainKnobs[3].get(), "gpitch"},
        {editor->grainKnobs[4].get(), "gspray"},   {editor->pannerKnobs[0].get(), "pan"},
        {editor->pannerKnobs[1].get(), "panrate"}, {editor->pannerKnobs[2].get(), "pandep"},
        {editor->freezeButton.get(), "freeze"},    {editor->reverseButton.get(), "reverse"},
        {editor->filterButton.get(), "filter"},
    };

    const char* bandFrequencies[] = {"sfreq1", "sfreq2", "sfreq3", "sfreq4"};
    const char* bandWidths[] = {"swid1", "swid2", "swid3", "swid4"};

    for (size_t i = 0; i < 4; ++i)
    {
        controls.push_back ({editor->bandFreqKnobs[i].get(), bandFrequencies[i]});
        controls.push_back ({editor->bandWidthKnobs[i].get(), bandWidths[i]});
    }

    // All the mode buttons stand for the same parameter, so each must open the same menu.
    for (auto& b : editor->modeButtons)
        controls.push_back ({b.get(), "mode"});

    // Added after the editor is built, so nothing from its construction is counted.
    GestureListener host;
    processor->addListener (&host);

    for (const auto& c : controls)
    {
        SCOPED_TRACE (c.id);
        // Each control is either a knob or a button. The cast that does not fit gives null, and
        // its check below is skipped.
        const auto* knob = dynamic_cast<RotaryKnob*> (c.component);
        const auto* button = dynamic_cast<juce::Button*> (c.component);
        const auto valueBefore = knob != nullptr ? knob->getValue() : 0.0f;
        const auto toggleBefore = button != nullptr && button->getToggleState();

        const auto menu = rightClick (*c.component);
        EXPECT_EQ (menu.control, c.component);
        // The bindings a new processor starts with: CC 1, 7 and 74. Every other parameter starts
        // with none.
        const auto controller = std::strcmp (c.id, "amount") == 0   ? 1
                                : std::strcmp (c.id, "drywet") == 0 ? 7
                                : std::strcmp (c.id, "rate") == 0   ? 74
                                                                    : -1;
        EXPECT_EQ (menu.lines, expectedLines (c.id, controller));

        // The right-click and a drag after it neither turn, toggle nor begin a gesture.
        c.component->mouseDown (rightMouseAt (*c.component, 40.0f, 40.0f));
        // Moves up by 40 pixels, four times the left drag that turns a knob at the end of this
        // test, so a knob that reacted would show it.
        c.component->mouseDrag (rightMouseAt (*c.component, 40.0f, 0.0f));
        c.component->mouseUp (rightMouseAt (*c.component, 40.0f, 0.0f));

        if (knob != nullptr)
        {
            EXPECT_EQ (knob->getValue(), valueBefore);
        }

        if (button != nullptr)
        {
            EXPECT_EQ (button->getToggleState(), toggleBefore);
        }
    }

    // Totals over all controls in the loop.
    EXPECT_EQ (host.begun, 0);
    EXPECT_EQ (host.changes, 0);

    // A left drag still turns a knob, as a gesture.
    auto& crush = *editor->crushKnob;
    crush.mouseDown (mouseAt (crush, 40, 40));
    crush.mouseDrag (mouseAt (crush, 40, 30));
    crush.mouseUp (mouseAt (crush, 40, 30));
    EXPECT_GT (crush.getValue(), 0.0f);
    // Press, drag and release together make a single gesture.
    EXPECT_EQ (host.begun, 1);

    // The listener is a local and the processor outlives it, so it has to be removed before the
    // test returns.
    processor->removeListener (&host);
}

TEST_F (EditorMidiLearnTest, LearningFromTheMenuBindsTheNextController)
{
    auto menu = rightClick (*editor->crushKnob);
    menu.choose (MidiLearnMenus::learnItem);
    EXPECT_EQ (processor->getParameterLearning(), indexOf ("crush"));
    EXPECT_EQ (editor->midiMenus.getWaitingControl(), editor->crushKnob.get());
    // While waiting, the item is ticked and the parameter still has no controller.
    EXPECT_EQ (rightClick (*editor->crushKnob).lines, expectedLines ("crush", -1, true));

    // The controller arrives; the processor binds it; the window's timer ends the wait.
    blockWith (20, 5);
    processor->handleLearnedControllers (0);
    editor->timerCallback();
    EXPECT_EQ (editor->midiMenus.getWaitingControl(), nullptr);
    EXPECT_EQ (rightClick (*editor->crushKnob).lines, expectedLines ("crush", 20));

    // It moves the knob's parameter, which the knob follows.
    blockWith (20, 127);
    processor->handleLearnedControllers (0);
    editor->timerCallback();
    // 127 is the highest controller value and gives the top of the range, so the comparison can be
    // exact.
    EXPECT_EQ (plainValue ("crush"), 1.0f);
    EXPECT_EQ (editor->crushKnob->getValue(), 1.0f);

    // Learning a mode button's controller binds the mode; a bound controller moves to the control
    // that learns it.
    rightClick (*editor->modeButtons[4]).choose (MidiLearnMenus::learnItem);
    // The wait belongs to the button that was clicked, while the binding goes to the parameter
    // that all mode buttons share, as the menu of button 0 shows below.
    EXPECT_EQ (editor->midiMenus.getWaitingControl(), editor->modeButtons[4].get());
    blockWith (20, 127);
    processor->handleLearnedControllers (0);
    EXPECT_EQ (processor->getMidiController (indexOf ("mode")), 20);
    EXPECT_EQ (rightClick (*editor->modeButtons[0]).lines, expectedLines ("mode", 20));
    // A controller drives one parameter at a time, so giving CC 20 to the mode takes it from
    // crush.
    EXPECT_EQ (rightClick (*editor->crushKnob).lines, expectedLines ("crush", -1));
}

TEST_F (EditorMidiLearnTest, EscOrTheItemAgainStopsAWaitingLearning)
{
    const auto esc = juce::KeyPress (juce::KeyPress::escapeKey);
    // keyPressed() returns true only when it uses the key.
    EXPECT_FALSE (editor->keyPressed (esc)) << "with nothing waiting, Esc goes on to the host";

    rightClick (*editor->freezeButton).choose (MidiLearnMenus::learnItem);
    EXPECT_EQ (processor->getParameterLearning(), indexOf ("freeze"));
    EXPECT_TRUE (editor->keyPressed (esc));
    EXPECT_EQ (processor->getParameterLearning(), -1);
    EXPECT_EQ (editor->midiMenus.getWaitingControl(), nullptr);
    EXPECT_FALSE (editor->keyPressed (esc));

    // A controller after that binds nothing.
    blockWith (20, 127);
    processor->handleLearnedControllers (0);
    // Shows that Esc cancelled the learning in the processor, and did not just clear the editor's
    // mark.
    EXPECT_EQ (processor->getMidiController (indexOf ("freeze")), -1);

    // The ticked item chosen again stops the wait too.
    rightClick (*editor->pitchKnob).choose (MidiLearnMenus::learnItem);
    auto again = rightClick (*editor->pitchKnob);
    EXPECT_TRUE (again.lines[3].ticked);
    again.choose (MidiLearnMenus::learnItem);
    EXPECT_EQ (processor->getParameterLearning(), -1);
    EXPECT_EQ (editor->midiMenus.getWaitingControl(), nullptr);

    // Other keys are not the editor's.
    rightClick (*editor->pitchKnob).choose (MidiLearnMenus::learnItem);
    // An unused key is passed on and leaves the wait as it was, which the next check confirms.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (processor->getParameterLearning(), indexOf ("pitch"));

    // A window that closes ends its wait.
    editor.reset();
    // Otherwise the processor would bind the next controller with no window left to show or cancel
    // the wait.
    EXPECT_EQ (processor->getParameterLearning(), -1);
}

TEST_F (EditorMidiLearnTest, ForgettingFromTheMenu)
{
    // Both are bound from the start, so there is something to forget.
    for (const auto& [id, controller] : {std::pair<const char*, int>{"amount", 1}, {"rate", 74}})
    {
        SCOPED_TRACE (id);
        auto& knob = std::strcmp (id, "amount") == 0 ? *editor->amountKnob : *editor->rateKnob;
        rightClick (knob).choose (MidiLearnMenus::forgetItem);
        EXPECT_EQ (processor->getMidiController (indexOf (id)), -1);
        // The binding can be looked up from either side, and both directions have to be cleared.
        EXPECT_EQ (processor->getControllerParameter (controller), -1);
        EXPECT_EQ (rightClick (knob).lines, expectedLines (id, -1));
    }

    // Nothing chosen changes nothing.
    rightClick (*editor->dryWetKnob).choose (0);
    // 0 is what a popup menu reports when it is dismissed without a choice.
    EXPECT_EQ (processor->getMidiController (indexOf ("drywet")), 7);
    EXPECT_EQ (processor->getParameterLearning(), -1);
}

TEST_F (EditorMidiLearnTest, TheWaitingControlWearsAPinkFrame)
{
    // The reference picture, taken before any wait begins.
    const auto plain = renderEditor();

    rightClick (*editor->crushKnob).choose (MidiLearnMenus::learnItem);
    const auto waiting = renderEditor();
    savePicture (waiting, "midi-learn-waiting");

    // The frame runs along the knob's bounds (220, 182, 80 × 100), and nothing else changes.
    const juce::Rectangle<int> knob (220, 182, 80, 100);
    const auto pink = juce::Colour (0xffff44aa);
    EXPECT_TRUE (coloursMatch (pixel (waiting, knob.getCentreX(), knob.getY()), pink, 40));
    EXPECT_TRUE (coloursMatch (pixel (waiting, knob.getX(), knob.getCentreY()), pink, 40));
    // getRight() and getBottom() lie one past the last pixel: the right edge is 300, so the last
    // column of the knob is 299.
    EXPECT_TRUE (coloursMatch (pixel (waiting, knob.getRight() - 1, knob.getCentreY()), pink, 40));
    EXPECT_TRUE (coloursMatch (pixel (waiting, knob.getCentreX(), knob.getBottom() - 1), pink, 40));

    for (int y = 0; y < plain.getHeight(); ++y)
    {
        for (int x = 0; x < plain.getWidth(); ++x)
        {
            // contains() leaves out the right and bottom edges, so the read-out under the knob,
            // which starts at y 282, is compared as well.
            if (! knob.contains (x, y))
            {
                // Stops at the first difference, since a wrong picture could otherwise report
                // hundreds of thousands of pixels.
                ASSERT_EQ (pixel (waiting, x, y), pixel (plain, x, y)) << x << " " << y;
            }
        }
    }

    // Twice the size: the frame follows the scaled knob.
    editor->setSize (VantorEditor::designWidth * 2, VantorEditor::designHeight * 2);
    const auto large = renderEditor();
    // The middle of the top edge, (260, 182), is at (520, 364) in the doubled window.
    EXPECT_TRUE (coloursMatch (pixel (large, (knob.getX() + 40) * 2, knob.getY() * 2), pink, 40));
    // Back to the first size, as the last comparison needs two pictures of equal size.
    editor->setSize (VantorEditor::designWidth, VantorEditor::designHeight);

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Ending the wait must remove the frame without a timer tick, and the detour through the
    // double size must leave no trace.
    EXPECT_EQ (differingPixels (renderEditor(), plain), 0);
}
