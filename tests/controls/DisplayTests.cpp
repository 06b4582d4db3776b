#include "GuiTestHelpers.h"
#include "controls/GlitchOscilloscope.h"
#include "controls/GlitchXYPad.h"
#include "controls/SpectrumAnalyzer.h"
#include "controls/TempoSyncBar.h"
#include "processor/VantorProcessor.h"

namespace
{
class DisplayTest : public ::testing::Test
{
public:
    std::unique_ptr<VantorProcessor> processor = std::make_unique<VantorProcessor>();

    void fillBins (float level)
    {
        for (auto& b : processor->spectrumBins)
            b = level;
        processor->spectrumReady = true;
    }

    void fillScope (float v)
    {
        for (auto& s : processor->scopeBuffer)
            s = v;
    }
};

/** Counts the repaints a component asks for, and the area they cover: the framework tells a
    component's cached image of each one before passing it on. Paints nothing; owned by the
    component it is set on. */
class RepaintCounter final : public juce::CachedComponentImage
{
public:
    int count = 0;
    juce::RectangleList<int> area;

    /** Sets a fresh counter on c (visible, or its repaints go nowhere) and returns it. */
    static RepaintCounter& watch (juce::Component& c)
    {
        auto* counter = new RepaintCounter (c);
        c.setVisible (true);
        c.setCachedComponentImage (counter);
        counter->count = 0; // setting it repaints
        counter->area.clear();
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return invalidate (component.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& r) override { return ++count, area.add (r), false; }
    void releaseResources() override {}

private:
    explicit RepaintCounter (juce::Component& c)
        : component (c)
    {
    }

    juce::Component& component;
};

/** Ticks display after change, repainting only the area it asks for over shown (the display as
    painted before at scale), and expects the pixels of a whole repaint; the area is returned. */
juce::RectangleList<int> expectPartOfTheWhole (juce::Component& display, juce::Image& shown, float scale,
                                               const std::function<void()>& tick, const juce::String& name)
{
    // Only while ticking: the counter stands in for the display's painting.
    const auto area = [&]
    {
        const auto& counter = RepaintCounter::watch (display);
        tick();
        auto asked = counter.area;
        display.setCachedComponentImage (nullptr);
        return asked;
    }();

    // As the window repaints: the area's device pixels cleared, then painted afresh within them.
    {
        juce::RectangleList<int> devicePixels;

        for (const auto& r : area)
            devicePixels.add ((r.toFloat() * scale).getSmallestIntegerContainer());

        for (const auto& r : devicePixels)
            shown.clear (r);

        juce::Graphics g (shown);
        g.reduceClipRegion (devicePixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        display.paintEntireComponent (g, true);
    }

    const auto whole = renderComponent (display, scale);
    savePicture (shown, name);
    EXPECT_EQ (differingPixels (shown, whole), 0) << name;
    return area;
}
} // namespace

// The displays repaint on their timers and the pad on every editor tick only when what they show
// has changed: an idle window (a flat scope, no spectrum frame, a still pad) asks for no repaint.
TEST_F (DisplayTest, DisplaysRepaintOnlyWhatChanged)
{
    GlitchOscilloscope scope (*processor);
    SpectrumAnalyzer spectrum (*processor);
    GlitchXYPad pad;
    scope.setBounds (0, 0, 330, 114);
    spectrum.setBounds (0, 0, 384, 78);
    pad.setBounds (0, 0, 330, 276);

    auto& scopeRepaints = RepaintCounter::watch (scope);
    auto& spectrumRepaints = RepaintCounter::watch (spectrum);
    auto& padRepaints = RepaintCounter::watch (pad);

    const auto tick = [&]
    {
        scope.timerCallback();
        spectrum.timerCallback();
        pad.setPosition (0.5f, 0.5f);
    };
    const auto repaints = [&] {
        return std::vector<int>{scopeRepaints.count, spectrumRepaints.count, padRepaints.count};
    };

    tick(); // the scope's first trace and the pad's first move; no spectrum frame yet
    EXPECT_EQ (repaints(), (std::vector<int>{1, 0, 1}));

    for (int i = 0; i < 10; ++i)
        tick();

    EXPECT_EQ (repaints(), (std::vector<int>{1, 0, 1})) << "idle";

    processor->scopeBuffer[100] = 0.25f;
    tick();
    tick();
    EXPECT_EQ (repaints(), (std::vector<int>{2, 0, 1})) << "one scope sample changed";

    fillBins (0.5f);
    tick();
    tick();
    EXPECT_EQ (repaints(), (std::vector<int>{2, 1, 1})) << "a spectrum frame";

    fillBins (0.5f);
    tick();
    EXPECT_EQ (repaints(), (std::vector<int>{2, 1, 1})) << "the same levels again";

    fillBins (0.25f);
    tick();
    EXPECT_EQ (repaints(), (std::vector<int>{2, 2, 1})) << "other levels";

    pad.setPosition (3.0f, 2.0f);
    pad.setPosition (1.0f, 1.0f);
    EXPECT_EQ (padRepaints.count, 2) << "a move, then the same place clamped";

    // A resize redraws the trace for the new size at the next tick.
    scope.setBounds (0, 0, 331, 114);
    const auto beforeTick = scopeRepaints.count;
    scope.timerCallback();
    EXPECT_EQ (scopeRepaints.count, beforeTick + 1);
    EXPECT_NEAR (scope.getTrace().getBounds().getWidth(), 331.0f, 1e-3f);
}

// While the scope's trace and the spectrum's curve change, the displays repaint only around the
// lines shown before and now: with the pixels a whole repaint gives, at the scales where the
// strokes are rasterised here (1, 2) and where the framework strokes them (1.5).
TEST_F (DisplayTest, RepaintsAroundTheChangingLinesGiveTheWholePixels)
{
    juce::Random random (3);

    for (const auto scale : {1.0f, 2.0f, 1.5f})
    {
        const auto at = " at " + juce::String (scale) + "x";
        GlitchOscilloscope scope (*processor);
        scope.setBounds (0, 0, 330, 114);
        fillScope (0.0f);
        scope.timerCallback();
        auto shown = renderComponent (scope, scale);

        const std::pair<const char*, std::function<float (size_t)>> traces[] = {
            {"noise in a narrow band", [&] (size_t) { return 0.07f * (random.nextFloat() * 2.0f - 1.0f); }},
            {"a sine above the middle", [] (size_t i) { return 0.5f + 0.2f * std::sin (0.05f * (float) i); }},
            {"noise below the middle", [&] (size_t) { return -0.5f + 0.05f * random.nextFloat(); }},
            {"silence", [] (size_t) { return 0.0f; }},
        };

        for (const auto& [name, value] : traces)
        {
            for (size_t i = 0; i < processor->scopeBuffer.size(); ++i)
                processor->scopeBuffer[i] = value (i);

            const auto area = expectPartOfTheWhole (
                scope, shown, scale, [&] { scope.timerCallback(); },
                "scope-part-" + juce::String (name).replaceCharacter (' ', '-') + "-" + juce::String (scale));
            EXPECT_LT (area.getBounds().getHeight(), 114) << name << at;
        }

        SpectrumAnalyzer spectrum (*processor);
        spectrum.setBounds (0, 0, 384, 78);
        fillBins (0.2f);
        spectrum.timerCallback();
        shown = renderComponent (spectrum, scale);

        const std::pair<const char*, std::function<float (size_t)>> levels[] = {
            {"jagged at the top",
             [&] (size_t bin) { return bin < 100 ? 0.2f : 0.15f + 0.15f * random.nextFloat(); }},
            {"falling", [] (size_t bin) { return 0.6f - 0.4f * (float) bin / 512.0f; }},
            {"low", [] (size_t) { return 0.1f; }},
        };

        for (const auto& [name, level] : levels)
        {
            for (size_t bin = 0; bin < processor->spectrumBins.size(); ++bin)
                processor->spectrumBins[bin] = level (bin);

            processor->spectrumReady = true;
            const auto area = expectPartOfTheWhole (
                spectrum, shown, scale, [&] { spectrum.timerCallback(); },
                "spectrum-part-" + juce::String (name).replaceCharacter (' ', '-') + "-" +
                    juce::String (scale));
            EXPECT_LT (area.getBounds().getHeight(), 78) << name << at;
        }
    }
}

TEST_F (DisplayTest, SpectrumPointsReadLogSpacedBins)
{
    EXPECT_EQ (SpectrumAnalyzer::binForPoint (0), 0);
    EXPECT_EQ (SpectrumAnalyzer::binForPoint (255), 464);
    EXPECT_EQ (SpectrumAnalyzer::binForPoint (128),
               (int) (20.0f * std::pow (1000.0f, 128.0f / 255.0f) / 22050.0f * 512.0f));

    for (int i = 1; i < 256; ++i)
        EXPECT_GE (SpectrumAnalyzer::binForPoint (i), SpectrumAnalyzer::binForPoint (i - 1));
}

TEST_F (DisplayTest, SpectrumCurve)
{
    SpectrumAnalyzer display (*processor);
    display.setBounds (0, 0, 384, 78);

    // Nothing until the first ready frame.
    display.timerCallback();
    EXPECT_TRUE (display.getCurve().isEmpty());
    auto image = renderComponent (display);
    const auto emptyBottom = pixel (image, 192, 74);

    fillBins (0.0f);
    display.timerCallback();
    EXPECT_FALSE (processor->spectrumReady.load());
    auto bounds = display.getCurve().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 78.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 384.0f);

