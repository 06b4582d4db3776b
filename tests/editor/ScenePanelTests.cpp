#include "EditorFixture.h"

#include <functional>

namespace
{
/** The editor with its scene panel open, driven at the editor's pixels: every click finds its
    component through the editor's scale, as the mouse does. */
class ScenePanelTest : public EditorFixture
{
public:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setVisible (true);
        EditorFixture::click (*editor->scenesButton);
        ASSERT_TRUE (panel().isVisible());
    }

    ScenePanel& panel() { return *editor->scenePanel; }
    SceneStepGrid& grid() { return *panel().grid; }
    float scale() const { return (float) editor->getWidth() / 800.0f; }

    /** The editor pixel of a point in the grid's own (design) coordinates. */
    juce::Point<float> onGrid (float x, float y)
    {
        return editor->getLocalPoint (&grid(), juce::Point<float> (x, y));
    }

    /** The centre of a grid cell, or a height within a level cell (0 bottom .. 1 top). */
    static juce::Point<float> cellCentre (int row, int step)
    {
        return SceneStepGrid::cellArea (row, step).getCentre();
    }

    /** A press, drags and a release of the mouse at editor pixels, delivered to whatever the editor
        finds under the first one (which must be the grid). */
    void gesture (const std::vector<juce::Point<float>>& pixels, bool shift = false)
    {
        auto* hit = editor->getComponentAt (pixels.front().roundToInt());
        ASSERT_EQ (hit, &grid());

        const auto event = [this, shift] (juce::Point<float> pixel)
        {
            const auto local = grid().getLocalPoint (editor.get(), pixel);
            const auto plain = mouseAt (grid(), local);
            return juce::MouseEvent (plain.source, local, shift ? juce::ModifierKeys::shiftModifier : 0,
                                     plain.pressure, plain.orientation, plain.rotation, plain.tiltX,
                                     plain.tiltY, &grid(), &grid(), plain.eventTime, local,
                                     plain.mouseDownTime, 1, false);
        };

        grid().mouseDown (event (pixels.front()));

        for (size_t i = 1; i < pixels.size(); ++i)
            grid().mouseDrag (event (pixels[i]));

        grid().mouseUp (event (pixels.back()));
    }

    /** Clicks the pad whose middle is under an editor pixel. */
    void clickPadAt (int pad)
    {
        const auto centre = editor->getLocalPoint (panel().pads[(size_t) pad].get(),
                                                   panel().pads[(size_t) pad]->getLocalBounds().getCentre());
        auto* hit = editor->getComponentAt (centre);
        ASSERT_EQ (hit, panel().pads[(size_t) pad].get());
        EditorFixture::click (*panel().pads[(size_t) pad]);
    }

    const Scene& shownScene() { return processor->getScenes().scenes[(size_t) panel().getSelectedScene()]; }

    void setScene (int index, const std::function<void (Scene&)>& change)
    {
        auto bank = processor->getScenes();
        change (bank.scenes[(size_t) index]);
        processor->setScenes (bank);
        editor->timerCallback();
    }

    static juce::KeyPress key (int code, juce::ModifierKeys mods = {})
    {
        return juce::KeyPress (code, mods, 0);
    }
};

/** The handler a screen reader would get for one of the panel's controls. */
std::unique_ptr<juce::AccessibilityHandler> handlerOf (juce::Component& c)
{
    if (auto* button = dynamic_cast<PanelButton*> (&c))
        return button->createAccessibilityHandler();
    if (auto* box = dynamic_cast<SceneValueBox*> (&c))
        return box->createAccessibilityHandler();
    if (auto* grid = dynamic_cast<SceneStepGrid*> (&c))
        return grid->createAccessibilityHandler();
    return {};
}

} // namespace

TEST_F (ScenePanelTest, Pictures)
{
    panel().varyScene();
    panel().selectScene (2);
    panel().varyScene();
    processor->playingScene.store (2);
    processor->playingStep.store (6);
    processor->auditionedScene.store (2);
    editor->timerCallback();
    savePicture (renderEditor (1.0f), "scenes-1x");
    savePicture (renderEditor (2.0f), "scenes-2x");
}

