#include "SoakFiles.h"

#include "CraftedAudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace
{
const juce::String loaded = "";
const juce::String damaged = "Damaged or incomplete file: ";

/** Writes `seconds` of a chord with a little noise (or, with `poisoned`, a stretch of NaN and
    infinities in it) through one of the framework's writers. */
juce::File writeAudio (juce::AudioFormat& format, const juce::File& file, double rate, int channels,
                       double seconds, int bits, int quality = 0, bool poisoned = false)
{
    const auto frames = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random noise (frames);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
        {
            const auto t = (double) i / rate;
            const auto chord = std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (ch + 1) * t) +
                               0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t);
            audio.setSample (ch, i, (float) (0.3 * chord) + 0.05f * (noise.nextFloat() - 0.5f));
        }

    if (poisoned)
        for (int i = frames / 3; i < frames / 3 + 64; ++i)
        {
            audio.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
            audio.setSample (channels - 1, i + 64, std::numeric_limits<float>::infinity());
        }

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, quality));

    if (writer == nullptr)
        return file;

    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

/** A copy of `whole` that stops at `fraction` of its bytes. */
juce::File cutShort (const juce::File& whole, const juce::File& file, double fraction)
{
    juce::MemoryBlock bytes;
    whole.loadFileAsData (bytes);
    file.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * fraction));
    return file;
}
} // namespace

std::vector<SoakFile> writeSoakFiles (const juce::File& folder)
{
    folder.createDirectory();
    const auto at = [&folder] (const char* name) { return folder.getChildFile (name); };

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    std::vector<SoakFile> files{
        {writeAudio (wav, at ("stereo-44k-16.wav"), 44100.0, 2, 2.0, 16), {loaded}},
        {writeAudio (wav, at ("mono-96k-24.wav"), 96000.0, 1, 1.0, 24), {loaded}},
        {writeAudio (wav, at ("stereo-48k-float.wav"), 48000.0, 2, 0.5, 32), {loaded}},
        {writeAudio (wav, at ("nan-and-infinity.wav"), 44100.0, 2, 0.3, 32, 0, true), {loaded}},
        {writeAudio (aiff, at ("stereo-22k-16.aiff"), 22050.0, 2, 3.0, 16), {loaded}},
        {writeAudio (aiff, at ("mono-192k-24.aif"), 192000.0, 1, 0.7, 24), {loaded}},
        {writeAudio (flac, at ("stereo-44k-16.flac"), 44100.0, 2, 4.0, 16), {loaded}},
        {writeAudio (flac, at ("mono-88k-24.flac"), 88200.0, 1, 1.0, 24), {loaded}},
        {writeAudio (ogg, at ("stereo-44k.ogg"), 44100.0, 2, 3.0, 16, 5), {loaded}},
        {writeAudio (ogg, at ("mono-48k.ogg"), 48000.0, 1, 1.0, 16, 2), {loaded}},
    };

    // Cut short: the fixed-frame formats know it on opening, FLAC at the read that finds the end.
    // Ogg Vorbis keeps no length in its header: a cut file ends at its last whole page and may
    // load as the shorter sound it now is.
    files.push_back ({cutShort (files[0].file, at ("cut.wav"), 0.6), {damaged}});
    files.push_back ({cutShort (files[4].file, at ("cut.aiff"), 0.6), {damaged}});
    files.push_back ({cutShort (files[6].file, at ("cut.flac"), 0.6), {damaged}});
    files.push_back ({cutShort (files[8].file, at ("cut.ogg"), 0.6), {loaded, damaged}});

    // Headers that promise what is not there: a gigabyte of WAV over a few bytes, half a gigabyte
    // of FLAC over a few bytes, and 2^28 frames of FLAC, more than the loader may hold.
    files.push_back ({craftedWav (at ("promise.wav"), 44100, 2, 130'000'000, 4), {damaged}});
    files.push_back (
        {craftedFlac (at ("promise.flac"), (juce::uint64) 1 << 26, juce::MemoryBlock (3000, true)),
         {damaged}});
    files.push_back ({craftedFlac (at ("oversized.flac"), (juce::uint64) 1 << 28, {}), {"File too large: "}});

    juce::MemoryBlock garbage (20000);
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());
    at ("garbage.wav").replaceWithData (garbage.getData(), garbage.getSize());
    files.push_back ({at ("garbage.wav"), {"Unsupported format: "}});

    at ("empty.flac").create();
    files.push_back ({at ("empty.flac"), {"Unsupported format: ", "Empty file: "}});
    files.push_back ({at ("missing.wav"), {"File not found: "}});

    return files;
}