    fillBins (1.0f);
    display.timerCallback();
    bounds = display.getCurve().getBounds();
    EXPECT_NEAR (bounds.getY(), 0.12f * 78.0f, 1e-4f);
    EXPECT_NEAR (bounds.getHeight(), 0.0f, 1e-4f);

    for (const auto scale : {1.0f, 2.0f})
    {
        image = renderComponent (display, scale);
        savePicture (image, "spectrum-full-" + juce::String (scale));
        // The line at 0.12 H and the filled area below it.
        EXPECT_TRUE (coloursMatch (pixel (image, (int) (192 * scale), (int) (0.12f * 78.0f * scale)),
                                   juce::Colour (0xffcc55ff), 60));
        const auto filled = pixel (image, (int) (192 * scale), (int) (74 * scale));
        EXPECT_GT (filled.getBlue(), emptyBottom.getBlue());
    }

    // A tick without a new frame keeps the curve.
    display.timerCallback();
    EXPECT_NEAR (display.getCurve().getBounds().getY(), 0.12f * 78.0f, 1e-4f);
}

TEST_F (DisplayTest, OscilloscopeTrace)
{
    GlitchOscilloscope scope (*processor);
    scope.setBounds (0, 0, 330, 114);
    EXPECT_TRUE (scope.getTrace().isEmpty());

    fillScope (0.0f);
    scope.timerCallback();
    auto bounds = scope.getTrace().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), 57.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 330.0f);
    auto image = renderComponent (scope, 2.0f);
    savePicture (image, "scope-silence");
    EXPECT_TRUE (coloursMatch (pixel (image, 330, 114), juce::Colour (0xffff55bb), 60));

    fillScope (1.0f);
    scope.timerCallback();
    bounds = scope.getTrace().getBounds();
    EXPECT_NEAR (bounds.getY(), 0.06f * 114.0f, 1e-3f);
    image = renderComponent (scope);
    EXPECT_TRUE (coloursMatch (pixel (image, 165, (int) (0.06f * 114.0f)), juce::Colour (0xffff55bb), 60));

    // A resize takes effect at the next tick.
    scope.setBounds (0, 0, 660, 228);
    EXPECT_NEAR (scope.getTrace().getBounds().getWidth(), 330.0f, 1e-3f);
    scope.timerCallback();
    EXPECT_NEAR (scope.getTrace().getBounds().getWidth(), 660.0f, 1e-3f);
}

