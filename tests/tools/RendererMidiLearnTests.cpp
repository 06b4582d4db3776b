#include "ParameterIndex.h"
#include "tools/RendererFixture.h"

// A state whose map binds controller 20 to crush: the MIDI file's controller 20 at 0.5 s turns the
// crusher full on from the block holding that time, as the parameter set there would, and it holds.
TEST_F (RendererTest, MidiFilesPlayTheControllersTheStateLearned)
{
    auto learner = std::make_unique<VantorProcessor>();
    learner->bindMidiController (20, indexOf ("crush"));
    juce::MemoryBlock blob;
    learner->getStateInformation (blob);
    const auto state = folder.getChildFile ("learned.state");
    ASSERT_TRUE (state.replaceWithData (blob.getData(), blob.getSize()));

    // Controller 20 at 127, 0.5 s in at 120 BPM.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    track.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 960.0);
    const auto midiFile = writeMidiFile ("controller.mid", track);

    const auto learned =
        renderWith ({"--seed", "1", "--state", state.getFullPathName(), "--midi", midiFile.getFullPathName()},
                    "learned.wav");
    const auto withoutMap = renderWith ({"--seed", "1", "--midi", midiFile.getFullPathName()}, "plain.wav");
    ASSERT_EQ (learned.getNumSamples(), 44100);

    // The same by hand: the parameter set before the block that holds 0.5 s.
    auto processor = std::make_unique<VantorProcessor>();
    processor->setRandomSeed (1);
    processor->prepareToPlay (44100.0, 512);
    auto byHand = readWav (input);
    auto untouched = byHand;
    const auto blockOfHalfSecond = 22050 / 512 * 512;

    for (int start = 0; start < byHand.getNumSamples(); start += 512)
    {
        if (start == blockOfHalfSecond)
            processor->setParameterById ("crush", 1.0f);

        const auto n = std::min (512, byHand.getNumSamples() - start);
        juce::AudioBuffer<float> block (byHand.getArrayOfWritePointers(), 2, start, n);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    auto plain = std::make_unique<VantorProcessor>();
    plain->setRandomSeed (1);
    plain->prepareToPlay (44100.0, 512);

    for (int start = 0; start < untouched.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (untouched.getArrayOfWritePointers(), 2, start,
                                        std::min (512, untouched.getNumSamples() - start));
        juce::MidiBuffer midi;
        plain->processBlock (block, midi);
    }

    // Bit for bit as by hand, and without the map the controller plays nothing; the crusher is
    // heard from the block holding 0.5 s and not before.
    auto largestDifference = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < learned.getNumSamples(); ++i)
        {
            ASSERT_EQ (learned.getSample (ch, i), byHand.getSample (ch, i)) << ch << " " << i;
            ASSERT_EQ (withoutMap.getSample (ch, i), untouched.getSample (ch, i)) << ch << " " << i;

            const auto difference = std::abs (learned.getSample (ch, i) - withoutMap.getSample (ch, i));

            if (i < blockOfHalfSecond)
                ASSERT_EQ (difference, 0.0f) << ch << " " << i;
            else
                largestDifference = std::max (largestDifference, difference);
        }
    }

    EXPECT_GT (largestDifference, 0.01f);
}
