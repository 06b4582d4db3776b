/*
 * Runs processBlock between the start and stop of an allocation counter and requires a total of
 * zero, over changing settings, MIDI, block shapes and sample rates. Parameter changes, noise and
 * MIDI events are prepared before the counter starts, so their own allocations do not count. The
 * remaining tests make known allocations and require the counter to notice them, since a blind
 * counter would also report zero.
 */
#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#if ! defined(_WIN32)
#include <malloc.h>
#endif

namespace
{
using RealTimeSafetyTest = ProcessorFixture;
}

TEST_F (RealTimeSafetyTest, ProcessBlockNeverAllocates)
{
    // A looped sample, so the sample path runs as well.
    const auto file = juce::File::createTempFile (".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (2, 3000);

        for (int i = 0; i < 3000; ++i)
            b.setSample (0, i, 0.2f * std::sin ((float) i * 0.05f)), b.setSample (1, i, 0.1f);

        writer->writeFromAudioSampleBuffer (b, 0, 3000);
    }

    processor->setRandomSeed (1);
    // A 48 kHz file processed at 44.1 kHz advances about 1.088 frames per output sample, so
    // positions fall between frames. The 3000 frames last about 2756 samples, so the loop point
    // comes round every five or six full blocks.
    prepare (44100.0, 512);
    ASSERT_TRUE (processor->loadSampleFile (file).isEmpty());
    // The load has already decoded the audio into the processor's own buffer, so the file is no
    // longer needed.
    file.deleteFile();

    // The processor keeps only a pointer to this local object, so it is reset to null before the
    // test ends.
    FixedTempoPlayHead playHead (128.0);
    processor->setPlayHead (&playHead);

    // Every stage on.
    setParameter ("amount", 0.8f);
    setParameter ("crush", 0.4f);
    setParameter ("pitch", 5.0f);
    setParameter ("mdepth", 0.6f);
    setParameter ("menv", 0.7f);
    setParameter ("swid1", 0.9f);
    setParameter ("swid3", 0.1f);
    setParameter ("gmix", 0.5f);
    setParameter ("gpitch", 7.0f);
    setParameter ("pan", 0.3f);
    setParameter ("pandep", 0.5f);
    setParameter ("panrate", 3.0f);
    setParameter ("drywet", 0.7f);
    processor->setSlotValue (33, 1.0f);
    processor->setSlotValue (34, 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    // One channel and fewer frames than the 512 prepared for, so the block shape changes during
    // the run.
    juce::AudioBuffer<float> mono (1, 333);
    std::size_t allocations = 0;
    juce::Random noise (3);

    for (int block = 0; block < 4000; ++block)
    {
        // Message-thread-side changes between blocks: modes, switches, hold, sync, filter types.
        if (block % 250 == 0)
        {
            // There are 16 steps of 250 blocks. The cycles differ in length (six modes, freeze on
            // one step in four, reverse changing every second step, hold one step in three), so
            // the switches meet in varied combinations.
            setParameter ("mode", (float) ((block / 250) % 6));
            setParameter ("freeze", (block / 250) % 4 == 1 ? 1.0f : 0.0f);
            setParameter ("reverse", (block / 500) % 2 == 1 ? 1.0f : 0.0f);
            setParameter ("mtype", (float) ((block / 250) % 3) * 0.4f);
            processor->holdActive = (block / 250) % 3 == 0;
            // Runs from -1 to 4.
            processor->syncDivision = (block / 250) % 6 - 1;
            processor->setSlotValue (4, 100.0f + (float) block);
            processor->setSlotValue (12, 300.0f + (float) block);
        }

        juce::MidiBuffer midi;

        // The two MIDI intervals are coprime, so notes and controllers mostly arrive in separate
        // blocks and coincide only at blocks 0, 1961 and 3922.
        if (block % 37 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);

        if (block % 53 == 0)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (3, 7, 90), 1);
            midi.addEvent (juce::MidiMessage::controllerEvent (4, 74, 120), 2);
            // With its start and end bytes this message is 20 bytes long, too big for the storage
            // inside a juce::MidiMessage, so building one from it during the block would allocate.
            const juce::uint8 sysex[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
            midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 3);
        }

        // processBlock works in place, so the buffer holds the previous output and needs fresh
        // input.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, noise.nextFloat() * 0.5f - 0.25f);

        auto& target = block % 11 == 5 ? mono : buffer;

        AllocationCounter::start();
        processor->processBlock (target, midi);
        allocations += AllocationCounter::stop();
    }

    processor->setPlayHead (nullptr);
    EXPECT_EQ (allocations, 0u);
    // Block 3999 leaves 6 modulo 11, so the last block went through this buffer and not the mono
    // one.
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
}

