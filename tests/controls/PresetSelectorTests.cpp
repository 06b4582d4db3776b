/*
 * Drives a PresetSelector from the outside, over a real temporary folder, and checks the text it
 * shows, the files it writes and the callbacks it fires. The fixture replaces each dialog with a
 * lambda that answers at once from a queue, so a save or delete has finished when the call
 * returns. A chosen preset flows back through onPresetChosen into `state`, which is also what the
 * next save reads. Tests therefore fill `names` and `answers` before the action, and set `state`
 * before calling makeSelector() to open on other settings.
 */
#include "GuiTestHelpers.h"
#include "controls/PresetSelector.h"

#include <deque>

namespace
{
// Tests keep references to elements of this list while selectors are rebuilt, so they rely on it
// staying put for the whole run.
const auto& factory()
{
    return PresetLibrary::factoryPresets();
}

/** A selector over a temporary user folder, with its dialogs answered from queues and the state
    it would save taken from `state`. */
class PresetSelectorTest : public ::testing::Test
{
public:
    // Must be declared before `folder`, whose initialiser reads it. It reserves a unique path but
    // creates nothing there, so the write helpers create the directory themselves.
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();
    std::unique_ptr<PresetSelector> selector;

    // Starts equal to the first factory preset, so a fresh selector shows that preset's name.
    std::array<float, numSlots> state = factory().front().slots;
    std::vector<Preset> chosen;
    std::deque<juce::String> names;
    std::deque<bool> answers;
    std::vector<juce::String> questions, messages;
    std::vector<juce::PopupMenu> openedMenus;

    void SetUp() override { makeSelector(); }

    void TearDown() override
    {
        selector.reset();
        folder.deleteRecursively();
    }

    // Can be called again in mid-test to mimic reopening on the present `state`. The recorded
    // choices, messages and questions carry over from the selector it replaces.
    void makeSelector()
    {
        selector = std::make_unique<PresetSelector> (PresetLibrary (folder));
        // Plays the part of the host applying the preset: later saves and rebuilds start from
        // these slots. The scenes are not kept here.
        selector->onPresetChosen = [this] (const Preset& p)
        {
            chosen.push_back (p);
            state = p.slots;
        };
        // The name "x" is a filler; a saved preset goes by the name typed in the dialog.
        selector->getCurrentState = [this] { return Preset{"x", {}, state}.stateBlob(); };
        selector->askForName = [this] (const juce::String&, std::function<void (const juce::String&)> done)
        {
            // A fatal assertion in a lambda leaves just the lambda: an unexpected request fails
            // the test without calling `done`, and front() is not reached on an empty queue.
            ASSERT_FALSE (names.empty());
            const auto name = names.front();
            // Popped before the callback runs, so a further request made from inside it would get
            // the next name.
            names.pop_front();
            done (name);
        };
        selector->askToConfirm = [this] (const juce::String& question, std::function<void (bool)> answer)
        {
            // Recorded before the queue is checked, so an unexpected question still shows up in
            // `questions`.
            questions.push_back (question);
            ASSERT_FALSE (answers.empty());
            const auto yes = answers.front();
            answers.pop_front();
            answer (yes);
        };
        selector->showMessage = [this] (const juce::String& m) { messages.push_back (m); };
        // The result callback is dropped, so opening a menu never picks an item; tests call
        // menuItemChosen() for that.
        selector->openMenu = [this] (juce::PopupMenu menu, std::function<void (int)>)
        { openedMenus.push_back (std::move (menu)); };
        // Comes last so that the shown name is worked out from `state`, whether that matches a
        // preset or not.
        selector->setCurrentSlots (state);
    }

    // Copies the first factory preset and changes its name and amount, so the file is valid yet
    // its settings can be told apart. It does not notify the selector; a test that reads entries()
    // straight afterwards has to call refreshList() first.
    void writeUserPreset (const juce::String& fileName, const juce::String& name, float amount)
    {
        auto p = factory().front();
        p.name = name;
        p.slots[Slot::amount] = amount;
        folder.createDirectory();
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (p.toText()));
    }

    // The text breaks off inside an attribute, so it cannot be parsed. Its name "half" is never
    // seen: the entry is listed under the file name instead.
    void writeCorruptFile (const juce::String& fileName)
    {
        folder.createDirectory();
        ASSERT_TRUE (
            folder.getChildFile (fileName).replaceWithText ("<KelvanePreset name=\"half\"><VantorState p0="));
    }

