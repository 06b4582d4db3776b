#pragma once

#include "controls/ScenePanelControls.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class VantorProcessor;

/**
    The scenes' overlay over the whole window: twelve pads, the selected scene's step grid, its
    length, step size and swing, the first key of the scene keys, copy, paste, clear, vary and undo,
    and a close button. Every edit hands the processor a whole bank (setScenes); the editor's timer
    calls refresh() to follow the processor (a restored state, what plays). Esc closes it, Ctrl+Z
    undoes, Tab stays among its controls. Message thread only.
*/
class ScenePanel final : public juce::Component
{
public:
    static constexpr int cardWidth = 740;
    static constexpr int cardHeight = 530;
    /** How many edits undo reaches back. */
    static constexpr size_t undoDepth = 32;

    explicit ScenePanel (VantorProcessor& processor);
    ~ScenePanel() override;

    /** Shows the panel with the processor's scenes and gives it the keyboard; close() hides it. */
    void open();
    void close();

    /** The editor's timer: takes a bank the processor holds that this panel did not set (a preset,
        a restored state: then nothing is left to undo) and shows what plays. */
    void refresh();

    int getSelectedScene() const noexcept { return selected; }
    void selectScene (int scene);
    /** A pad's click: selects it; on the selected or the playing pad, latches or releases its
        audition. */
    void padClicked (int scene);

    void copyScene();
    void pasteScene();
    /** Turns every step of the selected scene off (its length, step size and swing stay). */
    void clearScene();
    /** Fills the selected scene's steps at random: the same scene and the same count of presses
        draw the same steps. */
    void varyScene();
    /** Goes back one edit; false when there is none. */
    bool undo();
    bool canUndo() const noexcept { return ! history.empty(); }
    bool hasClipboard() const noexcept { return clipboard.has_value(); }

    /** "C1" for 36: the octave numbering in which the scene keys start at C1. */
    static juce::String noteName (int key);

    /** Called after the panel closed itself (its close button, Esc). */
    std::function<void()> onClose;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The card's top-left corner in the panel (design units). */
    static juce::Point<int> cardOrigin (int width, int height);

    // Children, public for the tests.
    std::array<std::unique_ptr<ScenePad>, SceneBank::numScenes> pads;
    std::unique_ptr<SceneStepGrid> grid;
    std::unique_ptr<SceneValueBox> lengthBox;
    std::array<std::unique_ptr<PanelButton>, 3> stepSizeButtons;
    std::unique_ptr<SceneValueBox> swingBox, firstKeyBox;
    std::unique_ptr<PanelButton> copyButton, pasteButton, clearButton, varyButton, undoButton;
    std::unique_ptr<PanelButton> closeButton;

private:
    /** Keeps the bank as it is now for undo. */
    void remember();
    /** Changes the selected scene as one edit (kept for undo when remembering). */
    void editScene (const std::function<void (Scene&)>& change, bool rememberFirst = true);
    void publish (const SceneBank& newBank);
    /** Shows the bank, the selection and what plays in every child. */
    void showAll();

    VantorProcessor& vantor;
    SceneBank bank;
    int selected = 0;
    std::optional<Scene> clipboard;
    std::vector<SceneBank> history;
    std::array<int, SceneBank::numScenes> varyPresses{};
    bool gestureUnkept = false; // a grid gesture began and has changed nothing yet

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScenePanel)
};
