#include "AllocationCounter.h"
#include "CraftedAudioFiles.h"
#include "Platform.h"
#include "ProcessorFixture.h"
#include "Sanitizers.h"

#include <cstring>
#include <fstream>

namespace
{
/** A temporary folder removed with the fixture. */
class SampleLoaderTest : public ProcessorFixture
{
public:
    juce::TemporaryFile folder{"kelvane-samples"};

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    /** Writes a file whose channel c holds the constant 0.1 × (c + 1) (or a ramp when ramp is set). */
    juce::File write (juce::AudioFormat& format, const juce::String& name, int channels, int frames,
                      double rate, int bits, bool ramp = false)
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

    /** A file of noise, seeded by its length, so that no two frames compress alike. */
    juce::File writeNoise (juce::AudioFormat& format, const juce::String& name, int channels, int frames,
                           int bits)
    {
        const auto file = folder.getFile().getChildFile (name);
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), 44100.0, (unsigned) channels, bits, {}, 0));

        if (writer == nullptr)
        {
            ADD_FAILURE() << "no writer for " << name;
            return file;
        }

        stream.release();
        juce::AudioBuffer<float> b (channels, frames);
        juce::Random r (frames);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                b.setSample (ch, i, 0.5f * r.nextFloat() - 0.25f);

        writer->writeFromAudioSampleBuffer (b, 0, frames);
        return file;
    }

    /** Renders silence through the processor and returns the output. */
    juce::AudioBuffer<float> play (int samples, int channels = 2)
    {
        return render (silence(), samples, 256, channels);
    }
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
        {&wav, "mono.wav", 1, 24, 0.1f, 0.1f, 1e-5f},     {&wav, "stereo.wav", 2, 16, 0.1f, 0.2f, 1e-4f},
        {&wav, "six.wav", 6, 32, 0.1f, 0.2f, 1e-6f},      {&flac, "mono.flac", 1, 16, 0.1f, 0.1f, 1e-4f},
        {&flac, "stereo.flac", 2, 24, 0.1f, 0.2f, 1e-5f}, {&flac, "six.flac", 6, 16, 0.1f, 0.2f, 1e-4f},
        {&ogg, "mono.ogg", 1, 16, 0.1f, 0.1f, 0.02f},     {&ogg, "stereo.ogg", 2, 16, 0.1f, 0.2f, 0.02f},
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

    // Headers rewritten in place: two bytes at an offset from a chunk's name, big-endian (AIFF)
    // or little-endian (WAV).
    const auto rewritten =
        [] (const juce::File& f, const char* chunk, size_t offset, int value, bool bigEndian)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes));
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto at =
            (size_t) (std::search (begin, begin + bytes.getSize(), chunk, chunk + 4) - begin) + offset;
        EXPECT_LT (at + 1, bytes.getSize());
        bytes[at + (bigEndian ? 0 : 1)] = (char) (value >> 8);
        bytes[at + (bigEndian ? 1 : 0)] = (char) value;
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    };

    // AIFF samples of 0 bits: frames of no bytes. AIFF samples of 65535 bits, and a WAV of 2000
    // channels: frames larger than the framework's readers take in one piece (they would never
    // get past the first).
    juce::AiffAudioFormat aiff;
    // The sample size follows the chunk size, channels and frames; the channels, the format.
    const auto zeroBits =
        rewritten (write (aiff, "zero-bits.aiff", 2, 1000, 44100.0, 16), "COMM", 14, 0, true);
    const auto hugeSamples =
        rewritten (write (aiff, "huge-samples.aiff", 2, 10000, 44100.0, 16), "COMM", 14, 65535, true);
    const auto manyChannels =
        rewritten (write (wav, "many-channels.wav", 1, 10000, 44100.0, 32), "fmt ", 10, 2000, false);

    struct Case
    {
        juce::File file;
        juce::String expected;
    };

    const Case cases[] = {
        {folder.getFile(), "File not found: " + folder.getFile().getFullPathName()},
        {missing, "File not found: " + missing.getFullPathName()},
        {juce::File(), "File not found: "},
        {text, "Unsupported format: notes.wav"},
        {unknown, "Unsupported format: song.xyz"},
        {headerOnly, "Empty file: empty.wav"},
        {zeroBits, "Unsupported format: zero-bits.aiff"},
        {hugeSamples, "Unsupported format: huge-samples.aiff"},
        {manyChannels, "Unsupported format: many-channels.wav"},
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

namespace
{
/** A WAV file as large as its header says, all but its first frames a hole (no disk used). */
juce::File sparseWav (const juce::File& file, juce::uint32 sampleRate, int channels, juce::int64 frames)
{
    craftedWav (file, sampleRate, channels, frames, 16);
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.setPosition (44 + frames * 4 * channels));
    EXPECT_TRUE (out.truncate().wasOk());
    return file;
}
} // namespace