    // Finds the first entry with this name. A miss fails the test and returns the list's size,
    // which is no valid index.
    size_t indexOf (const juce::String& name) const
    {
        const auto& e = selector->entries();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].name == name)
                return i;
        // Non-fatal because a fatal assertion cannot be used in a function that returns a value.
        ADD_FAILURE() << "no entry " << name;
        return e.size();
    }

    struct MenuLine
    {
        juce::String text;
        bool header, enabled, ticked;
    };

    std::vector<MenuLine> menuLines()
    {
        std::vector<MenuLine> lines;
        // Kept in a variable because the iterator refers to the menu and would dangle on a
        // temporary.
        const auto menu = selector->buildMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (! item.isSeparator)
                lines.push_back ({item.text, item.isSectionHeader, item.isEnabled, item.isTicked});
        }

        return lines;
    }
};
} // namespace

TEST_F (PresetSelectorTest, MenuListsFactoryThenUserPresetsWithTheUnreadableMarked)
{
    // File name and preset name differ, to show that the menu uses the name stored inside the
    // file.
    writeUserPreset ("zz.kelvanepreset", "Mine", 0.3f);
    writeCorruptFile ("broken.kelvanepreset");
    selector->chooseEntry (2);

    const auto lines = menuLines();
    // The six extra lines are two headers, two user files, the save item and the delete item.
    ASSERT_EQ (lines.size(), factory().size() + 6);

    EXPECT_TRUE (lines[0].header);
    EXPECT_EQ (lines[0].text, "Factory");

    for (size_t i = 0; i < factory().size(); ++i)
    {
        EXPECT_EQ (lines[i + 1].text, factory()[i].name);
        EXPECT_EQ (lines[i + 1].ticked, i == 2);
    }

    const auto user = factory().size() + 1;
    EXPECT_TRUE (lines[user].header);
    EXPECT_EQ (lines[user].text, "User");
    EXPECT_EQ (lines[user + 1].text, "broken (unreadable)");
    EXPECT_EQ (lines[user + 2].text, "Mine");
    EXPECT_EQ (lines[user + 3].text, juce::String (juce::CharPointer_UTF8 ("Save preset\xe2\x80\xa6")));
    EXPECT_EQ (lines[user + 4].text, "Delete");
    EXPECT_FALSE (lines[user + 4].enabled) << "factory presets cannot be deleted";

    // Choosing a menu line restores that preset.
    selector->menuItemChosen ((int) factory().size()); // item ids are list indices + 1
    ASSERT_FALSE (chosen.empty());
    // The id equal to the factory count maps to the last factory preset: with 10 presets, id 10 is
    // index 9.
    EXPECT_EQ (chosen.back(), factory().back());
    EXPECT_EQ (selector->getDisplayedText(), factory().back().name);
}

TEST_F (PresetSelectorTest, ArrowsStepThroughReadablePresetsAndWrap)
{
    // The file names put the unreadable one between the two good ones, so stepping has to pass
    // over it in the middle of the list.
    writeUserPreset ("a.kelvanepreset", "Alpha", 0.3f);
    writeCorruptFile ("b.kelvanepreset");
    writeUserPreset ("c.kelvanepreset", "Charlie", 0.6f);

    const auto first = factory().front().name;
    const auto lastFactory = factory().back().name;

    // The arrows are the selector's two ends; a click between them opens the menu instead.
    const auto previous = [this] { selector->mouseDown (mouseAt (*selector, 5.0f, 10.0f)); };
    const auto next = [this] { selector->mouseDown (mouseAt (*selector, 240.0f, 10.0f)); };

    struct Step
    {
        std::function<void()> click;
        juce::String expected;
    };

    // Each row starts where the one before ended, so the order matters. The sixth click leaves the
    // last entry and wraps to the first.
    const Step steps[] = {
        {previous, "Charlie"}, // Init (the default state) back to the last user preset
        {previous, "Alpha"},   // over the unreadable file
        {previous, lastFactory}, {next, "Alpha"}, {next, "Charlie"}, {next, first}, {next, factory()[1].name},
    };

    EXPECT_EQ (selector->getDisplayedText(), first);

    for (const auto& s : steps)
    {
        s.click();
        EXPECT_EQ (selector->getDisplayedText(), s.expected);
        ASSERT_FALSE (chosen.empty());
        EXPECT_EQ (chosen.back().name, s.expected);
    }

    // Stepping over an unreadable file is silent, unlike choosing it directly.
    EXPECT_TRUE (messages.empty());
}

