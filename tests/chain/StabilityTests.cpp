/*
 * Drives the whole processor with full-scale noise at extreme settings and checks that neither the
 * audio nor the spectrum ever becomes NaN or infinite. A table of named parameter sets is crossed
 * with a list of sample rates, and each pair becomes one parameterised test that carries an index
 * into the table. The check is for finiteness only: a very loud but finite output passes.
 */
#include "ProcessorFixture.h"

namespace
{
/** One corner of the parameter space: plain values by parameter ID, plus the filter switch. */
struct Corner
{
    const char* name;
    // A parameter left out of the list keeps the value the processor started with, so each corner
    // names just what it pushes.
    std::vector<std::pair<const char*, float>> values;
};

const std::vector<Corner>& corners()
{
    static const std::vector<Corner> table{
        {"all minimum",
         {{"amount", 0},   {"rate", 0.1f}, {"crush", 0},  {"pitch", -12},  {"gain", -40},  {"mres", 0.1f},
          {"mfreq", 20},   {"mlfo", 0.1f}, {"mdepth", 0}, {"mtype", 0},    {"sfreq1", 20}, {"sfreq2", 20},
          {"sfreq3", 20},  {"sfreq4", 20}, {"swid1", 0},  {"swid2", 0},    {"swid3", 0},   {"swid4", 0},
          {"gmix", 0.01f}, {"gtime", 10},  {"gfb", 0},    {"gpitch", -12}, {"gspray", 0}}},
        {"all maximum",
         {{"amount", 1},   {"rate", 10},      {"crush", 1},      {"pitch", 12},     {"gain", 40},
          {"mres", 10},    {"mfreq", 20000},  {"mlfo", 10},      {"mdepth", 1},     {"mtype", 1},
          {"menv", 1},     {"sfreq1", 20000}, {"sfreq2", 20000}, {"sfreq3", 20000}, {"sfreq4", 20000},
          {"swid1", 1},    {"swid2", 1},      {"swid3", 1},      {"swid4", 1},      {"gmix", 1},
          {"gtime", 1000}, {"gfb", 0.95f},    {"gpitch", 12},    {"gspray", 1},     {"pan", 1},
          {"panrate", 10}, {"pandep", 1},     {"mode", 5}}},
        {"resonant high-pass at the top",
         {{"mres", 10}, {"mfreq", 20000}, {"mtype", 0.5f}, {"menv", 1}, {"mdepth", 1}, {"mlfo", 10}}},
        {"resonant low-pass at the bottom", {{"mres", 10}, {"mfreq", 20}, {"mtype", 0}, {"mdepth", 1}}},
        {"band-pass with full feedback",
         {{"mtype", 1},
          {"mres", 10},
          {"gmix", 1},
          {"gfb", 0.95f},
          {"gpitch", 12},
          {"gtime", 10},
          {"gspray", 1}}},
        {"wide bands at Nyquist",
         {{"sfreq1", 20000},
          {"sfreq2", 19000},
          {"sfreq3", 15000},
          {"sfreq4", 20000},
          {"swid1", 1},
          {"swid2", 1},
          {"swid3", 1},
          {"swid4", 1}}},
        {"stretcher held", {{"mode", 4}, {"amount", 1}, {"rate", 10}, {"freeze", 1}}},
        {"reverse stutter frozen", {{"mode", 0}, {"reverse", 1}, {"freeze", 1}, {"rate", 0.1f}}},
    };
    return table;
}

struct StabilityCase
{
    // Index into corners(), used unchecked by the test, so it must stay below the table's size.
    size_t corner;
    double sampleRate;
};

class StabilityTest : public ProcessorFixture, public ::testing::WithParamInterface<StabilityCase>
{
};

std::vector<StabilityCase> allCases()
{
    std::vector<StabilityCase> cases;

    // Eight corners at eight rates give 64 tests. Up to 32000 Hz the Nyquist frequency is at most
    // 16000 Hz, so the corners' 20000 Hz settings lie above it there.
    for (size_t c = 0; c < corners().size(); ++c)
        for (const double rate : {8000.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0})
            cases.push_back ({c, rate});

    return cases;
}
} // namespace

TEST_P (StabilityTest, FullScaleNoiseStaysFinite)
{
    const auto& corner = corners()[GetParam().corner];
    SCOPED_TRACE (corner.name);
    processor->setRandomSeed (17);
    prepare (GetParam().sampleRate, 512);

    for (const auto& [id, value] : corner.values)
        setParameter (id, value);

    // Without this slot the filter leaves the signal untouched, and the corners' filter settings
    // would test nothing.
    processor->setSlotValue (33, 1.0f);
    processor->setSlotValue (34, 1.0f);
    processor->holdActive = true;
    processor->spectrumViewers = 1; // as a display would, so the frames run

    // One seeded generator feeds both channels, so they get different samples in [-1, 1) and a
    // failure can be repeated.
    juce::Random noise (5);
    const auto seconds = 3;
    const auto out = render ([&noise] (int, int) { return noise.nextFloat() * 2.0f - 1.0f; },
                             (int) (GetParam().sampleRate * seconds), 512, 2,
                             [this] (int block, juce::MidiBuffer&)
                             {
                                 // Fifty blocks are 25600 frames: 3.2 s at 8000 Hz, longer than
                                 // the render, but about 0.13 s at 192000 Hz, where the effect is
                                 // retriggered many times.
                                 if (block % 50 == 0)
                                     processor->triggerRequested = true;
                             });

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* d = out.getReadPointer (ch);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (d[i])) << "channel " << ch << " sample " << i;
    }

    // The bins are checked separately because a bad value here need not show in the audio.
    for (int b = 0; b < 512; ++b)
        ASSERT_TRUE (std::isfinite (processor->spectrumBins[(size_t) b].load()));
}

INSTANTIATE_TEST_SUITE_P (Corners, StabilityTest, ::testing::ValuesIn (allCases()),
                          [] (const ::testing::TestParamInfo<StabilityCase>& caseInfo)
                          {
                              // Test names allow no spaces or hyphens, so the index stands in for
                              // the corner's name, which the trace prints on failure. Reordering
                              // the table renames the tests.
                              return "corner" + std::to_string (caseInfo.param.corner) + "_" +
                                     std::to_string ((int) caseInfo.param.sampleRate);
                          });
