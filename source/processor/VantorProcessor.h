#pragma once

#include "AudioFileReader.h"
#include "Parameters.h"
#include "dsp/GlitchEngine.h"
#include "dsp/GrainDelay.h"
#include "dsp/MetaFilter.h"
#include "dsp/PitchShifter.h"
#include "dsp/SpatialBands.h"
#include "dsp/SpectrumTransform.h"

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
    static constexpr int spectrumSize = 512;
    static constexpr int scopeSize = 512;
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;

    /** Events per beat for syncDivision 0..4. */
    static constexpr std::array<float, 5> syncDivisionFactors { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };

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

    /** Message thread: writes a slot (unclamped), assigns its parameter (notifying the host) and,
        when prepared, refreshes the filter coefficients the slot feeds. Indices outside 0..35 and
        values that are not finite are ignored. */
    void setSlotValue (int index, float value);

    /** Message thread: setSlotValue without the coefficient refresh (the editor's direct write). */
    void writeSlot (int index, float value);

    /** Any thread but the audio thread (or while no block runs): unmodulated metafilter
        coefficients from slots 12, 13 and 16, handed to the audio thread for its next block.
        Does nothing until prepared. */
    void updateMetaFilter();

    /** Audio thread: installs band filter coefficients from slots 4..11 directly. Other threads:
        hands them over for the next block. Does nothing until prepared. */
    void updateBandFilters();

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
    int getPitchWindowSize() const noexcept { return pitchShifter.getWindowSize(); }
    int getGrainSize() const noexcept { return grainDelay.getGrainSize(); }

    //==============================================================================
    // Analysis taps: written by the audio thread, read by the editor's displays.
    std::array<std::atomic<float>, spectrumSize> spectrumBins; // levels 0..1 of FFT bins 0..511
    std::atomic<bool> spectrumReady { false };                 // set after every spectrum frame
    // Displays of the spectrum now in existence: each adds one while it exists (message thread).
    // The frame's transform runs only while there is one; the samples it reads are gathered all
    // the same, so a display shows the frames it would have been given with the transform always on.
    std::atomic<int> spectrumViewers { 0 };
    std::array<std::atomic<float>, scopeSize> scopeBuffer;     // ring of mono output samples

    // Requests from the editor (message thread writes, audio thread reads).
    std::atomic<bool> triggerRequested { false }; // consumed at the next block start
    std::atomic<bool> holdActive { false };       // renews running glitch events
    std::atomic<float> hostBpm { 0.0f };          // last tempo from the play head (audio thread writes)
    std::atomic<int> syncDivision { -1 };         // -1 free rate, 0..4 index into syncDivisionFactors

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
    std::array<juce::AudioParameterFloat*, numSlots> slotParams {}; // slots 4-16, 23-30, 35

    /** The slot table: plain values read by the DSP; each entry is read and written whole by both
        threads (last writer wins; the next block snapshot settles bound slots). */
    std::array<std::atomic<float>, numSlots> slotValues;

    std::atomic<bool> prepared { false };
    std::atomic<double> currentSampleRate { 44100.0 };

    // Dropped sample: sampleBuffer, samplePosition and sampleFileRate only under sampleLock.
    juce::AudioBuffer<float> sampleBuffer;
    juce::SpinLock sampleLock;
    double samplePosition = 0.0;
    double sampleFileRate = 44100.0;
    std::atomic<bool> sampleLoaded { false };
    std::atomic<bool> sampleEnabled { false };

private:
    /** Everything the chain needs for one block, derived once from the slot table. */
    struct BlockValues
    {
        GlitchEngine::Settings glitch;
        bool crushOn = false;
        float crushSteps = 1.0f, crushStepSize = 1.0f;
        bool pitchOn = false;
        float pitchRatio = 1.0f;
        bool filterOn = false;
        bool envelopeOn = false;
        float attack = 0.0f, release = 0.0f;
        float dryWet = 1.0f;
        float outputGain = 1.0f;
        float widthScale = 0.5f;
        bool grainOn = false;
        float grainMix = 0.0f, grainDelay = 1.0f, grainFeedback = 0.0f, grainRatio = 1.0f, grainSpray = 0.0f;
        float pan = 0.0f, panDepth = 0.0f, panStep = 0.0f;
    };

    const EditorFactory editorFactory;

    void createParameters();
    void assignParameter (int slot, float value);
    void snapshotParameters();
    void readMidi (const juce::MidiBuffer& midi);
    BlockValues deriveBlockValues() const;
    void computePanGains (const BlockValues& b, int count) noexcept;
    void runSpectrumFrame() noexcept;
    static float readSlot (const std::atomic<float>& slot) noexcept { return slot.load (std::memory_order_relaxed); }

    juce::AudioFormatManager formatManager;

    MetaFilter metaFilter;
    SpatialBands spatialBands;
    PitchShifter pitchShifter;
    GrainDelay grainDelay;
    GlitchEngine glitch;
    juce::Random random;

    BlockValues blockValues; // the current block's, audio thread only
    float panPhase = 0.0f;

    // The panner's gains (cos and sin of the pan angle) depend on no audio, so they are worked out
    // for a chunk of samples ahead of the sample loop: the loop then never waits on the
    // trigonometry. Audio thread only.
    struct PanGains
    {
        bool applies = false;
        float left = 1.0f, right = 1.0f;
    };

    static constexpr int panChunkSize = 256;
    std::array<PanGains, panChunkSize> panGains {};
    int scopeWritePos = 0;

    SpectrumTransform spectrumTransform { fftOrder };
    std::array<float, fftSize> fftWindow {};
    std::array<float, fftSize> fftFifo {};
    int fftFifoIndex = 0;
    bool spectrumShown = false; // spectrumViewers > 0, read once per block; audio thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorProcessor)
};