TEST_F (PresetSelectorTest, FromSettingsThatMatchNoPresetTheArrowsGoToEitherEnd)
{
    // Opened on settings that match no preset.
    state[Slot::amount] = 0.123f;
    // A rebuilt selector has no earlier preset to mark as changed, so unmatched settings show
    // "Custom" and not a name with a star.
    makeSelector();
    EXPECT_EQ (selector->getDisplayedText(), "Custom");

    selector->chooseNext();
    EXPECT_EQ (selector->getDisplayedText(), factory().front().name);

    // chooseNext() overwrote `state` through onPresetChosen, so the unmatched value has to be set
    // again before rebuilding.
    state[Slot::amount] = 0.123f;
    makeSelector();
    EXPECT_EQ (selector->getDisplayedText(), "Custom");
    selector->choosePrevious();
    EXPECT_EQ (selector->getDisplayedText(), factory().back().name);
}

TEST_F (PresetSelectorTest, ChangedMarkFollowsTheSettings)
{
    // An index into the selector's entries also fits factory() because the factory presets come
    // first in the list, in the same order.
    const auto& haze = factory()[indexOf ("Grain Haze")];
    selector->chooseEntry (indexOf ("Grain Haze"));
    EXPECT_EQ (selector->getDisplayedText(), "Grain Haze");
    EXPECT_FALSE (selector->isChanged());

    auto slots = haze.slots;
    slots[Slot::grainMix] += 0.01f;
    selector->setCurrentSlots (slots);
    EXPECT_EQ (selector->getDisplayedText(), "Grain Haze *");
    EXPECT_TRUE (selector->isChanged());

    // Turned back, the mark goes; settings equal to another preset show that preset.
    selector->setCurrentSlots (haze.slots);
    EXPECT_EQ (selector->getDisplayedText(), "Grain Haze");
    selector->setCurrentSlots (factory().front().slots);
    EXPECT_EQ (selector->getDisplayedText(), "Init");

    // A restored state that matches a preset names it from the start.
    state = haze.slots;
    makeSelector();
    EXPECT_EQ (selector->getDisplayedText(), "Grain Haze");
}

// The mark also notices the scenes and the "Scene" value: a preset is a whole sound.
TEST_F (PresetSelectorTest, ChangedMarkFollowsTheScenes)
{
    const auto& haze = factory()[indexOf ("Grain Haze")];
    selector->chooseEntry (indexOf ("Grain Haze"));

    // Differs from a default bank in one field of one step, the smallest edit that must still set
    // the mark.
    SceneBank edited;
    edited.scenes[2].steps[5].mode = 1;

    // Changed scenes alone, a changed scene number alone, then both. The slots stay the preset's
    // own, so they cannot be the cause of the star.
    const std::pair<SceneBank, int> changes[] = {{edited, 0}, {{}, 4}, {edited, 4}};

    for (const auto& [scenes, scene] : changes)
    {
        selector->setCurrentSound (haze.slots, scenes, scene);
        EXPECT_EQ (selector->getDisplayedText(), "Grain Haze *");
        // Going back to the default scenes clears the star, so the next case cannot pass on one
        // left over.
        selector->setCurrentSound (haze.slots, {}, 0);
        EXPECT_EQ (selector->getDisplayedText(), "Grain Haze");
    }

    // The slots handed over alone keep the scenes last handed over.
    selector->setCurrentSound (haze.slots, edited, 0);
    selector->setCurrentSlots (haze.slots);
    EXPECT_EQ (selector->getDisplayedText(), "Grain Haze *");
}

