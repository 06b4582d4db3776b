// kelvane_bare_window [--timers]: an application of the framework's whose one window holds nothing
// but an opaque 800 x 990 component, painted once; titled "Kelvane bare window", open until its
// close button is pressed or the process is stopped. With --timers it also runs three timers that
// do nothing, at the periods of the app's editor, scope and spectrum (33, 33 and 50 ms). The window
// benchmark (bench/window-cpu bare, bare-timers) measures what an idle window costs the framework
// alone, beside the app's own idle window.
#include "controls/GlitchOscilloscope.h"
#include "controls/SpectrumAnalyzer.h"
#include "editor/VantorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace
{
class Blank final : public juce::Component
{
public:
    Blank()
    {
        setOpaque (true);
        setSize (VantorEditor::designWidth, VantorEditor::designHeight);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff100c28)); }
};

class Idle final : public juce::Timer
{
public:
    void timerCallback() override {}
};

class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow()
        : DocumentWindow ("Kelvane bare window", juce::Colours::black,
                          DocumentWindow::minimiseButton | DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setContentOwned (new Blank(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};

// An application, as the app is: the framework sets up the display its own way for one (its X
// error handlers among it).
class BareApplication final : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Kelvane bare window"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String& commandLine) override
    {
        window = std::make_unique<BareWindow>();

        if (commandLine.trim() == "--timers")
        {
            timers[0].startTimer (VantorEditor::timerMilliseconds);
            timers[1].startTimer (GlitchOscilloscope::refreshMilliseconds);
            timers[2].startTimer (SpectrumAnalyzer::pollMilliseconds);
        }
    }

    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<BareWindow> window;
    std::array<Idle, 3> timers;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (BareApplication)
JUCE_MAIN_FUNCTION_DEFINITION
