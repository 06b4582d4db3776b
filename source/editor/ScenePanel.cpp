/*
 * Shows a bank of step patterns on a card over the editor and edits the selected one. The panel
 * works on its own copy of the bank: an edit changes a further copy, stores the old bank in the
 * history and goes through publish, which hands it to the processor and reads back the result.
 * showAll then brings the child controls in line with that copy and with what is playing. refresh
 * has to be called repeatedly while the panel is open, to follow playback and to notice a bank set
 * from elsewhere, which empties the history.
 */
#include "ScenePanel.h"

#include "controls/HeaderPalette.h"
#include "processor/VantorProcessor.h"

namespace
{
using namespace HeaderPalette;

// Colours are ARGB: an alpha of 0x99 is 153 of 255, or 60 %, so the editor stays dimly visible
// around the card.
constexpr juce::uint32 backdrop = 0x99000000;
constexpr juce::uint32 card = 0xff18122e;
constexpr juce::uint32 cardHeader = 0xff13082a;
constexpr juce::uint32 actionAccent = 0xffbb44ff;
constexpr juce::uint32 titleSecond = 0xffff2299;
constexpr juce::uint32 hint = 0xff9977bb;

// Where the parts of the card lie, from its top-left corner (design units).
constexpr int margin = 24;
constexpr int headerHeight = 44;
// Twelve pads with eleven gaps take 12 * 52 + 11 * 6 = 690 units across.
constexpr int padsTop = 58, padHeight = 44, padWidth = 52, padGap = 6;
constexpr int gridLabelTop = 114, gridTop = 130;
// The rows below follow from the grid's height: the settings 16 under it, the actions 48 below the
// settings' top, the hints 38 below the actions' top. A taller grid pushes them all down, and
// cardHeight must still hold them.
constexpr int settingsTop = gridTop + SceneStepGrid::designHeight + 16;
constexpr int settingsHeight = 34;
constexpr int boxWidth = 96;
constexpr int actionsTop = settingsTop + settingsHeight + 14, actionHeight = 26;
constexpr int hintTop = actionsTop + actionHeight + 12;

// Indexed by a scene's stepSize, so the order is part of what a stored 0, 1 or 2 means.
constexpr const char* stepSizeNames[] = {"1/8", "1/16", "1/32"};
// The vary's seeds: a fixed start, moved by the scene and by how often it was varied.
constexpr juce::int64 varySeed = 0x4b656c76;

void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
           juce::Justification j = juce::Justification::left)
{
    // The final true ends text that is too wide with an ellipsis.
    g.drawText (s, juce::Rectangle<float> (x, y, w, h), j, true);
}

juce::Font bold (float height)
{
    return juce::Font (height, juce::Font::bold);
}

std::unique_ptr<PanelButton> makeButton (const char* name, PanelButton::Look look, juce::uint32 accent,
                                         const char* tooltip)
{
    auto b = std::make_unique<PanelButton> (name, look, juce::Colour (accent));
    b->setTooltip (tooltip);
    return b;
}
} // namespace