TEST_F (PresetSelectorTest, SaveAskToReplaceAndDeleteRoundTrip)
{
    const auto file = [this] (const juce::String& name)
    { return folder.getChildFile (name + PresetLibrary::fileExtension); };
    // Both are needed: a save reads `state` through getCurrentState, while the shown name follows
    // the slots handed to the selector.
    state[Slot::amount] = 0.25f;
    selector->setCurrentSlots (state);

    names = {"My Hits"};
    selector->menuItemChosen (PresetSelector::saveItemId);
    ASSERT_TRUE (file ("My Hits").existsAsFile());
    EXPECT_EQ (selector->getDisplayedText(), "My Hits");
    EXPECT_EQ (Preset::fromFile (file ("My Hits")).first->slots, state);
    // Delete is the menu's last line and acts on the current preset, now the saved one.
    EXPECT_TRUE (menuLines().back().enabled) << "a user preset can be deleted";

    // The same name again asks first; no keeps the file, yes replaces it.
    state[Slot::amount] = 0.75f;
    selector->setCurrentSlots (state);
    EXPECT_EQ (selector->getDisplayedText(), "My Hits *");

    // The first name differs from the stored one in case alone and must still count as the same
    // preset. The answers pair up with the two saves: no leaves 0.25 in the file, yes writes 0.75.
    names = {"my hits", "My Hits"};
    answers = {false, true};
    selector->saveCurrent();
    EXPECT_EQ (Preset::fromFile (file ("My Hits")).first->slots[Slot::amount], 0.25f);
    selector->saveCurrent();
    ASSERT_EQ (questions.size(), 2u);
    EXPECT_TRUE (questions[1].contains ("My Hits") && questions[1].contains ("Replace"));
    EXPECT_EQ (Preset::fromFile (file ("My Hits")).first->slots[Slot::amount], 0.75f);
    EXPECT_EQ (selector->getDisplayedText(), "My Hits");

    // Names that cannot be stored say why and write nothing.
    names = {"Init", "a/b", ""};
    // `answers` is empty by now, so a question about replacing would fail the test: these names
    // must be refused outright.
    for (int i = 0; i < 3; ++i)
        selector->saveCurrent();
    ASSERT_EQ (messages.size(), 3u);
    EXPECT_TRUE (messages[0].contains ("factory preset"));
    EXPECT_TRUE (messages[1].contains ("64 characters"));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);

    // Each says its own reason: a Windows device, invisible characters, a look-alike of a factory name.
    messages.clear();
    // Clearing the list first lets the message indices start from 0 again. Windows reserves "nul"
    // even when an extension follows.
    names = {"nul.txt", juce::String::fromUTF8 ("Init\xe2\x80\x8b"), juce::String::fromUTF8 ("\xd0\x86nit")};
    for (int i = 0; i < 3; ++i)
        selector->saveCurrent();
    ASSERT_EQ (messages.size(), 3u);
    EXPECT_TRUE (messages[0].contains ("device name on Windows")) << messages[0];
    EXPECT_TRUE (messages[1].contains ("invisible")) << messages[1];
    EXPECT_TRUE (messages[2].contains ("looks like the name of a factory preset")) << messages[2];
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);

    // Delete asks, removes the file and leaves the sound alone.
    answers = {false, true};
    selector->menuItemChosen (PresetSelector::deleteItemId);
    EXPECT_TRUE (file ("My Hits").existsAsFile());
    // Counted between the refused and the confirmed delete; an equal count afterwards shows that
    // deleting restores no preset.
    const auto restoresBefore = chosen.size();
    selector->menuItemChosen (PresetSelector::deleteItemId);
    EXPECT_FALSE (file ("My Hits").existsAsFile());
    EXPECT_EQ (chosen.size(), restoresBefore);
    // The settings are untouched but their preset is gone, so they match nothing and carry no
    // star.
    EXPECT_EQ (selector->getDisplayedText(), "Custom");
    // Just the factory header, save and delete remain besides the factory presets; the "User"
    // header goes with the last user file.
    EXPECT_EQ (menuLines().size(), factory().size() + 3);
}

TEST_F (PresetSelectorTest, UnreadableFileSaysWhyAndChangesNothing)
{
    writeCorruptFile ("broken.kelvanepreset");
    folder.createDirectory();
    // Well-formed XML with the wrong root element, where the other file does not parse at all.
    // Both must be turned down with the same reason.
    ASSERT_TRUE (folder.getChildFile ("foreign.kelvanepreset").replaceWithText ("<svg/>"));
    // indexOf() reads the current entries, so the new files have to be listed first.
    selector->refreshList();
    selector->chooseEntry (indexOf ("Ring Metal"));
    // Drops the choice just made, so that an empty list at the end proves the bad files restored
    // nothing.
    chosen.clear();

    for (const auto* name : {"broken", "foreign"})
    {
        selector->chooseEntry (indexOf (name));
        ASSERT_FALSE (messages.empty());
        // Looking for the file's name keeps the first round's message from satisfying the second
        // round.
        EXPECT_TRUE (messages.back().contains (name)) << messages.back();
        EXPECT_TRUE (messages.back().contains ("Not a Kelvane preset")) << messages.back();
    }

    EXPECT_TRUE (chosen.empty());
    EXPECT_EQ (selector->getDisplayedText(), "Ring Metal");
}

