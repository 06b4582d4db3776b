/*
 * Runs a processor block by block and checks what a block does with controllers, notes, host tempo
 * and parameters, then with pan, dry/wet blend, gain and extra channels, and what it leaves in the
 * scope and spectrum buffers for a display. Most tests prepare the processor, set parameters,
 * render a generated signal and compare samples with figures worked out by hand. Processor state
 * lasts from block to block, so cases that must not affect each other build a new processor, which
 * has to be prepared again before it renders. Tests that compare two renders exactly give both the
 * same random seed.
 */
#include "ProcessorFixture.h"

#include <cstring>

namespace
{
using BlockProcessingTest = ProcessorFixture;

juce::MidiBuffer controller (int number, int value, int channel = 1)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), 0);
    return m;
}

// For tests that look only at slots, flags and tempo. The MIDI is taken by value because
// processBlock needs a buffer it may modify, while callers pass temporaries or nothing.
void processEmpty (VantorProcessor& p, int channels, int samples, juce::MidiBuffer midi = {})
{
    // A new AudioBuffer holds undefined samples, hence the clear.
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    p.processBlock (b, midi);
}
} // namespace

TEST_F (BlockProcessingTest, DefaultSettingsPassTheSignalThrough)
{
    prepare();
    const auto in = stereoPair (440.0f, 660.0f, 0.5f, sampleRate);
    const auto out = render (in, 8192);

    // Sample i is compared with input sample i, so a delay on the default path would fail as well
    // as a change of level.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8192; ++i)
            ASSERT_NEAR (out.getSample (ch, i), in (ch, i), 1e-5f) << ch << " " << i;
}

TEST_F (BlockProcessingTest, MidiControllersActForOneBlockOnly)
{
    prepare();

    struct Case
    {
        int number, value, slot;
        float expected;
    };

    // Controller 74 covers 0.1 to 10 exponentially, as 0.1 × 100^(value / 127): value 64 gives
    // about 1.02, where a linear scale would give about 5.
    const Case cases[] = {
        {1, 127, 0, 1.0f},
        {1, 0, 0, 0.0f},
        {7, 0, 19, 0.0f},
        {7, 127, 19, 1.0f},
        {74, 0, 1, 0.1f},
        {74, 127, 1, 10.0f},
        {74, 64, 1, 0.1f * std::pow (100.0f, 64.0f / 127.0f)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);

        // The first and last MIDI channels: controllers act whatever their channel.
        for (const int channel : {1, 16})
        {
            processEmpty (*processor, 2, 32, controller (c.number, c.value, channel));
            EXPECT_NEAR (processor->getSlotValue (c.slot), c.expected, 1e-5f);
            // A block without the controller brings the initial value back, so the controller
            // overrides the slot for its block and does not store a new setting.
            processEmpty (*processor, 2, 32);
            EXPECT_FLOAT_EQ (processor->getSlotValue (c.slot), initialSlotValues[(size_t) c.slot]);
        }
    }

    // Other controllers are ignored.
    processEmpty (*processor, 2, 32, controller (2, 127));
    for (int slot = 0; slot < 36; ++slot)
        EXPECT_FLOAT_EQ (processor->getSlotValue (slot), initialSlotValues[(size_t) slot]);
}

TEST_F (BlockProcessingTest, MidiPassesThroughUnchanged)
{
    prepare();
    juce::MidiBuffer midi = noteOn (3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 10), 5);
    // processBlock gets the buffer by reference, so a copy is needed to compare with. Comparing
    // the raw bytes covers event times as well as messages.
    const auto before = midi;
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    processor->processBlock (b, midi);
    EXPECT_EQ (midi.getNumEvents(), before.getNumEvents());
    EXPECT_TRUE (std::equal (midi.data.begin(), midi.data.end(), before.data.begin(), before.data.end()));
}