// Closed, the panel adds nothing but the header's "SCENES" box: every other pixel of the window is
// as it was, at every size.
TEST_F (ScenePanelTest, ClosedItChangesNoPixelOutsideTheHeadersBox)
{
    EditorFixture::click (*panel().closeButton);
    ASSERT_FALSE (panel().isVisible());
    editor->timerCallback();

    for (const int width : {800, 400, 1600})
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 990 / 800);
        const auto with = renderEditor();
        editor->scenesButton->setVisible (false);
        const auto without = renderEditor();
        editor->scenesButton->setVisible (true);

        const auto box =
            (editor->scenesButton->getBounds().toFloat() * scale()).getSmallestIntegerContainer();
        int outside = 0, inside = 0;

        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    ++(box.contains (x, y) ? inside : outside);

        EXPECT_EQ (outside, 0);
        EXPECT_GT (inside, 0);
    }
}

TEST_F (ScenePanelTest, OpensFromTheHeaderAndClosesByItsButtonAndEsc)
{
    // Open, it covers the window: a click over a knob finds the panel, not the knob.
    const auto knob = editor->amountKnob->getBoundsInParent().getCentre();
    EXPECT_EQ (editor->getComponentAt (knob), &panel());

    EditorFixture::click (*panel().closeButton);
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (editor->getComponentAt (knob), editor->amountKnob.get());

    // The box sits in the header between the subtitle and the preset selector, at every size.
    for (const int width : {1600, 400, 800})
    {
        editor->setSize (width, width * 990 / 800);
        EXPECT_EQ (editor->getComponentAt ((juce::Point<float> (396.0f, 23.0f) * scale()).roundToInt()),
                   editor->scenesButton.get());
    }
    EXPECT_EQ (editor->scenesButton->getButtonText(), "SCENES");

    EditorFixture::click (*editor->scenesButton);
    EXPECT_TRUE (panel().isVisible());
    EXPECT_TRUE (panel().keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel().isVisible());

    // Esc reaches the panel from a control inside it that does not use it.
    EditorFixture::click (*editor->scenesButton);
    EXPECT_FALSE (grid().keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel().lengthBox->keyPressed (key (juce::KeyPress::escapeKey)));

    // Opening the About box still works once it is closed, and neither changes the scenes.
    panel().close();
    editor->mouseDown (mouseAt (*editor, 720, 20));
    EXPECT_TRUE (editor->aboutOverlay->isVisible());
    EXPECT_FALSE (processor->getScenes().anyHasSteps());
}

