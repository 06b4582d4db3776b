#pragma once

#include "Scene.h"

#include <array>
#include <atomic>
#include <cstddef>

/**
    Hands a scene bank from the message thread to the audio thread whole, without a lock: three
    copies, one the writer fills, one the reader plays, and one in between that they swap through a
    single atomic index. A block never sees half of an edit, and neither side ever waits.

    publish() on one writer thread at a time (the message thread); acquire() on the audio thread.
*/
class SceneExchange
{
public:
    /** Message thread: the bank the audio thread plays from its next acquire(). */
    void publish (const SceneBank& bank) noexcept
    {
        banks[(std::size_t) back] = bank;

        // The filled copy goes in between, marked new; the writer takes whichever was there.
        const auto previous = middle.exchange (back | fresh, std::memory_order_acq_rel);
        back = previous & indexMask;
    }

    /** Audio thread: the latest bank published, or the one before when none is new. The reference
        holds until the next acquire(). */
    const SceneBank& acquire() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & fresh) != 0)
        {
            const auto previous = middle.exchange (front, std::memory_order_acq_rel);
            front = previous & indexMask;
        }

        return banks[(std::size_t) front];
    }

private:
    static constexpr int fresh = 4;
    static constexpr int indexMask = 3;

    std::array<SceneBank, 3> banks{};
    int back = 0;               // writer's copy (message thread)
    std::atomic<int> middle{1}; // copy in between, with fresh set when published and not yet taken
    int front = 2;              // reader's copy (audio thread)
};
