/*
 * Feeds noise blocks to the processor on a second thread while the test thread ticks timers, turns
 * knobs, drags the pad and clicks buttons. Both threads work on the same processor, and only the
 * test thread touches the editor. After the second thread has been joined, one more block and tick
 * let the test compare knobs, slots and host parameters without a concurrent writer.
 */
#include "EditorFixture.h"

#include <thread>

using EditorThreadingTest = EditorFixture;

// The editor's timer, displays and handlers run here (the message thread) while another thread
// processes blocks. Under ThreadSanitizer this shows that everything the two share is race-free.
TEST_F (EditorThreadingTest, EditorWorksWhileBlocksRun)
{
    // Has to come before the thread starts, so that preparing never overlaps a running block.
    processor->prepareToPlay (48000.0, 128);
    std::atomic<bool> done{false};

    std::atomic<int> blocks{0}, nonFiniteBlocks{0};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::Random noise (9);

            // Keeps going until the editor loop is over and 100 blocks are done. If that loop ends
            // after 60 blocks, the thread runs 40 more, so the count checked below doesn't depend
            // on scheduling.
            while (! done.load() || blocks.load() < 100)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 128; ++i)
                        buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);

                if (! std::isfinite (buffer.getMagnitude (0, 128)))
                    ++nonFiniteBlocks;

                ++blocks;
            }
        });

    juce::Random values (4);
    auto& e = *editor;

    for (int n = 0; n < 400; ++n)
    {
        e.timerCallback();
        e.spectrumAnalyzer->timerCallback();
        e.oscilloscope->timerCallback();

        e.amountKnob->setValue (values.nextFloat());
        e.cutoffKnob->setValue (20.0f + 19980.0f * values.nextFloat());
        e.bandFreqKnobs[(size_t) (n % 4)]->setValue (20.0f + 19980.0f * values.nextFloat());
        e.bandWidthKnobs[(size_t) (n % 4)]->setValue (values.nextFloat());
        e.filterModeKnob->setValue (values.nextFloat());
        e.xyPad->mouseDrag (mouseAt (*e.xyPad, values.nextFloat() * 330.0f, values.nextFloat() * 276.0f));
        click (*e.modeButtons[(size_t) (n % 6)]);

        if (n % 50 == 0)
        {
            click (*e.freezeButton);
            click (*e.filterButton);
            e.randomize();
            e.tempoSyncBar->mouseDown (mouseAt (*e.tempoSyncBar, values.nextFloat() * 80.0f, 7.0f));
        }

        if (n % 100 == 0)
            juce::ignoreUnused (renderComponent (e, 0.5f));
    }

    done = true;
    // The lambda captures locals by reference, so the thread must end before they go out of scope.
    audio.join();

    EXPECT_GE (blocks.load(), 100);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);

    // Once the blocks stop, the next tick shows what the processor holds, and the last knob writes
    // reached the host parameters.
    const auto cutoff = processor->getSlotValue (Slot::cutoff);
    processOneBlock();
    e.timerCallback();
    EXPECT_FLOAT_EQ (e.amountKnob->getValue(), processor->getSlotValue (Slot::amount));
    EXPECT_FLOAT_EQ (e.cutoffKnob->getValue(), processor->getSlotValue (Slot::cutoff));
    EXPECT_NEAR (plainValue ("mfreq"), cutoff, 0.006f);
    EXPECT_EQ (e.filterButton->getToggleState(), processor->getSlotValue (Slot::filterOn) > 0.5f);
}