// Clicks and drags on the grid change exactly the steps under them, at the window's every scale.
TEST_F (ScenePanelTest, ClicksAndDragsOnTheGridChangeTheStepsUnderThem)
{
    using Row = SceneStepGrid::Row;

    struct Case
    {
        const char* name;
        std::function<void (Scene&)> before;    // the scene the gesture starts on
        std::vector<std::pair<int, int>> cells; // (row, step) of the press and the drags
        std::function<void (Scene&)> expect;    // what the gesture makes of it
        bool shift = false;
    };

    const auto none = [] (Scene&) {};
    const Case cases[] = {
        {"a click on a mode row sets the step's mode",
         none,
         {{Row::firstModeRow, 0}},
         [] (Scene& s) { s.steps[0].mode = 0; }},
        {"a drag along a row paints every step it crosses",
         none,
         {{3, 2}, {3, 3}, {3, 6}},
         [] (Scene& s)
         {
             for (int k = 2; k <= 6; ++k)
                 s.steps[(size_t) k].mode = 3;
         }},
        {"a drag follows the row under the pointer",
         none,
         {{0, 0}, {5, 3}},
         [] (Scene& s)
         {
             s.steps[0].mode = 0;
             for (int k = 1; k <= 3; ++k)
                 s.steps[(size_t) k].mode = 5;
         }},
        {"a click on a step's own mode turns it off, the drag after it too",
         [] (Scene& s)
         {
             for (int k = 4; k <= 6; ++k)
                 s.steps[(size_t) k] = SceneStep::of (1, 2);
         },
         {{1, 4}, {1, 5}},
         [] (Scene& s)
         {
             s.steps[4].mode = SceneStep::off;
             s.steps[5].mode = SceneStep::off;
         }},
        {"the off row turns steps off and keeps their settings",
         [] (Scene& s)
         {
             for (int k = 0; k < 8; ++k)
                 s.steps[(size_t) k] = SceneStep::of (0, 1, 1.0f, true);
         },
         {{Row::offRow, 2}, {Row::offRow, 4}},
         [] (Scene& s)
         {
             for (int k = 2; k <= 4; ++k)
                 s.steps[(size_t) k].mode = SceneStep::off;
         }},
        {"a click on repeat cycles the division",
         [] (Scene& s) { s.steps[1] = SceneStep::of (0, 5); },
         {{Row::repeatRow, 1}},
         [] (Scene& s) { s.steps[1].repeat = 0; }},
        {"a drag on repeat paints the division the press chose",
         [] (Scene& s) { s.steps[2].repeat = 3; },
         {{Row::repeatRow, 0}, {Row::repeatRow, 3}},
         [] (Scene& s)
         {
             for (int k = 0; k <= 3; ++k)
                 s.steps[(size_t) k].repeat = 1;
         }},
        {"Shift cycles the division backwards",
         none,
         {{Row::repeatRow, 7}},
         [] (Scene& s) { s.steps[7].repeat = 5; },
         true},
        {"a drag on reverse sets every step as the press flipped the first",
         [] (Scene& s) { s.steps[1].reverse = true; },
         {{Row::reverseRow, 0}, {Row::reverseRow, 2}},
         [] (Scene& s)
         {
             for (int k = 0; k <= 2; ++k)
                 s.steps[(size_t) k].reverse = true;
         }},
        {"a click on tie flips it",
         [] (Scene& s) { s.steps[9].tie = true; },
         {{Row::tieRow, 9}},
         [] (Scene& s) { s.steps[9].tie = false; }},
        {"a drag past the last step paints up to it",
         none,
         {{2, 29}, {2, 40}},
         [] (Scene& s)
         {
             for (int k = 29; k < 32; ++k)
                 s.steps[(size_t) k].mode = 2;
         }},
        {"presses outside the cells change nothing", none, {{-1, 3}}, none},
    };

    for (const int width : {800, 1600})
    {
        editor->setSize (width, width * 990 / 800);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (width) + ": " + c.name);
            setScene (0,
                      [&c] (Scene& s)
                      {
                          s = {};
                          c.before (s);
                      });
            panel().selectScene (0);
            auto expected = processor->getScenes().scenes[0];
            c.expect (expected);

            // Row -1 is the label column beside the rows; step 32 and beyond the card right of the
            // grid.
            std::vector<juce::Point<float>> pixels;
            for (const auto& [row, step] : c.cells)
            {
                const auto x = step >= Scene::maxSteps ? (float) SceneStepGrid::designWidth + 30.0f
                                                       : cellCentre (0, step).x;
                pixels.push_back (row < 0 ? onGrid (10.0f, cellCentre (0, 0).y)
                                          : onGrid (x, cellCentre (row, 0).y));
            }

            gesture (pixels, c.shift);
            EXPECT_TRUE (processor->getScenes().scenes[0] == expected);
            EXPECT_TRUE (grid().getScene() == expected);

            for (int other = 1; other < SceneBank::numScenes; ++other)
                EXPECT_FALSE (processor->getScenes().scenes[(size_t) other].hasSteps());
        }
    }
}