TEST_F (BlockProcessingTest, NoteOnStartsOneGlitchEventAndConsumesTheTrigger)
{
    // A stutter event replays a slice of the (silent) history, so the sine drops out.
    prepare();
    const auto in = sine (440.0f, 0.5f, sampleRate);
    auto out = render (in, 2048, 512, 2,
                       [] (int block, juce::MidiBuffer& m)
                       {
                           if (block == 2)
                               m = noteOn (100);
                       });
    // A sine of amplitude 0.5 has an RMS of about 0.354, so 0.3 tells it from a dropout.
    EXPECT_GT (rms (out, 0, 0, 1024), 0.3f);
    // Block 2 covers samples 1024 to 1535 and is silent from its first sample: the event starts
    // with the block.
    EXPECT_LT (rms (out, 0, 1024, 512), 1e-6f);
    EXPECT_FALSE (processor->triggerRequested.load());

    // Velocity 0 is a note-off.
    processor = std::make_unique<VantorProcessor>();
    prepare();
    out = render (in, 2048, 512, 2,
                  [] (int block, juce::MidiBuffer& m)
                  {
                      if (block == 2)
                          m = noteOn (0, 1, 60, 0);
                  });
    // The same stretch that fell silent above now keeps the sine.
    EXPECT_GT (rms (out, 0, 1024, 512), 0.3f);
}

TEST_F (BlockProcessingTest, SeveralNoteOnsInOneBlockStartOneEvent)
{
    // Each render gets a new processor with the same seed, so both draw the same random numbers as
    // long as they start the same number of events.
    auto renderWith = [this] (int notes)
    {
        processor = std::make_unique<VantorProcessor>();
        processor->setRandomSeed (7);
        prepare();
        setParameter ("mode", 5); // scatter draws on every sample, so an extra start would show
        setParameter ("amount", 1.0f);
        return render (sine (300.0f, 0.5f, sampleRate), 8192, 512, 2,
                       [notes] (int block, juce::MidiBuffer& m)
                       {
                           // Three notes land at samples 0, 7 and 14, on channels 1 to 3.
                           if (block == 1)
                               for (int n = 0; n < notes; ++n)
                                   m.addEvent (juce::MidiMessage::noteOn (1 + n, 60 + n, (juce::uint8) 90),
                                               n * 7);
                       });
    };

    const auto one = renderWith (1);
    const auto three = renderWith (3);

    // Compared exactly, since one extra draw would shift the random sequence from there on.
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (one.getSample (0, i), three.getSample (0, i)) << i;
}

TEST_F (BlockProcessingTest, TempoSync)
{
    prepare();
    // At 120 bpm there are two beats a second. The rates expected below double with each division:
    // 1 Hz for 0, 8 Hz for 3 and 16 Hz for 4.
    FixedTempoPlayHead playHead (120.0);
    processor->setPlayHead (&playHead);

    processor->syncDivision = 3;
    processEmpty (*processor, 2, 64);
    EXPECT_FLOAT_EQ (processor->hostBpm.load(), 120.0f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 8.0f);

    processor->syncDivision = 0;
    processEmpty (*processor, 2, 64);
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 1.0f);

    // Controller 74 overrides the synced rate for its block.
    processEmpty (*processor, 2, 64, controller (74, 127));
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 10.0f);

    // With -1 the sync is off and the rate parameter counts again.
    processor->syncDivision = -1;
    setParameter ("rate", 2.5f);
    processEmpty (*processor, 2, 64);
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 2.5f);

    // A position without tempo keeps the last one.
    playHead.bpm.reset();
    // 16 Hz is division 4 at the earlier 120 bpm, although the play head now reports none.
    processor->syncDivision = 4;
    processEmpty (*processor, 2, 64);
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 16.0f);
    // The play head is a local object and the fixture's processor outlives it, so the pointer has
    // to go before the test returns.
    processor->setPlayHead (nullptr);
}

// No play head is set here, so there is no tempo to keep either: division 2 has no effect and the
// rate parameter stays in force.
TEST_F (BlockProcessingTest, TempoSyncNeedsAReportedTempo)
{
    prepare();
    processor->syncDivision = 2;
    setParameter ("rate", 3.0f);
    processEmpty (*processor, 2, 64);
    EXPECT_FLOAT_EQ (processor->getSlotValue (1), 3.0f);
}

// A host can hand "Sync" any normalised value, NaN and values beyond 0..1 included: the division
// stays one of the table's, or off.
TEST_F (BlockProcessingTest, SyncValuesFromOutsideGiveADivisionOrNone)
{
    prepare();
    auto* sync = parameter ("sync");
    ASSERT_NE (sync, nullptr);

    struct Case
    {
        float normalised;
        int division;
    };

    // NaNs whose payloads the framework's rounding turns into the lowest int and into 2^29.
    const auto nanWithBits = [] (juce::uint32 bits)
    {
        // Copying the bits keeps the NaN's payload, which is what these cases are about.
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    };

    // The six results, -1 to 4, are spread evenly over 0..1: 0.6 × 5 = 3, less one, is division 2,
    // and 0.4 gives 1. A valid value stands before each NaN so that -1 has to come from the NaN
    // and cannot be left over from the case before.
    const Case cases[] = {
        {0.6f, 2}, // 1/8
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {0.6f, 2},
        {nanWithBits (0x7fc00004), -1},
        {0.6f, 2},
        {nanWithBits (0x7fc00001), -1},
        {0.4f, 1},
        {-1.0e30f, -1},
        {1.0e30f, 4},
        {std::numeric_limits<float>::infinity(), 4},
        {-std::numeric_limits<float>::infinity(), -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.normalised);
        sync->setValue (c.normalised);
        processEmpty (*processor, 2, 64);
        EXPECT_EQ (processor->syncDivision.load(), c.division);
    }
}

