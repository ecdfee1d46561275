#pragma once

#include "core/dsp/ChainStage.h"
#include "core/dsp/Decibels.h"
#include "core/dsp/EngineParameters.h"
#include "core/dsp/ModulationStage.h"
#include "core/dsp/OutputStage.h"
#include "core/dsp/PitchStage.h"
#include "core/dsp/SmoothedParameters.h"
#include "core/dsp/SourceStage.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/VoiceChunk.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace orvanth::dsp
{
/** The one monophonic stereo voice. Lives on the audio thread: the processor
    prepares it, plays notes into it and asks it to render stretches of each
    block between MIDI events. It reads parameters only through raw values
    fetched in `prepare`, and allocates nothing after `prepare`.

    The engine reads the parameters and plays the notes; a chunk is worked by its stages in
    signal order, each owning its state, lanes and buffers: modulation (envelopes, LFO, matrix),
    pitch, sources (oscillators, sub, noise and their mix), chain, and output. They share a
    `VoiceChunk` and read the lanes of the stages before them. */
class SynthEngine
{
public:
    explicit SynthEngine (juce::AudioProcessorValueTreeState& tree);
    ~SynthEngine();

    /** Sizes and resets everything for a host rate and the largest block to come. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Starts or moves to a note; `legato` notes neither retrigger nor reset phases. */
    void noteOn (int note, float velocity, bool legato);

    /** Releases the voice. */
    void allNotesOff();

    /** Adds the voice into out[startSample, startSample + numSamples). Never clears. */
    void render (juce::AudioBuffer<float>& out, int startSample, int numSamples);

    /** The delay the oversampling round trip adds to the voice, in host samples, truncated. */
    int getLatencySamples() const noexcept { return output.getLatencySamples(); }

    /** True while the amplitude envelope is running. */
    bool isSounding() const noexcept { return modulation.ampEnvelope.isActive(); }

    /** Largest stretch rendered in one go; longer requests are split. */
    int getChunkSize() const noexcept { return chunkSize; }

    /** Number of chunks rendered since `prepare` (diagnostics and tests). */
    std::uint64_t getRenderedChunkCount() const noexcept { return renderedChunks; }

    /** The pitch the voice is playing, fractional while it glides. */
    float getGlideNote() const noexcept { return (float) pitch.glideNote; }
    float getTargetNote() const noexcept { return pitch.targetNote; }
    float getGlideCoefficient() const noexcept { return pitch.glideCoefficient; }
    float getVelocity() const noexcept { return modulation.velocity; }
    float getKey() const noexcept { return modulation.key; }

    /** The present value of a smoothed slot (diagnostics and tests). */
    float getSmoothedValue (int slot) const noexcept { return smoothed.current (slot); }

    /** The identifiers the last `prepare` could not bind (none for the synthesizer's own tree). */
    const juce::StringArray& getUnboundParameterIds() const noexcept { return unboundParameterIds; }

    // Written by the processor on the audio thread before it renders.
    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> aftertouch { 0.0f };
    float pitchBend = 0.0f;
    /** Tempo in beats per minute used for the last block; also read by the editor. */
    std::atomic<float> tempo { 0.0f };

    /** The held note the voice plays, -1 when released. Read by the processor. */
    int currentNote = -1;

    /** Per-slot modulation values of the matrix, polled by the editor. */
    std::array<std::atomic<float>, numModSlots> liveSlotOutputs {};

private:
    void renderChunk (juce::AudioBuffer<float>& out, int start, int numSamples);
    void readSmoothedLanes (int numSamples) noexcept;

    void updateSmootherTargets() noexcept;
    template <int feed>
    void feedSlot (std::array<float, numSmoothedSlots>& partial) noexcept;
    template <std::size_t... feeds>
    void feedSlots (std::index_sequence<feeds...>) noexcept;

    void applySettingsImmediately() noexcept;
    void updateSettings() noexcept;
    void updateEnvelopeParameters (bool unconditionally) noexcept;
    EnvelopeTimes envelopeTimesFromSlots() const noexcept;
    void readLfoSettings() noexcept;

    int octaveShift() const noexcept;
    void updateTargetNote() noexcept;
    void updateGlideCoefficient() noexcept;

    /** Restarts oscillators, subs and LFO, fading the old waveforms out. */
    void resetPhases() noexcept;

    juce::AudioProcessorValueTreeState& parameterTree;
    EngineParameters params;
    juce::StringArray unboundParameterIds;

    SmoothedParameters smoothed;
    /** The smoothed slots over the chunk, one lane per slot. */
    StageStorage<numSmoothedSlots, 0> smoothedLanes;
    std::array<CachedLevelGain, numSmoothedSlots> levelGains;   ///< for the slots fed by a level in dB

    ModulationStage modulation;
    PitchStage pitch;
    SourceStage sources;
    ChainStage chain;
    OutputStage output;
    VoiceChunk chunk;

    double hostSampleRate = 44100.0;
    int chunkSize = 0;
    std::uint64_t renderedChunks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngine)
};
} // namespace orvanth::dsp