TEST_F (ScenePanelTest, TheLevelFollowsThePointersHeight)
{
    for (const int width : {800, 1600})
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 990 / 800);
        setScene (0, [] (Scene& s) { s = {}; });
        const auto cell = SceneStepGrid::cellArea (SceneStepGrid::levelRow, 0);
        const auto x = [] (int step) { return cellCentre (SceneStepGrid::levelRow, step).x; };

        // From the top of step 0 to the bottom of step 2, then back up half-way at step 3.
        gesture ({onGrid (x (0), cell.getY() + 1.0f), onGrid (x (2), cell.getBottom() - 1.0f),
                  onGrid (x (3), cell.getCentreY())});

        const auto& steps = processor->getScenes().scenes[0].steps;
        EXPECT_FLOAT_EQ (steps[0].level, 1.0f);
        EXPECT_FLOAT_EQ (steps[1].level, 0.0f); // crossed on the way to step 2
        EXPECT_FLOAT_EQ (steps[2].level, 0.0f);
        EXPECT_NEAR (steps[3].level, 0.5f, 0.03f);
        EXPECT_FLOAT_EQ (steps[4].level, 1.0f);
    }
}

TEST_F (ScenePanelTest, PadsSelectAndALatchedAuditionFollowsTheirClicks)
{
    for (const int width : {800, 1600})
    {
        SCOPED_TRACE (width);
        editor->setSize (width, width * 990 / 800);
        processor->auditionScene (-1);
        panel().selectScene (0);

        // A first click selects; a second, on the selected pad, latches the audition; a third
        // releases it.
        clickPadAt (4);
        EXPECT_EQ (panel().getSelectedScene(), 4);
        EXPECT_EQ (processor->auditionedScene.load(), -1);
        EXPECT_TRUE (panel().pads[4]->isSelected());
        EXPECT_FALSE (panel().pads[0]->isSelected());

        clickPadAt (4);
        EXPECT_EQ (processor->auditionedScene.load(), 4);
        EXPECT_TRUE (panel().pads[4]->isAuditioned());

        // Another pad is selected; the audition stays latched until its own pad is clicked again.
        clickPadAt (7);
        EXPECT_EQ (panel().getSelectedScene(), 7);
        EXPECT_EQ (processor->auditionedScene.load(), 4);
        clickPadAt (4);
        clickPadAt (4);
        EXPECT_EQ (processor->auditionedScene.load(), -1);

        // The pad that plays (a key, the parameter) shows it, and a click on it auditions it.
        processor->playingScene.store (9);
        editor->timerCallback();
        EXPECT_TRUE (panel().pads[9]->isPlaying());
        clickPadAt (9);
        EXPECT_EQ (processor->auditionedScene.load(), 9);
        EXPECT_EQ (panel().getSelectedScene(), 9);
        processor->playingScene.store (-1);
        clickPadAt (9);
        EXPECT_EQ (processor->auditionedScene.load(), -1);
    }

    // The grid shows the selected scene, and the pads which hold steps.
    setScene (3, [] (Scene& s) { s.steps[5].mode = 2; });
    panel().selectScene (3);
    EXPECT_EQ (grid().getScene().steps[5].mode, 2);
    EXPECT_TRUE (panel().pads[3]->holdsSteps());
    EXPECT_FALSE (panel().pads[2]->holdsSteps());
}

