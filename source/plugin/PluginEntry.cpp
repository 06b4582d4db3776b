#include "PluginEntry.h"

#include "WindowFit.h"
#include "editor/VantorEditor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
/** What a host's window adds above its plug-in's editor, at least: a title bar. */
constexpr juce::Point<int> hostFrame{0, 40};

/** A host shows the editor at its own size (800 × 990) where the host's display has room for it;
    on a smaller display it starts at the largest size that fits. The host's display is the one
    under the pointer (the user has just asked the host for the window there), else the main one.
    The app's window is fitted below. */
void fitToHostDisplay (juce::AudioProcessorEditor& editor)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    if (display == nullptr)
        return;

    const auto size = windowFit::editorSize (editor.getWidth(), hostFrame, display->userArea);

    if (size != juce::Point<int> (editor.getWidth(), editor.getHeight()))
        editor.setSize (size.x, size.y);
}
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
} // namespace

juce::AudioProcessorEditor* createKelvaneEditor (VantorProcessor& processor)
{
    auto* editor = new VantorEditor (processor);

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        StandaloneWindowFit::attach (*editor);
    else
        fitToHostDisplay (*editor);

    return editor;
}

// Every format's wrapper (VST3, LV2, the standalone app) makes its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantorProcessor (createKelvaneEditor);
}
