#pragma once

#include "AboutOverlay.h"
#include "MidiLearnMenus.h"
#include "PointerTooltips.h"
#include "ScenePanel.h"
#include "WindowRepaints.h"
#include "controls/GlitchButtons.h"
#include "controls/GlitchOscilloscope.h"
#include "controls/GlitchXYPad.h"
#include "controls/PresetSelector.h"
#include "controls/RotaryKnob.h"
#include "controls/SpectrumAnalyzer.h"
#include "controls/TempoSyncBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VantorProcessor;

/**
    The plug-in window: an 800 × 990 design scaled uniformly with the window. Every control writes
    the processor's slot table (and the host parameter behind it) at once; a 33 ms timer mirrors
    the slots back into the controls. Message thread only.
*/
class VantorEditor final : public juce::AudioProcessorEditor,
                           public juce::FileDragAndDropTarget,
                           private juce::Timer,
                           private juce::FocusChangeListener
{
public:
    static constexpr int designWidth = 800;
    static constexpr int designHeight = 990;
    /** The period of the timer that mirrors the processor into the controls. */
    static constexpr int timerMilliseconds = 33;
    static constexpr int numValueLabels = 19;

    explicit VantorEditor (VantorProcessor& processor);
    ~VantorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    /** Esc stops a MIDI learning that waits; every other key goes on to the host. */
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The glitch rate on the knob's and pad's log scale: 0 → 0.1 Hz, 0.5 → 1 Hz, 1 → 10 Hz. */
    static float rateFromPosition (float position);
    static float positionFromRate (float rate);
    /** "0.50 Hz", "2.5 Hz", "10 Hz". */
    static juce::String formatRate (float rate);
    /** "999.9", "1.0k", "20.0k". */
    static juce::String formatFrequency (float hz);

    /** Mode button handler: selects, holds and triggers mode i, or releases the hold. */
    void selectMode (int index);
    /** Draws a random amount, rate, crush, pitch and mode. */
    void randomize();
    void randomize (juce::Random& random);
    /** Opens the scene panel over the window (the "SCENES" box of the header). */
    void openScenePanel();
    /** Rewrites all 19 read-outs from the knobs. */
    void updateValueLabels();
    /** The timer's work: mirrors the slot table and the hold flag into the controls. */
    void timerCallback() override;

    /** The window's components in reading order, which Tab, Shift+Tab and screen readers follow:
        the header, the left column's panels top to bottom, the right column's, then the bottom
        row, each read-out after its knob. Components it does not name follow in the framework's
        order. */
    std::vector<juce::Component*> readingOrder() const;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    std::unique_ptr<juce::ComponentTraverser> createFocusTraverser() override;
    /** Takes the focus over from the window that holds the editor (see the .cpp). */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    /** The tooltip window, which shows the knobs' descriptions on hover: there while the pointer
        is over the editor, otherwise nullptr. */
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltips.getWindow(); }

    /** Keeps the tooltip window while the pointer is over the editor (the tests drive it). */
    PointerTooltips tooltips{*this};

    /** The knobs' and switches' MIDI menus (the tests choose their items). Made before the controls
        and gone after them. */
    MidiLearnMenus midiMenus;

    /** Shows a loader message to the user; replaceable so that tests need no person. */
    std::function<void (const juce::String&)> showLoadError;

    /** paint() leaves out what the opaque displays cover (it would not show); the tests switch
        this off to check that the picture stays the same. */
    bool clipOutOpaqueDisplays = true;
    /** paint() skips what lies wholly outside the area being repainted (on a display tick, most of
        the window); the tests switch this off too. */
    bool skipWhatTheClipMisses = true;
    /** paint() keeps everything of its own that only the window's size changes (background, frame,
        header, panels, titles) in a picture at the window's device pixels, and copies it on each
        repaint; the tests switch this off to compare. */
    bool keepStaticPicture = true;

    // Children, public for the tests and the benchmarks that drive them.
    bool fileDragOver = false;
    std::unique_ptr<SpectrumAnalyzer> spectrumAnalyzer;
    std::unique_ptr<RotaryKnob> amountKnob, rateKnob, crushKnob, pitchKnob;
    std::vector<std::unique_ptr<RotaryKnob>> bandFreqKnobs, bandWidthKnobs;
    std::unique_ptr<RotaryKnob> cutoffKnob, resonanceKnob, lfoKnob, depthKnob, filterModeKnob, envKnob;
    std::unique_ptr<GlitchModeButton> filterButton;
    std::unique_ptr<RotaryKnob> masterKnob;
    std::vector<std::unique_ptr<juce::Label>> valueLabels;
    std::unique_ptr<GlitchXYPad> xyPad;
    std::array<std::unique_ptr<GlitchModeButton>, 6> modeButtons;
    std::unique_ptr<GlitchOscilloscope> oscilloscope;
    std::unique_ptr<GlitchModeButton> freezeButton, reverseButton;
    std::unique_ptr<GlitchActionButton> randomizeButton;
    std::unique_ptr<RotaryKnob> dryWetKnob;
    std::array<std::unique_ptr<RotaryKnob>, 5> grainKnobs;
    std::array<std::unique_ptr<RotaryKnob>, 3> pannerKnobs;
    std::unique_ptr<PresetSelector> presetSelector;
    std::unique_ptr<PanelButton> scenesButton; // in the header, opens the scene panel
    std::unique_ptr<ScenePanel> scenePanel;
    std::unique_ptr<AboutBox> aboutBox; // the "?" box for the keyboard and screen readers
    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<TempoSyncBar> tempoSyncBar;

private:
    /** Keeps the host-resize corner at 16 × 16 pixels whatever the base class gives it. */
    struct CornerKeeper final : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& corner, bool, bool wasResized) override;
    };

    void writeSlot (int slot, float value);
    void dimRateKnobFor (int syncDivision);
    std::array<float, numSlots> currentSlots() const;
    void leaveOpaqueDisplaysOut (juce::Graphics&, float scale) const;
    bool clipShows (juce::Graphics&, float x, float y, float w, float h) const;
    void paintStaticLayers (juce::Graphics&) const;
    void paintChangingLayers (juce::Graphics&) const;
    void drawPanel (juce::Graphics&, float x, float y, float w, float h, juce::Colour accent) const;
    void drawCornerMark (juce::Graphics&, float x, float y, float dx, float dy) const;

    VantorProcessor& vantor;
    CornerKeeper cornerKeeper;
    // Paints the windows' pending repaints on the timer where the display reports no vertical blanks.
    WindowRepaints windowRepaints{*this};
    juce::Image staticPicture;
    float staticPictureScale = 0.0f;
    std::array<RotaryKnob*, numSlots> knobsBySlot{}; // the knob of each slot's parameter, or null
    // The knob values the read-outs were last written from, once they have been.
    std::array<float, numValueLabels> readOutValues{};
    bool readOutsWritten = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorEditor)
};
