#pragma once

#include "presets/PresetLibrary.h"

#include "KeyboardFocusOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The header's preset selector: previous and next arrows around a box with the current preset's
    name ("*" after it once the settings differ from the preset). A click on the box opens a menu of
    the factory and user presets, "Save preset…" and "Delete". It knows the processor only through
    its callbacks. From the keyboard, once Tab has brought focus to it: Space and Return open the
    menu, Up and Down step through the presets; the two arrows are Tab stops of their own that Space
    and Return press; a focus outline shows then, and only then; a click leaves the keys to the
    host. Screen readers see a combo box with the name as its value, and the arrows as buttons.
    Message thread only.
*/
class PresetSelector final : public KeyboardFocusOutline<juce::Component>, public juce::SettableTooltipClient
{
public:
    static constexpr int designWidth = 248;
    static constexpr int designHeight = 20;

    explicit PresetSelector (PresetLibrary library);
    ~PresetSelector() override;

    /** Restores a preset's state (the editor hands it to the processor). */
    std::function<void (const Preset&)> onPresetChosen;
    /** The processor's current saved state, for "Save preset…". */
    std::function<juce::MemoryBlock()> getCurrentState;

    /** Asks the user for a name; calls back with it, or not at all when cancelled. Replaceable so
        that tests need no person, as are the two below. */
    std::function<void (const juce::String& suggestion, std::function<void (const juce::String&)>)>
        askForName;
    /** Asks a yes/no question; calls back with the answer. */
    std::function<void (const juce::String& question, std::function<void (bool)>)> askToConfirm;
    /** Shows the menu under the box and calls back with the chosen item id (0 for none). */
    std::function<void (juce::PopupMenu, std::function<void (int)>)> openMenu;
    /** Tells the user something went wrong. */
    std::function<void (const juce::String&)> showMessage;

    /** The editor's timer hands over the current sound (the slots, the scenes and the "Scene"
        parameter's value); the name and its mark follow it. */
    void setCurrentSound (const std::array<float, numSlots>& slots, const SceneBank& scenes, int scene);

    /** The same with the scenes and "Scene" value last handed over (none yet: empty, 0). */
    void setCurrentSlots (const std::array<float, numSlots>& slots);

    /** Steps through the readable presets, wrapping at either end. */
    void choosePrevious();
    void chooseNext();
    /** Chooses the entry at an index of entries(): restores it, or says why it cannot. */
    void chooseEntry (size_t index);
    /** Runs "Save preset…" and "Delete" as the menu does. */
    void saveCurrent();
    void deleteCurrent();

    /** The menu as it would open now, and what choosing an item id of it does. */
    juce::PopupMenu buildMenu();
    void menuItemChosen (int itemId);
    /** Opens the menu under the box, as a click on the name does. */
    void showMenu();

    /** The list the menu shows, as of its last refresh. */
    const std::vector<PresetEntry>& entries() const noexcept { return listed; }
    /** Reads the library again. */
    void refreshList();

    /** What the box shows: the name, with " *" when the settings have changed; "Custom" when they
        match no preset. */
    juce::String getDisplayedText() const;
    bool isChanged() const noexcept { return changed; }

    static constexpr int saveItemId = 10000;
    static constexpr int deleteItemId = 10001;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** One of the two arrows as the keyboard and screen readers find it: a child over the arrow
        that leaves the mouse to the selector and paints only its focus outline. */
    struct Arrow final : KeyboardFocusOutline<juce::Component>
    {
        Arrow (PresetSelector&, int direction);

        /** Steps, as a click on the arrow does. */
        void press();

        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        PresetSelector& selector;
        const int direction; // -1 previous, +1 next
    };

    Arrow& getPreviousArrow() noexcept { return previousArrow; }
    Arrow& getNextArrow() noexcept { return nextArrow; }

private:
    void restore (const Preset&);
    void storePreset (const Preset&, bool overwrite);
    /** Matches the current sound (these slots, lastScenes and lastScene): the current preset while
        it equals it, else any preset that it equals, else the current one marked changed. */
    void follow (const std::array<float, numSlots>& slots);
    int currentReadableIndex() const;
    void step (int direction);
    /** Repaints the name and tells a screen reader. */
    void nameChanged();

    PresetLibrary library;
    std::vector<PresetEntry> listed;
    std::optional<Preset> current;
    PresetEntry::Kind currentKind = PresetEntry::Kind::factory;
    juce::File currentFile;
    std::array<float, numSlots> lastSlots{};
    SceneBank lastScenes{};
    int lastScene = 0;
    bool changed = false, haveSlots = false;
    std::unique_ptr<juce::LookAndFeel> menuLook; // the menu's colours, made when it first opens
    Arrow previousArrow{*this, -1}, nextArrow{*this, 1};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
