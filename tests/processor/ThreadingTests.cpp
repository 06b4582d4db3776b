#include "ProcessorFixture.h"
#include "Sanitizers.h"

#include <chrono>
#include <thread>

namespace
{
using ThreadingTest = ProcessorFixture;

/** A saved state whose slots hold these texts, as a host or a hand-edited file might give them. */
juce::MemoryBlock stateBlob (const std::function<juce::String (int)>& slotText)
{
    juce::XmlElement state ("VantorState");

    for (int slot = 0; slot < numSlots; ++slot)
        state.setAttribute ("p" + juce::String (slot), slotText (slot));

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

void restore (VantorProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}
} // namespace

// One thread writes filter slots (each refresh hands coefficients to the audio thread) while
// another processes blocks. Under ThreadSanitizer this proves the hand-over has no data race; in
// every build the output stays finite.
TEST_F (ThreadingTest, CoefficientRefreshesWhileBlocksRun)
{
    prepare (48000.0, 256);
    processor->setSlotValue (33, 1.0f);
    std::atomic<bool> done{false};

    std::thread audio (
        [this, &done]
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
        const int slots[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};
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
    std::atomic<bool> done{false};

    std::atomic<int> blocks{0}, nonFiniteBlocks{0};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::Random noise (5);

            while (! done.load() || blocks.load() < 100)
            {
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (0, i, noise.nextFloat() - 0.5f);

                buffer.copyFrom (1, 0, buffer, 0, 0, 128);
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);

                if (! std::isfinite (buffer.getMagnitude (0, 128)))
                    ++nonFiniteBlocks;

                ++blocks;
            }
        });

    auto scopeSum = 0.0f;

    for (int n = 0; n < 5000; ++n)
    {
        processor->triggerRequested = true;
        processor->holdActive = (n % 3) == 0;
        processor->syncDivision = n % 6 - 1;
        processor->setSlotValue (n % 36, (float) (n % 7) * 0.1f);
        // A display comes and goes, as the window opens and closes.
        processor->spectrumViewers = n % 100 < 50 ? 1 : 0;

        juce::ignoreUnused (processor->spectrumReady.exchange (false));

        for (auto& s : processor->scopeBuffer)
            scopeSum += std::abs (s.load (std::memory_order_relaxed));
    }

    done = true;
    audio.join();

    EXPECT_GE (blocks.load(), 100);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_TRUE (std::isfinite (scopeSum));

    // What the editor side wrote last holds once the audio thread has caught up: the request is
    // taken by the next block, the bound slots settle to their parameters, and a slot without one
    // keeps the value written to it.
    processor->syncDivision = -1;
    juce::AudioBuffer<float> buffer (2, 1024);
    buffer.clear();
    processBlock (buffer);
    processBlock (buffer);
    EXPECT_FALSE (processor->triggerRequested.load());
    EXPECT_FALSE (processor->holdActive.load());                    // n = 4999
    EXPECT_FLOAT_EQ (processor->getSlotValue (31), 0.1f);           // n = 4999: slot 31, 0.1
    EXPECT_FLOAT_EQ (processor->getSlotValue (Slot::amount), 0.5f); // n = 4968: slot 0, 0.5
    EXPECT_FLOAT_EQ (plainValue ("amount"), 0.5f);
    // With a display there, the next 1024 samples make a frame.
    processor->spectrumViewers = 1;
    juce::ignoreUnused (processor->spectrumReady.exchange (false));
    processBlock (buffer);
    EXPECT_TRUE (processor->spectrumReady.load());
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

    std::atomic<bool> done{false};

    std::thread audio (
        [this, &done]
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

// One thread restores states with absurd values in every slot, and writes the same values
// slot by slot, while another processes blocks with every stage reachable. However the writes
// interleave with a block, its output stays finite and it takes no longer than an ordinary block
// would on a loaded machine.
TEST_F (ThreadingTest, ExtremeValuesWrittenWhileBlocksRunNeverReachTheChain)
{
    prepare (48000.0, 256);
    const juce::String texts[] = {"1e10", "-1e30", "nan", "inf", "-inf", "3.4e38", "1e-30", "0", "1"};
    const float values[] = {
        1e10f,   -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        3.4e38f, -1e10f};
    std::vector<juce::MemoryBlock> blobs;

    for (const auto& text : texts)
        blobs.push_back (stateBlob ([&text] (int) { return text; }));

    // Mixed states: each slot takes a different one of the texts.
    for (int shift = 1; shift < 4; ++shift)
        blobs.push_back (stateBlob ([&texts, shift] (int slot)
                                    { return texts[(size_t) (slot * shift) % std::size (texts)]; }));

    constexpr int blocks = 10000;
    const auto limit = std::chrono::milliseconds (KELVANE_UNDER_SANITIZER ? 500 : 50);
    std::atomic<bool> done{false};
    std::atomic<int> nonFiniteBlocks{0}, slowBlocks{0};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::Random noise (3);

            for (int n = 0; n < blocks; ++n)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

                auto midi = n % 7 == 0 ? noteOn() : juce::MidiBuffer();
                const auto start = std::chrono::steady_clock::now();
                processor->processBlock (buffer, midi);

                if (std::chrono::steady_clock::now() - start > limit)
                    ++slowBlocks;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                        {
                            ++nonFiniteBlocks;
                            ch = 2;
                            break;
                        }
            }

            done = true;
        });

    int writes = 0;

    for (; ! done.load(); ++writes)
    {
        restore (*processor, blobs[(size_t) writes % blobs.size()]);

        for (int slot = 0; slot < numSlots; ++slot)
            processor->setSlotValue (slot, values[(size_t) (slot + writes) % std::size (values)]);
    }

    audio.join();
    EXPECT_GT (writes, 0);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_EQ (slowBlocks.load(), 0);
}

