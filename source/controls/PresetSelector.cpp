/*
 * Draws the preset name between two arrows and keeps that name in step with the sound. A choice
 * from the menu or an arrow goes through chooseEntry() to restore(), which hands the preset to the
 * owner, while a sound reported by the owner goes through setCurrentSound() to follow(), which
 * looks for a preset it equals. Both paths end in the shared current preset and its changed flag.
 * Indices and menu ids refer to the list as last read, so they hold until the next refreshList().
 * Questions and menus may answer later, so their callbacks check that the selector still exists.
 */
#include "PresetSelector.h"

#include "presets/HeldSlots.h"

#include "HeaderPalette.h"
#include "MenuLook.h"

namespace
{
// Drawn in the header's own colours: the "?" box's violet and mark, the title's violet for the
// name, the accent pink for the changed mark, and the header bar behind the menu.
using namespace HeaderPalette;

// Geometry, in the selector's own units (20 high).
constexpr float arrowSize = 20.0f;
// The parts add up to designWidth: a 20 wide arrow, a gap of 4, the box from 24 to 224, another
// gap of 4 and the second arrow from 228 to 248.
constexpr float nameBoxX = 24.0f, nameBoxWidth = 200.0f;
constexpr float cornerSize = 4.0f;
constexpr float fontHeight = 11.0f;
constexpr juce::uint32 focusOutline = 0xc8ddaaff; // the knobs' outline colour

// Shared by getDisplayedText() and paint(), so a screen reader hears the same text that is drawn.
const juce::String changedMark (" *");
const juce::String noPresetText ("Custom");

void drawBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (juce::Colour (deepViolet).withAlpha ((juce::uint8) 64));
    g.fillRoundedRectangle (box, cornerSize);
    g.setColour (juce::Colour (deepViolet).withAlpha (0.6f));
    g.drawRoundedRectangle (box.reduced (0.25f), cornerSize, 0.5f);
}

// The direction, 1 or -1, mirrors the triangle about the box's centre. With the centre at x = 10,
// the next arrow has its base at 7 and its tip at 14, the previous one its base at 13 and its tip
// at 6.
void drawArrow (juce::Graphics& g, juce::Rectangle<float> box, float direction)
{
    const auto c = box.getCentre();
    juce::Path p;
    p.addTriangle (c.x - 3.0f * direction, c.y - 5.0f, c.x - 3.0f * direction, c.y + 5.0f,
                   c.x + 4.0f * direction, c.y);
    g.setColour (juce::Colour (questionMark));
    g.fillPath (p);
}

// The inset equals the stroke width, so the line runs from 0.75 to 2.25 inside the edge and is not
// clipped by a component of the same size.
void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> box)
{
    g.setColour (juce::Colour (focusOutline));
    g.drawRoundedRectangle (box.reduced (1.5f), cornerSize - 1.0f, 1.5f);
}

// The quotation marks are multi-byte UTF-8, so they go through CharPointer_UTF8; JUCE's plain char
// constructor expects ASCII.
juce::String quoted (const juce::String& name)
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name +
           juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}
} // namespace

// setSize() calls resized() at once, which is fine because the arrows are members and already
// built. The four callbacks get working defaults that an owner or test can replace. The list is
// read last, so the first reported sound already has presets to be matched with.
PresetSelector::PresetSelector (PresetLibrary presetLibrary)
    : library (std::move (presetLibrary))
{
    setSize (designWidth, designHeight);
    setTooltip ("Presets: the arrows step through them, a click on the name opens the list");
    setTitle ("Preset");
    addAndMakeVisible (previousArrow);
    addAndMakeVisible (nextArrow);

    // Calls back on Save alone, so a cancelled dialog leaves nothing to undo. The name is trimmed
    // first: one made of spaces arrives empty and is judged by presetNameProblem() like the rest.
    askForName = [this] (const juce::String& suggestion, std::function<void (const juce::String&)> done)
    {
        auto* window =
            new juce::AlertWindow ("Save preset", "Name the preset:", juce::MessageBoxIconType::NoIcon, this);
        window->addTextEditor ("name", suggestion);
        window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The window deletes itself once the callback has run.
        window->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [window, done] (int result)
                                     {
                                         if (result == 1)
                                             done (window->getTextEditorContents ("name").trim());
                                     }),
                                 true);
    };

    // The menu stays open after this returns and does not own its look, so the look is a member
    // that is kept for later menus.
    openMenu = [this] (juce::PopupMenu menu, std::function<void (int)> chosen)
    {
        if (menuLook == nullptr)
            menuLook = std::make_unique<MenuLook>();

        menu.setLookAndFeel (menuLook.get());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (chosen));
    };

    // Unlike askForName, this answers in both cases: the result is 0 for Cancel and nonzero for
    // Yes.
    askToConfirm = [this] (const juce::String& question, std::function<void (bool)> answer)
    {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, "Presets", question, "Yes", "Cancel", this,
            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result != 0); }));
    };

    showMessage = [this] (const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets", message, {},
                                                this);
    };

    refreshList();
}

