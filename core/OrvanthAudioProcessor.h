#pragma once

#include "core/ParameterLayout.h"
#include "core/SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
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

    OrvanthAudioProcessor();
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

    /** The processor's state as XML: the parameter tree. */
    std::unique_ptr<juce::XmlElement> createStateXml();

    /** Applies a state or preset given as XML to the parameter tree. */
    void loadStateFromXml (const juce::XmlElement& xml);

    /** Number of notes on the held-note stack (audio thread; tests). */
    int getHeldNoteCount() const noexcept { return heldNoteCount; }
    /** Entry i of the held-note stack, oldest first (audio thread; tests). */
    HeldNote getHeldNote (int i) const noexcept { return heldNotes[(size_t) i]; }

    /** Every parameter in host order. */
    const std::vector<juce::RangedAudioParameter*>& getParameterList() const noexcept { return parameterList; }

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameterTree;
    SynthEngine engine;

    /** Smoothed share of each block's duration spent in processBlock, in percent. */
    std::atomic<float> cpuLoadPercent { 0.0f };

private:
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvanthAudioProcessor)
};
