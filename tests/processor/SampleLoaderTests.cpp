#include "ProcessorFixture.h"

namespace
{
/** A temporary folder removed with the fixture. */
class SampleLoaderTest : public ProcessorFixture
{
public:
    juce::TemporaryFile folder { "kelvane-samples" };

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    /** Writes a file whose channel c holds the constant 0.1 × (c + 1) (or a ramp when ramp is set). */
    juce::File write (juce::AudioFormat& format, const juce::String& name, int channels, int frames, double rate,
                      int bits, bool ramp = false)
    {
        const auto file = folder.getFile().getChildFile (name);
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, 0));

        if (writer == nullptr)
        {
            ADD_FAILURE() << "no writer for " << name;
            return file;
        }

        stream.release();
        juce::AudioBuffer<float> b (channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, ramp ? (float) i / 1000.0f : 0.1f * (float) (c + 1));

        writer->writeFromAudioSampleBuffer (b, 0, frames);
        return file;
    }

    /** Renders silence through the processor and returns the output. */
    juce::AudioBuffer<float> play (int samples, int channels = 2) { return render (silence(), samples, 256, channels); }
};
} // namespace

TEST_F (SampleLoaderTest, DecodesAndLoopsFilesOfEachFormat)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        int channels, bits;
        float left, right, tolerance;
    };

    const Case cases[] = {
        { &wav, "mono.wav", 1, 24, 0.1f, 0.1f, 1e-5f },
        { &wav, "stereo.wav", 2, 16, 0.1f, 0.2f, 1e-4f },
        { &wav, "six.wav", 6, 32, 0.1f, 0.2f, 1e-6f },
        { &flac, "mono.flac", 1, 16, 0.1f, 0.1f, 1e-4f },
        { &flac, "stereo.flac", 2, 24, 0.1f, 0.2f, 1e-5f },
        { &flac, "six.flac", 6, 16, 0.1f, 0.2f, 1e-4f },
        { &ogg, "mono.ogg", 1, 16, 0.1f, 0.1f, 0.02f },
        { &ogg, "stereo.ogg", 2, 16, 0.1f, 0.2f, 0.02f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        const auto file = write (*c.format, c.name, c.channels, 44100, 44100.0, c.bits);
        EXPECT_EQ (processor->loadSampleFile (file), juce::String());
        EXPECT_TRUE (processor->sampleLoaded.load());
        EXPECT_TRUE (processor->sampleEnabled.load());
        EXPECT_EQ (processor->sampleBuffer.getNumChannels(), std::min (c.channels, 2));

        const auto out = play (4096);
        EXPECT_NEAR (out.getSample (0, 3000), c.left, c.tolerance);
        EXPECT_NEAR (out.getSample (1, 3000), c.right, c.tolerance);
    }
}

TEST_F (SampleLoaderTest, RefusesWhatItCannotPlay)
{
    juce::WavAudioFormat wav;
    const auto good = write (wav, "good.wav", 1, 1000, 44100.0, 16);
    ASSERT_TRUE (processor->loadSampleFile (good).isEmpty());

    const auto missing = folder.getFile().getChildFile ("nothing-here.wav");
    const auto text = folder.getFile().getChildFile ("notes.wav");
    text.replaceWithText ("this is not audio at all, just some words in a file");
    const auto headerOnly = write (wav, "empty.wav", 2, 0, 44100.0, 16);
    const auto unknown = folder.getFile().getChildFile ("song.xyz");
    unknown.replaceWithText ("abc");

    struct Case
    {
        juce::File file;
        juce::String expected;
    };

    const Case cases[] = {
        { folder.getFile(), "File not found: " + folder.getFile().getFullPathName() },
        { missing, "File not found: " + missing.getFullPathName() },
        { juce::File(), "File not found: " },
        { text, "Unsupported format: notes.wav" },
        { unknown, "Unsupported format: song.xyz" },
        { headerOnly, "Empty file: empty.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        EXPECT_EQ (processor->loadSampleFile (c.file), c.expected);
        // The previous sample stays.
        EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 1000);
    }
}

TEST_F (SampleLoaderTest, PlaysAtTheFileRate)
{
    // A ramp at half the processing rate advances half a frame per output sample, interpolated.
    juce::WavAudioFormat wav;
    prepare (44100.0);
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "ramp.wav", 1, 4000, 22050.0, 32, true)).isEmpty());
    EXPECT_EQ (processor->sampleFileRate, 22050.0);

    const auto out = play (1000);

    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (out.getSample (0, i), (float) i * 0.5f / 1000.0f, 1e-6f) << i;

    // At twice the rate it skips a frame per sample, and loops at the end.
    processor = std::make_unique<VantorProcessor>();
    prepare (44100.0);
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "fast.wav", 1, 100, 88200.0, 32, true)).isEmpty());
    const auto fast = play (120);
    EXPECT_NEAR (fast.getSample (0, 10), 0.020f, 1e-6f);
    EXPECT_NEAR (fast.getSample (0, 50), 0.0f, 1e-6f); // 100 frames = 50 output samples, then the loop
    EXPECT_NEAR (fast.getSample (0, 51), 0.002f, 1e-6f);
}

TEST_F (SampleLoaderTest, OneFrameSamplePlaysAsAConstant)
{
    juce::WavAudioFormat wav;
    prepare();
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "one.wav", 2, 1, 44100.0, 32)).isEmpty());
    const auto out = play (300);
    EXPECT_NEAR (out.getSample (0, 17), 0.1f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 299), 0.2f, 1e-6f);
}

TEST_F (SampleLoaderTest, OneChannelBlockTakesTheFirstChannel)
{
    juce::WavAudioFormat wav;
    prepare();
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "st.wav", 2, 500, 44100.0, 32)).isEmpty());
    const auto out = play (256, 1);
    EXPECT_NEAR (out.getSample (0, 100), 0.1f, 1e-6f);
}

TEST_F (SampleLoaderTest, ALaterLoadRestartsWithTheNewFile)
{
    juce::WavAudioFormat wav;
    prepare();
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "a.wav", 1, 5000, 44100.0, 32, true)).isEmpty());
    play (700);
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "b.wav", 1, 5000, 44100.0, 32, true)).isEmpty());
    EXPECT_EQ (processor->samplePosition, 0.0);
    const auto out = play (10);
    EXPECT_NEAR (out.getSample (0, 3), 0.003f, 1e-6f);
}

TEST_F (SampleLoaderTest, BusyLockSkipsTheSampleForThatBlock)
{
    juce::WavAudioFormat wav;
    prepare();
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "c.wav", 1, 5000, 44100.0, 32)).isEmpty());
    {
        const juce::SpinLock::ScopedLockType held (processor->sampleLock);
        const auto out = play (256);
        EXPECT_EQ (out.getMagnitude (0, 0, 256), 0.0f);
    }
    EXPECT_EQ (processor->samplePosition, 0.0);
    const auto out = play (256);
    EXPECT_NEAR (out.getSample (0, 0), 0.1f, 1e-6f);
}