// Screen readers see a combo box named "Preset" with the shown name as its value and the tooltip as
// help, whose press opens the menu; the arrows are buttons whose presses step as clicks on them do.
TEST_F (PresetSelectorTest, ScreenReadersSeeAComboBoxAndTwoArrowButtons)
{
    const auto first = factory().front().name;
    // Created once and read again after each press, so its value has to follow the selector live.
    // As a local it is destroyed before TearDown() deletes the selector.
    const auto handler = selector->createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Preset");
    EXPECT_EQ (handler->getHelp(), selector->getTooltip());
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), first);

    struct Case
    {
        PresetSelector::Arrow& arrow;
        const char* title;
        juce::String after;
        juce::Rectangle<int> bounds;
    };

    // The cases build on each other: next goes to the second preset, previous returns to the
    // first.
    const Case cases[] = {
        {selector->getNextArrow(), "Next preset", factory()[1].name, {228, 0, 20, 20}},
        {selector->getPreviousArrow(), "Previous preset", first, {0, 0, 20, 20}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        EXPECT_EQ (c.arrow.getBounds(), c.bounds);
        // Both start as true so that a false afterwards must have come from the arrow.
        bool clicks = true, childClicks = true;
        c.arrow.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks); // clicks stay the selector's

        const auto arrow = c.arrow.createAccessibilityHandler();
        EXPECT_EQ (arrow->getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (arrow->getTitle(), c.title);
        ASSERT_TRUE (arrow->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (selector->getDisplayedText(), c.after);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.after);
    }

    EXPECT_EQ (chosen.size(), 2u);

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::showMenu));
    ASSERT_EQ (openedMenus.size(), 2u);
    EXPECT_EQ (openedMenus[0].getNumItems(), selector->buildMenu().getNumItems());
    // Still two, one from each arrow press: opening the menu chooses nothing.
    EXPECT_EQ (chosen.size(), 2u);
}

// From the keyboard: Space and Return on the box open the menu, Up and Down step; on an arrow
// Space and Return step its way; other keys go to the host.
TEST_F (PresetSelectorTest, KeysOpenTheMenuStepAndPressTheArrows)
{
    const auto first = factory().front().name;
    const auto last = factory().back().name;

    struct Case
    {
        juce::Component& target;
        int key;
        juce::String shown;
    };

    // Each row continues from the last. With no user files the list ends at the last factory
    // preset, so Space on the next arrow wraps to the first.
    const Case cases[] = {
        {*selector, juce::KeyPress::downKey, factory()[1].name},
        {*selector, juce::KeyPress::upKey, first},
        {*selector, juce::KeyPress::upKey, last}, // wraps
        {selector->getNextArrow(), juce::KeyPress::spaceKey, first},
        {selector->getNextArrow(), juce::KeyPress::returnKey, factory()[1].name},
        {selector->getPreviousArrow(), juce::KeyPress::returnKey, first},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_TRUE (c.target.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (selector->getDisplayedText(), c.shown);
    }

    EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (selector->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (openedMenus.size(), 2u);

    // Returning false leaves the key unused, and JUCE then offers it to the parent component. An
    // arrow does so even with Down, which the box itself handles.
    EXPECT_FALSE (selector->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_FALSE (selector->getNextArrow().keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // A click must not take the keyboard away from whatever has it, yet the arrows still accept
    // focus when it arrives by keyboard.
    EXPECT_FALSE (selector->getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (selector->getNextArrow().getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (selector->getNextArrow().getWantsKeyboardFocus());
}

// The box and each arrow draw a focus outline only while the keyboard brought focus there; a
// selector the mouse used looks as it always did.
TEST_F (PresetSelectorTest, FocusOutlinesOnlyFromTheKeyboard)
{
    struct Case
    {
        // The box and both arrows share this base type, so one table can drive all three.
        KeyboardFocusOutline<juce::Component>& target;
        const char* picture;
    };

    const Case cases[] = {
        {*selector, "preset-selector-focus-outline"},
        {selector->getPreviousArrow(), "preset-previous-focus-outline"},
        {selector->getNextArrow(), "preset-next-focus-outline"},
    };

    // The whole selector is drawn in each case, even when an arrow has the focus, so the picture
    // shows the outline in its surroundings.
    for (const auto& c : cases)
        expectFocusOutlineOnlyFromTheKeyboard (
            c.target, [this] { return renderComponent (*selector, 4.0f); }, c.picture, 200);
}