TEST_F (BlockProcessingTest, PanLaw)
{
    struct Case
    {
        float pan, left, right;
    };

    // The law turns pan into an angle of (pan + 1) × π/4 and scales cosine and sine by √2, so that
    // the centre gives 1 on both sides. For pan -0.5 the angle is π/8, with gains of about 1.307
    // left and 0.541 right.
    const float c45 = std::cos (juce::MathConstants<float>::pi * 0.25f * 0.5f) * 1.4142135f;
    const float s45 = std::sin (juce::MathConstants<float>::pi * 0.25f * 0.5f) * 1.4142135f;
    const Case cases[] = {
        {-1.0f, 1.4142135f, 0.0f},
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, 1.4142135f},
        {-0.5f, c45, s45},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        setParameter ("pan", c.pan);
        // With a constant input, an output sample divided by 0.25 is the channel's gain.
        const auto out = render ([] (int, int) { return 0.25f; }, 256);
        EXPECT_NEAR (out.getSample (0, 200), 0.25f * c.left, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 200), 0.25f * c.right, 1e-6f);
    }
}

TEST_F (BlockProcessingTest, AutoPanSweepsThePair)
{
    prepare();
    setParameter ("panrate", 2.0f);
    setParameter ("pandep", 1.0f);
    // One second at 2 Hz is two full sweeps, so the left channel reaches both ends: silence, and
    // 0.5 × √2, about 0.707.
    const auto out = render ([] (int, int) { return 0.5f; }, 44100);
    const auto range = out.findMinMax (0, 0, 44100);
    EXPECT_NEAR (range.getStart(), 0.0f, 1e-3f);
    EXPECT_NEAR (range.getEnd(), 0.5f * 1.4142135f, 1e-3f);
    // A quarter of a cycle in (phase 0.25 at 2 Hz = 5512 samples) the pair is hard right.
    EXPECT_NEAR (out.getSample (0, 5512), 0.0f, 1e-3f);
}

TEST_F (BlockProcessingTest, DryWetBlend)
{
    // The expected columns are gains on the input, which is the same on both channels.
    struct Case
    {
        float dryWet, left, right;
    };

    // Hard left pan as the processing: processed L = dry × √2, processed R = 0.
    const Case cases[] = {
        {1.0f, 1.4142135f, 0.0f},
        {0.999f, 1.4142135f, 0.0f},
        {0.5f, 0.5f + 0.5f * 1.4142135f, 0.5f},
        {0.0f, 1.0f, 1.0f},
    };

    // At 0.5 the left is half dry plus half processed, 0.5 + 0.707 = 1.207, and the right is the
    // dry half alone. The 0.999 case expects the fully wet result: a plain blend would leave 0.001
    // × 0.2 = 0.0002 on the right, far over the tolerance of 1e-6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dryWet);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        setParameter ("pan", -1.0f);
        setParameter ("drywet", c.dryWet);
        const auto out = render ([] (int, int) { return 0.2f; }, 128);
        EXPECT_NEAR (out.getSample (0, 100), 0.2f * c.left, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 100), 0.2f * c.right, 1e-6f);
    }
}

TEST_F (BlockProcessingTest, OutputGainEnds)
{
    // The factor is 10^(dB / 20). The small input keeps even the +40 dB case at 0.1, well below
    // full scale.
    for (const auto& [db, factor] :
         {std::pair{-40.0f, 0.01f}, std::pair{40.0f, 100.0f}, std::pair{0.0f, 1.0f}})
    {
        SCOPED_TRACE (db);
        processor = std::make_unique<VantorProcessor>();
        prepare();
        setParameter ("gain", db);
        const auto out = render ([] (int, int) { return 0.001f; }, 64);
        // The tolerance grows with the factor, which makes it a relative one: the same 1e-5 would
        // be too loose at 0.01 and too strict at 100.
        EXPECT_NEAR (out.getSample (0, 10) / 0.001f, factor, factor * 1e-5f);
        EXPECT_NEAR (out.getSample (1, 10) / 0.001f, factor, factor * 1e-5f);
    }
}

