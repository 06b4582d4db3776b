#include "EditorFixture.h"

using EditorPaintTest = EditorFixture;

namespace
{
bool isVioletish (juce::Colour c)
{
    return c.getBlue() > c.getGreen() + 40 && c.getRed() > c.getGreen();
}

/** Paints only the editor itself, without its children. */
juce::Image paintEditorOnly (VantorEditor& e, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, (int) ((float) e.getWidth() * scale),
                       (int) ((float) e.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    e.paint (g);
    return image;
}
} // namespace

TEST_F (EditorPaintTest, WholeWindowPictures)
{
    editor->timerCallback();
    savePicture (renderEditor (1.0f), "editor-1x");
    savePicture (renderEditor (2.0f), "editor-2x");
    editor->setSize (400, 495);
    savePicture (renderEditor (1.0f), "editor-400");
}

TEST_F (EditorPaintTest, LeavingOutWhatTheDisplaysCoverChangesNoPixel)
{
    // Give the displays something to show, and the editor's own painting its drop highlight.
    juce::AudioBuffer<float> sine (2, 4096);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));
    juce::MidiBuffer midi;
    processor->processBlock (sine, midi);
    editor->spectrumAnalyzer->timerCallback();
    editor->oscilloscope->timerCallback();
    editor->timerCallback();
    editor->fileDragEnter ({"/tmp/a.wav"}, 10, 10);

    // The last case hides the pad, which uncovers the mode tag.
    const std::pair<int, bool> cases[] = {{800, true},  {400, true},  {533, true}, {1000, true},
                                          {1237, true}, {1600, true}, {800, false}};

    for (const auto& [width, padVisible] : cases)
    {
        SCOPED_TRACE (juce::String (width) + (padVisible ? "" : ", pad hidden"));
        editor->setSize (width, width * 990 / 800);
        editor->xyPad->setVisible (padVisible);

        editor->clipOutOpaqueDisplays = true;
        const auto clipped = renderEditor();
        editor->clipOutOpaqueDisplays = false;
        const auto full = renderEditor();

        EXPECT_EQ (differingPixels (clipped, full), 0);
    }
}

TEST_F (EditorPaintTest, BackgroundScanLinesAndFrame)
{
    const auto image = renderEditor();

    // Gradient ends (rows 1 and 988 carry no scan line).
    EXPECT_TRUE (coloursMatch (pixel (image, 2, 1), juce::Colour (0xff0e0a22), 2));
    EXPECT_TRUE (coloursMatch (pixel (image, 2, 988), juce::Colour (0xff07051a), 2));

    // Scan lines every third row darken by black at 10 %.
    const auto plain = pixel (image, 2, 4);
    const auto scan = pixel (image, 2, 3);
    EXPECT_TRUE (coloursMatch (scan, over (juce::Colours::black.withAlpha ((juce::uint8) 26), plain), 2));
    EXPECT_LT (scan.getBlue(), plain.getBlue());

    // Outer frame along the top at y = 6, violet.
    const auto frame = pixel (image, 400, 6);
    EXPECT_GT (frame.getBlue(), 100);
    EXPECT_TRUE (isVioletish (frame));

    // At half size the frame spans (3, 3) to (397, 492).
    editor->setSize (400, 495);
    const auto half = renderEditor();
    EXPECT_GT (pixel (half, 200, 3).getBlue(), 60);
    EXPECT_GT (pixel (half, 200, 492).getBlue(), 60);
    EXPECT_LT (pixel (half, 200, 1).getBlue(), 40);
}