ScenePanel::ScenePanel (VantorProcessor& p)
    : vantor (p)
    , bank (p.getScenes())
{
    setTitle ("Scenes");
    setWantsKeyboardFocus (true);
    // A click on the panel's own surface leaves the focus where it is; open takes it explicitly.
    setMouseClickGrabsKeyboardFocus (false);
    // Tab then moves among the panel's own controls instead of wandering into the editor behind
    // it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    for (int i = 0; i < SceneBank::numScenes; ++i)
    {
        auto& pad = pads[(size_t) i];
        pad = std::make_unique<ScenePad> (i);
        pad->setToggleable (true);
        pad->setTooltip ("Selects scene " + juce::String (i + 1) +
                         " to edit; on the selected pad, starts or stops playing it");
        pad->onClick = [this, i] { padClicked (i); };
        addAndMakeVisible (*pad);
    }

    grid = std::make_unique<SceneStepGrid>();
    grid->setTooltip ("Click or drag to draw steps: a mode row sets the mode, OFF clears, REPEAT cycles the "
                      "slice (Shift: back), REVERSE and TIE flip, LEVEL follows the pointer");
    // A gesture on the grid is one edit to undo, kept once it changes a step.
    grid->onEditStart = [this] { gestureUnkept = true; };
    // The flag is passed as rememberFirst and then dropped, so a drag that reports five changes
    // stores the bank before the first alone, and one undo takes back all five.
    grid->onSceneChange = [this] (const Scene& scene)
    {
        editScene ([&scene] (Scene& s) { s = scene; }, gestureUnkept);
        gestureUnkept = false;
    };
    addAndMakeVisible (*grid);

    lengthBox = std::make_unique<SceneValueBox> ("LENGTH", 1, Scene::maxSteps, Scene::defaultLength, 4);
    lengthBox->setTooltip ("How many steps the scene plays, 1 to 32");
    lengthBox->textFromValue = [] (int v) { return juce::String (v) + (v == 1 ? " step" : " steps"); };
    lengthBox->onValueChange = [this] (int v) { editScene ([v] (Scene& s) { s.length = v; }); };
    addAndMakeVisible (*lengthBox);

    for (int k = 0; k < 3; ++k)
    {
        auto& b = stepSizeButtons[(size_t) k];
        b = makeButton (stepSizeNames[k], PanelButton::Look::latch, deepViolet,
                        "Each step lasts this note value at the host's tempo");
        b->setTitle ("Step " + juce::String (stepSizeNames[k]));
        b->setToggleable (true);
        // Pressing the size already in use leaves the scene equal, so editScene drops it without
        // using up an undo.
        b->onClick = [this, k] { editScene ([k] (Scene& s) { s.stepSize = k; }); };
        addAndMakeVisible (*b);
    }

    swingBox = std::make_unique<SceneValueBox> ("SWING", 0, 75, 0, 5);
    swingBox->setTooltip ("Every second step comes late by this share of a step, 0 to 75 %");
    swingBox->textFromValue = [] (int v) { return juce::String (v) + " %"; };
    // The box counts whole percents while the scene stores a fraction: 25 becomes 0.25, and
    // showAll rounds it back to 25.
    swingBox->onValueChange = [this] (int v)
    { editScene ([v] (Scene& s) { s.swing = (float) v / 100.0f; }); };
    addAndMakeVisible (*swingBox);

    firstKeyBox = std::make_unique<SceneValueBox> ("FIRST KEY", 0, SceneBank::highestFirstKey,
                                                   SceneBank::defaultFirstKey, 12);
    firstKeyBox->setTooltip ("The key that plays scene 1; the eleven keys above it play scenes 2 to 12");
    firstKeyBox->textFromValue = [] (int v) { return noteName (v); };
    // The first key belongs to the bank and not to a scene, so this bypasses editScene. remember
    // has to run before publish, which replaces the bank it stores.
    firstKeyBox->onValueChange = [this] (int v)
    {
        remember();
        auto next = bank;
        next.firstKey = v;
        publish (next);
    };
    addAndMakeVisible (*firstKeyBox);

    copyButton = makeButton ("COPY", PanelButton::Look::action, actionAccent, "Copies the selected scene");
    copyButton->onClick = [this] { copyScene(); };
    pasteButton = makeButton ("PASTE", PanelButton::Look::action, actionAccent,
                              "Replaces the selected scene with the copied one");
    pasteButton->onClick = [this] { pasteScene(); };
    clearButton = makeButton ("CLEAR", PanelButton::Look::action, actionAccent,
                              "Turns every step of the selected scene off");
    clearButton->onClick = [this] { clearScene(); };
    varyButton = makeButton ("VARY", PanelButton::Look::action, actionAccent,
                             "Fills the selected scene with new random steps (UNDO takes them back)");
    varyButton->onClick = [this] { varyScene(); };
    undoButton =
        makeButton ("UNDO", PanelButton::Look::action, actionAccent, "Takes back the last edit (Ctrl+Z)");
    undoButton->onClick = [this] { undo(); };

    for (auto* b :
         {copyButton.get(), pasteButton.get(), clearButton.get(), varyButton.get(), undoButton.get()})
    {
        // Worked out whenever it is asked for, so it follows the enabling done in showAll.
        b->valueText = [b]
        { return b->isEnabled() ? juce::String ("available") : juce::String ("unavailable"); };
        addAndMakeVisible (*b);
    }

    closeButton =
        makeButton ("CLOSE", PanelButton::Look::headerBox, deepViolet, "Closes the scene panel (Esc)");
    closeButton->valueText = [] { return juce::String ("open"); };
    // onClose runs once the panel is hidden and has given up the focus. Calling close directly
    // does not trigger it, so an owner that closes the panel gets no callback.
    closeButton->onClick = [this]
    {
        close();

        if (onClose)
            onClose();
    };
    addAndMakeVisible (*closeButton);

    showAll();
}