TEST_F (BlockProcessingTest, ChannelsBeyondTwoAreSilenced)
{
    prepare();
    // Each channel gets its own non-zero level, so the zeros on channels 2 and 3 cannot come from
    // a silent input, and a swap of the first two would show.
    const auto out = render ([] (int ch, int) { return 0.1f * (float) (ch + 1); }, 512, 512, 4);
    EXPECT_NEAR (out.getSample (0, 100), 0.1f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 100), 0.2f, 1e-6f);
    EXPECT_EQ (out.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_EQ (out.getMagnitude (3, 0, 512), 0.0f);
}

TEST_F (BlockProcessingTest, OneChannelBlocks)
{
    prepare();
    setParameter ("swid1", 0.0f); // the width stage must not touch a mono block
    setParameter ("pan", 1.0f);   // hard right silences the left (and only) channel
    auto out = render ([] (int, int) { return 0.3f; }, 512, 128, 1);
    EXPECT_NEAR (out.getSample (0, 300), 0.0f, 1e-6f);

    // The same processor goes on with the pan back at the centre, where the gain is 1, so the
    // input level returns.
    setParameter ("pan", 0.0f);
    out = render ([] (int, int) { return 0.3f; }, 512, 128, 1);
    EXPECT_NEAR (out.getSample (0, 300), 0.3f, 1e-6f);

    // The scope sees (L + R) / 2 of the internal pair, which is the mono signal.
    EXPECT_NEAR (processor->scopeBuffer[0].load(), 0.3f, 1e-6f);
}

TEST_F (BlockProcessingTest, ZeroSampleBlockStillRunsThePrologue)
{
    prepare();
    setParameter ("amount", 0.75f);
    processor->triggerRequested = true;
    juce::MidiBuffer midi = controller (7, 0);
    juce::AudioBuffer<float> empty (2, 0);
    // Without samples the block still takes the trigger, copies the parameter into slot 0 and
    // applies the controller to slot 19, as the three checks below show.
    processor->processBlock (empty, midi);

    EXPECT_FALSE (processor->triggerRequested.load());
    EXPECT_FLOAT_EQ (processor->getSlotValue (0), 0.75f);
    EXPECT_FLOAT_EQ (processor->getSlotValue (19), 0.0f);

    // No channels at all: the prologue runs, nothing is written.
    processor->triggerRequested = true;
    juce::AudioBuffer<float> none (0, 64);
    processor->processBlock (none, midi);
    EXPECT_FALSE (processor->triggerRequested.load());
}

TEST_F (BlockProcessingTest, SpectrumOfSilenceAndOfAFullScaleSine)
{
    prepare();
    processor->spectrumViewers = 1; // as a display would
    // 1024 samples fill exactly one frame. Silence lies below the -80 dB floor, so its levels are
    // exactly 0.
    render (silence(), 1024);
    EXPECT_TRUE (processor->spectrumReady.exchange (false));

    for (int b = 0; b < 512; ++b)
        ASSERT_EQ (processor->spectrumBins[(size_t) b].load(), 0.0f) << b;

    // A sine centred on bin 64 at full scale: Hann-windowed peak of about -12 dB.
    const auto hz = 64.0 * sampleRate / 1024.0;
    // One sample short of a frame, so nothing may be reported yet; the single sample rendered next
    // completes it. That last sample has a window weight of 0, so its value does not matter to the
    // levels.
    render (sine ((float) hz, 1.0f, sampleRate), 1023);
    EXPECT_FALSE (processor->spectrumReady.load());
    render (sine ((float) hz, 1.0f, sampleRate), 1);
    EXPECT_TRUE (processor->spectrumReady.exchange (false));

    const auto peak = processor->spectrumBins[64].load();
    // 511.5 is the sum of the 1024 window weights. A real sine puts half its amplitude in the
    // positive bin, so the level is 511.5 / 2 / 1024, about 0.25 or -12 dB, which the 80 dB scale
    // shows as about 0.85.
    EXPECT_NEAR (peak, (80.0f + 20.0f * std::log10 (511.5f / 2.0f / 1024.0f)) / 80.0f, 0.01f);
    EXPECT_LT (processor->spectrumBins[200].load(), 0.2f);
    // The window spreads a centred sine into the neighbouring bins at half the peak, 6 dB lower:
    // about 0.77 here.
    EXPECT_GT (processor->spectrumBins[63].load(), 0.6f);

    // A long block completes two frames.
    render (silence(), 2048, 2048);
    // The renders so far add up to 2048 samples, a whole number of frames, so both new frames hold
    // nothing but silence and the peak at bin 64 is gone completely.
    EXPECT_TRUE (processor->spectrumReady.load());
    EXPECT_EQ (processor->spectrumBins[64].load(), 0.0f);
}