PresetSelector::~PresetSelector() = default;

// Replaces the whole vector, so indices and references into the old list end here. The current
// preset is a separate copy and survives.
void PresetSelector::refreshList()
{
    listed = library.list();
}

// A sound that matches no preset and has no preset behind it reads "Custom" without a mark, since
// there is nothing it could have changed from.
juce::String PresetSelector::getDisplayedText() const
{
    if (! current)
        return noPresetText;

    return changed ? current->name + changedMark : current->name;
}

// Meant to be called repeatedly, so an unchanged sound returns before the search through the list.
// haveSlots lets the first call through even if it equals the initial member values.
void PresetSelector::setCurrentSound (const std::array<float, numSlots>& slots, const SceneBank& scenes,
                                      int scene)
{
    if (haveSlots && slots == lastSlots && scenes == lastScenes && scene == lastScene)
        return;

    haveSlots = true;
    lastSlots = slots;
    lastScenes = scenes;
    lastScene = scene;
    follow (slots);
}

// The scenes and scene are the stored ones, so the slots alone decide whether there is something
// new to follow.
void PresetSelector::setCurrentSlots (const std::array<float, numSlots>& slots)
{
    setCurrentSound (slots, lastScenes, lastScene);
}

// Sets the current preset and the changed flag from the sound. It reads the scenes from the
// members, so setCurrentSound() stores them before calling this.
void PresetSelector::follow (const std::array<float, numSlots>& slots)
{
    const auto before = getDisplayedText();

    // Compared as the parameters hold them: a block snaps a preset's values to their steps.
    const auto held = heldSlots (slots);

    const auto soundsAsNow = [this, &held] (const Preset& preset)
    { return presetSoundsAs (preset, held, lastScenes, lastScene); };

    // The current preset is tried first, so that of two presets that sound alike the chosen one
    // keeps its name.
    if (current && soundsAsNow (*current))
    {
        changed = false;
    }
    else
    {
        // Entries that could not be read have no preset and are skipped. The search uses the list
        // as last read, without going back to the library.
        const auto match = std::find_if (listed.begin(), listed.end(),
                                         [&soundsAsNow] (const PresetEntry& e)
                                         { return e.preset && soundsAsNow (*e.preset); });

        if (match != listed.end())
        {
            current = match->preset;
            currentKind = match->kind;
            currentFile = match->file;
            changed = false;
        }
        else
        {
            // With no match the old name stays and gains the mark. Without a current preset the
            // flag stays false, so changed implies that there is a name to mark.
            changed = current.has_value();
        }
    }

    // Compared as text, so a knob turned further away from an already marked preset causes no
    // repaint or screen reader event.
    if (getDisplayedText() != before)
        nameChanged();
}

// Factory presets are identified by name and user presets by file. Returns -1 when there is no
// current preset or the list no longer holds it, for instance after its file has gone.
int PresetSelector::currentReadableIndex() const
{
    if (! current)
        return -1;

    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& e = listed[i];

        if (e.kind == currentKind && e.preset &&
            (e.kind == PresetEntry::Kind::factory ? e.name == current->name : e.file == currentFile))
            return (int) i;
    }

    return -1;
}

// Refreshes before collecting indices, so that they fit the list chooseEntry() reads. Unreadable
// entries are left out, so stepping never stops at an error message.
void PresetSelector::step (int direction)
{
    refreshList();

    std::vector<size_t> readable;

    for (size_t i = 0; i < listed.size(); ++i)
        if (listed[i].preset)
            readable.push_back (i);

    if (readable.empty())
        return;

    // From no preset, the first step goes to either end.
    const auto n = (int) readable.size();
    const auto currentIndex = currentReadableIndex();
    // Without a current entry the position lies just outside the list: -1 going forward leads to
    // 0, and n going back leads to n - 1.
    const auto position =
        currentIndex < 0
            ? (direction > 0 ? -1 : n)
            : (int) (std::find (readable.begin(), readable.end(), (size_t) currentIndex) - readable.begin());

    // C++ keeps the sign in a remainder, hence the second addition. With five presets, stepping
    // back from 0 gives -1 % 5 = -1, then 4; stepping on from 4 gives 0.
    chooseEntry (readable[(size_t) (((position + direction) % n + n) % n)]);
}

