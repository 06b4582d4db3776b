#include "VantorEditor.h"

#include "controls/DisplayPainting.h"
#include "controls/HeaderPalette.h"
#include "processor/VantorProcessor.h"

namespace
{
using namespace HeaderPalette;

constexpr juce::uint32 backgroundTop = 0xff0e0a22;
constexpr juce::uint32 backgroundBottom = 0xff07051a;
constexpr juce::uint32 violet = 0xffaa44ff;
constexpr juce::uint32 hotPink = 0xffff2299;
constexpr juce::uint32 sectionViolet = 0xffcc55ff;
constexpr juce::uint32 sectionTeal = 0xff33eedd;
constexpr juce::uint32 sectionOrange = 0xffffbb44;
constexpr juce::uint32 sectionPink = 0xffff55bb;
constexpr juce::uint32 teal = 0xff22ddcc;
constexpr juce::uint32 orange = 0xffffaa33;
constexpr juce::uint32 panelOuter = 0xff18123a;
constexpr juce::uint32 panelInner = 0xff1f1848;

juce::Colour colour (juce::uint32 argb, float alpha)
{
    return juce::Colour (argb).withAlpha (alpha);
}

void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
           juce::Justification j = juce::Justification::left)
{
    g.drawText (s, juce::Rectangle<float> (x, y, w, h), j, true);
}

juce::Font bold (float height)
{
    return juce::Font (height, juce::Font::bold);
}

const char* modeTag (int mode)
{
    switch (mode)
    {
        case 0:
            return "STTR";
        case 1:
            return "CRSH";
        case 2:
            return "MODR";
        case 3:
            return "GATE";
        case 4:
            return "STRT";
        default:
            return "SCAT";
    }
}
} // namespace

void VantorEditor::paint (juce::Graphics& g)
{
    const auto designScale = juce::AffineTransform::scale ((float) getWidth() / (float) designWidth);
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The picture is kept at the window's device pixels; copied back at a scale that is a power of
    // two (the window's own scale is inside the picture) its pixels land exactly where painting
    // them would put them.
    if (keepStaticPicture && DisplayPainting::isPowerOfTwoScale (pixelScale) &&
        (float) getWidth() * pixelScale == std::floor ((float) getWidth() * pixelScale) &&
        (float) getHeight() * pixelScale == std::floor ((float) getHeight() * pixelScale))
    {
        const auto pictureWidth = (int) ((float) getWidth() * pixelScale);
        const auto pictureHeight = (int) ((float) getHeight() * pixelScale);

        if (staticPicture.getWidth() != pictureWidth || staticPicture.getHeight() != pictureHeight ||
            staticPictureScale != pixelScale)
        {
            // Every pixel of the window's own painting is opaque: no alpha needed.
            staticPicture = juce::Image (juce::Image::RGB, pictureWidth, pictureHeight, false);
            juce::Graphics picture (staticPicture);
            picture.addTransform (juce::AffineTransform::scale (pixelScale));
            picture.addTransform (designScale);
            paintStaticLayers (picture);
            staticPictureScale = pixelScale;
        }

        {
            const juce::Graphics::ScopedSaveState copy (g);

            if (clipOutOpaqueDisplays)
                leaveOpaqueDisplaysOut (g, (float) getWidth() / (float) designWidth);

            DisplayPainting::drawKeptPicture (g, staticPicture, pixelScale);
        }

        g.addTransform (designScale);

        if (clipOutOpaqueDisplays)
            leaveOpaqueDisplaysOut (g, 1.0f);

        paintChangingLayers (g);
        return;
    }

    g.addTransform (designScale);

    if (clipOutOpaqueDisplays)
        leaveOpaqueDisplaysOut (g, 1.0f);

    paintStaticLayers (g);
    paintChangingLayers (g);
}

bool VantorEditor::clipShows (juce::Graphics& g, float x, float y, float w, float h) const
{
    // With a margin for strokes and anti-aliased edges; a repaint of the displays alone reaches
    // little of the window.
    return ! skipWhatTheClipMisses ||
           g.clipRegionIntersects (
               juce::Rectangle<float> (x, y, w, h).expanded (3.0f).getSmallestIntegerContainer());
}

