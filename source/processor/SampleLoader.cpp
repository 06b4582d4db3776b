#include "VantorProcessor.h"

namespace
{
// A decoded sample is held whole in memory; refuse files that would take more than this.
constexpr juce::int64 maxDecodedBytes = juce::int64 (1) << 30;
} // namespace

juce::String VantorProcessor::damagedFileMessage (const juce::File& file)
{
    return "Damaged or incomplete file: " + file.getFileName();
}

std::unique_ptr<AudioFileReader> VantorProcessor::openAudioFile (const juce::File& file, juce::String& error)
{
    error = {};

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = "File not found: " + file.getFullPathName();
        return nullptr;
    }

    auto reader = AudioFileReader::open (formatManager, file);

    if (reader == nullptr)
        error = "Unsupported format: " + file.getFileName();
    else if (reader->getLengthInSamples() <= 0)
        error = "Empty file: " + file.getFileName();
    else if (reader->promisesMoreThanTheFileHolds())
        error = damagedFileMessage (file);

    return error.isEmpty() ? std::move (reader) : nullptr;
}

juce::String VantorProcessor::loadSampleFile (const juce::File& file)
{
    // Decoding allocates the whole sample at once; when that fails the user hears of it and the
    // sample that was playing goes on. Nothing may throw into the host.
    try
    {
        juce::String error;
        const auto reader = openAudioFile (file, error);

        if (reader == nullptr)
            return error;

        const auto length = reader->getLengthInSamples();
        const auto channels = (int) juce::jlimit (1u, 2u, reader->getNumChannels());

        if (length > std::numeric_limits<int>::max()
            || length * channels * (juce::int64) sizeof (float) > maxDecodedBytes)
            return "File too large: " + file.getFileName();

        const auto numSamples = (int) length;

        juce::AudioBuffer<float> decoded (channels, numSamples);
        decoded.clear();

        if (! reader->read (decoded, 0, numSamples, 0, true, channels == 2))
            return damagedFileMessage (file);

        // A floating-point file can hold NaN or infinite samples, or finite ones so large that the
        // chain's sums overflow; one would leave every filter and delay line in the chain NaN for
        // good, and the host's mix with it. Those play as silence, and the rest stay within
        // 120 dB above full scale, which no recording reaches.
        constexpr float ceiling = 1.0e6f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = decoded.getWritePointer (ch);
            std::transform (samples, samples + numSamples, samples, [] (float v)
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