// The frame's levels are those of the framework's FFT of the Hann-windowed mono output, for a
// broadband signal whose bins span the whole range of levels.
TEST_F (BlockProcessingTest, SpectrumFrameMatchesTheFrameworksTransform)
{
    prepare();
    processor->spectrumViewers = 1; // as a display would
    juce::Random noise (7);
    // Every third sample is loud and the others are 90 times quieter. The generator is called for
    // each channel and sample, so the two channels differ and the mix to mono is tested too.
    const auto out =
        render ([&noise] (int, int i) { return (noise.nextFloat() - 0.5f) * (i % 3 == 0 ? 0.9f : 0.01f); },
                3 * 1024, 512);
    ASSERT_TRUE (processor->spectrumReady.load());

    juce::dsp::FFT reference (VantorProcessor::fftOrder);
    // The transform works in place and needs twice as many floats as the frame has samples.
    std::vector<float> data (2 * 1024, 0.0f);

    for (int j = 0; j < 1024; ++j)
    {
        // Three frames were rendered and the bins hold the last one, which starts at sample 2048.
        const auto mono = (out.getSample (0, 2048 + j) + out.getSample (1, 2048 + j)) * 0.5f;
        data[(size_t) j] =
            mono * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) j / 1023.0f));
    }

    reference.performFrequencyOnlyForwardTransform (data.data(), true);
    auto aboveFloor = 0;

    for (size_t bin = 0; bin < 512; ++bin)
    {
        // The lower limit also catches a bin of exactly 0, whose logarithm is minus infinity.
        const auto db = std::max (20.0f * std::log10 (data[bin] / 1024.0f), -80.0f);
        const auto expected = juce::jlimit (0.0f, 1.0f, (db + 80.0f) / 80.0f);
        EXPECT_NEAR (processor->spectrumBins[bin].load(), expected, 1.0e-5f) << bin;
        aboveFloor += expected > 0.0f ? 1 : 0;
    }

    // If most bins sat at the floor, the loop would do little more than compare 0 with 0.
    EXPECT_GT (aboveFloor, 256);
}

// Without a display no frame is made; a display that appears later is shown, from the next frame
// on, the very frames it would have had with one there all along.
TEST_F (BlockProcessingTest, SpectrumFramesOnlyWhileADisplayExists)
{
    struct Case
    {
        double rate;
        int blockSize, shownFrom; // the sample from which the late processor has a display
    };

    // Block sizes that divide a frame, that do not, and that hold four frames. The display appears
    // at the first block starting at or after shownFrom: samples 5120, 3104 and 12288. At 3104 the
    // fourth frame already has 32 samples, so it matches only if input is collected while no
    // display exists.
    const Case cases[] = {{44100.0, 512, 5000}, {48000.0, 97, 3072}, {96000.0, 4096, 9000}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blockSize);
        // On the heap: a processor is larger than some threads' whole stack.
        const auto alwaysShown = std::make_unique<VantorProcessor>(),
                   shownLate = std::make_unique<VantorProcessor>();
        auto& always = *alwaysShown;
        auto& late = *shownLate;
        // Equal seeds keep any random draws the same, so the two processors can differ only
        // through the display.
        always.setRandomSeed (3);
        late.setRandomSeed (3);
        always.prepareToPlay (c.rate, c.blockSize);
        late.prepareToPlay (c.rate, c.blockSize);
        always.spectrumViewers = 1;

        juce::Random noise (9);
        juce::AudioBuffer<float> a (2, c.blockSize), b (2, c.blockSize);
        juce::MidiBuffer midi;
        auto framesCompared = 0;

        for (int start = 0; start < 64 * 1024; start += c.blockSize)
        {
            if (start >= c.shownFrom)
                late.spectrumViewers = 1;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    a.setSample (ch, i, noise.nextFloat() - 0.5f);

            // Copied before either call, because processBlock overwrites its buffer with the
            // output.
            b.makeCopyOf (a, true);
            always.processBlock (a, midi);
            late.processBlock (b, midi);

            // The frames of the shown processor are dropped here. A flag left set would demand a
            // frame from the late one that it never had to make.
            if (late.spectrumViewers.load() == 0)
            {
                ASSERT_FALSE (late.spectrumReady.load()) << start;
                always.spectrumReady = false;
                continue;
            }

            // In blocks of 4096 several frames are finished within one call and the bins hold the
            // last, so a frame is counted once per block at most.
            if (always.spectrumReady.exchange (false))
            {
                ASSERT_TRUE (late.spectrumReady.exchange (false)) << start;

                // Exact equality: both must have run the same transform on the same samples.
                for (size_t bin = 0; bin < 512; ++bin)
                    ASSERT_EQ (late.spectrumBins[bin].load(), always.spectrumBins[bin].load())
                        << start << " bin " << bin;

                ++framesCompared;
            }
        }

        // Guards against a loop that passes because hardly any frame was compared.
        EXPECT_GT (framesCompared, 5);
    }
}