void PresetSelector::choosePrevious()
{
    step (-1);
}

void PresetSelector::chooseNext()
{
    step (1);
}

// An index past the end is ignored. An unreadable entry explains itself and leaves the current
// preset untouched.
void PresetSelector::chooseEntry (size_t index)
{
    if (index >= listed.size())
        return;

    const auto& entry = listed[index];

    if (! entry.preset)
    {
        // The current sound stays as it is.
        if (showMessage)
            showMessage ("The preset " + quoted (entry.name) + " cannot be used. " + entry.error);
        return;
    }

    // Set before restore(), so that kind, file and preset already belong together when the owner's
    // callback runs.
    currentKind = entry.kind;
    currentFile = entry.file;
    restore (*entry.preset);
}

// The state is complete before onPresetChosen runs. If the owner reports the sound back from
// inside it, identical values return early and others are compared with this preset, not the
// previous one.
void PresetSelector::restore (const Preset& preset)
{
    current = preset;
    changed = false;
    lastSlots = preset.slots;
    lastScenes = preset.scenes;
    lastScene = preset.scene;
    haveSlots = true;

    if (onPresetChosen)
        onPresetChosen (preset);

    nameChanged();
}

// Runs in steps: ask for a name, check it, read the state, store it. The state is read once the
// name is accepted, so changes made while the dialog is open are saved too.
void PresetSelector::saveCurrent()
{
    if (! askForName || ! getCurrentState)
        return;

    // A factory name is not suggested, because saving under it would be refused as reserved.
    const auto suggestion =
        current && currentKind == PresetEntry::Kind::user ? current->name : juce::String();
    juce::Component::SafePointer<PresetSelector> safe (this);

    askForName (suggestion,
                [safe] (const juce::String& name)
                {
                    if (safe == nullptr)
                        return;

                    // Checked before the state is read, so a bad name costs nothing and the user
                    // hears the reason.
                    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
                    {
                        safe->showMessage (problem);
                        return;
                    }

                    auto [preset, error] = Preset::fromState (name, {}, safe->getCurrentState());

                    if (! preset)
                        safe->showMessage ("The settings could not be read: " + error);
                    else
                        safe->storePreset (*preset, false);
                });
}

// Called first with overwrite false. If the name is taken, it asks and calls itself again with
// true, so a file is replaced only after a yes.
void PresetSelector::storePreset (const Preset& preset, bool overwrite)
{
    juce::Component::SafePointer<PresetSelector> safe (this);

    switch (library.save (preset, overwrite))
    {
        case PresetLibrary::SaveResult::saved:
        {
            // The list is read again first, so that findUserEntry() and later matching see the new
            // file.
            refreshList();
            const auto entry = library.findUserEntry (preset.name);
            current = preset;
            currentKind = PresetEntry::Kind::user;
            // The listed entry's file is preferred because currentReadableIndex() compares files;
            // the path built from the name serves when no entry is found.
            currentFile = entry ? entry->file : library.userFileFor (preset.name);
            changed = false;
            nameChanged();
            break;
        }

        case PresetLibrary::SaveResult::exists:
            // The preset is captured by value, since the answer can arrive after this call and its
            // argument are gone.
            askToConfirm ("A user preset named " + quoted (preset.name) + " already exists. Replace it?",
                          [safe, preset] (bool yes)
                          {
                              if (yes && safe != nullptr)
                                  safe->storePreset (preset, true);
                          });
            break;

        case PresetLibrary::SaveResult::reserved:
        {
            // The library also reserves names that merely resemble a factory one. The wording
            // tells the two apart: a difference in case alone still counts as "is".
            const auto& factory = PresetLibrary::factoryPresets();
            const auto exact =
                std::any_of (factory.begin(), factory.end(),
                             [&preset] (const Preset& p) { return p.name.equalsIgnoreCase (preset.name); });
            showMessage (quoted (preset.name) + (exact ? " is" : " looks like") +
                         " the name of a factory preset. Please choose another name.");
            break;
        }

        case PresetLibrary::SaveResult::invalidName:
            showMessage (presetNameProblem (preset.name));
            break;

        case PresetLibrary::SaveResult::failed:
            showMessage ("The preset could not be saved in " + library.getUserFolder().getFullPathName() +
                         ".");
            break;
    }
}

