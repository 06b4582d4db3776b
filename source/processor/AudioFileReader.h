#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/**
    An audio file opened for decoding that notices when the file holds less than its header
    promises. The framework's decoders fill a missing stretch with silence and report success, so a
    cut-off download or a half-copied file would otherwise load as if it were whole.

    How the end shows depends on the format. Fixed-size frames (WAV, AIFF) are read exactly where
    the header says they lie, so any read that comes back short means missing data. FLAC is read
    by FlacFileReader, which fails a read whose frames the decoder cannot deliver whole. Ogg Vorbis
    takes its length from the last page actually in the file, so a cut-off file is simply a
    shorter one.

    One thread at a time (the message thread for the loader, the renderer's own thread).
*/
class AudioFileReader final
{
public:
    /** Opens a file with the first of the manager's formats that accepts its extension and yields a
        reader (the order the formats were registered in). Null when none does, or when the file's
        header is damaged in a way the framework's reader would choke on (damaged is set then). */
    static std::unique_ptr<AudioFileReader> open (juce::AudioFormatManager& formats, const juce::File& file,
                                                  bool& damaged);

    ~AudioFileReader();

    /** Length in sample frames, channel count and sample rate, as the file's header gives them. */
    juce::int64 getLengthInSamples() const noexcept { return reader->lengthInSamples; }
    unsigned int getNumChannels() const noexcept { return reader->numChannels; }
    double getSampleRate() const noexcept { return reader->sampleRate; }

    /** True when the header promises more frames than the file has bytes for, known before
        anything is allocated for them or read: for formats of fixed-size frames by the file's size,
        for FLAC when the file ends inside its metadata. */
    bool promisesMoreThanTheFileHolds() const;

    /** True for formats of fixed-size frames, whose length promisesMoreThanTheFileHolds() has
        weighed against the file's bytes; a compressed format's length is only the header's word. */
    bool lengthIsBackedByTheFile() const noexcept { return fixedSizeFrames; }

    /** Reads like juce::AudioFormatReader::read into an AudioBuffer. False when the decoder reports
        a failure, or when part of the range lies beyond the data the file really holds (that part
        is silent in dest). */
    bool read (juce::AudioBuffer<float>& dest, int destStartSample, int numSamples,
               juce::int64 readerStartSample, bool useLeftChannel, bool useRightChannel);

private:
    class WatchedStream;

    AudioFileReader (std::unique_ptr<juce::AudioFormatReader>, WatchedStream&, bool fixedSizeFrames);

    std::unique_ptr<juce::AudioFormatReader> reader; // owns the stream
    WatchedStream& stream;
    bool fixedSizeFrames; // WAV, AIFF: any short read is missing data

    JUCE_DECLARE_NON_COPYABLE (AudioFileReader)
};