// Two states that differ in every slot, restored in turn while blocks run: each block plays all
// of one of them, never part of each.
TEST_F (ThreadingTest, EveryBlockPlaysOneWholeRestoredState)
{
    // The values on the parameters' grids, so that each state is exactly what its block plays.
    const auto valueIn = [] (int slot, float where)
    {
        for (const auto& info : parameterTable)
        {
            if (info.slot != slot)
                continue;

            if (info.kind == ParameterKind::integer)
                return where < 0.5f ? 1.0f : 4.0f;

            if (info.kind == ParameterKind::toggle)
                return where < 0.5f ? 0.0f : 1.0f;

            return info.minValue + std::round ((info.maxValue - info.minValue) * where * 100.0f) / 100.0f;
        }

        return slot == 31 ? 60.0f + where : where < 0.5f ? 0.0f : 1.0f;
    };

    std::array<juce::MemoryBlock, 2> blobs;
    std::array<std::array<float, numSlots>, 2> played;

    for (size_t k = 0; k < 2; ++k)
    {
        const auto where = k == 0 ? 0.25f : 0.75f;
        blobs[k] =
            stateBlob ([&valueIn, where] (int slot) { return juce::String (valueIn (slot, where), 9); });

        const auto alone = std::make_unique<VantorProcessor>(); // larger than a Windows thread's stack
        alone->prepareToPlay (44100.0, 64);
        restore (*alone, blobs[k]);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        alone->processBlock (buffer, midi);
        played[k] = alone->getBlockSlots();
    }

    for (size_t slot = 0; slot < (size_t) numSlots; ++slot)
        ASSERT_NE (played[0][slot], played[1][slot]) << slot;

    prepare (44100.0, 64);
    restore (*processor, blobs[1]);
    std::atomic<bool> done{false};
    std::atomic<int> mixedBlocks{0}, blocksOfEach[2]{{0}, {0}};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);

            for (int n = 0; n < 20000; ++n)
            {
                buffer.clear();
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
                const auto& slots = processor->getBlockSlots();

                if (slots == played[0])
                    ++blocksOfEach[0];
                else if (slots == played[1])
                    ++blocksOfEach[1];
                else
                    ++mixedBlocks;
            }

            done = true;
        });

    for (size_t n = 0; ! done.load(); ++n)
        restore (*processor, blobs[n % 2]);

    audio.join();
    EXPECT_EQ (mixedBlocks.load(), 0);
    EXPECT_GT (blocksOfEach[0].load() + blocksOfEach[1].load(), 0);
}