// A valid one-frame WAV whose header gives the largest rate the field holds as a signed number:
// each output sample steps nearly 50 000 times around the one frame. The wrap takes constant time,
// so a second of audio costs what it costs with an ordinary one-frame sample, and the frame plays
// as a constant.
TEST_F (SampleLoaderTest, HugeFileRateWrapsInConstantTime)
{
    const auto secondOfAudio = [this] (const juce::File& file, float& level)
    {
        processor = std::make_unique<VantorProcessor>();
        prepare (44100.0);
        EXPECT_EQ (processor->loadSampleFile (file), juce::String());
        const auto start = testPlatform::threadCpuSeconds();
        const auto out = play (44100);
        const auto seconds = testPlatform::threadCpuSeconds() - start;
        level = out.getSample (1, 44099);

        for (int i = 0; i < out.getNumSamples(); ++i)
            if (out.getSample (0, i) != 0.5f || out.getSample (1, i) != 0.5f)
            {
                ADD_FAILURE() << "sample " << i << " is " << out.getSample (0, i);
                break;
            }

        return seconds;
    };

    float ordinaryLevel = 0.0f, hugeLevel = 0.0f;
    const auto ordinary =
        secondOfAudio (craftedWav (folder.getFile().getChildFile ("one.wav"), 44100, 2, 1, 1), ordinaryLevel);
    const auto huge = secondOfAudio (
        craftedWav (folder.getFile().getChildFile ("fast.wav"), 2147483647u, 2, 1, 1), hugeLevel);
    EXPECT_EQ (processor->sampleFileRate, 2147483647.0);
    EXPECT_EQ (hugeLevel, ordinaryLevel);

    // The loop this replaces took seconds here; a handful of divisions take well under this.
    EXPECT_LT (huge, 3.0 * ordinary + 0.05) << "ordinary " << ordinary << " s";
    EXPECT_GE (processor->samplePosition, 0.0);
    EXPECT_LT (processor->samplePosition, 1.0);
}

namespace
{
/** A file of noise to write in a given format, for the tables of files below. */
struct NoiseFile
{
    juce::AudioFormat* format;
    const char* name;
    int channels, frames, bits;
};
} // namespace

// Files that hold less than their header promises: the framework's decoders would fill the rest
// with silence and report success. Each is refused; the sample that was playing goes on. Whole
// files of the same formats still load.
TEST_F (SampleLoaderTest, RefusesFilesCutShort)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    const NoiseFile cases[] = {
        {&wav, "a.wav", 2, 44100, 16},    {&wav, "b.wav", 1, 3000, 24},   {&wav, "c.wav", 2, 700, 32},
        {&aiff, "d.aiff", 2, 44100, 16},  {&aiff, "e.aif", 1, 5000, 24},  {&flac, "f.flac", 2, 44100, 16},
        {&flac, "g.flac", 1, 100000, 24}, {&flac, "h.flac", 2, 4097, 16},
    };

    // A header that promises a gigabyte over a few bytes is refused before anything is allocated.
    const auto promise = craftedWav (folder.getFile().getChildFile ("promise.wav"), 44100, 2, 130'000'000, 4);
    EXPECT_EQ (processor->loadSampleFile (promise), "Damaged or incomplete file: promise.wav");

    const auto previous = write (wav, "previous.wav", 1, 5000, 44100.0, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor = std::make_unique<VantorProcessor>();
        prepare();

        const auto file = writeNoise (*c.format, c.name, c.channels, c.frames, c.bits);

        ASSERT_EQ (processor->loadSampleFile (file), juce::String()) << "the whole file";

        juce::MemoryBlock whole;
        ASSERT_TRUE (file.loadFileAsData (whole));
        const auto size = (juce::int64) whole.getSize();

        for (const auto cut : {size - 1, size - 100, size * 2 / 3, size / 2})
        {
            SCOPED_TRACE (cut);
            ASSERT_TRUE (processor->loadSampleFile (previous).isEmpty());
            const auto damaged = folder.getFile().getChildFile (juce::String ("cut-") + c.name);
            damaged.replaceWithData (whole.getData(), (size_t) cut);

            EXPECT_EQ (processor->loadSampleFile (damaged),
                       "Damaged or incomplete file: " + damaged.getFileName());
            EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 5000);
        }
    }
}