ScenePanel::~ScenePanel() = default;

//==============================================================================
void ScenePanel::open()
{
    bank = vantor.getScenes();
    // Undo reaches back no further than the moment the panel was opened.
    history.clear();
    showAll();
    refresh();
    setVisible (true);

    // A component that is not on screen cannot take the focus.
    if (isShowing())
        grabKeyboardFocus();
}

void ScenePanel::close()
{
    // The true counts the child controls too, so focus on a pad or box is also released before the
    // panel hides.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    setVisible (false);
}

void ScenePanel::refresh()
{
    // A bank the window did not set: a preset, the host restoring a project.
    if (vantor.getScenes() != bank)
    {
        bank = vantor.getScenes();
        // The stored banks are whole ones; undoing to one of them would overwrite the bank just
        // loaded with an older, unrelated one.
        history.clear();
        repaint(); // the card's texts name the scene's length and the keys
    }

    // Runs even when the bank is the same, since the playing scene and step move without any edit.
    showAll();
}

void ScenePanel::showAll()
{
    // Read once, so that all the pads are drawn from the same answer.
    const auto playing = vantor.playingScene.load();
    const auto auditioned = vantor.auditionedScene.load();
    const auto& scene = bank.scenes[(size_t) selected];

    for (int i = 0; i < SceneBank::numScenes; ++i)
    {
        auto& pad = *pads[(size_t) i];
        pad.show (bank.scenes[(size_t) i], i == selected, i == playing, i == auditioned);
        // Without a notification, since this only mirrors the state and must not count as a press.
        pad.setToggleState (i == selected, juce::dontSendNotification);
    }

    grid->setScene (scene);
    // The step marker belongs to the scene that plays; when another one is shown, -1 takes it off
    // the grid.
    grid->setPlayingStep (playing == selected ? vantor.playingStep.load() : -1);
    lengthBox->setValue (scene.length);

    for (int k = 0; k < 3; ++k)
        stepSizeButtons[(size_t) k]->setToggleState (scene.stepSize == k, juce::dontSendNotification);

    swingBox->setValue (juce::roundToInt (scene.swing * 100.0f));
    firstKeyBox->setValue (bank.firstKey);
    pasteButton->setEnabled (clipboard.has_value());
    undoButton->setEnabled (! history.empty());
}

//==============================================================================
void ScenePanel::selectScene (int scene)
{
    // selected indexes the bank, the vary counts and more without another check, so a number out
    // of range is refused here.
    if (scene < 0 || scene >= SceneBank::numScenes)
        return;

    selected = scene;
    showAll();
    repaint();
}

void ScenePanel::padClicked (int scene)
{
    if (scene < 0 || scene >= SceneBank::numScenes)
        return;

    // Has to be decided before selectScene changes selected, or every click would count as one on
    // the selected pad. With scene 3 selected and silent, a click auditions 3 and the next passes
    // -1 to stop it. A click on an idle pad that is not selected merely selects it; one on a scene
    // already playing auditions it as well.
    if (scene == selected || scene == vantor.playingScene.load())
        vantor.auditionScene (vantor.auditionedScene.load() == scene ? -1 : scene);

    selectScene (scene);
}

void ScenePanel::copyScene()
{
    // A copy by value, so later edits leave it alone; neither open nor refresh clears it, and it
    // can be pasted after a new bank has loaded.
    clipboard = bank.scenes[(size_t) selected];
    showAll();
}

