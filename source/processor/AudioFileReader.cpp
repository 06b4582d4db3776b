#include "AudioFileReader.h"

#include "FlacFileReader.h"

/** Passes everything through to the file stream and remembers how reads ended. */
class AudioFileReader::WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> sourceStream)
        : source (std::move (sourceStream))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    bool isExhausted() override { return source->isExhausted(); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto got = source->read (destBuffer, maxBytesToRead);
        readShort = readShort || got < maxBytesToRead;
        return got;
    }

    void forget() noexcept { readShort = false; }

    bool readShort = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

namespace
{
/** False when an AIFF file's metadata chunks (markers, comments, instrument, loop and category)
    run past the end of the file, or a marker or comment chunk counts more entries than it has
    bytes for (each takes at least 8). The framework's AIFF reader reads as many entries as a count
    says, gathering them in a table that takes time growing with the square of their number, and
    allocates what an instrument chunk's length says: a few hundred bytes could keep it busy for
    seconds or ask for 4 GB. Leaves the stream at its start. */
bool aiffMetadataFitsTheFile (juce::InputStream& in)
{
    const auto id = [] (const char* name) { return (int) juce::ByteOrder::littleEndianInt (name); };
    const auto size = in.getTotalLength();
    auto fits = true;

    if (in.readInt() == id ("FORM"))
    {
        // The reader walks the chunks inside the form's length.
        const auto formEnd = std::min (size, 8 + (juce::int64) in.readIntBigEndian());
        auto position = (juce::int64) 12;

        while (fits && position + 8 <= formEnd && in.setPosition (position))
        {
            const auto type = in.readInt();
            const auto length = (juce::int64) (juce::uint32) in.readIntBigEndian();
            const auto end = position + 8 + length;

            if (type == id ("MARK") || type == id ("COMT"))
                fits = end <= size && 2 + 8 * (juce::int64) (juce::uint16) in.readShortBigEndian() <= length;
            else if (type == id ("INST") || type == id ("basc") || type == id ("cate"))
                fits = end <= size;

            position = end + (end & 1);
        }
    }

    in.setPosition (0);
    return fits;
}
} // namespace

std::unique_ptr<AudioFileReader> AudioFileReader::open (juce::AudioFormatManager& formats,
                                                        const juce::File& file, bool& damaged)
{
    damaged = false;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto input = file.createInputStream();

        if (input == nullptr)
            continue;

        const auto isAiff = dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
        const auto fixedSizeFrames = isAiff || dynamic_cast<juce::WavAudioFormat*> (format) != nullptr;

        if (isAiff && ! aiffMetadataFitsTheFile (*input))
        {
            damaged = true;
            return nullptr;
        }

        auto* stream = new WatchedStream (std::move (input));

        // FLAC through a reader of our own, which refuses what its decoder cannot deliver where
        // the framework's would fill it with silence.
        const auto isFlac = dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr;
        std::unique_ptr<juce::AudioFormatReader> reader (isFlac ? FlacFileReader::open (stream).release()
                                                                : format->createReaderFor (stream, true));

        if (reader == nullptr)
            continue; // the reader deleted the stream

        // Frames of less than a byte: the framework's WAV reader refuses such a header, its AIFF
        // reader would divide by the frame size when reading. Both readers read whole frames
        // through a buffer of 5760 bytes: a larger frame (hundreds of channels, or samples of
        // thousands of bits) never fits, and the read would go on for ever.
        constexpr juce::uint64 largestFrameTheReadersRead = 480 * 3 * 4;
        const auto frameBytes = (juce::uint64) reader->numChannels * (juce::uint64) reader->bitsPerSample / 8;

        if (fixedSizeFrames && (frameBytes == 0 || frameBytes > largestFrameTheReadersRead))
            continue;

        // Reading the header may touch the end of the file (trailing chunks); that says nothing
        // about the audio data.
        stream->forget();
        return std::unique_ptr<AudioFileReader> (
            new AudioFileReader (std::move (reader), *stream, fixedSizeFrames));
    }

    return nullptr;
}

AudioFileReader::AudioFileReader (std::unique_ptr<juce::AudioFormatReader> r, WatchedStream& s,
                                  bool fixedFrames)
    : reader (std::move (r))
    , stream (s)
    , fixedSizeFrames (fixedFrames)
{
}

AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::promisesMoreThanTheFileHolds() const
{
    if (const auto* flac = dynamic_cast<const FlacFileReader*> (reader.get()))
        return flac->endsInItsMetadata();

    if (! fixedSizeFrames)
        return false;

    // Frames are whole bytes per channel; the header and other chunks only add to the file.
    const auto frameBytes =
        (juce::int64) reader->numChannels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
    return reader->lengthInSamples > stream.getTotalLength() / std::max<juce::int64> (1, frameBytes);
}

bool AudioFileReader::read (juce::AudioBuffer<float>& dest, int destStartSample, int numSamples,
                            juce::int64 readerStartSample, bool useLeftChannel, bool useRightChannel)
{
    // Fixed-size frames are read exactly where the header puts them: a short read is missing data.
    // Other readers report what they cannot deliver themselves, or cannot know it.
    return reader->read (&dest, destStartSample, numSamples, readerStartSample, useLeftChannel,
                         useRightChannel) &&
           ! (fixedSizeFrames && stream.readShort);
}
