/*
 * Drives the editor through its mouse and file-drop callbacks and checks what becomes visible,
 * what is drawn and what the processor holds. A click on the question box shows the About overlay,
 * which then takes the next click itself and hides again. Dropped files end either in the
 * processor's sample buffer or as a message in loadErrors, with the earlier sample kept.
 */
#include "EditorFixture.h"

using EditorAboutTest = EditorFixture;
using EditorDropTest = EditorFixture;

TEST_F (EditorAboutTest, QuestionBoxHitTestInDesignUnits)
{
    struct Case
    {
        int width;
        float x, y; // pixels
        bool opens;
    };

    // At width 800 the box spans x 714 to 736 and y 13 to 33, edges included. At width 400 pixels
    // count double: (368, 16) becomes (736, 32) and opens, while (360, 17) becomes (720, 34) and
    // misses.
    const Case cases[] = {
        {800, 714, 13, true},  {800, 736, 33, true},  {800, 725, 20, true},  {800, 713, 20, false},
        {800, 737, 20, false}, {800, 725, 12, false}, {800, 725, 34, false}, {400, 357, 7, true},
        {400, 368, 16, true},  {400, 356, 10, false}, {400, 369, 10, false}, {400, 360, 17, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " " + juce::String (c.x) + "," + juce::String (c.y));
        // Multiplying first matters in integer arithmetic: 400 * 990 / 800 is 495, whereas 990 /
        // 800 alone would be 1.
        editor->setSize (c.width, c.width * 990 / 800);
        // An earlier case may have left the overlay open, which would hide a miss in this one.
        editor->aboutOverlay->setVisible (false);
        editor->mouseDown (mouseAt (*editor, c.x, c.y));
        EXPECT_EQ (editor->aboutOverlay->isVisible(), c.opens);

        if (c.opens)
        {
            // The opened overlay is second from the top: just one sibling is stacked above it.
            EXPECT_EQ (editor->getChildren().indexOf (editor->aboutOverlay.get()),
                       editor->getNumChildComponents() - 2);
        }
    }
}

TEST_F (EditorAboutTest, AnyClickClosesItAndReachesNothingBelow)
{
    editor->mouseDown (mouseAt (*editor, 720, 20));
    ASSERT_TRUE (editor->aboutOverlay->isVisible());
    savePicture (renderComponent (*editor), "editor-about");

    // Over a knob the overlay is what the mouse finds.
    editor->setVisible (true);
    const auto knobCentre = editor->amountKnob->getBoundsInParent().getCentre();
    // getComponentAt() finds visible components only, starting with the editor itself, hence the
    // setVisible() call before it.
    auto* hit = editor->getComponentAt (knobCentre);
    ASSERT_EQ (hit, editor->aboutOverlay.get());

    const auto before = editor->amountKnob->getValue();
    // The knob's centre is in editor coordinates, which fit the overlay too because it covers the
    // editor from its origin.
    hit->mouseDown (mouseAt (*hit, knobCentre.toFloat()));
    EXPECT_FALSE (editor->aboutOverlay->isVisible());
    EXPECT_EQ (editor->amountKnob->getValue(), before);

    // At every size it covers the whole editor.
    for (const int w : {400, 1600})
    {
        // The overlay is closed by now, so its bounds have to follow a resize while it is hidden
        // as well.
        editor->setSize (w, w * 990 / 800);
        EXPECT_EQ (editor->aboutOverlay->getBoundsInParent(), editor->getLocalBounds());
    }
}

TEST_F (EditorAboutTest, CardPicture)
{
    editor->aboutOverlay->setVisible (true);
    const auto image = renderComponent (*editor);
    // The card at (220, 355) 360 × 280 in its own colour, the backdrop darkens the rest.
    EXPECT_TRUE (coloursMatch (pixel (image, 230, 600), juce::Colour (0xff18122e), 3));
    EXPECT_TRUE (coloursMatch (pixel (image, 230, 365), juce::Colour (0xff13082a), 3));
    // Drawn without the editor behind it, the backdrop shows its own opacity: 153 of 255 is 60 %.
    const auto plain = renderComponent (*editor->aboutOverlay.get());
    EXPECT_EQ (pixel (plain, 5, 500).getAlpha(), 153);
}

namespace
{
juce::File writeWav (const juce::File& file, int channels, int frames)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 44100.0, (unsigned) channels, 16, {}, 0));
    // The writer now owns the stream and deletes it, so the unique_ptr must let go or it would be
    // deleted twice.
    stream.release();
    // The buffer has at least one sample even for zero frames; the write is then skipped, which
    // leaves a WAV file without audio.
    juce::AudioBuffer<float> b (channels, std::max (frames, 1));
    b.clear();
    if (frames > 0)
        writer->writeFromAudioSampleBuffer (b, 0, frames);
    return file;
}
} // namespace

TEST_F (EditorDropTest, DropsLoadTheFirstFileOrSayWhyNot)
{
    const juce::TemporaryFile folder ("kelvane-drop");
    ASSERT_TRUE (folder.getFile().createDirectory());
    // The two lengths differ, so the sample count after the drop tells which file was loaded.
    const auto first = writeWav (folder.getFile().getChildFile ("first.wav"), 1, 1234);
    const auto second = writeWav (folder.getFile().getChildFile ("second.wav"), 2, 999);
    const auto empty = writeWav (folder.getFile().getChildFile ("empty.wav"), 2, 0);
    // The name ends in .wav but the content is text, so the refusal has to come from reading the
    // file.
    const auto text = folder.getFile().getChildFile ("words.wav");
    text.replaceWithText ("not audio, only words, a few of them");

    // Any extension is accepted while dragging; unsuitable files are refused on the drop, with a
    // message.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({"anything.xyz"}));

    editor->fileDragEnter ({first.getFullPathName()}, 1, 1);
    EXPECT_TRUE (editor->fileDragOver);
    editor->filesDropped ({first.getFullPathName(), second.getFullPathName()}, 5, 5);
    EXPECT_FALSE (editor->fileDragOver);
    EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 1234);
    EXPECT_TRUE (loadErrors.empty());

    struct Case
    {
        juce::File file;
        juce::String message;
    };

    // A directory exists on disk but is still reported as not found, and with its full path, where
    // the other messages give just the file name.
    const Case cases[] = {
        {folder.getFile(), "File not found: " + folder.getFile().getFullPathName()},
        {text, "Unsupported format: words.wav"},
        {empty, "Empty file: empty.wav"},
    };

    for (const auto& c : cases)
    {
        loadErrors.clear();
        editor->filesDropped ({c.file.getFullPathName()}, 0, 0);
        // Stops the test here if no message came, since the next line reads the first element.
        ASSERT_EQ (loadErrors.size(), 1u);
        EXPECT_EQ (loadErrors[0], c.message);
        EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 1234); // the previous sample stays
    }

    loadErrors.clear();
    // An empty list is ignored without a message.
    editor->filesDropped ({}, 0, 0);
    EXPECT_TRUE (loadErrors.empty());

    // The folder still holds the files written above, so a plain delete would not remove it.
    folder.getFile().deleteRecursively();
}
