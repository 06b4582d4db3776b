/*
 * Drives libFLAC's stream decoder over the framework's input stream and keeps the latest decoded
 * frame in a reservoir from which read requests are served. Construction runs the decoder through
 * the metadata, and through the frames too when the header gives no length. After that
 * readSamples() asks for frames; the decoder pulls bytes through the static callbacks and passes
 * audio to takeFrame(), which fills the reservoir before the libFLAC call returns. Callbacks can't
 * return failures to readSamples() directly, so they leave them in shared flags, which are cleared
 * before a decode or seek and examined after it.
 */
#include "FlacFileReader.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>

/** libFLAC's decoder and the callbacks through which it reads the stream and hands over what it
    decodes. */
struct FlacFileReader::Decoder
{
    // Null when libFLAC cannot allocate a decoder; the constructor and open() both test for that.
    FLAC__StreamDecoder* const flac = FLAC__stream_decoder_new();

    Decoder() = default;
    ~Decoder()
    {
        if (flac != nullptr)
            FLAC__stream_decoder_delete (flac);
    }

    static FlacFileReader& reader (void* clientData) { return *static_cast<FlacFileReader*> (clientData); }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* clientData)
    {
        // The stream's read takes an int, so a larger request is capped. A short read is fine
        // because the count delivered goes back through bytes.
        const auto wanted = (int) std::min<size_t> (*bytes, (size_t) std::numeric_limits<int>::max());
        const auto got = reader (clientData).input->read (buffer, wanted);
        *bytes = (size_t) std::max (got, 0);

        if (got < 0)
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;

        return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                        : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                               void* clientData)
    {
        return reader (clientData).input->setPosition ((juce::int64) offset)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                               void* clientData)
    {
        *offset = (FLAC__uint64) std::max<juce::int64> (0, reader (clientData).input->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* streamLength,
                                                   void* clientData)
    {
        const auto total = reader (clientData).input->getTotalLength();

        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;

        *streamLength = (FLAC__uint64) total;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* clientData)
    {
        return reader (clientData).input->isExhausted();
    }

    // The sample arrays belong to libFLAC and last only for this call, so takeFrame() copies what
    // it needs.
    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* clientData)
    {
        const auto& h = frame->header;
        reader (clientData).takeFrame (h.blocksize, h.channels, h.bits_per_sample, buffer);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* clientData)
    {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        const auto& info = block->data.stream_info;
        auto& r = reader (clientData);
        // Set before the first frame arrives: takeFrame() measures frames against this channel
        // count and bit depth. A total_samples of 0 means unknown in FLAC.
        r.sampleRate = info.sample_rate;
        r.bitsPerSample = info.bits_per_sample;
        r.lengthInSamples = (juce::int64) info.total_samples;
        r.numChannels = info.channels;
        r.usesFloatingPointData = false;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData)
    {
        // libFLAC may carry on after an error and still report success, so this flag is what makes
        // the read fail.
        reader (clientData).decoderError = true;
    }
};