// Screen readers see both displays as pictures with a title and a short description, and nothing
// to set.
TEST_F (DisplayTest, ScreenReadersSeePicturesWithADescription)
{
    SpectrumAnalyzer spectrum (*processor);
    GlitchOscilloscope scope (*processor);

    for (auto* display : std::initializer_list<juce::Component*>{&spectrum, &scope})
    {
        const auto handler =
            display == &spectrum ? spectrum.createAccessibilityHandler() : scope.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::image);
        EXPECT_TRUE (handler->getTitle().isNotEmpty());
        EXPECT_TRUE (handler->getDescription().isNotEmpty());
        EXPECT_EQ (handler->getValueInterface(), nullptr);
        EXPECT_FALSE (display->getWantsKeyboardFocus());
    }
}

TEST (TempoSyncBar, SelectsDeselectsAndHitsTheGaps)
{
    TempoSyncBar bar;
    bar.setBounds (0, 0, 80, 14);
    std::vector<int> reports;
    bar.onSelectionChange = [&reports] (int d) { reports.push_back (d); };
    const auto cell = (80.0f - 4.0f) / 5.0f; // 15.2 wide, 1-pixel gaps

    struct Case
    {
        float x;
        int expected;
    };

    const Case clicks[] = {
        {2.0f * (cell + 1.0f) + 3.0f, 2},   // select cell 2
        {2.0f * (cell + 1.0f) + 10.0f, -1}, // again: clear
        {2.0f * (cell + 1.0f) + 1.0f, 2},
        {4.0f * (cell + 1.0f) + 2.0f, 4}, // another cell while 2 is selected
        {15.0f, 0},                       // the gap after cell 0 counts for cell 0
        {79.0f, 4},                       // the last pixel
    };

    for (const auto& c : clicks)
    {
        bar.mouseDown (mouseAt (bar, c.x, 7.0f));
        EXPECT_EQ (reports.back(), c.expected) << c.x;
        EXPECT_EQ (bar.getSelected(), c.expected);
    }

    EXPECT_EQ (reports.size(), std::size (clicks));
    TempoSyncBar fresh;
    EXPECT_EQ (fresh.getSelected(), -1);
}

