#pragma once

#include "core/parameters/ParameterLayout.h"
#include "core/state/ProcessorState.h"
#include "core/dsp/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The synthesizer as the plug-in and standalone wrappers see it: owns the
    parameter tree, the voice engine and the held-note stack, turns each
    block's MIDI into engine calls at their sample positions and answers the
    hosts' questions. */
class OrvanthAudioProcessor : public juce::AudioProcessor,
                              private juce::Timer
{
public:
    /** One entry of the held-note stack. */
    struct HeldNote
    {
        int note = 0;
        float velocity = 0.0f;
    };

    static constexpr int maxHeldNotes = 128;

    /** Makes the editor window for a processor; the caller owns it. The core knows
        no editor: the deliverables hand the editor library's factory in. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (OrvanthAudioProcessor&);

    /** A processor whose editor comes from `editorFactory`; without one it has no editor. */
    explicit OrvanthAudioProcessor (EditorFactory editorFactory = nullptr);
    ~OrvanthAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The parameter tree's current state as XML, nothing added or removed. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a preset's XML to the parameter tree (migrated first): a sound
        parameter that the preset does not name takes its default, a performance
        parameter keeps its value. Leaves the MIDI-learn map and the current preset's
        name and identifier alone and clears the dirty flag. */
    void loadStateFromXml (const juce::XmlElement& xml);

    /** Upgrades a state or preset tree written by an earlier version, in place. */
    void migrateState (juce::ValueTree& tree) const;

    //==============================================================================
    // MIDI learn (message thread)

    /** Arms the parameter for MIDI learn: the next controller message binds to it.
        An identifier that names no parameter disarms. */
    void beginMidiLearn (const juce::String& paramId);
    /** Disarms MIDI learn. */
    void cancelMidiLearn();
    /** True when this parameter is the armed one. */
    bool isMidiLearnArmed (const juce::String& paramId) const;
    /** Position of the parameter in host order, or -1. */
    int parameterIndexOf (const juce::String& paramId) const noexcept;
    /** The parameter index a controller is bound to, or -1. */
    int getControllerMapping (int controller) const noexcept;
    /** Hands the values set by learned controllers to the parameter objects
        (the 30 Hz timer's work, and the first step of saving the state; public so
        that tests can tick it). Any thread but the audio thread: each pending value
        is taken by one caller only, and the wrappers pass a parameter change from
        any thread on to the host. */
    void forwardPendingValues();

    //==============================================================================
    // Current preset (message thread)

    /** Display name of the current preset. */
    juce::String getCurrentPresetName() const;
    /** Identifier of the current preset ("factory:..." or "user:..."). */
    juce::String getCurrentPresetId() const;
    /** Renames the current preset; identifier and dirty flag stay. */
    void setCurrentPresetName (const juce::String& name);
    /** Makes a preset current and clears the dirty flag. */
    void setCurrentPreset (const juce::String& name, const juce::String& source);
    /** View number kept in the saved state. */
    int getActiveView() const noexcept { return activeView.load(); }
    void setActiveView (int view) noexcept { activeView.store (view); }

    /** What an editor window shows of the processor, read at once on the message thread:
        the values the audio thread publishes as relaxed atomics, and the preset line. */
    struct EditorSnapshot
    {
        float cpuPercent = 0.0f;
        double sampleRate = 0.0;
        /** The tempo the last block rendered with; 0 before the first block. */
        float tempo = 0.0f;
        /** Each matrix slot's latest output. */
        std::array<float, numModSlots> slotOutputs {};
        bool presetDirty = false;
        juce::String presetName;
        juce::String presetId;
    };

    /** The editor's one view of the processor (message thread). */
    EditorSnapshot editorSnapshot() const;

    /** Number of notes on the held-note stack (audio thread; tests). */
    int getHeldNoteCount() const noexcept { return heldNoteCount; }
    /** Entry i of the held-note stack, oldest first (audio thread; tests). */
    HeldNote getHeldNote (int i) const noexcept { return heldNotes[(size_t) i]; }

    /** Every parameter in host order. */
    const std::vector<juce::RangedAudioParameter*>& getParameterList() const noexcept { return parameterList; }

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterTree;

    /** Smoothed share of each block's duration spent in processBlock, in percent. */
    std::atomic<float> cpuLoadPercent { 0.0f };

    /** True once a parameter changed after the current preset was set. */
    std::atomic<bool> presetDirty { false };

private:
    /** The voice, bound to `parameterTree`. The editor reads what it publishes through
        `editorSnapshot`; tests reach it through EngineAccess (tests/support). */
    orvanth::dsp::SynthEngine engine;
    friend struct EngineAccess;

    const EditorFactory makeEditor;

    void timerCallback() override;

    void handleMidiMessage (const juce::MidiMessage& message);
    void handleNoteOn (int note, int velocity);
    void handleNoteOff (int note);
    void removeHeldNote (int note) noexcept;
    void clearHeldNotes() noexcept { heldNoteCount = 0; }
    void updateTempo();

    std::array<HeldNote, maxHeldNotes> heldNotes {};
    int heldNoteCount = 0;

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::atomic<float>*> rawValues;
    std::atomic<float>* syncBpmValue = nullptr;
    std::atomic<float>* legatoValue = nullptr;

    std::atomic<bool> resetRequested { false };

    //==============================================================================
    // MIDI learn: controller number to parameter index (-1 = none), the armed
    // parameter, and the values learned controllers set, waiting for the timer.
    void handleLearnedController (int controller, int value) noexcept;
    /** Forgets the values waiting for the timer (a preset or state is being applied). */
    void dropPendingValues();
    /** Clears each raised pending flag and calls `action` with its index and parameter. */
    void takePendingValues (const std::function<void (size_t, juce::RangedAudioParameter&)>& action);

    std::array<std::atomic<int>, orvanth::state::midiControllerCount> controllerMap;
    std::atomic<int> learnIndex { -1 };
    std::unique_ptr<std::atomic<float>[]> pendingValues;
    std::unique_ptr<std::atomic<bool>[]> pendingFlags;
    size_t pendingCount = 0;

    //==============================================================================
    // Current preset and dirty tracking
    /** Marks the preset dirty when a parameter really changes value. It listens to each
        parameter object, which names itself by its index, so a change costs a comparison
        and no search, on whatever thread the change arrives (host automation comes on the
        audio thread). */
    class DirtyTracker : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit DirtyTracker (OrvanthAudioProcessor& owner) : processor (owner) {}
        void parameterValueChanged (int parameterIndex, float newNormalisedValue) override;
        void parameterGestureChanged (int, bool) override {}
        /** Takes every parameter's current value as the one to compare with. */
        void resync();

    private:
        OrvanthAudioProcessor& processor;
        std::unique_ptr<std::atomic<float>[]> lastValues;
        size_t count = 0;
    };

    /** What becomes of the parameters that a tree being applied does not name. */
    enum class Unnamed
    {
        keep,                        // a restored state: every one keeps its value
        takeDefaultUnlessPerformance // a preset: the sound's take their defaults
    };

    /** Replaces the parameter tree's state without counting the changes as edits. */
    void applyTree (const juce::ValueTree& tree, Unnamed unnamed);
    void loadInitPreset();
    /** `setStateInformation` proper: reads the blob through the untrusted-XML check. */
    void restoreState (const void* data, int sizeInBytes);
    void restoreMidiLearnMap (const juce::ValueTree& learnTree);
    void restoreUiState (const juce::ValueTree& uiTree);

    juce::CriticalSection presetLock;
    juce::String presetName, presetSource;
    std::atomic<int> activeView { 0 };
    std::atomic<bool> suppressDirty { false };
    DirtyTracker dirtyTracker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanthAudioProcessor)
};