// The grain delay's lines come from the constructor and from prepareToPlay: blocks of a processor
// never prepared, or prepared again at another rate, allocate nothing either.
TEST_F (RealTimeSafetyTest, BlocksAllocateNothingUnpreparedOrAfterARateChange)
{
    // Each inner list is the sequence of prepare calls made on a new processor; the empty one
    // means none at all.
    const std::vector<std::vector<double>> preparations{{}, {44100.0, 192000.0}, {192000.0, 48000.0}};

    for (const auto& rates : preparations)
    {
        SCOPED_TRACE (rates.size());
        processor = std::make_unique<VantorProcessor>();

        for (const auto rate : rates)
            prepare (rate, 512);

        // These are set after the last prepare call, so the memory already reserved has to suffice
        // for them.
        setParameter ("gmix", 1.0f);
        setParameter ("gtime", 1000.0f);
        setParameter ("gspray", 1.0f);
        setParameter ("gpitch", -12.0f);
        setParameter ("crush", 0.4f);
        setParameter ("pitch", 5.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random noise (4);
        std::size_t allocations = 0;

        for (int block = 0; block < 1200; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, noise.nextFloat() - 0.5f);

            juce::MidiBuffer midi;
            AllocationCounter::start();
            processor->processBlock (buffer, midi);
            allocations += AllocationCounter::stop();
        }

        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
        // Silence would pass both checks above, so some signal must come through.
        EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);
    }
}

namespace
{
// Volatile sinks keep the compiler from eliding the allocations below.
int* volatile intSink = nullptr;
float* volatile floatSink = nullptr;
} // namespace

TEST_F (RealTimeSafetyTest, TheCounterSeesAllocations)
{
    AllocationCounter::start();
    intSink = new int (3);
    delete intSink;
    std::vector<float> v (100);
    floatSink = v.data();
    const auto n = AllocationCounter::stop();
    // One for the int and one for the vector's storage; a standard library may add allocations of
    // its own, so this is a lower bound.
    EXPECT_GE (n, 2u);

    if (AllocationCounter::countsMalloc())
    {
        AllocationCounter::start();
        // Through a volatile pointer, so the compiler cannot drop the unused allocation.
        void* (*volatile allocateRaw) (std::size_t) = std::malloc;
        void* raw = allocateRaw (64);
        EXPECT_GE (AllocationCounter::stop(), 1u);
        std::free (raw);
    }
}

#if ! defined(_WIN32)
// The aligned forms, which FFTW's and SIMD code's allocators use instead of malloc.
TEST_F (RealTimeSafetyTest, TheCounterSeesAlignedAllocations)
{
    if (! AllocationCounter::countsMalloc())
        GTEST_SKIP() << "the sanitizer's runtime owns the heap";

    struct Case
    {
        const char* name;
        void* (*allocate)();
    };

    // The lambdas capture nothing, so they convert to plain function pointers. Each calls through
    // a volatile pointer so that the compiler cannot remove the allocation.
    static const Case cases[] = {
        {"memalign",
         []
         {
             void* (*volatile f) (std::size_t, std::size_t) = memalign;
             return f (64, 256);
         }},
        {"aligned_alloc",
         []
         {
             void* (*volatile f) (std::size_t, std::size_t) = aligned_alloc;
             // aligned_alloc takes the alignment first, and 256 is a multiple of 64, as the C11
             // standard asked of the size.
             return f (64, 256);
         }},
        {"posix_memalign",
         []
         {
             int (*volatile f) (void**, std::size_t, std::size_t) = posix_memalign;
             void* p = nullptr;
             // posix_memalign returns an error code and hands the memory back through its
             // argument, so the result is turned into a pointer or null like the others.
             return f (&p, 64, 256) == 0 ? p : nullptr;
         }},
        {"valloc",
         []
         {
             void* (*volatile f) (std::size_t) = valloc;
             return f (256);
         }},
    };

    for (const auto& c : cases)
    {
        AllocationCounter::start();
        void* p = c.allocate();
        EXPECT_GE (AllocationCounter::stop(), 1u) << c.name;
        EXPECT_NE (p, nullptr) << c.name;
        std::free (p);
    }
}
#endif