// Does nothing for factory presets or when no preset is current, the same condition that enables
// the menu item.
void PresetSelector::deleteCurrent()
{
    if (! current || currentKind != PresetEntry::Kind::user)
        return;

    // Copied before the question, so a yes deletes the file that was asked about even if another
    // preset has become current meanwhile.
    const auto file = currentFile;
    juce::Component::SafePointer<PresetSelector> safe (this);

    askToConfirm ("Delete the user preset " + quoted (current->name) + "?",
                  [safe, file] (bool yes)
                  {
                      if (! yes || safe == nullptr)
                          return;

                      if (! safe->library.remove (file))
                      {
                          safe->showMessage ("The preset file " + file.getFullPathName() +
                                             " could not be deleted.");
                          return;
                      }

                      // The sound stays; the name goes with the file.
                      safe->current.reset();
                      safe->changed = false;
                      // Read again before follow(), or the deleted preset would still be listed
                      // and would match its own sound.
                      safe->refreshList();
                      // Another preset with the same sound may take over the name; otherwise the
                      // box shows "Custom".
                      safe->follow (safe->lastSlots);
                      // Needed in addition to follow(), which takes its "before" text after the
                      // reset. If it finds no match it sees "Custom" both times and reports
                      // nothing.
                      safe->nameChanged();
                  });
}

// Item ids are list positions plus one, because 0 means that nothing was chosen. They fit the list
// as read here, which menuItemChosen() looks them up in.
juce::PopupMenu PresetSelector::buildMenu()
{
    refreshList();

    juce::PopupMenu menu;
    const auto ticked = currentReadableIndex();
    auto userHeader = false;
    menu.addSectionHeader ("Factory");

    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& e = listed[i];

        // The header goes before the first entry that is not a factory one and is added once, so
        // it relies on factory entries coming first. Without user presets it does not appear.
        if (e.kind != PresetEntry::Kind::factory && ! userHeader)
        {
            menu.addSectionHeader ("User");
            userHeader = true;
        }

        // Unreadable entries stay enabled, so that choosing one shows its error. A ticked index of
        // -1 equals no position and leaves the menu without a tick.
        menu.addItem ((int) i + 1, e.preset ? e.name : e.name + " (unreadable)", true, (int) i == ticked);
    }

    menu.addSeparator();
    menu.addItem (saveItemId, juce::String (juce::CharPointer_UTF8 ("Save preset\xe2\x80\xa6")));
    menu.addItem (deleteItemId, "Delete", current.has_value() && currentKind == PresetEntry::Kind::user);
    return menu;
}

// Undoes the offset of buildMenu(): id 1 is entry 0. A dismissed menu gives 0, which fits no
// branch.
void PresetSelector::menuItemChosen (int itemId)
{
    if (itemId == saveItemId)
        saveCurrent();
    else if (itemId == deleteItemId)
        deleteCurrent();
    else if (itemId >= 1 && itemId <= (int) listed.size())
        chooseEntry ((size_t) itemId - 1);
}

void PresetSelector::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> previous (0.0f, 0.0f, arrowSize, arrowSize);
    const juce::Rectangle<float> nameBox (nameBoxX, 0.0f, nameBoxWidth, arrowSize);
    const juce::Rectangle<float> next ((float) designWidth - arrowSize, 0.0f, arrowSize, arrowSize);

    drawBox (g, previous);
    drawArrow (g, previous, -1.0f);
    drawBox (g, nameBox);
    drawBox (g, next);
    drawArrow (g, next, 1.0f);

    // The focus outline, when the keyboard brought focus here (never for the mouse).
    if (showsFocusOutline())
        drawFocusOutline (g, nameBox);

    // A small chevron at the box's right end: the box opens a menu.
    juce::Path chevron;
    const auto cx = nameBox.getRight() - 9.0f;
    chevron.addTriangle (cx - 3.0f, 8.0f, cx + 3.0f, 8.0f, cx, 12.0f);
    g.setColour (juce::Colour (mutedText));
    g.fillPath (chevron);

    // The name, centred in the box left of the chevron; the mark after it in the accent colour.
    const juce::Font font (fontHeight, juce::Font::bold);
    g.setFont (font);
    // Leaves room for the chevron: the text runs from 32 to 206, 174 wide, while the chevron
    // covers 212 to 218.
    const auto textArea = nameBox.withTrimmedLeft (8.0f).withTrimmedRight (18.0f);

    if (! current)
    {
        g.setColour (juce::Colour (mutedText));
        g.drawText (noPresetText, textArea, juce::Justification::centred, true);
        return;
    }

    // Name and mark are measured separately and centred as one. A name 100 wide with a mark of 8
    // starts at 119 - 54 = 65, and the mark follows at 165.
    const auto markWidth = changed ? font.getStringWidthFloat (changedMark) : 0.0f;
    // A long name gives way to the mark: with a mark of 8 it gets at most 166 and is shortened
    // with an ellipsis, so the mark stays visible.
    const auto nameWidth =
        juce::jmin (font.getStringWidthFloat (current->name), textArea.getWidth() - markWidth);
    const auto left = textArea.getCentreX() - (nameWidth + markWidth) * 0.5f;

    g.setColour (juce::Colour (titleFirst));
    g.drawText (current->name, juce::Rectangle<float> (left, 0.0f, nameWidth, arrowSize),
                juce::Justification::centredLeft, true);

    if (changed)
    {
        g.setColour (juce::Colour (pink));
        // The extra unit of width allows for rounding in the measurement, as the mark is drawn
        // without an ellipsis.
        g.drawText (changedMark, juce::Rectangle<float> (left + nameWidth, 0.0f, markWidth + 1.0f, arrowSize),
                    juce::Justification::centredLeft, false);
    }
}

