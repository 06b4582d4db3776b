/*
 * Turns the command line into one render, or into a help text or preset listing that ends the run
 * early. Arguments are decoded from UTF-8, parsed into options, and passed to renderFile with a
 * callback that draws a progress bar. Errors and progress go to standard error. The exit code is 2
 * for bad arguments, 1 for a failed render and 0 otherwise.
 */
#include "presets/PresetLibrary.h"
#include "render/RenderCleanup.h"
#include "render/RenderPlatform.h"
#include "render/Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    renderPlatform::writeUnicodeToConsoles();

    // The processor's parameters and loaders expect the framework to be initialised; no window opens.
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;

    const auto typed = renderPlatform::commandLineArguments (argc, argv);

    for (size_t i = 0; i < typed.size(); ++i)
    {
        const auto arg = argumentFromUtf8 (typed[i].data(), typed[i].size());

        if (! arg)
        {
            std::cerr << "kelvane-render: argument " << i + 1 << " is not valid UTF-8" << std::endl;
            return 2;
        }

        args.add (*arg);
    }

    const auto [options, error] = parseRenderOptions (args);

    if (! options)
    {
        std::cerr << "kelvane-render: " << error << std::endl;
        return 2;
    }

    if (options->showHelp)
    {
        std::cout << renderHelpText();
        return 0;
    }

    if (options->listPresets)
    {
        // A preset that fails to load is reported and skipped, so the listing goes on and still
        // exits with 0.
        for (const auto& entry : PresetLibrary().list())
        {
            if (entry.preset)
                std::cout << entry.preset->name << "  " << entry.preset->description << "\n";
            else
                std::cerr << "kelvane-render: " << entry.error << std::endl;
        }

        std::cout << std::flush;
        return 0;
    }

    const auto interactive = renderPlatform::standardErrorIsTerminal();
    // Starts at -1 so that 0% counts as a change and gets drawn.
    int shown = -1;

    const auto progress = [&] (double fraction)
    {
        const auto percent = (int) (fraction * 100.0);

        if (! interactive || percent == shown)
            return;

        shown = percent;
        // The bar is 50 columns wide, two percent each: 0.37 gives 18 marks and 32 spaces. The
        // fraction must not exceed 1, or the padding count goes negative.
        const auto filled = percent / 2;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (50 - filled), ' ')
                  << "] " << percent << "%" << std::flush;
    };

    renderCleanup::removeOnSignals();
    const auto message = renderFile (*options, progress);

    // The bar ends without a newline, so close its line before printing anything else.
    if (interactive && shown >= 0)
        std::cerr << std::endl;

    if (message.isNotEmpty())
    {
        std::cerr << "kelvane-render: " << message << std::endl;
        return 1;
    }

    if (options->demo && ! options->toStandardOutput)
        std::cout << "Demo rendered to " << options->output.getFullPathName() << std::endl;

    return 0;
}