TEST_F (EditorPaintTest, HeaderAndPanelAccents)
{
    const auto image = renderEditor();

    // Header bar (between the subtitle and the preset selector), and the title's two runs in their colours.
    EXPECT_TRUE (coloursMatch (pixel (image, 440, 30), juce::Colour (0xff1c1040), 4));

    const auto countNear = [&image] (juce::Rectangle<int> area, juce::Colour c)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (coloursMatch (pixel (image, x, y), c, 20))
                    ++n;
        return n;
    };

    EXPECT_GT (countNear ({20, 10, 40, 32}, juce::Colour (0xffdd66ff)), 20);
    EXPECT_GT (countNear ({60, 10, 80, 32}, juce::Colour (0xffff44aa)), 20);

    // Accent lines along the panel tops: violet, violet, teal, orange, pink, pink.
    struct Line
    {
        int x, y;
        juce::uint32 accent;
    };

    const Line lines[] = {{100, 53, 0xffaa44ff},  {100, 163, 0xffaa44ff}, {300, 308, 0xff22ddcc},
                          {300, 578, 0xffffaa33}, {600, 53, 0xffff44aa},  {300, 851, 0xffff44aa}};

    for (const auto& l : lines)
    {
        // The accent at 70 % over the panel just below the line.
        const auto inside = pixel (image, l.x, l.y + 2);
        EXPECT_TRUE (coloursMatch (pixel (image, l.x, l.y),
                                   over (juce::Colour (l.accent).withAlpha ((juce::uint8) 178), inside), 6))
            << l.x << "," << l.y;
    }
}

TEST_F (EditorPaintTest, DropHighlight)
{
    const juce::StringArray files{"/tmp/a.wav"};
    const auto before = paintEditorOnly (*editor);
    editor->fileDragEnter (files, 10, 10);
    EXPECT_TRUE (editor->fileDragOver);
    const auto during = paintEditorOnly (*editor);
    savePicture (renderEditor(), "editor-drop");

    // A spot between the panels turns violet, and the caption appears.
    EXPECT_GT (pixel (during, 416, 300).getBlue(), pixel (before, 416, 300).getBlue() + 10);
    int captionPixels = 0;
    for (int x = 340; x < 460; ++x)
        for (int y = 481; y < 509; ++y)
            if (coloursMatch (pixel (during, x, y), juce::Colour (0xffcc55ff), 30))
                ++captionPixels;
    EXPECT_GT (captionPixels, 50);

    editor->fileDragExit (files);
    EXPECT_FALSE (editor->fileDragOver);
    const auto after = paintEditorOnly (*editor);
    EXPECT_EQ (pixel (after, 416, 300), pixel (before, 416, 300));
}

TEST_F (EditorPaintTest, ModeTagNamesTheMode)
{
    editor->xyPad->setVisible (false);

    const auto tagFor = [this] (float mode)
    {
        processor->slotValues[18] = mode;
        const auto image = renderEditor();
        return image.getClippedImage ({700, 160, 56, 14}).createCopy();
    };

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    std::vector<juce::Image> tags;
    for (int m = 0; m <= 5; ++m)
        tags.push_back (tagFor ((float) m));

    savePicture (tags[0], "mode-tag-sttr");

    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_FALSE (same (tags[(size_t) a], tags[(size_t) b])) << a << " " << b;

    // Anything outside 0..4 reads "SCAT".
    EXPECT_TRUE (same (tagFor (-1.0f), tags[5]));
    EXPECT_TRUE (same (tagFor (7.0f), tags[5]));
    EXPECT_TRUE (same (tagFor (4.9f), tags[4]));

    // While files are dragged over, the tag takes the caption's larger font.
    editor->fileDragOver = true;
    EXPECT_FALSE (same (tagFor (0.0f), tags[0]));
}

TEST_F (EditorPaintTest, PadCoversTheModeTag)
{
    processor->slotValues[18] = 2.0f;
    const auto withPad = renderEditor();
    editor->xyPad->setVisible (false);
    const auto withoutPad = renderEditor();
    // The tag's dot at (749, 166) shows only without the pad.
    EXPECT_GT (pixel (withoutPad, 749, 166).getRed(), 200);
    EXPECT_LT (pixel (withPad, 749, 166).getRed(), 120);
}

