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

                           while (! done.load() || blocks < 200)
                           {
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < 256; ++i)
                                       buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

                               juce::MidiBuffer midi;
                               processor->processBlock (buffer, midi);
                               ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
                               ++blocks;
                           }
                       });

    juce::Random values (2);

    for (int n = 0; n < 20000; ++n)
    {
        const int slots[] = { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16 };
        const auto slot = slots[n % 11];
        const auto value = slot <= 7 || slot == 12 ? 20.0f + values.nextFloat() * 19980.0f
                           : slot == 13            ? 0.1f + values.nextFloat() * 9.9f
                                                   : values.nextFloat();
        processor->setSlotValue (slot, value);
    }

    done = true;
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
                               processor->processBlock (buffer, midi);
                           }
                       });

    for (int n = 0; n < 5000; ++n)
    {
        processor->triggerRequested = true;
        processor->holdActive = (n % 3) == 0;
        processor->syncDivision = n % 6 - 1;
        processor->setSlotValue (n % 36, (float) (n % 7) * 0.1f);
        // A display comes and goes, as the window opens and closes.
        processor->spectrumViewers = n % 100 < 50 ? 1 : 0;
        juce::ignoreUnused (processor->spectrumReady.exchange (false));
        float sum = 0.0f;
        for (auto& s : processor->scopeBuffer)
            sum += s.load (std::memory_order_relaxed);
        juce::ignoreUnused (sum);
    }

    done = true;
    audio.join();
}

// One thread loads sample files of different lengths, channel counts and rates again and again
// while another processes blocks. Under ThreadSanitizer this proves that the block reads the
// sample's size and rate only under the lock that the loader swaps them under.
TEST_F (ThreadingTest, SampleLoadsWhileBlocksRun)
{
    prepare (48000.0, 128);
    const juce::TemporaryFile folderHolder ("kelvane-threading");
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());

    juce::WavAudioFormat wav;
    std::vector<juce::File> files;

    for (int k = 0; k < 4; ++k)
    {
        const auto file = folder.getChildFile ("s" + juce::String (k) + ".wav");
        auto stream = file.createOutputStream();
        const auto channels = 1 + k % 2;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), 22050.0 * (k + 1), (unsigned) channels, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> b (channels, 100 + 700 * k);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 0.1f * (float) (k + 1));
        writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        files.push_back (file);
    }

    std::atomic<bool> done { false };

    std::thread audio ([this, &done]
                       {
                           juce::AudioBuffer<float> buffer (2, 128);

                           while (! done.load())
                           {
                               buffer.clear();
                               juce::MidiBuffer midi;
                               processor->processBlock (buffer, midi);
                               ASSERT_LE (buffer.getMagnitude (0, 128), 0.41f);
                           }
                       });

    for (int n = 0; n < 400; ++n)
        EXPECT_EQ (processor->loadSampleFile (files[(size_t) n % files.size()]), juce::String());

    done = true;
    audio.join();
    folder.deleteRecursively();
}