TEST_F (ScenePanelTest, TheScenesSettingsAndTheFirstKey)
{
    auto& p = panel();
    p.selectScene (1);

    // Length: the arrows, and the keyboard's ends.
    const auto arrowY = (float) SceneValueBox::nameHeight + 5.0f;
    p.lengthBox->mouseDown (mouseAt (*p.lengthBox, 4.0f, arrowY));
    EXPECT_EQ (shownScene().length, 15);
    p.lengthBox->mouseDown (mouseAt (*p.lengthBox, (float) p.lengthBox->getWidth() - 4.0f, arrowY));
    p.lengthBox->mouseDown (mouseAt (*p.lengthBox, (float) p.lengthBox->getWidth() - 4.0f, arrowY));
    EXPECT_EQ (shownScene().length, 17);
    EXPECT_TRUE (p.lengthBox->keyPressed (key (juce::KeyPress::endKey)));
    EXPECT_EQ (shownScene().length, 32);
    EXPECT_TRUE (p.lengthBox->keyPressed (key (juce::KeyPress::homeKey)));
    EXPECT_EQ (shownScene().length, 1);
    EXPECT_EQ (p.lengthBox->getValueText(), "1 step");

    // A drag up on the box's middle: a step per 4 pixels.
    p.lengthBox->mouseDown (mouseAt (*p.lengthBox, 48.0f, 25.0f));
    p.lengthBox->mouseDrag (mouseAt (*p.lengthBox, 48.0f, 5.0f));
    EXPECT_EQ (shownScene().length, 6);

    // Step size: one of three.
    EditorFixture::click (*p.stepSizeButtons[2]);
    EXPECT_EQ (shownScene().stepSize, (int) thirtySecondSteps);
    EXPECT_TRUE (p.stepSizeButtons[2]->getToggleState());
    EXPECT_FALSE (p.stepSizeButtons[1]->getToggleState());
    EditorFixture::click (*p.stepSizeButtons[0]);
    EXPECT_EQ (shownScene().stepSize, (int) eighthSteps);

    // Swing in percent, up to 75.
    EXPECT_TRUE (p.swingBox->keyPressed (key (juce::KeyPress::pageUpKey)));
    EXPECT_FLOAT_EQ (shownScene().swing, 0.05f);
    EXPECT_TRUE (p.swingBox->keyPressed (key (juce::KeyPress::endKey)));
    EXPECT_FLOAT_EQ (shownScene().swing, 0.75f);
    EXPECT_EQ (p.swingBox->getValueText(), "75 %");

    // The first key, as a note name.
    EXPECT_EQ (p.firstKeyBox->getValueText(), "C1");
    EXPECT_TRUE (p.firstKeyBox->keyPressed (key (juce::KeyPress::upKey)));
    EXPECT_EQ (processor->getScenes().firstKey, 37);
    EXPECT_EQ (p.firstKeyBox->getValueText(), "C#1");
    EXPECT_TRUE (p.firstKeyBox->keyPressed (key (juce::KeyPress::endKey)));
    EXPECT_EQ (processor->getScenes().firstKey, SceneBank::highestFirstKey);

    const std::pair<int, const char*> names[] = {
        {0, "C-2"}, {36, "C1"}, {47, "B1"}, {60, "C3"}, {116, "G#7"}};
    for (const auto& [k, name] : names)
        EXPECT_EQ (ScenePanel::noteName (k), name);

    // Only scene 2 changed.
    EXPECT_TRUE (processor->getScenes().scenes[0] == Scene());
}

TEST_F (ScenePanelTest, CopyPasteAndClear)
{
    auto& p = panel();
    EXPECT_FALSE (p.pasteButton->isEnabled());

    setScene (0,
              [] (Scene& s)
              {
                  s.length = 12;
                  s.swing = 0.25f;
                  s.steps[0] = SceneStep::of (4, 2, 0.5f, true);
                  s.steps[3] = SceneStep::of (5);
              });
    p.selectScene (0);
    EditorFixture::click (*p.copyButton);
    EXPECT_TRUE (p.pasteButton->isEnabled());

    EditorFixture::click (*p.pads[6]);
    EditorFixture::click (*p.pasteButton);
    EXPECT_TRUE (processor->getScenes().scenes[6] == processor->getScenes().scenes[0]);

    // Clear turns the steps off and keeps the scene's shape.
    EditorFixture::click (*p.clearButton);
    const auto& cleared = processor->getScenes().scenes[6];
    EXPECT_FALSE (cleared.hasSteps());
    EXPECT_EQ (cleared.length, 12);
    EXPECT_FLOAT_EQ (cleared.swing, 0.25f);
    EXPECT_TRUE (processor->getScenes().scenes[0].hasSteps());
}

