#include "PluginEntry.h"

#include "WindowFit.h"
#include "editor/VantorEditor.h"

namespace
{
/** What a host's window adds above its plug-in's editor, at least: a title bar. */
constexpr juce::Point<int> hostFrame{0, 40};

/** A host shows the editor at its own size (800 × 990) where the host's display has room for it;
    on a smaller display it starts at the largest size that fits. The host's display is the one
    under the pointer (the user has just asked the host for the window there), else the main one.
    The app fits its own window (fitStandaloneWindow). */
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
} // namespace

void (*fitStandaloneWindow) (juce::AudioProcessorEditor&) = nullptr;

juce::AudioProcessorEditor* createKelvaneEditor (VantorProcessor& processor)
{
    auto* editor = new VantorEditor (processor);

    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        fitToHostDisplay (*editor);
    else if (fitStandaloneWindow != nullptr)
        fitStandaloneWindow (*editor);

    return editor;
}

// Every format's wrapper (VST3, LV2, the standalone app) makes its processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VantorProcessor (createKelvaneEditor);
}
