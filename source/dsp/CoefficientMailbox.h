#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/**
    Hands a set of N floats from any non-audio thread to the audio thread without the audio thread
    ever waiting or seeing a half-written set.

    Writers take a spin lock among themselves and bump a sequence number to odd while they write and
    to even when done. The audio thread copies the values and accepts them only when the sequence
    was even and unchanged across the copy; otherwise it keeps what it has and looks again at its
    next collect.
*/
template <size_t N>
class CoefficientMailbox
{
public:
    CoefficientMailbox() noexcept
    {
        for (auto& v : values)
            v.store (0.0f, std::memory_order_relaxed);
    }

    /** Any thread but the audio thread. */
    void post (const std::array<float, N>& newValues) noexcept
    {
        const juce::SpinLock::ScopedLockType writerLock (writers);
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);

        // Each value's release keeps the odd sequence before it (a fence would do the same, but
        // ThreadSanitizer does not follow fences).
        for (size_t i = 0; i < N; ++i)
            values[i].store (newValues[i], std::memory_order_release);

        sequence.store (s + 2, std::memory_order_release);
    }

    /** Audio thread: copies a set posted since the last successful collect into out. Never waits;
        returns false when there is nothing new or a writer is busy. */
    bool collect (std::array<float, N>& out) noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if ((before & 1u) != 0 || before == lastCollected)
            return false;

        // Each value's acquire keeps the second look at the sequence after it.
        for (size_t i = 0; i < N; ++i)
            out[i] = values[i].load (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            return false;

        lastCollected = before;
        return true;
    }

private:
    juce::SpinLock writers;
    std::atomic<uint32_t> sequence { 0 };
    std::array<std::atomic<float>, N> values;
    uint32_t lastCollected = 0; // audio thread only
};