TEST (TempoSyncBar, SelectedCellLooks)
{
    TempoSyncBar bar;
    bar.setBounds (0, 0, 80, 14);
    bar.mouseDown (mouseAt (bar, 20.0f, 7.0f)); // cell 1

    const auto image = renderComponent (bar, 4.0f);
    savePicture (image, "tempo-bar");
    const auto selected = over (juce::Colour (0x1f9933ff), juce::Colour (0xff220e3c));
    EXPECT_TRUE (coloursMatch (pixel (image, 81, 49), selected, 3));
    EXPECT_TRUE (coloursMatch (pixel (image, 6, 8), juce::Colour (0xff1a1230), 3));
    EXPECT_TRUE (coloursMatch (pixel (image, (int) (16.2f * 4 + 30), 1), juce::Colour (0xff9933ff), 60));
}

// Screen readers see a group of five radio buttons named after the divisions, the selected one
// checked; pressing one does what a click on its cell does.
TEST (TempoSyncBar, ScreenReadersSeeRadioButtonsTheyPress)
{
    TempoSyncBar bar;
    bar.setBounds (0, 0, 80, 14);
    std::vector<int> reports;
    bar.onSelectionChange = [&reports] (int d) { reports.push_back (d); };

    const auto group = bar.createAccessibilityHandler();
    EXPECT_EQ (group->getRole(), juce::AccessibilityRole::group);
    EXPECT_EQ (group->getTitle(), "Tempo sync");
    ASSERT_NE (group->getValueInterface(), nullptr);
    EXPECT_EQ (group->getValueInterface()->getCurrentValueAsString(), "Off");
    EXPECT_TRUE (bar.isFocusContainer());

    std::vector<std::unique_ptr<juce::AccessibilityHandler>> cells;
    const char* const titles[] = {"1/2", "1/4", "1/8", "1/16", "1/32"};

    for (int k = 0; k < TempoSyncBar::numCells; ++k)
    {
        auto& cell = bar.getCell (k);
        cells.push_back (cell.createAccessibilityHandler());
        EXPECT_EQ (cells.back()->getRole(), juce::AccessibilityRole::radioButton);
        EXPECT_EQ (cells.back()->getTitle(), titles[k]);
        bool clicks = true, childClicks = true;
        cell.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks); // clicks stay the bar's
        EXPECT_FALSE (cell.getBounds().isEmpty());
    }

    const auto checked = [&cells]
    {
        std::vector<int> on;

        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k]->getCurrentState().isChecked())
                on.push_back ((int) k);

        return on;
    };

    EXPECT_TRUE (checked().empty());
    ASSERT_TRUE (cells[3]->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (bar.getSelected(), 3);
    EXPECT_EQ (checked(), std::vector<int>{3});
    EXPECT_EQ (group->getValueInterface()->getCurrentValueAsString(), "1/16");

    ASSERT_TRUE (cells[3]->getActions().invoke (juce::AccessibilityActionType::press)); // as a click: clears
    EXPECT_EQ (bar.getSelected(), -1);
    EXPECT_EQ (reports, (std::vector<int>{3, -1}));
}

