#include "Platform.h"
#include "ProcessorFixture.h"

// The chain's output, sample for sample, against renders kept in tests/chain/golden/: a change
// made for speed may move a sample only by float rounding (at most 1e-6 of its magnitude, or
// 1e-9; a Windows build by the wider bound in Platform.h). KELVANE_WRITE_GOLDEN=1 writes the
// renders instead, when a change of sound is meant.
namespace
{
constexpr int blockSizes[] = {512, 64,  333,
                              1,   512, 97}; // taken in turn: both the long and the short block paths

struct GoldenCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> parameters;
    std::vector<std::pair<int, float>> slots;
    int heldMode = -1; // a mode held from the first block, as a held button does
    double rate = 48000.0;
    int frames = 9600; // 0.2 s at 48 kHz
};

const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases{
        {"default", {}, {}},
        {"crusher", {{"crush", 0.85f}}, {}},
        {"pitch", {{"pitch", 7.0f}}, {}},
        {"metafilter",
         {{"mdepth", 0.5f}, {"menv", 0.5f}, {"mres", 4.0f}, {"mtype", 0.3f}},
         {{Slot::filterOn, 1.0f}}},
        {"widths", {{"swid1", 0.8f}, {"swid3", 0.2f}, {"sfreq2", 1200.0f}}, {}},
        {"grain", {{"gmix", 0.5f}, {"gtime", 40.0f}, {"gfb", 0.6f}, {"gpitch", 5.0f}}, {}},
        {"autopan", {{"pandep", 0.5f}, {"panrate", 6.0f}, {"pan", -0.3f}}, {}},
        {"mix-and-gain", {{"drywet", 0.4f}, {"gain", 6.0f}, {"crush", 0.3f}}, {}},
        {"held-stutter", {{"amount", 0.7f}, {"rate", 8.0f}}, {}, 0},
        {"held-modulator", {{"amount", 0.7f}, {"rate", 8.0f}}, {}, 2},
        {"held-crush", {{"amount", 0.7f}, {"rate", 8.0f}}, {}, 1},
        {"held-gate", {{"amount", 0.9f}, {"rate", 8.0f}}, {}, 3},
        // The stretcher records 1.2 s before it plays: a longer render at a low rate.
        {"held-stretcher", {{"amount", 1.0f}, {"rate", 2.0f}}, {}, 4, 8000.0, 12000},
        {"held-scatter", {{"amount", 0.7f}, {"rate", 8.0f}}, {}, 5},
        {"auto-trigger", {{"amount", 0.8f}, {"rate", 9.0f}}, {{Slot::autoTriggerOn, 1.0f}}},
        {"every-stage",
         {{"amount", 0.7f},
          {"rate", 4.0f},
          {"crush", 0.4f},
          {"pitch", 5.0f},
          {"mdepth", 0.5f},
          {"menv", 0.5f},
          {"swid1", 0.8f},
          {"swid3", 0.2f},
          {"gmix", 0.5f},
          {"gtime", 40.0f},
          {"pandep", 0.5f},
          {"panrate", 2.0f},
          {"drywet", 0.7f}},
         {{Slot::filterOn, 1.0f}},
         0},
    };
    return cases;
}

class GoldenRenderTest : public ProcessorFixture, public ::testing::WithParamInterface<size_t>
{
public:
    /** The case rendered: stereo noise with a tone under it, interleaved left, right. */
    std::vector<float> render (const GoldenCase& c)
    {
        processor->setRandomSeed (1);

        for (const auto& [id, value] : c.parameters)
            setParameter (id, value);

        for (const auto& [slot, value] : c.slots)
            processor->setSlotValue (slot, value);

        prepare (c.rate, 512);

        if (c.heldMode >= 0)
        {
            processor->setSlotValue (Slot::mode, (float) c.heldMode);
            processor->holdActive = true;
            processor->triggerRequested = true;
        }

        juce::Random noise (2);
        std::vector<float> out;
        out.reserve ((size_t) c.frames * 2);

        for (int start = 0, turn = 0; start < c.frames; ++turn)
        {
            const auto n = std::min (blockSizes[(size_t) turn % std::size (blockSizes)], c.frames - start);
            juce::AudioBuffer<float> block (2, n);

            for (int i = 0; i < n; ++i)
            {
                const auto tone = 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 *
                                                           (start + i) / c.rate);
                block.setSample (0, i, tone + 0.2f * (noise.nextFloat() - 0.5f));
                block.setSample (1, i, -tone + 0.2f * (noise.nextFloat() - 0.5f));
            }

            juce::MidiBuffer midi;
            processor->processBlock (block, midi);

            for (int i = 0; i < n; ++i)
            {
                out.push_back (block.getSample (0, i));
                out.push_back (block.getSample (1, i));
            }

            start += n;
        }

        return out;
    }

    static juce::File goldenFile (const GoldenCase& c)
    {
        return juce::File (KELVANE_GOLDEN_DIR).getChildFile (juce::String (c.name) + ".f32");
    }
};
} // namespace

TEST_P (GoldenRenderTest, MatchesTheKeptRenderWithinRounding)
{
    const auto& c = goldenCases()[GetParam()];
    const auto out = render (c);
    const auto file = goldenFile (c);

    if (juce::SystemStats::getEnvironmentVariable ("KELVANE_WRITE_GOLDEN", {}) == "1")
    {
        // Little-endian floats, as this machine stores them.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (out.data(), out.size() * sizeof (float)));
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    juce::MemoryBlock kept;
    ASSERT_TRUE (file.loadFileAsData (kept)) << file.getFullPathName();
    ASSERT_EQ (kept.getSize(), out.size() * sizeof (float));
    const auto* golden = static_cast<const float*> (kept.getData());

    double loudest = 0.0;
    int moved = 0;

    for (size_t i = 0; i < out.size(); ++i)
    {
        loudest = std::max (loudest, (double) std::abs (golden[i]));
        const auto tolerance = testPlatform::renderTolerance ((double) golden[i]);

        if (std::abs ((double) out[i] - (double) golden[i]) > tolerance && moved++ < 5)
            ADD_FAILURE() << c.name << ": frame " << i / 2 << (i % 2 == 0 ? " left " : " right ") << out[i]
                          << ", kept " << golden[i];
    }

    EXPECT_EQ (moved, 0) << "samples beyond rounding";
    EXPECT_GT (loudest, 0.05) << "the render is not silent";
}

INSTANTIATE_TEST_SUITE_P (
    Chain, GoldenRenderTest, ::testing::Range<size_t> (0, goldenCases().size()),
    [] (const ::testing::TestParamInfo<size_t>& p)
    { return juce::String (goldenCases()[p.param].name).replaceCharacter ('-', '_').toStdString(); });
