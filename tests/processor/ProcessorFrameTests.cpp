/*
 * Pins down what a host sees of the processor from outside: the bus layouts it accepts, the buses
 * it starts with, its capability flags, its single program and the tail length it reports. Each
 * test questions the fixture's processor directly, and no audio is rendered. The last test also
 * loads a sample file, because the reported tail depends on one being present.
 */
#include "ProcessorFixture.h"

namespace
{
using ProcessorFrameTest = ProcessorFixture;

// A disabled set still takes up its entry, so each layout has exactly one bus each way.
juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST_F (ProcessorFrameTest, AcceptedBusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    // The output must be mono or stereo, and the input either disabled or the same set as the
    // output. Mono to stereo therefore fails although each set is accepted elsewhere in the table.
    const Case cases[] = {
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), true},
        {Set::disabled(), Set::stereo(), true},
        {Set::disabled(), Set::mono(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::stereo(), Set::create5point1(), false},
        {Set::disabled(), Set::create5point1(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::quadraphonic(), Set::stereo(), false},
        {Set::disabled(), Set::disabled(), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted);
    }
}

TEST_F (ProcessorFrameTest, DefaultBuses)
{
    // These two stop the test on failure because getBus gives a null pointer for a bus that does
    // not exist, and the lines below dereference it.
    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST_F (ProcessorFrameTest, CapabilitiesAndProgram)
{
    auto& p = *processor;
    EXPECT_EQ (p.getName(), "Kelvane");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    // The window is the plug-in's to supply; a processor made without it (the renderer's) has none.
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditor(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_TRUE (p.getProgramName (1).isEmpty());
    EXPECT_TRUE (p.getProgramName (-1).isEmpty());

    // Neither an index past the only program nor a rename may change anything.
    p.setCurrentProgram (5);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST_F (ProcessorFrameTest, TailLengthFollowsLoadedSample)
{
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);

    const auto file = juce::File::createTempFile (".wav");
    {
        // The writer must be destroyed before the load, since that is when the WAV is completed
        // and its stream closed; hence the inner scope.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, 100);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, 100);
    }

    EXPECT_TRUE (processor->loadSampleFile (file).isEmpty());
    // The tail is an hour, not the file's own length (100 frames at 44.1 kHz last about 2.3 ms),
    // because a loaded sample loops.
    EXPECT_EQ (processor->getTailLengthSeconds(), 3600.0);
    // Releasing resources must not unload the sample, so the tail stays.
    processor->releaseResources();
    EXPECT_EQ (processor->getTailLengthSeconds(), 3600.0);
    file.deleteFile();
}