// FLAC files whose frames are damaged though the file is whole: the decoder reports the damage,
// and the file is refused instead of loading with silence where the damage was. Among them a
// 64-byte file the fuzzer found, whose decoder gave up without an error or the end of the file:
// it loaded as the half-gigabyte of silence its header promised. None of them takes more memory
// than an ordinary small load.
TEST_F (SampleLoaderTest, RefusesFlacWithDamagedFrames)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    const auto previous = write (wav, "previous.wav", 1, 5000, 44100.0, 32);
    juce::MemoryBlock whole;
    ASSERT_TRUE (writeNoise (flac, "whole.flac", 2, 44100, 16).loadFileAsData (whole));

    const auto damaged = [&] (int at, int count, juce::uint8 mask)
    {
        juce::MemoryBlock bytes (whole);
        auto* b = static_cast<juce::uint8*> (bytes.getData());

        for (int i = at; i < at + count; ++i)
            b[i] = mask == 0 ? 0 : (juce::uint8) (b[i] ^ mask);

        return bytes;
    };

    juce::MemoryBlock tiny;
    tiny.loadFromHexString (
        "664c614300000022ad2400002400000000000000c4010240f00001006040000382aa3532303332303937"
        "000000790026f80800012ba5b0be0900406000009ec4");

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    const auto middle = (int) whole.getSize() / 2;
    const Case cases[] = {
        {"bit.flac", damaged (middle, 1, 0x10)},  // one frame fails its checksum
        {"zeros.flac", damaged (middle, 300, 0)}, // a frame's bytes lost: the decoder loses sync
        {"fuzzed.flac", tiny},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (processor->loadSampleFile (previous).isEmpty());
        const auto file = folder.getFile().getChildFile (c.name);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());

        AllocationCounter::start();
        const auto message = processor->loadSampleFile (file);
        AllocationCounter::stop();

        EXPECT_EQ (message, juce::String ("Damaged or incomplete file: ") + c.name);
        EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 5000);

        if (AllocationCounter::countsMalloc())
        {
            EXPECT_LT (AllocationCounter::bytesRequested(), 4u << 20);
        }
    }
}

// AIFF files whose metadata chunks run past the end of the file or count more entries than they
// hold: the framework's reader would read every promised entry (seconds for a few hundred bytes)
// or allocate what the chunk's length says. Each is refused as damaged; a whole marker chunk
// loads.
TEST_F (SampleLoaderTest, RefusesAiffWhoseMetadataOverrunsTheFile)
{
    juce::AiffAudioFormat aiff;
    juce::MemoryBlock plain;
    ASSERT_TRUE (write (aiff, "plain.aiff", 1, 1000, 44100.0, 16).loadFileAsData (plain));

    // The file with one more chunk inside its form.
    const auto withChunk = [&plain] (const char* type, juce::uint32 length, const juce::MemoryBlock& body)
    {
        juce::MemoryOutputStream out;
        out << plain;
        out.write (type, 4);
        out.writeIntBigEndian ((int) length);
        out << body;
        juce::MemoryBlock bytes (out.getData(), out.getDataSize());
        const auto formLength = (juce::uint32) bytes.getSize() - 8;
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (4 + i)] = (char) (formLength >> (24 - 8 * i));
        return bytes;
    };

    const juce::uint8 oneMarker[] = {0, 1, 0, 7, 0, 0, 0, 100, 3, 'a', 'b', 'c'};
    const juce::uint8 manyMarkers[] = {0xff, 0xff, 0, 7};
    const juce::uint8 manyComments[] = {0xf6, 0xf6, 0, 0};
    const juce::MemoryBlock one (oneMarker, sizeof (oneMarker)), many (manyMarkers, sizeof (manyMarkers)),
        comments (manyComments, sizeof (manyComments)), instrument (20, true);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String expected;
    };

    const Case cases[] = {
        {"marker.aiff", withChunk ("MARK", sizeof (oneMarker), one), ""},
        {"markers.aiff", withChunk ("MARK", 4, many), "Damaged or incomplete file: markers.aiff"},
        {"comments.aiff", withChunk ("COMT", 0x52f6f6, comments),
         "Damaged or incomplete file: comments.aiff"},
        {"instrument.aiff", withChunk ("INST", 0xfffffff0, instrument),
         "Damaged or incomplete file: instrument.aiff"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getFile().getChildFile (c.name);
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (processor->loadSampleFile (file), c.expected);
        EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 1000);
    }
}

