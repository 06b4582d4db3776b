#include "VantorProcessor.h"

#include "FileAccess.h"

namespace
{
// A decoded sample is held whole in memory; refuse files that would take more than this.
constexpr juce::int64 maxDecodedBytes = juce::int64 (1) << 30;

// Frames decoded per read. A multiple of the Ogg Vorbis reader's 4096-frame reservoir, so that its
// refills fall where they would in one long read.
constexpr int framesPerRead = 1 << 16;
} // namespace

juce::String VantorProcessor::damagedFileMessage (const juce::File& file)
{
    return "Damaged or incomplete file: " + file.getFileName();
}

std::unique_ptr<AudioFileReader> VantorProcessor::openAudioFile (const juce::File& file, juce::String& error)
{
    error = {};

    if (file.getFullPathName().isEmpty() || file.isDirectory())
    {
        error = "File not found: " + file.getFullPathName();
        return nullptr;
    }

    // A named pipe or a device would be refused by every format as "Unsupported" (or hang the
    // reader); a file that cannot be opened says why ("File not found" when it is not there).
    if (error = fileAccess::readProblem (file, file.getFullPathName()); error.isNotEmpty())
        return nullptr;

    auto damaged = false;
    auto reader = AudioFileReader::open (formatManager, file, damaged);

    if (reader == nullptr)
        error = damaged ? damagedFileMessage (file) : "Unsupported format: " + file.getFileName();
    else if (reader->getLengthInSamples() <= 0)
        error = "Empty file: " + file.getFileName();
    else if (reader->promisesMoreThanTheFileHolds())
        error = damagedFileMessage (file);

    return error.isEmpty() ? std::move (reader) : nullptr;
}

juce::String VantorProcessor::loadSampleFile (const juce::File& file)
{
    // Decoding holds the whole sample in memory; when an allocation fails the user hears of it and
    // the sample that was playing goes on. Nothing may throw into the host.
    try
    {
        juce::String error;
        const auto reader = openAudioFile (file, error);

        if (reader == nullptr)
            return error;

        const auto length = reader->getLengthInSamples();
        const auto channels = (int) juce::jlimit (1u, 2u, reader->getNumChannels());

        // Reads never go past the header's length, so this bounds what decoding can hold. A file
        // whose header promises more is refused either way: it is too large, or it is damaged.
        if (length > std::numeric_limits<int>::max() ||
            length * channels * (juce::int64) sizeof (float) > maxDecodedBytes)
            return "File too large: " + file.getFileName();

        const auto numSamples = (int) length;

        // A compressed file's length is only a promise: a few bytes of FLAC can claim a gigabyte.
        // Its buffer grows with what the decoder really delivers, doubling so that each frame is
        // copied about once, and stops at the header's length, where a whole file ends; a file
        // that runs out first is refused at the read that finds its end. A file of fixed-size
        // frames holds the bytes for its length (checked when it was opened): its buffer is
        // allocated whole at once, as large as the sample.
        const auto initialSamples =
            reader->lengthIsBackedByTheFile() ? numSamples : std::min (numSamples, framesPerRead);
        juce::AudioBuffer<float> decoded (channels, initialSamples);
        int decodedSamples = 0;

        while (decodedSamples < numSamples)
        {
            const auto count = std::min (framesPerRead, numSamples - decodedSamples);

            if (decodedSamples + count > decoded.getNumSamples())
                decoded.setSize (channels, std::min (numSamples, 2 * decoded.getNumSamples()), true);

            decoded.clear (decodedSamples, count);

            if (! reader->read (decoded, decodedSamples, count, decodedSamples, true, channels == 2))
                return damagedFileMessage (file);

            decodedSamples += count;
        }

        // A floating-point file can hold NaN or infinite samples, or finite ones so large that the
        // chain's sums overflow; one would leave every filter and delay line in the chain NaN for
        // good, and the host's mix with it. Those play as silence, and the rest stay within
        // 120 dB above full scale, which no recording reaches.
        constexpr float ceiling = 1.0e6f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = decoded.getWritePointer (ch);
            std::transform (samples, samples + numSamples, samples,
                            [] (float v)
                            { return std::isfinite (v) ? juce::jlimit (-ceiling, ceiling, v) : 0.0f; });
        }

        const auto fileRate = reader->getSampleRate() > 0.0 ? reader->getSampleRate() : 44100.0;

        {
            const juce::SpinLock::ScopedLockType lock (sampleLock);
            std::swap (sampleBuffer, decoded);
            sampleFileRate = fileRate;
            samplePosition = 0.0;
        }

        sampleEnabled.store (true);
        sampleLoaded.store (true);

        // The previous sample's memory is released here, outside the lock, with `decoded`.
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return "Not enough memory to load: " + file.getFileName();
    }
}