void ScenePanel::pasteScene()
{
    // Takes over the length, step size and swing along with the steps.
    if (clipboard.has_value())
        editScene ([this] (Scene& s) { s = *clipboard; });
}

void ScenePanel::clearScene()
{
    // Length, step size and swing stay as they are.
    editScene ([] (Scene& s) { s.steps = {}; });
}

void ScenePanel::varyScene()
{
    auto& presses = varyPresses[(size_t) selected];
    // The seed depends only on the scene and its count of presses, so the same press on a scene of
    // the same length draws the same pattern. For index 2 with a count of 1 it is varySeed + 15838
    // + 104729.
    juce::Random random (varySeed + 7919 * (juce::int64) selected + 104729 * (juce::int64) presses);
    ++presses;

    // Weighted towards the plain step and the even slices, as beat repeats are mostly played.
    constexpr int repeats[] = {0, 0, 0, 1, 1, 3, 3, 2, 4, 5};

    editScene (
        [&random, &repeats] (Scene& s)
        {
            // Steps that the loop skips, and those past the length, rely on this to be off.
            s.steps = {};

            // The number of random draws differs from step to step, so adding or reordering one
            // changes all that follows. In 16 steps, 4 have an 80 % chance and 12 have 45 %, which
            // leaves about 8.6 playing on average.
            for (int k = 0; k < s.length; ++k)
            {
                auto& step = s.steps[(size_t) k];
                const auto* before = k > 0 ? &s.steps[(size_t) k - 1] : nullptr;

                // Each beat's first step is the likeliest to play.
                if (random.nextFloat() >= (k % 4 == 0 ? 0.8f : 0.45f))
                    continue;

                // Half the time a step carries on the mode of a playing step before it. The other
                // half picks one of six, which may be the same again, so a mode continues in 7 of
                // 12 cases and glitches tend to come in runs.
                step.mode = before != nullptr && before->isOn() && random.nextFloat() < 0.5f
                                ? before->mode
                                : random.nextInt (6);
                // Each of the ten entries is equally likely: 0 comes up 30 % of the time, 1 and 3
                // each 20 %, and 2, 4 and 5 each 10 %.
                step.repeat = repeats[random.nextInt ((int) std::size (repeats))];
                step.reverse = random.nextFloat() < 0.2f;
                // A tie needs the same mode on the step before, so the first step cannot have one.
                step.tie = before != nullptr && before->mode == step.mode && random.nextFloat() < 0.2f;
                // Whole percents from 0.55 to 1.00: a draw of 0.2 gives 55 + 9 = 64, stored as
                // 0.64.
                step.level = (float) juce::roundToInt (55.0f + 45.0f * random.nextFloat()) / 100.0f;
            }
        });
}

bool ScenePanel::undo()
{
    if (history.empty())
        return false;

    // Copied out first, because pop_back destroys the element. The bank being replaced is not
    // stored, so an undo cannot itself be undone.
    const auto previous = history.back();
    history.pop_back();
    publish (previous);
    return true;
}

void ScenePanel::remember()
{
    // At undoDepth entries the oldest makes room, so the history stays bounded.
    if (history.size() == undoDepth)
        history.erase (history.begin());

    history.push_back (bank);
}

void ScenePanel::editScene (const std::function<void (Scene&)>& change, bool rememberFirst)
{
    auto next = bank;
    change (next.scenes[(size_t) selected]);

    // An edit that changes nothing, such as pasting a scene onto its equal, neither fills the
    // history nor reaches the processor.
    if (next == bank)
        return;

    // bank still holds the state before the edit here; after publish it would be too late to store
    // it.
    if (rememberFirst)
        remember();

    publish (next);
}

void ScenePanel::publish (const SceneBank& newBank)
{
    vantor.setScenes (newBank);
    // Read back instead of copied from newBank, so the panel holds what the processor really kept.
    // refresh then finds the two equal and does not mistake the panel's own edit for one from
    // elsewhere, which would clear the history.
    bank = vantor.getScenes();
    showAll();
    // The card's own texts, such as the length and key range, are painted by the panel and not by
    // a child that showAll updates.
    repaint();
}

