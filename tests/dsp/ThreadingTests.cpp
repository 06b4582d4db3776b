/*
 * Runs the processor's block callback on a second thread while the test thread changes parameters
 * and shared state. Both tests prepare the processor before the thread starts, raise an atomic
 * flag when the writes are finished, and join before their locals go away. The first concentrates
 * on coefficient hand-over with noise as input, the second on the fields shared with an editor.
 */
#include "ProcessorFixture.h"

#include <thread>

namespace
{
using ThreadingTest = ProcessorFixture;
}

// One thread writes filter slots (each refresh hands coefficients to the audio thread) while
// another processes blocks. Under ThreadSanitizer this proves the hand-over has no data race; in
// every build the output stays finite.
TEST_F (ThreadingTest, CoefficientRefreshesWhileBlocksRun)
{
    prepare (48000.0, 256);
    processor->setSlotValue (33, 1.0f);
    std::atomic<bool> done { false };

    std::thread audio ([this, &done]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           juce::Random noise (1);
                           int blocks = 0;

                           // The minimum of 200 blocks keeps the check meaningful even if the
                           // writer finishes early.
                           while (! done.load() || blocks < 200)
                           {
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < 256; ++i)
                                       buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

                               juce::MidiBuffer midi;
                               processor->processBlock (buffer, midi);
                               // A failed ASSERT returns from this lambda only, which ends the
                               // audio loop; the writer still finishes and the join still
                               // succeeds.
                               ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
                               ++blocks;
                           }
                       });

    juce::Random values (2);

    for (int n = 0; n < 20000; ++n)
    {
        const int slots[] = { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16 };
        const auto slot = slots[n % 11];
        // Slots 4 to 7 and 12 get 20 to 20000, slot 13 gets 0.1 to 10, and 8 to 11 and 16 get 0 to
        // 1. For example, n = 8 picks slot 12.
        const auto value = slot <= 7 || slot == 12 ? 20.0f + values.nextFloat() * 19980.0f
                           : slot == 13            ? 0.1f + values.nextFloat() * 9.9f
                                                   : values.nextFloat();
        processor->setSlotValue (slot, value);
    }

    done = true;
    // The thread uses the flag and the processor by reference, so it must end before either is
    // destroyed.
    audio.join();
}

TEST_F (ThreadingTest, EditorSideWritesWhileBlocksRun)
{
    prepare (44100.0, 128);
    std::atomic<bool> done { false };

    std::thread audio ([this, &done]
                       {
                           juce::AudioBuffer<float> buffer (2, 128);
                           buffer.clear();

                           while (! done.load())
                           {
                               juce::MidiBuffer midi;
                               // The buffer is cleared only once, so each block's output is the
                               // next block's input. Nothing is asserted about it: the test is
                               // about the concurrent access itself.
                               processor->processBlock (buffer, midi);
                           }
                       });

    for (int n = 0; n < 5000; ++n)
    {
        processor->triggerRequested = true;
        processor->holdActive = (n % 3) == 0;
        // Runs through -1 to 4, so a negative division is covered too.
        processor->syncDivision = n % 6 - 1;
        processor->setSlotValue (n % 36, (float) (n % 7) * 0.1f);
        // Reads and clears the flag in one atomic step, so a set by the audio thread cannot be
        // lost between a read and a write.
        juce::ignoreUnused (processor->spectrumReady.exchange (false));
        float sum = 0.0f;
        // Relaxed loads are enough because the elements are read one by one and no order between
        // them is expected.
        for (auto& s : processor->scopeBuffer)
            sum += s.load (std::memory_order_relaxed);
        juce::ignoreUnused (sum);
    }

    done = true;
    audio.join();
}
