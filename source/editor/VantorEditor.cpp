#include "VantorEditor.h"

#include "processor/VantorProcessor.h"

VantorEditor::VantorEditor (VantorProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
{
    setSize (designWidth, designHeight);
}

VantorEditor::~VantorEditor() = default;

void VantorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0e0a22));
}
