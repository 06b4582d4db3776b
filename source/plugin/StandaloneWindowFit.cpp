// The app's window fitted to the screen: compiled into the app alone, which the framework's
// standalone wrapper and its audio devices are part of.

#include "PluginEntry.h"
#include "WindowFit.h"
#include "editor/VantorEditor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <optional>

namespace
{
/** The app's window. The framework's opens at the editor's size, centred on the main display or
    where it was left, and may reach past the screen's edges. Once it is up (at the next message),
    this gives the editor the width the user left it at (the design's own the first time) where
    that fits the display's usable area with the window's title bar and banner, else the largest
    size that fits, and puts the window wholly on the display; when the editor goes, it keeps its
    width in the app's settings, beside the framework's windowX and windowY. */
class StandaloneWindowFit final : private juce::ComponentListener
{
public:
    /** Owns itself: it goes with the editor. */
    static void attach (juce::AudioProcessorEditor& editor) { new StandaloneWindowFit (editor); }

private:
    static constexpr const char* editorWidthKey = "editorWidth";

    explicit StandaloneWindowFit (juce::AudioProcessorEditor& e)
        : editor (e)
    {
        editor.addComponentListener (this);
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<juce::Component> (&e), this]
            {
                if (safe != nullptr)
                    fit();
            });
    }

    void componentBeingDeleted (juce::Component&) override
    {
        if (settings != nullptr)
            settings->setValue (editorWidthKey, editor.getWidth());

        editor.removeComponentListener (this);
        delete this;
    }

    void fit()
    {
        auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (editor.getTopLevelComponent());

        if (window == nullptr || window->getPluginHolder() == nullptr)
            return;

        settings = window->getPluginHolder()->settings.get();

        if (settings == nullptr)
            return;

        const auto frame = juce::Point<int> (window->getWidth() - editor.getWidth(),
                                             window->getHeight() - editor.getHeight());

        std::optional<juce::Point<int>> saved;

        if (settings->containsKey ("windowX") && settings->containsKey ("windowY"))
            saved = juce::Point<int> (settings->getIntValue ("windowX"), settings->getIntValue ("windowY"));

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = saved ? displays.getDisplayForRect (window->getBounds().withPosition (*saved))
                                    : displays.getPrimaryDisplay();

        if (display == nullptr)
            return;

        const auto area = display->userArea;
        const auto size = windowFit::editorSize (
            settings->getIntValue (editorWidthKey, VantorEditor::designWidth), frame, area);

        // The window follows its editor's size.
        editor.setSize (size.x, size.y);
        const auto windowSize = juce::Point<int> (window->getWidth(), window->getHeight());
        window->setTopLeftPosition (windowFit::windowPosition (windowSize, saved, area));
    }

    juce::AudioProcessorEditor& editor;
    juce::PropertySet* settings = nullptr; // the app's, which outlive its window
};

// The plug-in's entry point calls this for the app's editor.
const auto registered = []
{
    fitStandaloneWindow = StandaloneWindowFit::attach;
    return true;
}();
} // namespace