TEST_F (ScenePanelTest, VaryIsSeededAndUndoTakesEditsBack)
{
    auto& p = panel();
    p.selectScene (2);
    const auto empty = processor->getScenes();
    EXPECT_FALSE (p.undoButton->isEnabled());

    EditorFixture::click (*p.varyButton);
    const auto first = processor->getScenes().scenes[2];
    EXPECT_TRUE (first.hasSteps());
    EXPECT_TRUE (p.undoButton->isEnabled());

    // The same scene and press count draw the same steps in another window; the next press others.
    {
        VantorProcessor other;
        VantorEditor otherEditor (other);
        otherEditor.scenePanel->selectScene (2);
        otherEditor.scenePanel->varyScene();
        EXPECT_TRUE (other.getScenes().scenes[2] == first);
        otherEditor.scenePanel->selectScene (3);
        otherEditor.scenePanel->varyScene();
        EXPECT_FALSE (other.getScenes().scenes[3].steps == first.steps);
    }

    EditorFixture::click (*p.varyButton);
    const auto second = processor->getScenes().scenes[2];
    EXPECT_FALSE (second.steps == first.steps);

    // Undo steps back through both, the last first.
    EditorFixture::click (*p.undoButton);
    EXPECT_TRUE (processor->getScenes().scenes[2] == first);
    EXPECT_TRUE (p.keyPressed (key ('z', juce::ModifierKeys::commandModifier)));
    EXPECT_TRUE (processor->getScenes() == empty);
    EXPECT_FALSE (p.undo());

    // Clear and paste are taken back too, and so is a drag on the grid, as one edit.
    EditorFixture::click (*p.varyButton);
    const auto varied = processor->getScenes();
    EditorFixture::click (*p.clearButton);
    EXPECT_TRUE (p.undo());
    EXPECT_TRUE (processor->getScenes() == varied);

    EditorFixture::click (*p.copyButton);
    p.selectScene (5);
    EditorFixture::click (*p.pasteButton);
    EXPECT_TRUE (p.undo());
    EXPECT_TRUE (processor->getScenes() == varied);

    gesture ({onGrid (cellCentre (0, 0).x, cellCentre (0, 0).y),
              onGrid (cellCentre (0, 5).x, cellCentre (0, 0).y)});
    EXPECT_EQ (processor->getScenes().scenes[5].steps[5].mode, 0);
    EXPECT_TRUE (p.undo());
    EXPECT_TRUE (processor->getScenes() == varied);

    // A bank the window did not set (a preset, a restored project) is shown, with nothing to undo.
    EditorFixture::click (*p.varyButton);
    auto restored = SceneBank();
    restored.scenes[5].steps[1].mode = 3;
    processor->setScenes (restored);
    editor->timerCallback();
    EXPECT_EQ (grid().getScene().steps[1].mode, 3);
    EXPECT_FALSE (p.canUndo());
    EXPECT_FALSE (p.undoButton->isEnabled());
}

TEST_F (ScenePanelTest, TheStepMarkerFollowsTheStepThatPlays)
{
    setScene (0, [] (Scene& s) { s.steps[0].mode = 0; });
    panel().selectScene (0);

    const auto markerPixel = [this] (int step)
    {
        // The middle of the marker's frame on the step's left edge, between two mode rows.
        const auto cell = SceneStepGrid::cellArea (0, step);
        const auto local = juce::Point<float> (cell.getX() - 0.5f, SceneStepGrid::rowTop (3));
        return editor->getLocalPoint (&grid(), local).roundToInt();
    };
    const auto isPink = [] (juce::Colour c)
    { return c.getRed() > 180 && c.getGreen() < 90 && c.getBlue() > 90; };

    struct Tick
    {
        int scene, step, marker;
    };
    const Tick ticks[] = {{0, 3, 3}, {0, 4, 4}, {0, 15, 15}, {1, 5, -1}, {-1, -1, -1}};

    for (const auto& t : ticks)
    {
        SCOPED_TRACE (juce::String (t.scene) + ", " + juce::String (t.step));
        processor->playingScene.store (t.scene);
        processor->playingStep.store (t.step);
        editor->timerCallback();
        EXPECT_EQ (grid().getPlayingStep(), t.marker);

        const auto image = renderEditor();
        for (int step : {3, 4, 15})
            EXPECT_EQ (isPink (pixel (image, markerPixel (step).x, markerPixel (step).y)), step == t.marker)
                << step;
    }

    // Closed, the panel reads nothing on the ticks.
    panel().close();
    processor->playingScene.store (0);
    processor->playingStep.store (7);
    editor->timerCallback();
    EXPECT_EQ (grid().getPlayingStep(), -1);
}