// From the keyboard the arrows, Home and End move the outline from cell to cell (choosing
// nothing); Space and Return choose the outlined cell as a click does; other keys go to the host.
TEST (TempoSyncBar, KeysMoveTheOutlineAndChoose)
{
    TempoSyncBar bar;
    bar.setBounds (0, 0, 80, 14);
    std::vector<int> reports;
    bar.onSelectionChange = [&reports] (int d) { reports.push_back (d); };

    struct Case
    {
        int key;
        int cell, selected;
    };

    const Case cases[] = {
        {juce::KeyPress::rightKey, 1, -1}, {juce::KeyPress::rightKey, 2, -1},
        {juce::KeyPress::spaceKey, 2, 2},  {juce::KeyPress::endKey, 4, 2},
        {juce::KeyPress::rightKey, 4, 2},                                      // at the end already
        {juce::KeyPress::returnKey, 4, 4}, {juce::KeyPress::returnKey, 4, -1}, // again: clears
        {juce::KeyPress::homeKey, 0, -1},  {juce::KeyPress::leftKey, 0, -1},
        {juce::KeyPress::downKey, 1, -1},  {juce::KeyPress::upKey, 0, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (bar.getKeyboardCell(), c.cell);
        EXPECT_EQ (bar.getSelected(), c.selected);
    }

    EXPECT_EQ (reports, (std::vector<int>{2, 4, -1}));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('x')));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_TRUE (bar.getWantsKeyboardFocus());
    EXPECT_FALSE (bar.getMouseClickGrabsKeyboardFocus());
}

// The outline shows on the outlined cell only when the keyboard brought focus, starting at the
// selected cell; a bar the mouse used looks as it always did.
TEST (TempoSyncBar, FocusOutlineOnlyFromTheKeyboard)
{
    TempoSyncBar bar;
    bar.setBounds (0, 0, 80, 14);
    bar.setSelected (3);
    const auto plain = renderComponent (bar, 4.0f);

    bar.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (differingPixels (plain, renderComponent (bar, 4.0f)), 0);

    bar.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (bar.getKeyboardCell(), 3);
    const auto outlined = renderComponent (bar, 4.0f);
    savePicture (outlined, "tempo-bar-focus-outline");

    // Only the outlined cell changes.
    const auto cellWidth = (80.0f - 4.0f) / 5.0f;
    int inside = 0, outside = 0;

    for (int y = 0; y < outlined.getHeight(); ++y)
        for (int x = 0; x < outlined.getWidth(); ++x)
            if (outlined.getPixelAt (x, y) != plain.getPixelAt (x, y))
                ++((float) x / 4.0f >= 3.0f * (cellWidth + 1.0f) &&
                           (float) x / 4.0f < 4.0f * (cellWidth + 1.0f)
                       ? inside
                       : outside);

    EXPECT_GT (inside, 100);
    EXPECT_EQ (outside, 0);

    bar.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (differingPixels (plain, renderComponent (bar, 4.0f)), 0);
}

