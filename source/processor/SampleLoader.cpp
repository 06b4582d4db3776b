#include "VantorProcessor.h"

namespace
{
// A decoded sample is held whole in memory; refuse files that would take more than this.
constexpr juce::int64 maxDecodedBytes = juce::int64 (1) << 30;
} // namespace

juce::String VantorProcessor::loadSampleFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return "File not found: " + file.getFullPathName();

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr)
        return "Unsupported format: " + file.getFileName();

    const auto length = reader->lengthInSamples;
    const auto channels = (int) juce::jlimit (1u, 2u, reader->numChannels);

    if (length > std::numeric_limits<int>::max()
        || length * channels * (juce::int64) sizeof (float) > maxDecodedBytes)
        return "File too large: " + file.getFileName();

    const auto numSamples = (int) length;

    if (numSamples <= 0)
        return "Empty file: " + file.getFileName();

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
