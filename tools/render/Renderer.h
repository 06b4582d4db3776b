#pragma once

#include "render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

/** Renders as the options say. Returns an empty string on success, else a message for the user;
    on failure nothing is left at the output path. progress, when set, is told the fraction done
    after every block. */
juce::String renderFile (const RenderOptions& options, const std::function<void (double)>& progress = {});

/** The built-in demo input: a 120 BPM drum loop (kick, snare, hats), stereo. */
juce::AudioBuffer<float> makeDemoLoop (double sampleRate, double seconds);