// The arrow children let clicks through, so they are sorted by x here. The gaps beside the box
// count as arrows: below 24 steps back, from 224 on steps forward.
void PresetSelector::mouseDown (const juce::MouseEvent& e)
{
    if (e.position.x < nameBoxX)
    {
        choosePrevious();
        return;
    }

    if (e.position.x >= nameBoxX + nameBoxWidth)
    {
        chooseNext();
        return;
    }

    showMenu();
}

void PresetSelector::showMenu()
{
    if (! openMenu)
        return;

    juce::Component::SafePointer<PresetSelector> safe (this);
    openMenu (buildMenu(),
              [safe] (int result)
              {
                  if (safe != nullptr)
                      safe->menuItemChosen (result);
              });
}

// The handler is null while the component has no window, hence the test.
void PresetSelector::nameChanged()
{
    repaint();

    // A screen reader reads the new name.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// Places the children over the arrows that paint() draws; both work from designWidth, not from the
// current width.
void PresetSelector::resized()
{
    previousArrow.setBounds (0, 0, (int) arrowSize, (int) arrowSize);
    nextArrow.setBounds (designWidth - (int) arrowSize, 0, (int) arrowSize, (int) arrowSize);
}

bool PresetSelector::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (isPressKey (key))
        showMenu();
    else if (code == juce::KeyPress::upKey)
        choosePrevious();
    else if (code == juce::KeyPress::downKey)
        chooseNext();
    else
        return false; // every other key goes on to the host

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetSelector::createAccessibilityHandler()
{
    // The name the box shows, as the combo box's value; pressing it opens the menu.
    struct Value final : juce::AccessibilityTextValueInterface
    {
        explicit Value (const PresetSelector& s)
            : selector (s)
        {
        }

        // Read-only: the preset is changed through the menu or the arrows, so setting text does
        // nothing.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return selector.getDisplayedText(); }
        void setValueAsString (const juce::String&) override {}

        const PresetSelector& selector;
    };

    struct Handler final : juce::AccessibilityHandler
    {
        // Press and show-menu both open the menu, since pressing this combo box has no other
        // effect.
        explicit Handler (PresetSelector& s)
            : juce::AccessibilityHandler (
                  s, juce::AccessibilityRole::comboBox,
                  juce::AccessibilityActions()
                      .addAction (juce::AccessibilityActionType::press, [&s] { s.showMenu(); })
                      .addAction (juce::AccessibilityActionType::showMenu, [&s] { s.showMenu(); }),
                  {std::make_unique<Value> (s)})
            , selector (s)
        {
        }

        juce::String getHelp() const override { return selector.getTooltip(); }

        PresetSelector& selector;
    };

    return std::make_unique<Handler> (*this);
}

// Clicks pass through to the selector's mouseDown(), so the arrow adds keyboard and screen reader
// access without handling a click twice.
PresetSelector::Arrow::Arrow (PresetSelector& s, int stepDirection)
    : selector (s)
    , direction (stepDirection)
{
    setTitle (stepDirection < 0 ? "Previous preset" : "Next preset");
    setInterceptsMouseClicks (false, false);
}

void PresetSelector::Arrow::press()
{
    if (direction < 0)
        selector.choosePrevious();
    else
        selector.chooseNext();
}

void PresetSelector::Arrow::paint (juce::Graphics& g)
{
    // The arrow itself is the selector's; only the outline is the arrow's own.
    if (showsFocusOutline())
        drawFocusOutline (g, getLocalBounds().toFloat());
}

bool PresetSelector::Arrow::keyPressed (const juce::KeyPress& key)
{
    return pressOnPressKey (key, [this] { press(); });
}

std::unique_ptr<juce::AccessibilityHandler> PresetSelector::Arrow::createAccessibilityHandler()
{
    return createPressableButtonHandler (*this, [this] { press(); });
}
