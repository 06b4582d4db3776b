#include "VantorProcessor.h"

namespace
{
// A decoded sample is held whole in memory; refuse files that would take more than this.
constexpr juce::int64 maxDecodedBytes = juce::int64 (1) << 30;
} // namespace

std::unique_ptr<juce::AudioFormatReader> VantorProcessor::openAudioFile (const juce::File& file, juce::String& error)
{
    error = {};

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        error = "File not found: " + file.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        error = "Unsupported format: " + file.getFileName();
    else if (reader->lengthInSamples <= 0)
        error = "Empty file: " + file.getFileName();

    return error.isEmpty() ? std::move (reader) : nullptr;
}

juce::String VantorProcessor::loadSampleFile (const juce::File& file)
{
    juce::String error;
    const auto reader = openAudioFile (file, error);

    if (reader == nullptr)
        return error;

    const auto length = reader->lengthInSamples;
    const auto channels = (int) juce::jlimit (1u, 2u, reader->numChannels);

    if (length > std::numeric_limits<int>::max()
        || length * channels * (juce::int64) sizeof (float) > maxDecodedBytes)
        return "File too large: " + file.getFileName();

    const auto numSamples = (int) length;

    juce::AudioBuffer<float> decoded (channels, numSamples);
    decoded.clear();
    reader->read (&decoded, 0, numSamples, 0, true, channels == 2);

    const auto fileRate = reader->sampleRate > 0.0 ? reader->sampleRate : 44100.0;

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
