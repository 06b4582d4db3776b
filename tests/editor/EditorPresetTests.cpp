#include "EditorFixture.h"

using EditorPresetTest = EditorFixture;

namespace
{
size_t factoryIndex (const juce::String& name)
{
    const auto& all = PresetLibrary::factoryPresets();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == name)
            return i;
    ADD_FAILURE() << "no factory preset " << name;
    return 0;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursMatch (pixel (image, x, y), c, tolerance))
                ++n;
    return n;
}
} // namespace

TEST_F (EditorPresetTest, ChoosingAPresetRestoresItsSlotsAndTheControlsFollow)
{
    auto& selector = *editor->presetSelector;
    EXPECT_EQ (selector.getDisplayedText(), "Init");

    const auto& sweep = PresetLibrary::factoryPresets()[factoryIndex ("Filter Sweep")];
    ASSERT_GT (sweep.slots[Slot::filterOn], 0.5f);
    selector.chooseEntry (factoryIndex ("Filter Sweep"));

    for (int k = 0; k < numSlots; ++k)
        EXPECT_EQ (processor->getSlotValue (k), sweep.slots[(size_t) k]) << "slot " << k;

    // The window shows it at once: knobs, the filter button, the host parameters.
    EXPECT_FLOAT_EQ (editor->cutoffKnob->getValue(), sweep.slots[Slot::cutoff]);
    EXPECT_TRUE (editor->filterButton->getToggleState());
    EXPECT_EQ (editor->filterButton->getButtonText(), "FILTER ON");
    EXPECT_FLOAT_EQ (plainValue ("mdepth"), sweep.slots[Slot::lfoDepth]);
    EXPECT_EQ (selector.getDisplayedText(), "Filter Sweep");

    // A control that changes the sound marks the name on the next tick.
    editor->amountKnob->setValue (0.9f, true);
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Filter Sweep *");

    // So does a host that restores another preset's state: the name follows it.
    const auto haze = PresetLibrary::factoryPresets()[factoryIndex ("Grain Haze")].stateBlob();
    processor->setStateInformation (haze.getData(), (int) haze.getSize());
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Grain Haze");
    EXPECT_FALSE (editor->filterButton->getToggleState());
}

// A preset on scenes brings them and its "Scene"; an edit of a scene (as the scene panel makes one)
// or of "Scene" marks the name, and undoing it takes the mark away.
TEST_F (EditorPresetTest, ScenesArePartOfThePresetTheNameShows)
{
    auto& selector = *editor->presetSelector;
    const auto& fills = PresetLibrary::factoryPresets()[factoryIndex ("Gated Fills")];
    selector.chooseEntry (factoryIndex ("Gated Fills"));
    EXPECT_EQ (processor->getScenes(), fills.scenes);
    EXPECT_EQ (processor->sceneParam->get(), fills.scene);
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Gated Fills");

    auto edited = fills.scenes;
    edited.scenes[0].steps[0].mode = 2;
    processor->setScenes (edited);
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Gated Fills *");

    processor->setScenes (fills.scenes);
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Gated Fills");

    processor->setParameterById ("scene", 2.0f);
    editor->timerCallback();
    EXPECT_EQ (selector.getDisplayedText(), "Gated Fills *");

    // A preset without scenes takes them away.
    selector.chooseEntry (factoryIndex ("Tape Stop"));
    EXPECT_EQ (processor->getScenes(), SceneBank{});
    EXPECT_EQ (processor->sceneParam->get(), 0);
}

// Whatever was playing before, a factory preset chosen in the window, or restored by a host, shows
// its own name unmarked once blocks have run: the parameters hold its values snapped to their
// steps, and the name compares what they hold.
TEST_F (EditorPresetTest, EveryFactoryPresetShowsItsNameAfterBlocksFromEveryOther)
{
    auto& selector = *editor->presetSelector;
    const auto& all = PresetLibrary::factoryPresets();
    processor->prepareToPlay (44100.0, 256);

    for (size_t from = 0; from < all.size(); ++from)
    {
        for (size_t to = 0; to < all.size(); ++to)
        {
            SCOPED_TRACE (all[from].name + " then " + all[to].name);
            selector.chooseEntry (from);
            processOneBlock();
            editor->timerCallback();

            selector.chooseEntry (to);
            processOneBlock();
            processOneBlock();
            editor->timerCallback();
            EXPECT_EQ (selector.getDisplayedText(), all[to].name);

            const auto blob = all[to].stateBlob();
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
            processOneBlock();
            editor->timerCallback();
            EXPECT_EQ (selector.getDisplayedText(), all[to].name);
        }
    }
}

TEST_F (EditorPresetTest, SelectorPixelsInTheHeaderAtOneAndTwoTimes)
{
    const juce::Colour headerBar (0xff1c1040), box (0xff9933ff), arrow (0xffcc44ff), name (0xffdd66ff);

    for (const auto scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE (scale);
        const auto image = renderEditor (scale);
        savePicture (image.getClippedImage (juce::Rectangle<int> (400, 0, 400, 50) * scale),
                     "editor-presets-" + juce::String (scale));

        const auto at = [&] (float x, float y)
        { return pixel (image, (int) (x * scale), (int) (y * scale)); };

        // Box fill over the header bar, left of the name; the bar itself just outside the selector.
        EXPECT_TRUE (coloursMatch (at (450.0f, 23.0f), headerBar, 4));
        EXPECT_TRUE (coloursMatch (at (484.0f, 17.0f),
                                   over (box.withAlpha ((juce::uint8) 64), at (450.0f, 23.0f)), 4));

        // The arrows' triangles, the name in its colour, centred in the box.
        EXPECT_TRUE (coloursMatch (at (465.0f, 23.0f), arrow, 12));
        EXPECT_TRUE (coloursMatch (at (695.0f, 23.0f), arrow, 12));
        const auto s = (int) scale;
        EXPECT_GT (countNear (image, juce::Rectangle<int> (540, 16, 50, 14) * s, name, 40), 10 * s * s);
        EXPECT_EQ (countNear (image, juce::Rectangle<int> (484, 16, 30, 14) * s, name, 40), 0);
    }
}

TEST_F (EditorPresetTest, AboutOverlayCoversTheSelector)
{
    const auto closed = renderEditor();
    editor->mouseDown (mouseAt (*editor, 720, 20));
    ASSERT_TRUE (editor->aboutOverlay->isVisible());
    const auto open = renderEditor();

    // Under the overlay's dark backdrop, the selector's pixels are the backdrop over what it drew.
    const juce::Colour backdrop (0x99000000);
    int selectorPixels = 0;

    for (int y = 14; y < 32; ++y)
    {
        for (int x = 457; x < 703; ++x)
        {
            ASSERT_TRUE (coloursMatch (open.getPixelAt (x, y), over (backdrop, closed.getPixelAt (x, y)), 2))
                << x << "," << y;
            selectorPixels += coloursMatch (closed.getPixelAt (x, y), juce::Colour (0xff1c1040), 6) ? 0 : 1;
        }
    }

    EXPECT_GT (selectorPixels, 3000) << "the selector was there to cover";
    EXPECT_LT (editor->getChildren().indexOf (editor->presetSelector.get()),
               editor->getChildren().indexOf (editor->aboutOverlay.get()));

    // And a click there reaches the overlay, not the selector.
    editor->setVisible (true);
    EXPECT_EQ (editor->getComponentAt (juce::Point<int> (600, 23)), editor->aboutOverlay.get());
}