// The FLAC reader read out of order, in odd-sized pieces, past its end, and with the length left
// out of the header (it is found by decoding): always the samples the framework's reader gives for
// the whole file.
TEST_F (SampleLoaderTest, FlacReadsAnywhereGiveTheFileSamples)
{
    juce::FlacAudioFormat flac;
    constexpr int frames = 30000;
    const auto file = writeNoise (flac, "noise.flac", 2, frames, 24);

    juce::AudioBuffer<float> expected (2, frames);
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            flac.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_TRUE (reader->read (&expected, 0, frames, 0, true, true));
    }

    // The same file with its total-samples field (the low 36 bits of STREAMINFO's packed word) cleared.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    b[21] &= 0xf0;
    std::fill (b + 22, b + 26, (juce::uint8) 0);
    const auto unknownLength = folder.getFile().getChildFile ("unknown-length.flac");
    unknownLength.replaceWithData (bytes.getData(), bytes.getSize());

    for (const auto& f : {file, unknownLength})
    {
        SCOPED_TRACE (f.getFileName());
        juce::AudioFormatManager formats;
        formats.registerFormat (new juce::FlacAudioFormat(), true);
        auto damaged = false;
        const auto reader = AudioFileReader::open (formats, f, damaged);
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->getLengthInSamples(), frames);

        // Back and forth across frame boundaries (4096-frame blocks), then over the end.
        struct Piece
        {
            juce::int64 start;
            int count;
        };

        const Piece pieces[] = {{0, 100},     {100, 5000}, {20000, 333}, {4095, 2},    {12288, 1},
                                {5100, 7000}, {29990, 10}, {0, frames},  {29000, 1500}};

        for (const auto& p : pieces)
        {
            SCOPED_TRACE (p.start);
            juce::AudioBuffer<float> got (2, p.count);
            got.clear();
            ASSERT_TRUE (reader->read (got, 0, p.count, p.start, true, true));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < p.count; ++i)
                {
                    const auto at = p.start + i;
                    ASSERT_EQ (got.getSample (ch, i), at < frames ? expected.getSample (ch, (int) at) : 0.0f)
                        << "channel " << ch << ", sample " << at;
                }
        }
    }
}

// A header that claims far more than memory allows: the allocation fails, the user is told, and
// the sample that was playing goes on. Run in a child process with its address space limited (the
// sanitizers reserve address space of their own, so not under them).
TEST_F (SampleLoaderTest, RefusesWhatDoesNotFitInMemory)
{
    if (KELVANE_UNDER_SANITIZER)
        GTEST_SKIP() << "address-space limits and the sanitizers do not mix";

    KELVANE_SKIP_ON_WINDOWS ("fork and address-space limits");

    juce::WavAudioFormat wav;
    prepare();
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "small.wav", 1, 5000, 44100.0, 32)).isEmpty());
    // 2 × 110 M float frames: 880 MB, inside the loader's own 1 GiB limit.
    const auto big = sparseWav (folder.getFile().getChildFile ("big.wav"), 44100, 2, 110'000'000);

    const auto failure = testPlatform::inChildWithAddressSpaceLimit (
        256 << 20,
        [&]
        {
            const auto message = processor->loadSampleFile (big);
            const auto out = play (256);
            return message == "Not enough memory to load: big.wav" &&
                   processor->sampleBuffer.getNumSamples() == 5000 &&
                   std::abs (out.getSample (0, 100) - 0.1f) < 1e-6f;
        });
    EXPECT_EQ (failure, "");
}

