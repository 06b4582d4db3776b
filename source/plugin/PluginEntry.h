#pragma once

#include "processor/VantorProcessor.h"

/** The window the plug-in's processor opens: the one place where the processor meets the editor.
    Message thread. */
juce::AudioProcessorEditor* createKelvaneEditor (VantorProcessor& processor);
