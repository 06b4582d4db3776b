#include "PluginEntry.h"

#include "editor/VantorEditor.h"

juce::AudioProcessorEditor* createKelvaneEditor (VantorProcessor& processor)
{
    return new VantorEditor (processor);
}

// Every format's wrapper (VST3, LV2, the standalone app) makes its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantorProcessor (createKelvaneEditor);
}
