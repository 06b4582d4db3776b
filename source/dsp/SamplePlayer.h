#pragma once

#include <cmath>

/**
    Plays a loaded sample into the chain's input, looped, one output sample at a time with linear
    interpolation. The sample's channels and its position belong to the caller, which hands them over
    for a block (under the lock the loader swaps the sample under). Audio thread only.
*/
class SamplePlayer
{
public:
    struct Source
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
        int length = 0;
        double step = 0.0;          // sample frames per output sample
        double* position = nullptr; // frames from the start, 0 .. length
    };

    /** Plays source for the block, or nothing when it is null or holds nothing to play. */
    void begin (const Source* source) noexcept
    {
        playing = source != nullptr && source->channels != nullptr && source->numChannels > 0 &&
                  source->length > 0 && source->position != nullptr && source->step > 0.0 &&
                  std::isfinite (source->step);

        if (playing)
            current = *source;
    }

    bool isPlaying() const noexcept { return playing; }

    /** Adds the sample at the position to the pair (a mono sample to both sides; a one-channel
        block takes only the first channel, into l), then moves on by the step. */
    void addTo (float& l, float& r, int blockChannels) noexcept
    {
        if (! playing)
            return;

        auto& position = *current.position;
        const auto k0 = (int) position;
        const auto k1 = k0 + 1 >= current.length ? 0 : k0 + 1;
        const auto f = (float) (position - k0);

        for (int ch = 0; ch < blockChannels; ++ch)
        {
            const auto* s = current.channels[ch < current.numChannels ? ch : current.numChannels - 1];
            const auto v = s[k0] + f * (s[k1] - s[k0]);
            (ch == 0 ? l : r) += v;
        }

        position += current.step;

        if (position >= current.length)
            position = wrap (position, current.length);
    }

private:
    /** position modulo length, for a position at or past the end. One subtraction covers ordinary
        steps; a step of many lengths (a short sample with a very high file rate) takes one fmod
        instead of a loop as long as the step. Both are exact (integer length, positions below 2^53),
        so this equals subtracting the length until the position is inside. */
    static double wrap (double position, int length) noexcept
    {
        position -= length;
        return position < length ? position : std::fmod (position, (double) length);
    }

    Source current;
    bool playing = false;
};
