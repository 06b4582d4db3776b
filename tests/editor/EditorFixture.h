#pragma once

#include "GuiTestHelpers.h"
#include "editor/VantorEditor.h"
#include "processor/VantorProcessor.h"

/** A processor with its editor open (and the editor's timer stopped by default, so that the
    tests decide when it ticks). */
class EditorFixture : public ::testing::Test
{
public:
    std::unique_ptr<VantorProcessor> processor = std::make_unique<VantorProcessor>();
    std::unique_ptr<VantorEditor> editor;
    std::vector<juce::String> loadErrors;

    void SetUp() override { openEditor(); }

    void TearDown() override { editor.reset(); }

    void openEditor()
    {
        editor.reset();
        editor = std::make_unique<VantorEditor> (*processor);
        editor->showLoadError = [this] (const juce::String& m) { loadErrors.push_back (m); };
    }

    void processOneBlock()
    {
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        juce::MidiBuffer m;
        processor->processBlock (b, m);
    }

    juce::RangedAudioParameter* parameter (const juce::String& id) const
    {
        return processor->getParameterById (id);
    }

    float plainValue (const juce::String& id) const
    {
        auto* p = parameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    void setParameter (const juce::String& id, float plain) { processor->setParameterById (id, plain); }

    /** What a click does, synchronously: a toggling button flips and then runs its handler. */
    static void click (juce::Button& b)
    {
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
        else if (b.onClick)
            b.onClick();
    }

    juce::Image renderEditor (float scale = 1.0f) { return renderComponent (*editor, scale); }
};
