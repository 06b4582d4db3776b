#include "ProcessorFixture.h"

namespace
{
class CrusherAndPitchTest : public ProcessorFixture
{
public:
    void SetUp() override { prepare (44100.0); }
};

Signal constant (float v)
{
    return [v] (int, int) { return v; };
}
} // namespace

TEST_F (CrusherAndPitchTest, CrusherIsSkippedAtTheThreshold)
{
    setParameter ("crush", 0.0f);
    processor->setSlotValue (2, 0.001f); // between blocks only; the snapshot reads the parameter
    const auto in = sine (1234.0f, 0.7f, sampleRate);
    auto out = render (in, 2048);

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out.getSample (0, i), in (0, i)) << i;

    // Just above it, 2^15.9855 steps leave the signal practically unchanged.
    setParameter ("crush", 0.01f);
    out = render (in, 2048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (out.getSample (0, i), in (0, i), 1.0f / std::exp2 (15.85f)) << i;
}

TEST_F (CrusherAndPitchTest, CrusherStepsAndNoClipping)
{
    // Worked by hand: 2^(16 - 14.5 crush) steps per unit (2^8.75 = 430.539 at 0.5, 2^1.5 = 2.8284 at
    // 1, 2^12.375 = 5311.85 at 0.25); the input times that, to the nearest whole step; that many
    // steps. Inputs beyond ±1 keep their level: nothing clips.
    struct Case
    {
        float crush, input;
        int steps;      // input × steps per unit, rounded
        float expected; // steps / steps per unit
    };

    const Case cases[] = {
        {0.5f, 0.3f, 129, 0.29962445f},        // 129.16
        {0.5f, -0.123456f, -53, -0.12310152f}, // -53.15
        {0.25f, 0.5f, 2656, 0.50001367f},      // 2655.93
        {1.0f, 0.3f, 1, 0.35355339f},          // 0.85
        {1.0f, 0.1f, 0, 0.0f},                 // 0.28
        {1.0f, -0.9f, -3, -1.06066017f},       // -2.55
        {1.0f, 1.5f, 4, 1.41421356f},          // 4.24
        {1.0f, -3.0f, -8, -2.82842712f},       // -8.49
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.crush) + " " + std::to_string (c.input) + " " +
                      std::to_string (c.steps));
        setParameter ("crush", c.crush);
        const auto out = render (constant (c.input), 64);
        EXPECT_NEAR (out.getSample (0, 10), c.expected, 1e-6f);
        EXPECT_NEAR (out.getSample (1, 10), c.expected, 1e-6f);
    }

    // At full crush a sine takes only a handful of distinct levels.
    setParameter ("crush", 1.0f);
    const auto out = render (sine (100.0f, 1.0f, sampleRate), 4410);
    std::set<float> levels;
    for (int i = 0; i < 4410; ++i)
        levels.insert (out.getSample (0, i));
    EXPECT_EQ (levels.size(), 7u); // -3..3 steps of 1 / 2^1.5 within ±1.06
}

TEST_F (CrusherAndPitchTest, PitchShifterIsSkippedWithinATwentiethOfASemitone)
{
    const auto in = sine (500.0f, 0.5f, sampleRate);

    // (0.05 itself lands a float hair above the threshold once the host snaps it to its grid.)
    for (const float semitones : {0.0f, 0.04f, -0.04f})
    {
        setParameter ("pitch", semitones);
        const auto out = render (in, 4096);
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out.getSample (0, i), in (0, i)) << semitones << " " << i;
    }
}

TEST_F (CrusherAndPitchTest, TwelveSemitonesMoveASineByAnOctave)
{
    struct Case
    {
        float semitones;
        double expectedHz;
    };

    // The two taps read the line (1 - ratio) × half a window apart (441 samples for ±12 at
    // 44.1 kHz); a 400 Hz tone fits that distance in whole periods, so the taps' grains line up
    // in phase and the output is a clean tone. Other tones come out slightly detuned, as with any
    // two-tap shifter.
    const Case cases[] = {{12.0f, 800.0}, {-12.0f, 200.0}, {7.0f, 400.0 * std::pow (2.0, 7.0 / 12.0)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        processor = std::make_unique<VantorProcessor>();
        prepare (44100.0);
        setParameter ("pitch", c.semitones);
        const auto out = render (sine (400.0f, 0.5f, sampleRate), 44100);

        // Grains restart with a new phase every window, so measure in short segments: the
        // strongest frequency is the shifted one, and the original is far weaker.
        const auto power = [&out, this] (double hz)
        {
            double sum = 0;
            for (int start = 8192; start + 2048 <= 40960; start += 2048)
                sum += std::pow (toneLevel (out, 0, start, 2048, hz, sampleRate), 2.0);
            return sum;
        };

        auto peakHz = 0.0, peakPower = 0.0;
        for (double hz = 100.0; hz < 2000.0; hz += 2.0)
            if (const auto p = power (hz); p > peakPower)
                peakHz = hz, peakPower = p;

        EXPECT_NEAR (peakHz, c.expectedHz, c.expectedHz * 0.03);
        EXPECT_LT (power (400.0), 0.1 * peakPower);
    }
}
