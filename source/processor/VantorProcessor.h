#pragma once

#include "AudioFileReader.h"
#include "MidiLearn.h"
#include "Parameters.h"
#include "dsp/SignalChain.h"
#include "scenes/SceneExchange.h"
#include "scenes/ScenePlayer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/**
    The Kelvane processor: 31 host parameters mirrored into a 36-entry slot table, and the fixed
    chain glitch engine → crusher → pitch shifter → metafilter → spatial bands → grain delay →
    auto-panner → dry/wet → gain, with an oscilloscope ring and a spectrum frame for the editor.

    Threads: the message thread constructs, saves and restores state, loads samples and calls
    setSlotValue; the audio thread runs processBlock. Every member both touch is atomic or handed
    over lock-free; the only lock is sampleLock, which the audio thread only tries.
*/
class VantorProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int numSlots = ::numSlots;
    static constexpr int spectrumSize = AnalysisTaps::spectrumSize;
    static constexpr int scopeSize = AnalysisTaps::scopeSize;
    static constexpr int fftOrder = AnalysisTaps::fftOrder;
    static constexpr int fftSize = AnalysisTaps::fftSize;

    /** Events per beat for syncDivision 0..4. */
    static constexpr std::array<float, 5> syncDivisionFactors{0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

    /** Builds the window for a processor. The plug-in supplies one; a processor made without one
        (the offline renderer, the processor's own tests) has no window and links no window code. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (VantorProcessor&);

    explicit VantorProcessor (EditorFactory makeEditor = nullptr);
    ~VantorProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Slot value for 0..35, else 0. Any thread. */
    float getSlotValue (int index) const noexcept;

    /** Message thread: writes a slot (unclamped) and assigns its parameter (notifying the host).
        Indices outside 0..35 and values that are not finite are ignored. The next block plays it. */
    void setSlotValue (int index, float value);

    /** Message thread: the editor's direct write of a slot and its parameter; the same as
        setSlotValue. */
    void writeSlot (int index, float value);

    /** Any thread: the metafilter's (slots 12, 13, 16) and the band filters' (slots 4..11)
        coefficient refreshes. Every block designs both filters from its own snapshot as it
        starts, so a changed slot reaches the filters at the next block and nothing is handed over
        here: these do nothing, prepared or not. */
    void updateMetaFilter() noexcept {}
    void updateBandFilters() noexcept {}

    /** Message thread: decodes a whole audio file and swaps it in as the looped input sample.
        Returns an empty string on success, else a message for the user. */
    juce::String loadSampleFile (const juce::File& file);

    /** Message thread: opens an audio file with the formats the loader reads. On failure returns
        null and sets error to the loader's message ("File not found: …", "Unsupported format: …",
        "Empty file: …", or damagedFileMessage when the header promises more than the file holds). */
    std::unique_ptr<AudioFileReader> openAudioFile (const juce::File& file, juce::String& error);

    /** "Damaged or incomplete file: " and the file's name: a file that holds less than its header
        promises, found on opening or while reading. */
    static juce::String damagedFileMessage (const juce::File& file);

    /** Message thread: restores a preset's saved state as setStateInformation does, but only the
        sound: the tempo sync and whatever else the state keeps of the performance stay. */
    void applyPreset (const void* data, int sizeInBytes);

    /** Message thread: the tempo sync's division, -1 (off) to 4, and the "Sync" parameter with it
        (notifying the host). Other values are ignored. */
    void setSyncDivision (int division);

    /** The host parameter bound to a slot, or null for the slots without one. Any thread. */
    juce::RangedAudioParameter* getSlotParameter (int slot) const noexcept;

    /** Message thread: the host parameter with this ID, or null. For the renderer, tests and
        benchmarks; the audio thread reaches parameters only through the stored pointers. */
    juce::RangedAudioParameter* getParameterById (const juce::String& id) const;

    /** Message thread: sets a parameter to a plain value as a host would (notifying). Unknown IDs
        are ignored. */
    void setParameterById (const juce::String& id, float plainValue);

    /** Seeds the random source (glitch events, auto-trigger, scatter, grain spray), for
        repeatable renders. Call while no block runs. */
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

    /** Pitch shifter window and grain length in samples, as prepareToPlay set them. */
    int getPitchWindowSize() const noexcept { return chain.getPitchWindowSize(); }
    int getGrainSize() const noexcept { return chain.getGrainSize(); }

    /** Message thread: the scenes as the window and the state last set them. */
    const SceneBank& getScenes() const noexcept { return editedScenes; }

    /** Message thread: replaces the scenes (brought into range first) and hands them to the audio
        thread whole; the next block plays them. Tells the host that the state changed. */
    void setScenes (const SceneBank& bank);

    /** Message thread: a scene (0..11) the window auditions, latched until it asks for -1. */
    void auditionScene (int scene) noexcept;

    //==============================================================================
    // MIDI learn: which controller plays which host parameter (by its index in the parameter
    // list). Controllers 1, 7 and 74 play amount, dry/wet and rate for the block they arrive in; a
    // learned controller moves its parameter as a hand would, from the block it arrives in, and
    // the parameter holds the value (the host sees each move as a gesture). Message thread.

    /** The controller bound to a parameter, or -1. */
    int getMidiController (int parameterIndex) const noexcept
    {
        return midiLearn.controllerOf (parameterIndex);
    }

    /** The parameter a controller is bound to, or -1. */
    int getControllerParameter (int controller) const noexcept { return midiLearn.parameterOf (controller); }

    /** True for the parameters a controller can be bound to (those with a slot). */
    static bool canLearnController (int parameterIndex) noexcept { return takesController (parameterIndex); }

    /** The next controller to arrive (any channel) is bound to this parameter. */
    void learnMidiController (int parameterIndex);

    /** Stops a learning that waits; nothing is bound. */
    void cancelMidiLearning();

    /** The parameter waiting for a controller, or -1. */
    int getParameterLearning() const noexcept { return midiLearn.learningParameter(); }

    /** Binds a controller (0..127) to a parameter, letting go what either was bound to. */
    void bindMidiController (int controller, int parameterIndex);

    /** Unbinds the parameter's controller. */
    void forgetMidiController (int parameterIndex);

    /** What the processor's own timer does on the message thread, every few milliseconds while
        there is a learned binding or a learning: binds a controller heard while learning, assigns
        the learned controllers' latest values to their parameters (opening a gesture on each, and
        closing it once the controller has rested for gestureRestMilliseconds), as of nowMs
        (juce::Time::getMillisecondCounter). */
    void handleLearnedControllers (juce::uint32 nowMs);

    /** True while the processor's timer runs (the tests look). */
    bool isHandingOverControllers() const noexcept { return controllerTimer.isTimerRunning(); }

    static constexpr int controllerTimerMilliseconds = 10;
    static constexpr juce::uint32 gestureRestMilliseconds = 250;

    /** The 36 values the last block played, as its snapshot took them. Audio thread, or while no
        block runs (tests and the soak run look at it between blocks). */
    const std::array<float, numSlots>& getBlockSlots() const noexcept { return blockSlots; }

    //==============================================================================
    // Analysis taps: written by the audio thread, read by the editor's displays.
    std::array<std::atomic<float>, spectrumSize> spectrumBins; // levels 0..1 of FFT bins 0..511
    std::atomic<bool> spectrumReady{false};                    // set after every spectrum frame
    // Displays of the spectrum now in existence: each adds one while it exists (message thread).
    // The frame's transform runs only while there is one; the samples it reads are gathered all
    // the same, so a display shows the frames it would have been given with the transform always on.
    std::atomic<int> spectrumViewers{0};
    std::array<std::atomic<float>, scopeSize> scopeBuffer; // ring of mono output samples

    // Requests from the editor (message thread writes, audio thread reads).
    std::atomic<bool> triggerRequested{false}; // consumed at the next block start
    std::atomic<bool> holdActive{false};       // renews running glitch events
    std::atomic<float> hostBpm{0.0f};          // last tempo from the play head (audio thread writes)
    std::atomic<int> syncDivision{-1};         // -1 free rate, 0..4 index into syncDivisionFactors
    std::atomic<int> auditionedScene{-1};      // the window's latched audition, -1 or 0..11

    // What the scene player plays (audio thread writes, the window reads): the scene 0..11 and its
    // step, or -1 for both while none plays.
    std::atomic<int> playingScene{-1};
    std::atomic<int> playingStep{-1};

    // Parameters, owned by the base class; null only during construction.
    juce::AudioParameterFloat* amountParam = nullptr;
    juce::AudioParameterFloat* rateParam = nullptr;
    juce::AudioParameterFloat* crushParam = nullptr;
    juce::AudioParameterFloat* pitchParam = nullptr;
    juce::AudioParameterFloat* drywetParam = nullptr;
    juce::AudioParameterFloat* gainParam = nullptr;
    juce::AudioParameterInt* modeParam = nullptr;
    juce::AudioParameterBool* freezeParam = nullptr;
    juce::AudioParameterBool* reverseParam = nullptr;
    juce::AudioParameterBool* filterParam = nullptr;               // slot 33
    juce::AudioParameterBool* autoTriggerParam = nullptr;          // slot 34
    juce::AudioParameterChoice* syncParam = nullptr;               // off, then syncDivision 0..4
    juce::AudioParameterInt* sceneParam = nullptr;                 // 0 none, 1..12 the scene played
    std::array<juce::AudioParameterFloat*, numSlots> slotParams{}; // slots 4-16, 23-30, 35

    /** The slot table: plain values read by the DSP; each entry is read and written whole by both
        threads (last writer wins; the next block snapshot settles bound slots). */
    std::array<std::atomic<float>, numSlots> slotValues;

    // The scenes: the message thread's copy, and the hand-over the audio thread plays from.
    SceneBank editedScenes;
    SceneExchange sceneExchange;

    std::atomic<bool> prepared{false};
    std::atomic<double> currentSampleRate{44100.0};

    // Dropped sample: sampleBuffer, samplePosition and sampleFileRate only under sampleLock.
    juce::AudioBuffer<float> sampleBuffer;
    juce::SpinLock sampleLock;
    double samplePosition = 0.0;
    double sampleFileRate = 44100.0;
    std::atomic<bool> sampleLoaded{false};
    std::atomic<bool> sampleEnabled{false};

private:
    const EditorFactory editorFactory;

    void restore (const void* data, int sizeInBytes, bool wholeState);
    void createParameters();
    void assignParameter (int slot, float value);
    float heldValue (int slot, float value) const noexcept;
    void readParameters (std::array<float, numSlots>& into) const noexcept;
    void takeSnapshot (const juce::MidiBuffer& midi) noexcept;
    void applyMidi (const juce::MidiBuffer& midi) noexcept;
    void scanSceneKeys (const juce::MidiBuffer& midi, int numSamples) noexcept;
    SceneCueSource* planScenes (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                int numSamples) noexcept;

    /** True for a note that plays a scene in this block rather than a glitch event. */
    bool isSceneKey (int key) const noexcept
    {
        return key >= firstSceneKey && key < firstSceneKey + SceneBank::numScenes;
    }

    void playController (int controller, int value) noexcept;
    void midiMapChanged();
    bool controllersNeedTheTimer() const noexcept;
    void updateControllerTimer();
    void closeControllerGestures();
    static ChainControls controlsFrom (const std::array<float, numSlots>& slots) noexcept;
    static float readSlot (const std::atomic<float>& slot) noexcept
    {
        return slot.load (std::memory_order_relaxed);
    }

    // Each slot's parameter by its kind (at most one set), with its row: what the snapshot, the
    // slot writes and a restore's hand-over reach a slot's parameter through.
    struct BoundParameter
    {
        juce::AudioParameterFloat* floating = nullptr;
        juce::AudioParameterInt* integer = nullptr;
        juce::AudioParameterBool* toggle = nullptr;
        const ParameterInfo* info = nullptr;
    };

    std::array<BoundParameter, numSlots> bound{};

    juce::AudioFormatManager formatManager;

    AnalysisTaps analysisTaps{spectrumBins, spectrumReady, scopeBuffer};
    SignalChain chain{analysisTaps};
    SamplePlayer samplePlayer;
    juce::Random random;

    // Kept in the processor rather than on the stack: the sample loop reads them throughout, and
    // where they lie then no longer depends on the calling thread's stack. Audio thread only.
    SignalChain::Settings chainSettings;

    // The block's snapshot of the slot table: what the parameters held (or a restore handed over
    // whole) with the slots that have no parameter, before the tempo and the MIDI controllers
    // override it (baseSlots), and after, clamped to what the stages take (blockSlots). Every
    // value the chain uses in a block comes from blockSlots. Audio thread only.
    std::array<float, numSlots> baseSlots = initialSlotValues;
    std::array<float, numSlots> blockSlots = initialSlotValues;
    int lastSyncChoice = 0; // the "Sync" parameter's index the last block saw

    // The scenes the block plays: the bank it acquired, and the first scene key while the keys
    // play scenes (else far below any key). Audio thread only.
    static constexpr int noSceneKeys = -1000;
    const SceneBank* blockScenes = nullptr;
    int firstSceneKey = noSceneKeys;
    ScenePlayer scenePlayer;

    // A restore hands its whole set of values to the blocks while it assigns the parameters one by
    // one. restoreSequence counts in fours per restore: +1 while restoredSlots is written, +2 while
    // the parameters and slots are assigned (a block then plays restoredSlots), +4 when done (the
    // parameters hold the set). The message thread writes both, under restoreLock among writers;
    // the audio thread only reads them and never waits.
    std::array<std::atomic<float>, numSlots> restoredSlots;
    std::atomic<juce::uint32> restoreSequence{0};
    juce::CriticalSection restoreLock;
    int restoreDepth = 0; // restores under way on the thread holding restoreLock

    // MIDI learn: the map, the learning and the learned values' hand-over (see MidiLearn), the
    // gestures the hand-over keeps open (message thread), and the timer that runs it.
    MidiLearn midiLearn;
    std::array<bool, MidiLearn::numParameters> controllerGestureOpen{};
    std::array<juce::uint32, MidiLearn::numParameters> controllerMovedAt{};
    juce::uint32 controllersBusyAt = 0; // when the timer last had something to do
    static constexpr juce::uint32 controllerRestMilliseconds = 1000;

    struct ControllerTimer final : juce::Timer
    {
        explicit ControllerTimer (VantorProcessor& p)
            : owner (p)
        {
        }

        void timerCallback() override
        {
            owner.handleLearnedControllers (juce::Time::getMillisecondCounter());
        }

        VantorProcessor& owner;
    };

    ControllerTimer controllerTimer{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorProcessor)
};