TEST_F (EditorPaintTest, KeptLayersChangeNoPixel)
{
    // Real curves in the displays, the pad off its default position.
    juce::AudioBuffer<float> sine (2, 4096);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i) + 0.2f * std::sin (0.9f * (float) i));
    juce::MidiBuffer midi;
    processor->processBlock (sine, midi);
    processor->setSlotValue (Slot::amount, 0.63f);
    processor->setSlotValue (Slot::rate, 2.7f);
    editor->spectrumAnalyzer->timerCallback();
    editor->oscilloscope->timerCallback();
    editor->timerCallback();

    const auto setKept = [this] (bool kept)
    {
        editor->spectrumAnalyzer->staticLayers.enabled = kept;
        editor->oscilloscope->staticLayers.enabled = kept;
        editor->xyPad->staticLayers.enabled = kept;
        editor->keepStaticPicture = kept;
    };

    // The window at ½×, 1× and 2×, by its size and by the scale it is drawn at, and at an odd size;
    // each kept picture is drawn twice, the second time from what was kept. Then with the drop
    // highlight and another mode, which are painted over the kept picture.
    const std::pair<int, float> cases[] = {{800, 1.0f}, {400, 1.0f}, {1600, 1.0f}, {800, 2.0f},
                                           {800, 0.5f}, {533, 1.0f}, {800, 1.0f},  {1237, 1.0f}};

    for (const auto& [width, scale] : cases)
    {
        SCOPED_TRACE (juce::String (width) + " at " + juce::String (scale));
        editor->setSize (width, width * 990 / 800);

        setKept (false);
        const auto painted = renderEditor (scale);
        setKept (true);
        const auto kept = renderEditor (scale);
        const auto again = renderEditor (scale);

        EXPECT_EQ (differingPixels (kept, painted) + differingPixels (again, painted), 0);

        // A display tick repaints the displays' areas alone, and draws the window's picture only
        // where that clip reaches: inside the areas it paints what painting the whole window
        // paints there. (The framework's clip can change an anti-aliased shape crossing its edge
        // by a level on the pixels along it, with or without the picture: those are left out.)
        juce::RectangleList<int> displays;
        for (const juce::Component* display :
             {(juce::Component*) editor->spectrumAnalyzer.get(), (juce::Component*) editor->xyPad.get(),
              (juce::Component*) editor->oscilloscope.get()})
            displays.add (display->getBoundsInParent());

        const auto part = renderComponent (*editor, scale, displays);
        auto differing = 0;

        for (const auto& area : displays)
        {
            const auto inside = area.toFloat() * scale;

            for (auto y = (int) std::ceil (inside.getY()) + 1; y < (int) std::floor (inside.getBottom()) - 1;
                 ++y)
                for (auto x = (int) std::ceil (inside.getX()) + 1;
                     x < (int) std::floor (inside.getRight()) - 1; ++x)
                    differing += part.getPixelAt (x, y) != kept.getPixelAt (x, y);
        }

        EXPECT_EQ (differing, 0);

        if (width == 533)
        {
            editor->fileDragEnter ({"/tmp/a.wav"}, 10, 10);
            processor->setSlotValue (Slot::mode, 3.0f);
        }
    }
}

TEST_F (EditorPaintTest, SkippingWhatTheClipMissesChangesNoPixel)
{
    editor->timerCallback();
    editor->fileDragEnter ({"/tmp/a.wav"}, 10, 10);

    // Parts of the window as a repaint reaches them (design units): the three displays together,
    // one knob, the header's corner, a strip across every panel, the mode tag's spot under the pad.
    const std::vector<std::vector<juce::Rectangle<int>>> areas{
        {{24, 72, 384, 78}, {434, 68, 330, 276}, {434, 530, 330, 114}},
        {{24, 182, 80, 100}},
        {{700, 0, 100, 50}},
        {{0, 400, 800, 3}},
        {{700, 160, 60, 14}},
    };

    for (const auto width : {800, 400, 1600, 533})
    {
        editor->setSize (width, width * 990 / 800);
        const auto scale = (float) width / 800.0f;

        for (const auto dragging : {true, false})
        {
            if (! dragging)
                editor->fileDragExit ({});

            for (size_t a = 0; a < areas.size(); ++a)
            {
                SCOPED_TRACE (juce::String (width) + ", area " + juce::String ((int) a) +
                              (dragging ? ", dragging" : ""));
                juce::RectangleList<int> clip;
                for (const auto& r : areas[a])
                    clip.add (r.toFloat()
                                  .transformedBy (juce::AffineTransform::scale (scale))
                                  .getSmallestIntegerContainer());

                const auto paintClipped = [&] (bool skip)
                {
                    editor->skipWhatTheClipMisses = skip;
                    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
                    juce::Graphics g (image);
                    g.reduceClipRegion (clip);
                    editor->paintEntireComponent (g, true);
                    return image;
                };

                const auto skipped = paintClipped (true);
                const auto full = paintClipped (false);
                EXPECT_EQ (differingPixels (skipped, full), 0);
            }
        }
    }
}