void VantorEditor::paintStaticLayers (juce::Graphics& g) const
{
    const auto w = (float) designWidth;
    const auto h = (float) designHeight;
    const auto shows = [this, &g] (float x, float y, float aw, float ah)
    { return clipShows (g, x, y, aw, ah); };

    // Background and scan lines.
    g.setGradientFill (juce::ColourGradient (juce::Colour (backgroundTop), 0.0f, 0.0f,
                                             juce::Colour (backgroundBottom), 0.0f, h, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    for (float y = 0.0f; y < h; y += 3.0f)
        if (shows (0.0f, y, w, 1.0f))
            g.fillRect (juce::Rectangle<int> (0, (int) y, designWidth, 1));

    // Double frame and corner brackets, along the window's edges (corners of radius 10).
    if (shows (0.0f, 0.0f, w, 24.0f) || shows (0.0f, h - 24.0f, w, 24.0f) || shows (0.0f, 0.0f, 24.0f, h) ||
        shows (w - 24.0f, 0.0f, 24.0f, h))
    {
        g.setColour (colour (violet, 0.65f));
        g.drawRoundedRectangle (6.0f, 6.0f, 788.0f, 978.0f, 10.0f, 1.2f);
        g.setColour (colour (violet, 0.25f));
        g.drawRoundedRectangle (8.0f, 8.0f, 784.0f, 974.0f, 9.0f, 1.0f);

        drawCornerMark (g, 10.0f, 10.0f, 1.0f, 1.0f);
        drawCornerMark (g, 790.0f, 10.0f, -1.0f, 1.0f);
        drawCornerMark (g, 10.0f, 980.0f, 1.0f, -1.0f);
        drawCornerMark (g, 790.0f, 980.0f, -1.0f, -1.0f);
    }

    // Header: bar, underline, two-run title, subtitle, page dots, the "?" box. (The fonts are set
    // whatever shows: the mode tag at the end draws in the last one.)
    const auto header = shows (12.0f, 8.0f, 776.0f, 37.0f);

    if (header)
    {
        g.setColour (colour (headerBar, 0.97f));
        g.fillRoundedRectangle (12.0f, 8.0f, 776.0f, 36.0f, 8.0f);
        g.setColour (colour (violet, 0.65f));
        g.fillRect (juce::Rectangle<float> (12.0f, 44.0f, 776.0f, 1.0f));
    }

    const auto titleFont = bold (24.0f);
    g.setFont (titleFont);

    if (header)
    {
        g.setColour (juce::Colour (titleFirst));
        text (g, TitleRuns::first, 20.0f, 10.0f, 200.0f, 32.0f);
        const auto firstWidth = (int) titleFont.getStringWidthFloat (TitleRuns::first);
        g.setColour (juce::Colour (pink));
        text (g, TitleRuns::second, (float) firstWidth + 20.0f, 10.0f, 120.0f, 32.0f);
    }

    g.setFont (bold (10.0f));

    if (header)
    {
        g.setColour (colour (mutedText, 0.95f));
        text (g, juce::String (juce::CharPointer_UTF8 ("v2  \xe2\x96\xb6  GLITCH AUDIO PROCESSOR")), 168.0f,
              20.0f, 280.0f, 13.0f);

        for (int i = 0; i < 4; ++i)
        {
            g.setColour (colour (deepViolet, i == 0 ? 0.9f : 0.2f));
            g.fillEllipse (770.0f - 12.0f * (float) i, 20.0f, 7.0f, 7.0f);
        }

        g.setColour (juce::Colour (deepViolet).withAlpha ((juce::uint8) 64));
        g.fillRoundedRectangle (714.0f, 13.0f, 22.0f, 20.0f, 4.0f);
        g.setColour (colour (deepViolet, 0.6f));
        g.drawRoundedRectangle (714.0f, 13.0f, 22.0f, 20.0f, 4.0f, 0.5f);
    }

    g.setFont (bold (12.0f));

    if (header)
    {
        g.setColour (juce::Colour (questionMark));
        text (g, "?", 714.0f, 13.0f, 22.0f, 20.0f, juce::Justification::centred);
    }

    // Section panels (the right column lies over the spectrum panel's right part).
    const auto panel = [this, &g, &shows] (float x, float y, float pw, float ph, juce::uint32 accent)
    {
        if (shows (x, y, pw, ph))
            drawPanel (g, x, y, pw, ph, juce::Colour (accent));
    };
    panel (12.0f, 50.0f, 776.0f, 102.0f, violet);
    panel (12.0f, 160.0f, 400.0f, 135.0f, violet);
    panel (12.0f, 305.0f, 400.0f, 260.0f, teal);
    panel (12.0f, 575.0f, 400.0f, 260.0f, orange);
    panel (424.0f, 50.0f, 350.0f, 785.0f, pink);
    panel (12.0f, 848.0f, 776.0f, 130.0f, pink);

    // Texts and dividers; the colours too are set whatever shows.
    const auto label = [&g, &shows] (const juce::String& s, float x, float y, float tw, float th)
    {
        if (shows (x, y, tw, th))
            text (g, s, x, y, tw, th);
    };
    const auto line = [&g, &shows] (float x, float y, float lw, float lh)
    {
        if (shows (x, y, lw, lh))
            g.fillRect (juce::Rectangle<float> (x, y, lw, lh));
    };

    g.setFont (bold (12.0f));
    const auto title = [&g, &label] (const char* s, juce::uint32 c, float x, float y, float tw)
    {
        g.setColour (juce::Colour (c));
        label (s, x, y, tw, 16.0f);
    };
    title ("SPECTRUM", sectionViolet, 22.0f, 56.0f, 120.0f);
    title ("GLITCH", sectionViolet, 22.0f, 166.0f, 120.0f);
    title ("SPATIAL BANDS", sectionTeal, 22.0f, 311.0f, 160.0f);
    title ("METAFILTER", sectionOrange, 22.0f, 581.0f, 200.0f);
    title ("GLITCH ENGINE", sectionPink, 434.0f, 56.0f, 200.0f);

    g.setColour (colour (mutedText, 0.95f));
    g.setFont (bold (10.0f));
    label ("MODE", 434.0f, 337.0f, 60.0f, 12.0f);
    label ("OSCILLOSCOPE", 434.0f, 516.0f, 100.0f, 12.0f);

    g.setColour (colour (violet, 0.55f));
    line (434.0f, 650.0f, 330.0f, 1.0f);
    g.setColour (colour (titleFirst, 0.95f));
    label ("PERFORMANCE", 434.0f, 652.0f, 130.0f, 12.0f);
    g.setColour (colour (mutedText, 0.95f));
    label ("OUTPUT", 434.0f, 730.0f, 130.0f, 12.0f);

    g.setColour (colour (violet, 0.35f));
    line (419.0f, 50.0f, 1.0f, 790.0f);

    g.setFont (bold (12.0f));
    g.setColour (juce::Colour (sectionPink));
    label ("GRAIN DELAY", 22.0f, 854.0f, 160.0f, 16.0f);
    label ("PANNER", 500.0f, 854.0f, 120.0f, 16.0f);
    g.setColour (colour (pink, 0.35f));
    line (480.0f, 858.0f, 1.0f, 112.0f);
}

void VantorEditor::paintChangingLayers (juce::Graphics& g) const
{
    // The font the static layers end with: the mode tag draws in the current font.
    g.setFont (bold (12.0f));

    // Drop highlight, under the children.
    if (fileDragOver)
    {
        g.setColour (colour (deepViolet, 0.18f));
        g.fillRoundedRectangle (6.0f, 6.0f, 788.0f, 978.0f, 10.0f);
        g.setColour (colour (deepViolet, 0.85f));
        g.drawRoundedRectangle (6.0f, 6.0f, 788.0f, 978.0f, 10.0f, 2.5f);
        g.setColour (juce::Colour (sectionViolet));
        g.setFont (bold (20.0f));
        text (g, "DROP SAMPLE", 0.0f, 481.0f, 800.0f, 28.0f, juce::Justification::centred);
    }

    // Glitch-mode tag (under the XY pad while it shows), in the current font.
    if (clipShows (g, 700.0f, 162.0f, 54.0f, 10.0f))
    {
        const auto mode = truncateToInt (vantor.getSlotValue (Slot::mode));
        g.setColour (colour (hotPink, 0.8f));
        g.fillEllipse (746.0f, 163.0f, 7.0f, 7.0f);
        g.setColour (colour (hotPink, 0.4f));
        text (g, modeTag (mode), 700.0f, 162.0f, 40.0f, 10.0f, juce::Justification::right);
    }
}

void VantorEditor::leaveOpaqueDisplaysOut (juce::Graphics& g, float scale) const
{
    // The three displays start their painting with an opaque fill of their whole rounded area, so
    // nothing painted here would show inside it: clipping it out saves filling those pixels for
    // nothing and changes none. The margins keep what lets this painting through inside the clip:
    // the rounded corners, and the anti-aliased outermost pixels of the fill.
    constexpr int cornerMargin = 18, edgeMargin = 2;
    const juce::Component* displays[] = {spectrumAnalyzer.get(), xyPad.get(), oscilloscope.get()};

    for (const auto* display : displays)
    {
        if (! display->isVisible())
            continue;

        // In design units at scale 1; at another scale (the window's own, before its transform),
        // the whole pixels inside.
        const auto bounds = display->getBounds().toFloat();

        for (const auto& inside : {bounds.reduced ((float) cornerMargin, (float) edgeMargin),
                                   bounds.reduced ((float) edgeMargin, (float) cornerMargin)})
        {
            const auto r = inside * scale;
            g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom (
                (int) std::ceil (r.getX()), (int) std::ceil (r.getY()), (int) std::floor (r.getRight()),
                (int) std::floor (r.getBottom())));
        }
    }
}

void VantorEditor::drawPanel (juce::Graphics& g, float x, float y, float w, float h,
                              juce::Colour accent) const
{
    g.setColour (colour (panelOuter, 0.92f));
    g.fillRoundedRectangle (x, y, w, h, 10.0f);
    g.setColour (colour (panelInner, 0.85f));
    g.fillRoundedRectangle (x + 3.0f, y + 3.0f, w - 6.0f, h - 6.0f, 8.0f);

    g.setColour (accent.withAlpha (0.7f));
    if (x + w - 10.0f > x + 10.0f)
        g.fillRect (juce::Rectangle<float> (x + 10.0f, (float) (int) (y + 3.0f), w - 20.0f, 1.0f));

    g.setColour (accent.withAlpha (0.3f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);
}

void VantorEditor::drawCornerMark (juce::Graphics& g, float x, float y, float dx, float dy) const
{
    g.setColour (juce::Colour (0xffcc55ff).withAlpha ((juce::uint8) 153));
    g.drawLine (x, y, x + 18.0f * dx, y, 2.0f);
    g.drawLine (x, y, x, y + 18.0f * dy, 2.0f);
}
