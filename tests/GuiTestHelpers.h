#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a component (and its children) into a fresh transparent ARGB image at a scale. */
inline juce::Image renderComponent (juce::Component& c, float scale = 1.0f,
                                    const juce::RectangleList<int>& clip = {})
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    // Only the clip's rectangles (the component's coordinates), as a repaint of part of it.
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);

    c.paintEntireComponent (g, true);
    return image;
}

/** Saves a picture under test-images/ in the working folder, to look at while working. */
inline void savePicture (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("test-images");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, *stream);
    }
}

/** Colour of a pixel (unpremultiplied). */
inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

/** True when two colours differ by at most tolerance in every channel. */
inline ::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed()) &&
        close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure()
           << "got " << actual.toDisplayString (true) << ", expected " << expected.toDisplayString (true);
}

/** How many pixels of two pictures of the same size differ at all. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y);

    return n;
}

/** Focus a click gives a control shows no outline and leaves the pixels render() paints as they
    were; focus Tab gives shows it, changing more than minimumChanged pixels (saved as a picture,
    of the clip's part when there is one); losing focus leaves the pixels as at first. Returns the
    outlined pixels. */
template <typename Control, typename Render>
juce::Image expectFocusOutlineOnlyFromTheKeyboard (Control& control, Render render, const char* picture,
                                                   int minimumChanged, juce::Rectangle<int> clip = {})
{
    SCOPED_TRACE (picture);
    const juce::Image plain = render();

    control.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (control.showsFocusOutline());
    EXPECT_EQ (differingPixels (plain, render()), 0);

    control.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (control.showsFocusOutline());
    const juce::Image outlined = render();
    savePicture (clip.isEmpty() ? outlined : outlined.getClippedImage (clip), picture);
    EXPECT_GT (differingPixels (plain, outlined), minimumChanged);

    control.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (differingPixels (plain, render()), 0);
    return outlined;
}

/** Source-over blend of a colour onto an opaque one, as the renderer does (to within rounding). */
inline juce::Colour over (juce::Colour top, juce::Colour opaqueBottom)
{
    return opaqueBottom.overlaidWith (top);
}

/** A synthesized mouse event at a position in the component's coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false);
}

inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y)
{
    return mouseAt (c, {x, y});
}