TEST_F (BlockProcessingTest, ScopeRingHoldsTheMonoOutput)
{
    prepare();
    const auto out = render (stereoPair (100.0f, 250.0f, 0.4f, sampleRate), 1024 + 37);

    // 1061 samples go through a ring of 512, which ends up with samples 549 to 1060. Sample 549
    // sits at index 37, 1023 at 511 and 1024 at 0, so the check runs across the wrap.
    for (int k = 0; k < 512; ++k)
    {
        const auto i = 512 + 37 + k; // the ring's index k last held output sample i
        const auto expected = (out.getSample (0, i) + out.getSample (1, i)) * 0.5f;
        ASSERT_FLOAT_EQ (processor->scopeBuffer[(size_t) ((i) % 512)].load(), expected) << k;
    }
}

TEST_F (BlockProcessingTest, PrepareSetsWindowAndGrainSizes)
{
    struct Case
    {
        double rate;
        int window, grain;
    };

    // The window is 40 ms and the grain 60 ms, each with an upper limit: 44100 × 0.04 = 1764 and
    // 44100 × 0.06 = 2646. At 192 kHz these would be 7680 and 11520, so the limits of 4096 and
    // 8192 apply.
    const Case cases[] = {{8000, 320, 480}, {44100, 1764, 2646}, {48000, 1920, 2880}, {192000, 4096, 8192}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        prepare (c.rate);
        EXPECT_EQ (processor->getPitchWindowSize(), c.window);
        EXPECT_EQ (processor->getGrainSize(), c.grain);
        EXPECT_TRUE (processor->prepared.load());
        processor->releaseResources();
        EXPECT_FALSE (processor->prepared.load());
    }
}

// A host that prepares with a rate that is no rate keeps the processor on the last one it could
// use (44.1 kHz before any): blocks then run in their usual time and give finite output.
TEST_F (BlockProcessingTest, SampleRatesThatAreNoRateKeepTheLastUsableOne)
{
    const double rates[] = {0.0,
                            -48000.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            1e300};

    // 0.0 stands for no earlier prepare, in which case 44100 is expected.
    for (const auto previous : {0.0, 96000.0})
    {
        for (const auto rate : rates)
        {
            SCOPED_TRACE (juce::String (previous) + " then " + juce::String (rate));
            processor = std::make_unique<VantorProcessor>();

            if (previous > 0.0)
                processor->prepareToPlay (previous, 256);

            processor->prepareToPlay (rate, 256);
            // An exact comparison, which a stored NaN would fail as well, since NaN equals
            // nothing.
            EXPECT_EQ (processor->currentSampleRate.load(), previous > 0.0 ? previous : 44100.0);

            // These settings give the render more to do than the default pass-through. The auto
            // pan, at full depth and 10 Hz, moves its phase by a step that depends on the sample
            // rate, so a bad rate could reach the output through it.
            setParameter ("mdepth", 0.5f);
            setParameter ("pandep", 1.0f);
            setParameter ("panrate", 10.0f);
            setParameter ("gmix", 0.5f);
            processor->setSlotValue (33, 1.0f);
            const auto out = render (sine (440.0f, 0.5f, 44100.0), 4096, 256);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (std::isfinite (out.getMagnitude (ch, 0, 4096)));
        }
    }
}
