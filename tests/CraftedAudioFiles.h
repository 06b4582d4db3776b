#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

// Audio files whose headers promise what their data does not: for the loader's tests and the soak
// run's damaged and oversized files.

/** A WAV file written byte by byte, so that its header can say what its data does not: claimed
    frames in the data chunk's size field, actual frames of data after it (32-bit float). */
inline juce::File craftedWav (const juce::File& file, juce::uint32 sampleRate, int channels,
                              juce::int64 claimedFrames, int actualFrames, float value = 0.5f)
{
    juce::MemoryOutputStream out;
    const auto frameBytes = (juce::uint32) (4 * channels);
    const auto dataBytes =
        (juce::uint32) std::min<juce::int64> ((juce::int64) claimedFrames * frameBytes, 0xfffffff0);

    out.write ("RIFF", 4);
    out.writeInt ((int) (dataBytes + 36));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * frameBytes));
    out.writeShort ((short) frameBytes);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    for (int i = 0; i < actualFrames * channels; ++i)
        out.writeFloat (value);

    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

/** A FLAC file of a STREAMINFO block alone (2 channels, 16-bit, 44.1 kHz, 4096-frame blocks) whose
    total-samples field says `promisedFrames`, followed by `tail` in place of audio frames. */
inline juce::File craftedFlac (const juce::File& file, juce::uint64 promisedFrames,
                               const juce::MemoryBlock& tail)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const char blockHeader[] = {(char) 0x80, 0, 0, 34}; // the last metadata block: STREAMINFO, 34 bytes
    out.write (blockHeader, sizeof (blockHeader));
    out.writeShortBigEndian (4096); // smallest and largest block
    out.writeShortBigEndian (4096);
    out.writeRepeatedByte (0, 6); // frame sizes unknown

    // 20 bits of sample rate, 3 of channels - 1, 5 of bits per sample - 1, 36 of total samples.
    const auto packed = ((juce::uint64) 44100 << 44) | ((juce::uint64) 1 << 41) | ((juce::uint64) 15 << 36) |
                        (promisedFrames & 0xfffffffffull);
    out.writeInt64BigEndian ((juce::int64) packed);
    out.writeRepeatedByte (0, 16); // no MD5 signature
    out << tail;

    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}