std::unique_ptr<FlacFileReader> FlacFileReader::open (juce::InputStream* stream)
{
    std::unique_ptr<FlacFileReader> reader (new FlacFileReader (stream));

    // The framework's FLAC format accepts a stream by its sample rate alone; so does this.
    if (reader->decoder->flac == nullptr || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return nullptr;

    return reader;
}

// The base class owns the stream. The decoder is a member of the derived class, so it is destroyed
// first, while the stream its callbacks use still exists.
FlacFileReader::FlacFileReader (juce::InputStream* stream)
    : juce::AudioFormatReader (stream, "FLAC file")
    , decoder (std::make_unique<Decoder>())
{
    lengthInSamples = 0;
    auto* flac = decoder->flac;

    if (flac == nullptr ||
        FLAC__stream_decoder_init_stream (flac, Decoder::read, Decoder::seek, Decoder::tell, Decoder::length,
                                          Decoder::eof, Decoder::write, Decoder::metadata, Decoder::error,
                                          this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        // A rate of zero is what makes open() return null.
        sampleRate = 0.0;
        return;
    }

    FLAC__stream_decoder_process_until_end_of_metadata (flac);
    // Must be taken before scanForLength(), which moves the decoder to another state.
    metadataCutShort = FLAC__stream_decoder_get_state (flac) == FLAC__STREAM_DECODER_END_OF_STREAM;

    if (lengthInSamples == 0 && sampleRate > 0.0)
        scanForLength();
}

FlacFileReader::~FlacFileReader() = default;

void FlacFileReader::scanForLength()
{
    // What the frames hold is the length; whatever the decoder stumbles over on the way ends the
    // count there, and reads will refuse it.
    scanning = true;
    FLAC__stream_decoder_process_until_end_of_stream (decoder->flac);
    scanning = false;

    // The second metadata pass runs the callback again and puts the header's 0 back into
    // lengthInSamples, so the count is kept aside. Three frames of 4096 and one of 1000 give
    // 13288.
    const auto counted = lengthInSamples;
    FLAC__stream_decoder_reset (decoder->flac);
    FLAC__stream_decoder_process_until_end_of_metadata (decoder->flac);
    lengthInSamples = counted;
    decoderError = false;
}

void FlacFileReader::takeFrame (unsigned int blockSize, unsigned int frameChannels, unsigned int frameBits,
                                const juce::int32* const* samples)
{
    if (scanning)
    {
        lengthInSamples += blockSize;
        return;
    }

    frameArrived = true;

    // A frame's layout must be the stream's: samples of another width or channel count are
    // damage, not audio.
    if (frameChannels != numChannels || frameBits != bitsPerSample || bitsPerSample == 0 ||
        bitsPerSample > 32)
    {
        // Returning here leaves reservoirLength at the 0 set before decoding, so none of the frame
        // can be copied out.
        decoderError = true;
        return;
    }

    reservoir.resize (numChannels);
    // 16-bit samples shift by 16, so -1 becomes -65536. The check above keeps the shift within 0
    // to 31; a depth of 0 would shift by 32, which is undefined.
    const auto shift = 32 - bitsPerSample;

    for (unsigned int ch = 0; ch < numChannels; ++ch)
    {
        auto& out = reservoir[ch];
        // Only ever grows, so after a shorter frame the tail holds old samples; reservoirLength
        // tells how many are valid.
        out.resize (std::max<size_t> (out.size(), blockSize));

        // Left-justified as the framework's readers give integer samples (a shift of the bits:
        // negative values shift as unsigned ones do).
        for (unsigned int i = 0; i < blockSize; ++i)
            out[i] = (int) ((juce::uint32) samples[ch][i] << shift);
    }

    reservoirLength = (int) blockSize;
}

bool FlacFileReader::decodeNextFrame()
{
    // The next frame starts where the last one ended: start 4096 and length 4096 give 8192. This
    // must come before the length is zeroed.
    reservoirStart += reservoirLength;
    reservoirLength = 0;
    frameArrived = decoderError = false;

    const auto ok = FLAC__stream_decoder_process_single (decoder->flac);
    // process_single also succeeds at the end of the stream without handing over a frame, so its
    // result alone is not enough.
    return ok && frameArrived && ! decoderError && reservoirLength > 0;
}

bool FlacFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    // Beyond the header's length the file promises nothing: silence, as the framework's readers
    // give there.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);
    // The call above lowers numSamples to what the length leaves, below zero for a start past the
    // end. With a length of 10000, a start of 9000 and 4096 samples leave 1000; a start of 12000
    // leaves -2000, taken as 0, and the loop is skipped.
    const auto end = startSampleInFile + std::max (0, numSamples);
    const auto channels = std::min (numDestChannels, (int) numChannels);
    auto position = startSampleInFile;

    while (position < end)
    {
        const auto reservoirEnd = reservoirStart + reservoirLength;

        if (position >= reservoirStart && position < reservoirEnd)
        {
            // With frames of 4096, a read of 5000 samples from 5000 first copies 3192, up to 8192,
            // then decodes the next frame for the rest.
            const auto count = (int) (std::min (end, reservoirEnd) - position);

            for (int ch = 0; ch < channels; ++ch)
                if (destChannels[ch] != nullptr)
                    std::memcpy (destChannels[ch] + startOffsetInDestBuffer + (position - startSampleInFile),
                                 reservoir[(size_t) ch].data() + (position - reservoirStart),
                                 (size_t) count * sizeof (int));

            position += count;
        }
        else if (position == reservoirEnd)
        {
            // Also the path of a first read from 0, since the reservoir begins empty at 0;
            // consecutive reads never seek.
            if (! decodeNextFrame())
                return false;
        }
        else
        {
            // Elsewhere in the file: the decoder hands over the frame holding the target from the
            // target on.
            reservoirStart = position;
            reservoirLength = 0;
            frameArrived = decoderError = false;

            if (! FLAC__stream_decoder_seek_absolute (decoder->flac, (FLAC__uint64) position) ||
                ! frameArrived || decoderError || reservoirLength == 0)
            {
                // After a failed seek libFLAC needs a flush before it can decode again.
                FLAC__stream_decoder_flush (decoder->flac);
                reservoirLength = 0;
                return false;
            }
        }
    }

    return true;
}