// A floating-point file with NaN, infinite and absurdly large samples (a damaged recording): the
// first play as silence, the last at a ceiling no recording reaches, and the output stays finite.
TEST_F (SampleLoaderTest, NonFiniteSamplesPlayAsSilence)
{
    prepare();
    const auto file = craftedWav (folder.getFile().getChildFile ("nan.wav"), 44100, 1, 64, 64, 0.25f);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* samples = reinterpret_cast<float*> (static_cast<char*> (bytes.getData()) + 44);
    samples[3] = std::numeric_limits<float>::quiet_NaN();
    samples[4] = std::numeric_limits<float>::infinity();
    samples[5] = -std::numeric_limits<float>::infinity();
    samples[6] = 3.0e38f;
    file.replaceWithData (bytes.getData(), bytes.getSize());

    ASSERT_EQ (processor->loadSampleFile (file), juce::String());
    EXPECT_EQ (processor->sampleBuffer.getSample (0, 2), 0.25f);

    for (int i = 3; i < 6; ++i)
        EXPECT_EQ (processor->sampleBuffer.getSample (0, i), 0.0f) << i;

    EXPECT_EQ (processor->sampleBuffer.getSample (0, 6), 1.0e6f);

    const auto out = play (1024);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i))) << i;
}

// A few bytes of FLAC whose header promises half a gigabyte or a whole one of decoded audio (the
// largest the loader accepts): memory follows the audio that is really there, so refusing them
// takes no more than an ordinary small load. The counter cannot see malloc under the sanitizers or
// on Windows.
TEST_F (SampleLoaderTest, PromisedLengthReservesNoMemory)
{
    if (! AllocationCounter::countsMalloc())
        GTEST_SKIP() << "the allocation counter cannot see malloc in this build";

    juce::WavAudioFormat wav;
    ASSERT_TRUE (processor->loadSampleFile (write (wav, "previous.wav", 1, 5000, 44100.0, 32)).isEmpty());

    // A frame header that breaks off after its sync code and block size.
    const juce::uint8 partialFrame[] = {0xff, 0xf8, 0x69, 0x08, 0x00};
    const juce::MemoryBlock noFrames, partial (partialFrame, sizeof (partialFrame)), zeros (3000, true);

    struct Case
    {
        const char* name;
        juce::uint64 promisedFrames;
        const juce::MemoryBlock& tail;
    };

    const Case cases[] = {
        {"half.flac", 1ull << 26, noFrames}, {"whole.flac", 1ull << 27, noFrames},
        {"cut.flac", 1ull << 26, partial},   {"cut-whole.flac", 1ull << 27, partial},
        {"zeros.flac", 1ull << 27, zeros},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = craftedFlac (folder.getFile().getChildFile (c.name), c.promisedFrames, c.tail);

        AllocationCounter::start();
        const auto message = processor->loadSampleFile (file);
        AllocationCounter::stop();

        EXPECT_EQ (message, juce::String ("Damaged or incomplete file: ") + c.name);
        EXPECT_LT (AllocationCounter::largestRequest(), 2u << 20);
        EXPECT_LT (AllocationCounter::bytesRequested(), 4u << 20);
        EXPECT_EQ (processor->sampleBuffer.getNumSamples(), 5000);
    }
}

// Files of several reads' length, ending on a read's boundary, one frame past it and between: each
// loads to the very samples one read of the whole file gives.
TEST_F (SampleLoaderTest, LongFilesLoadWhole)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    const NoiseFile cases[] = {
        {&wav, "a.wav", 2, 65536, 16},    {&wav, "b.wav", 1, 65537, 24},    {&wav, "c.wav", 2, 300000, 32},
        {&aiff, "d.aiff", 2, 196613, 16}, {&flac, "e.flac", 2, 200000, 16}, {&flac, "f.flac", 6, 131072, 24},
        {&flac, "g.flac", 1, 131073, 16}, {&ogg, "h.ogg", 2, 150001, 16},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeNoise (*c.format, c.name, c.channels, c.frames, c.bits);

        const auto channels = std::min (c.channels, 2);
        juce::AudioBuffer<float> expected (channels, c.frames);
        {
            std::unique_ptr<juce::AudioFormatReader> reader (
                c.format->createReaderFor (file.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            ASSERT_EQ (reader->lengthInSamples, c.frames);
            ASSERT_TRUE (reader->read (&expected, 0, c.frames, 0, true, channels == 2));
        }

        ASSERT_EQ (processor->loadSampleFile (file), juce::String());
        ASSERT_EQ (processor->sampleBuffer.getNumChannels(), channels);
        ASSERT_EQ (processor->sampleBuffer.getNumSamples(), c.frames);

        for (int ch = 0; ch < channels; ++ch)
            EXPECT_EQ (std::memcmp (processor->sampleBuffer.getReadPointer (ch), expected.getReadPointer (ch),
                                    (size_t) c.frames * sizeof (float)),
                       0)
                << "channel " << ch;
    }
}