TEST_F (ScenePanelTest, EveryControlReachesScreenReadersAndTheKeyboard)
{
    auto& p = panel();
    int controls = 0;

    for (auto* child : p.getChildren())
    {
        const auto handler = handlerOf (*child);
        ASSERT_NE (handler, nullptr);
        SCOPED_TRACE (handler->getTitle());
        EXPECT_TRUE (handler->getTitle().isNotEmpty());
        EXPECT_TRUE (handler->getHelp().isNotEmpty());
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().isNotEmpty());

        const auto role = handler->getRole();
        EXPECT_TRUE (role == juce::AccessibilityRole::button ||
                     role == juce::AccessibilityRole::toggleButton ||
                     role == juce::AccessibilityRole::slider || role == juce::AccessibilityRole::group);

        if (dynamic_cast<juce::Button*> (child) != nullptr)
        {
            EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
        }

        EXPECT_TRUE (child->getWantsKeyboardFocus() || ! child->isEnabled());
        ++controls;
    }

    EXPECT_EQ (controls, 12 + 1 + 3 + 3 + 5 + 1); // pads, grid, boxes, sizes, actions, close

    const auto padHandler = p.pads[3]->createAccessibilityHandler();
    EXPECT_EQ (padHandler->getTitle(), "SCENE 4");
    EXPECT_EQ (padHandler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (p.lengthBox->createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               "16 steps");
    EXPECT_EQ (editor->scenesButton->createAccessibilityHandler()->getTitle(), "SCENES");

    // Space and Enter press pads and buttons.
    processor->auditionScene (-1);
    p.selectScene (0);
    EXPECT_TRUE (p.pads[8]->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (p.getSelectedScene(), 8);
    EXPECT_TRUE (p.pads[8]->keyPressed (key (juce::KeyPress::returnKey)));
    EXPECT_EQ (processor->auditionedScene.load(), 8);
    EXPECT_TRUE (p.varyButton->keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (processor->getScenes().scenes[8].hasSteps());

    // The grid's cursor: arrows move it, Space acts on its cell, Page Up and Down the level.
    p.clearButton->press();
    EXPECT_TRUE (grid().keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_TRUE (grid().keyPressed (key (juce::KeyPress::rightKey)));
    EXPECT_TRUE (grid().keyPressed (key (juce::KeyPress::downKey)));
    EXPECT_TRUE (grid().keyPressed (key (juce::KeyPress::spaceKey)));
    EXPECT_EQ (processor->getScenes().scenes[8].steps[2].mode, 1);
    const auto gridValue =
        grid().createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString();
    EXPECT_TRUE (gridValue.contains ("step 3 CRSH")) << gridValue;

    for (int i = 0; i < SceneStepGrid::levelRow - 1; ++i)
        grid().keyPressed (key (juce::KeyPress::downKey));
    EXPECT_EQ (grid().getCursorRow(), (int) SceneStepGrid::levelRow);
    EXPECT_TRUE (grid().keyPressed (key (juce::KeyPress::pageDownKey)));
    EXPECT_FLOAT_EQ (processor->getScenes().scenes[8].steps[2].level, 0.9f);

    // Tab stays among the panel's controls: the panel is the keyboard's focus container.
    const auto order = juce::KeyboardFocusTraverser().getAllComponents (&p);
    const auto enabled = std::count_if (p.getChildren().begin(), p.getChildren().end(),
                                        [] (juce::Component* c) { return c->isEnabled(); });
    EXPECT_EQ ((std::ptrdiff_t) order.size(), enabled);
    EXPECT_EQ (std::find (order.begin(), order.end(), editor->amountKnob.get()), order.end());
    EXPECT_TRUE (p.isKeyboardFocusContainer());
}