juce::String ScenePanel::noteName (int key)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const auto k = juce::jlimit (0, 127, key);
    // Octaves are numbered so that key 60 is C3: 60 % 12 is 0 and 60 / 12 - 2 is 3. Key 0 is C-2
    // and 127 is G8.
    return juce::String (names[k % 12]) + juce::String (k / 12 - 2);
}

//==============================================================================
juce::Point<int> ScenePanel::cardOrigin (int width, int height)
{
    // Shared by resized and paint, so the child controls and the painted card stay aligned. Either
    // coordinate turns negative when the panel is smaller than the card.
    return {(width - cardWidth) / 2, (height - cardHeight) / 2};
}

void ScenePanel::resized()
{
    const auto origin = cardOrigin (getWidth(), getHeight());
    const auto x0 = origin.x + margin;
    const auto y0 = origin.y;

    // A height of 20 with 12 above it leaves 12 below in the 44 unit header.
    closeButton->setBounds (origin.x + cardWidth - margin - 56, y0 + 12, 56, 20);

    for (int i = 0; i < SceneBank::numScenes; ++i)
        pads[(size_t) i]->setBounds (x0 + (padWidth + padGap) * i, y0 + padsTop, padWidth, padHeight);

    grid->setBounds (x0, y0 + gridTop, SceneStepGrid::designWidth, SceneStepGrid::designHeight);

    lengthBox->setBounds (x0, y0 + settingsTop, boxWidth, settingsHeight);
    // Starts below the value boxes' name strip, which puts the step size buttons level with the
    // boxes' lower part.
    const auto boxTop = y0 + settingsTop + SceneValueBox::nameHeight;
    const auto boxHeight = settingsHeight - SceneValueBox::nameHeight;

    // The buttons start at 116, 164 and 212 and end at 256, 24 short of the swing box. paint puts
    // the STEP label at the same 116, so the two move together.
    for (int k = 0; k < 3; ++k)
        stepSizeButtons[(size_t) k]->setBounds (x0 + 116 + 48 * k, boxTop, 44, boxHeight);

    swingBox->setBounds (x0 + 280, y0 + settingsTop, boxWidth, settingsHeight);
    firstKeyBox->setBounds (x0 + 396, y0 + settingsTop, boxWidth, settingsHeight);

    // Five buttons share the grid's width less four gaps of 10; the division rounds down, so up to
    // 4 units may stay free at the right.
    const auto actionWidth = (SceneStepGrid::designWidth - 4 * 10) / 5;
    PanelButton* actions[] = {copyButton.get(), pasteButton.get(), clearButton.get(), varyButton.get(),
                              undoButton.get()};

    for (int i = 0; i < 5; ++i)
        actions[i]->setBounds (x0 + (actionWidth + 10) * i, y0 + actionsTop, actionWidth, actionHeight);
}

void ScenePanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto origin = cardOrigin (getWidth(), getHeight());
    const auto x = (float) origin.x;
    const auto y = (float) origin.y;
    const auto cw = (float) cardWidth;
    const auto left = x + (float) margin;

    // Backdrop and card, as the About card.
    g.setColour (juce::Colour (backdrop));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    const juce::Rectangle<float> cardArea (x, y, cw, (float) cardHeight);
    g.setColour (juce::Colour (card));
    g.fillRoundedRectangle (cardArea, 10.0f);
    g.setColour (juce::Colour (deepViolet));
    g.drawRoundedRectangle (cardArea, 10.0f, 1.0f);

    g.setColour (juce::Colour (cardHeader));
    g.fillRoundedRectangle (x, y, cw, (float) headerHeight, 10.0f);
    // Covers the lower rounded corners of the header, which begin at 34, so that only its top
    // follows the card's outline.
    g.fillRect (juce::Rectangle<int> (origin.x, origin.y + 24, cardWidth, headerHeight - 24));
    // The whole-number overload counts to 255, so 128 is about half; the muted text below uses the
    // one that takes a fraction.
    g.setColour (juce::Colour (deepViolet).withAlpha ((juce::uint8) 128));
    g.fillRect (juce::Rectangle<float> (x, y + (float) headerHeight, cw, 1.0f));

    // Title in the header's two colours, and what the keys play.
    const auto titleFont = bold (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colour (titleFirst));
    text (g, "SCE", left, y + 9.0f, 120.0f, 26.0f);
    // The second run starts where the first one ends, measured in the same font, so a change of
    // font or size keeps the word together.
    const auto firstWidth = (int) titleFont.getStringWidthFloat ("SCE");
    g.setColour (juce::Colour (titleSecond));
    text (g, "NES", left + (float) firstWidth, y + 9.0f, 120.0f, 26.0f);

    g.setFont (bold (10.0f));
    g.setColour (juce::Colour (mutedText).withAlpha (0.95f));
    // The last key is eleven above the first: a first key of 36 reads C1 to B1. The dashes go
    // through CharPointer_UTF8 because a plain literal is expected to be ASCII.
    text (g,
          "KEYS " + noteName (bank.firstKey) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) +
              noteName (bank.firstKey + SceneBank::numScenes - 1) + "  PLAY SCENES 1 " +
              juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")) + " 12",
          left + 110.0f, y + 16.0f, 360.0f, 13.0f);

    // Section names.
    const auto& scene = bank.scenes[(size_t) selected];
    g.setFont (bold (12.0f));
    g.setColour (juce::Colour (0xffff55bb));
    text (g, "SCENE " + juce::String (selected + 1), left, y + (float) gridLabelTop, 100.0f, 16.0f);
    g.setFont (bold (10.0f));
    g.setColour (juce::Colour (mutedText).withAlpha (0.95f));
    // For 16 steps of size 1 with a swing of 0.25 this reads "16 STEPS OF 1/16, SWING 25 %". The
    // clamp keeps a size outside 0 to 2 from reading past the names.
    text (g,
          juce::String (scene.length) + (scene.length == 1 ? " STEP OF " : " STEPS OF ") +
              stepSizeNames[juce::jlimit (0, 2, scene.stepSize)] +
              (scene.swing > 0.0f ? ", SWING " + juce::String (juce::roundToInt (scene.swing * 100.0f)) + " %"
                                  : juce::String()),
          left + 80.0f, y + (float) gridLabelTop + 2.0f, 300.0f, 13.0f);
    text (g, "STEP", left + 116.0f, y + (float) settingsTop, 100.0f, 11.0f);

    g.setColour (juce::Colour (deepViolet).withAlpha ((juce::uint8) 51));
    g.fillRect (juce::Rectangle<float> (left, y + (float) actionsTop - 8.0f,
                                        (float) SceneStepGrid::designWidth, 1.0f));
    g.fillRect (
        juce::Rectangle<float> (left, y + (float) hintTop - 5.0f, (float) SceneStepGrid::designWidth, 1.0f));

    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.setColour (juce::Colour (hint));
    text (g, "Click a pad to edit its scene; click the selected pad to play it until clicked again.", left,
          y + (float) hintTop, (float) SceneStepGrid::designWidth, 15.0f);
    text (g, "Held keys and the host's \"Scene\" parameter play scenes too, on the host's beat grid.", left,
          y + (float) hintTop + 16.0f, (float) SceneStepGrid::designWidth, 15.0f);
}

bool ScenePanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();

        if (onClose)
            onClose();

        return true;
    }

    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS.
    if (key == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0))
    {
        undo();
        // Taken even when there is nothing to undo, so the shortcut does not travel on to the
        // editor behind the panel.
        return true;
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> ScenePanel::createAccessibilityHandler()
{
    struct Handler final : juce::AccessibilityHandler
    {
        // The dialog role makes screen readers present the panel as a window of its own, under the
        // title set in the constructor.
        explicit Handler (ScenePanel& p)
            : juce::AccessibilityHandler (p, juce::AccessibilityRole::dialogWindow)
            , panel (p)
        {
        }

        juce::String getHelp() const override
        {
            return "Twelve step patterns of glitches; Esc closes, Ctrl+Z undoes";
        }

        ScenePanel& panel;
    };

    return std::make_unique<Handler> (*this);
}
