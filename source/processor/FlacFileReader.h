#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/**
    A FLAC file read through libFLAC's stream decoder, frame by frame, that reports audio it cannot
    deliver instead of filling it with silence. The framework's FLAC reader zero-fills whatever its
    decoder does not hand over and still reports success: a file cut short, a frame that fails its
    checksum, or a few bytes of header promising a gigabyte would load as silence of the header's
    length.

    A read fails when the decoder reports an error in the frames it covers (a lost sync, a damaged
    frame header, a checksum mismatch, a stream it cannot parse), or when the stream ends or stops
    yielding frames before the range is filled. Samples come out as the framework's reader gives
    them (left-justified 32-bit integers), so a whole file loads bit for bit as it did through it.

    One thread at a time, like any AudioFormatReader.
*/
class FlacFileReader final : public juce::AudioFormatReader
{
public:
    /** Reads the stream's metadata. Null when it is not a FLAC stream with a usable STREAMINFO
        block; the stream is deleted then, as the framework's formats do. Takes ownership of it. */
    static std::unique_ptr<FlacFileReader> open (juce::InputStream* stream);

    ~FlacFileReader() override;

    /** True when the stream ended inside its metadata: no frame follows, whatever length the
        header gives. */
    bool endsInItsMetadata() const noexcept { return metadataCutShort; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    struct Decoder;
    explicit FlacFileReader (juce::InputStream*);

    /** Decodes the next frame into the reservoir; false when none came, or the decoder reported an
        error on the way. */
    bool decodeNextFrame();

    /** Counts the frames of a stream whose header leaves its length unknown, then rewinds. */
    void scanForLength();

    void takeFrame (unsigned int blockSize, unsigned int frameChannels, unsigned int frameBits,
                    const juce::int32* const* samples);

    std::unique_ptr<Decoder> decoder;

    // The frame last decoded, already shifted to 32 bits, and where it starts in the file.
    std::vector<std::vector<int>> reservoir;
    juce::int64 reservoirStart = 0;
    int reservoirLength = 0;
    bool frameArrived = false, decoderError = false, scanning = false, metadataCutShort = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlacFileReader)
};
