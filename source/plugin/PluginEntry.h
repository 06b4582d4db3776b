#pragma once

#include "processor/VantorProcessor.h"

/** The window the plug-in's processor opens: the one place where the processor meets the editor.
    Message thread. */
juce::AudioProcessorEditor* createKelvaneEditor (VantorProcessor& processor);

/** Fits the app's window to the screen around its editor; set by the app alone (null in the
    plug-ins, whose hosts place their windows). Message thread. */
extern void (*fitStandaloneWindow) (juce::AudioProcessorEditor&);