TEST (KeptStrokes, FillsExactlyWhatStrokingPaints)
{
    juce::Path line;
    for (int i = 0; i < 200; ++i)
        DisplayPainting::addPolylinePoint (line, i, (float) i * 1.7f,
                                           40.0f + 30.0f * std::sin ((float) i * 0.3f));

    using Stroke = DisplayPainting::KeptStrokes::Stroke;
    const std::array<Stroke, 2> strokes{{{0x80ff2299, 5.0f}, {0xffcc55ff, 1.5f}}};
    DisplayPainting::KeptStrokes kept;
    kept.rasteriseHere = false;

    // At two scales, each twice (the second from the kept outlines), and after the line changed.
    for (const auto scale : {1.0f, 2.0f, 2.0f, 1.0f})
    {
        for (const auto moved : {false, true})
        {
            if (moved)
                line.applyTransform (juce::AffineTransform::translation (0.0f, 3.5f));

            const auto render = [&] (bool useKept)
            {
                juce::Image image (juce::Image::ARGB, (int) (340 * scale), (int) (120 * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));

                if (useKept)
                {
                    kept.paint (g, line, strokes);
                }
                else
                {
                    for (const auto& s : strokes)
                    {
                        g.setColour (juce::Colour (s.colour));
                        g.strokePath (line, juce::PathStrokeType (s.thickness, juce::PathStrokeType::curved,
                                                                  juce::PathStrokeType::butt));
                    }
                }

                return image;
            };

            const auto stroked = render (false);
            const auto filled = render (true);
            EXPECT_EQ (differingPixels (stroked, filled), 0) << scale << (moved ? " moved" : "");
        }
    }
}

// Rasterised, the kept layers are made again when the line, a stroke or the scale changes: each
// picture is the one a fresh KeptStrokes paints. At a scale that is not a power of two the
// framework strokes the line, exactly.
TEST (KeptStrokes, RasterisedLayersFollowTheLineTheStrokesAndTheScale)
{
    juce::Path line;
    for (int i = 0; i < 200; ++i)
        DisplayPainting::addPolylinePoint (line, i, (float) i * 1.7f,
                                           40.0f + 30.0f * std::sin ((float) i * 0.3f));

    using Stroke = DisplayPainting::KeptStrokes::Stroke;
    std::array<Stroke, 2> strokes{{{0x80ff2299, 5.0f}, {0xffcc55ff, 1.5f}}};
    DisplayPainting::KeptStrokes kept;

    const auto render = [&] (DisplayPainting::KeptStrokes& k, float scale)
    {
        juce::Image image (juce::Image::ARGB, (int) (340 * scale), (int) (120 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        k.paint (g, line, strokes);
        return image;
    };

    struct Step
    {
        const char* change;
        std::function<void()> apply;
        float scale;
    };

    const Step steps[] = {
        {"first", [] {}, 1.0f},
        {"same again", [] {}, 1.0f},
        {"moved", [&] { line.applyTransform (juce::AffineTransform::translation (0.0f, 3.5f)); }, 1.0f},
        {"new colour", [&] { strokes[1].colour = 0xff33ddff; }, 1.0f},
        {"thicker", [&] { strokes[0].thickness = 7.0f; }, 1.0f},
        {"2x", [] {}, 2.0f},
        {"1.5x", [] {}, 1.5f},
    };

    for (const auto& step : steps)
    {
        step.apply();
        DisplayPainting::KeptStrokes fresh;
        const auto picture = render (kept, step.scale);
        EXPECT_EQ (differingPixels (picture, render (fresh, step.scale)), 0) << step.change;

        if (step.scale == 1.5f)
        {
            juce::Image stroked (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
            juce::Graphics g (stroked);
            g.addTransform (juce::AffineTransform::scale (step.scale));

            for (const auto& s : strokes)
            {
                g.setColour (juce::Colour (s.colour));
                g.strokePath (line, juce::PathStrokeType (s.thickness, juce::PathStrokeType::curved,
                                                          juce::PathStrokeType::butt));
            }

            EXPECT_EQ (differingPixels (picture, stroked), 0);
        }
    }
}
