// The standalone app: the framework's standalone window around the plug-in, with the framework's
// settings file, opened at a size and place that fit the screen.

#include "WindowFit.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
/** The editor's width the user left the window at, in the app's settings beside the framework's
    own windowX and windowY. */
constexpr const char* editorWidthKey = "editorWidth";

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override
    {
        return juce::CharPointer_UTF8 (JucePlugin_Name);
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        const auto background =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background,
                                                                     appProperties.getUserSettings(), false);
        fitToScreen();
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        if (auto* editor = activeEditor())
            appProperties.getUserSettings()->setValue (editorWidthKey, editor->getWidth());

        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    juce::AudioProcessorEditor* activeEditor() const
    {
        if (mainWindow != nullptr)
            if (auto* processor = mainWindow->getAudioProcessor())
                return processor->getActiveEditor();

        return nullptr;
    }

    /** The framework's window opens at the editor's size, centred on the main display or where it
        was left, and may reach past the screen's edges. It opens instead at the width the user
        left it at (the design's own the first time) where that fits the display's usable area with
        the window's title bar and banner, else at the largest size that fits, and wholly on the
        display. */
    void fitToScreen()
    {
        auto* editor = activeEditor();

        if (editor == nullptr)
            return;

        auto& settings = *appProperties.getUserSettings();
        const auto frame = juce::Point<int> (mainWindow->getWidth() - editor->getWidth(),
                                             mainWindow->getHeight() - editor->getHeight());

        std::optional<juce::Point<int>> saved;

        if (settings.containsKey ("windowX") && settings.containsKey ("windowY"))
            saved = juce::Point<int> (settings.getIntValue ("windowX"), settings.getIntValue ("windowY"));

        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = saved
                                  ? displays.getDisplayForRect (mainWindow->getBounds().withPosition (*saved))
                                  : displays.getPrimaryDisplay();

        if (display == nullptr)
            return;

        const auto area = display->userArea;
        const auto size = windowFit::editorSize (
            settings.getIntValue (editorWidthKey, VantorEditor::designWidth), frame, area);

        // The window follows its editor's size.
        editor->setSize (size.x, size.y);
        const auto windowSize = juce::Point<int> (mainWindow->getWidth(), mainWindow->getHeight());
        mainWindow->setTopLeftPosition (windowFit::windowPosition (windowSize, saved, area));
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
} // namespace

// The framework's standalone wrapper starts the app this returns.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
