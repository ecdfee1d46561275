#pragma once

#include "core/dsp/EngineParameters.h"
#include "core/dsp/ControlLane.h"
#include "core/dsp/Decibels.h"
#include "core/dsp/EnvelopeSettings.h"
#include "core/dsp/FilterUnit.h"
#include "core/dsp/HalfBandDecimator.h"
#include "core/dsp/Lfo.h"
#include "core/dsp/ModulationMatrix.h"
#include "core/dsp/ModulationSources.h"
#include "core/dsp/NoiseSource.h"
#include "core/dsp/OnePoleHighPass.h"
#include "core/dsp/OscillatorCore.h"
#include "core/dsp/SignalChain.h"
#include "core/dsp/SubOscillator.h"
#include "core/dsp/PitchCalculator.h"
#include "core/dsp/SmoothedParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/** The one monophonic stereo voice. Lives on the audio thread: the processor
    prepares it, plays notes into it and asks it to render stretches of each
    block between MIDI events. It reads parameters only through raw values
    fetched in `prepare`, and allocates nothing after `prepare`. */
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
    int getLatencySamples() const noexcept;

    /** True while the amplitude envelope is running. */
    bool isSounding() const noexcept { return ampEnvelope.isActive(); }

    /** Largest stretch rendered in one go; longer requests are split. */
    int getChunkSize() const noexcept { return chunkSize; }

    /** Number of chunks rendered since `prepare` (diagnostics and tests). */
    std::uint64_t getRenderedChunkCount() const noexcept { return renderedChunks; }

    /** The pitch the voice is playing, fractional while it glides. */
    float getGlideNote() const noexcept { return (float) glideNote; }
    float getTargetNote() const noexcept { return targetNote; }
    float getGlideCoefficient() const noexcept { return glideCoefficient; }
    float getVelocity() const noexcept { return velocity; }
    float getKey() const noexcept { return key; }

    /** The present value of a smoothed slot (diagnostics and tests). */
    float getSmoothedValue (int slot) const noexcept { return smoothed.current (slot); }

    // Written by the processor on the audio thread before it renders.
    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> aftertouch { 0.0f };
    float pitchBend = 0.0f;
    /** Tempo in beats per minute used for the last block; also read by the editor. */
    /** The identifiers the last `prepare` could not bind (none for the synthesizer's own tree). */
    const juce::StringArray& getUnboundParameterIds() const noexcept { return unboundParameterIds; }

    std::atomic<float> tempo { 0.0f };

    /** The held note the voice plays, -1 when released. Read by the processor. */
    int currentNote = -1;

    /** Per-slot modulation values of the matrix, polled by the editor. */
    std::array<std::atomic<float>, numModSlots> liveSlotOutputs {};

private:
    void renderChunk (juce::AudioBuffer<float>& out, int start, int numSamples);

    // The stages of a chunk, in signal order. Each runs over the whole chunk; only the loops
    // that must stay recursive (envelopes, LFO, glide, phases, the chain's filters and
    // feedback, DC blockers) go sample by sample. Lanes that hold still are worked once.
    int tickAmpEnvelope (int numSamples) noexcept;
    void readSmoothedLanes (int numSamples) noexcept;
    void tickModulation (int numSamples) noexcept;
    void computePitch (int numSamples) noexcept;

    // The modulation stage's parts. Each works samples [from, to) of the chunk; the stage runs
    // them stretch by stretch in an order that has every input ready before it is read.
    void tickSourceEnvelopes (int numSamples) noexcept;
    void runLfo (int from, int to) noexcept;
    void planPitch() noexcept;
    void pitchSpan (int from, int to) noexcept;
    void pitchBaseFrequencies (int from, int to) noexcept;
    static void octaveRatios (pitch::CachedOctaveRatio& cache, const ControlLane& semitones, int from, float* ratios,
                              int count) noexcept;
    void advanceBeatPhase (int from, int to) noexcept;
    void computeOscillatorSettings (int numSamples) noexcept;
    void renderOscillators (int numSamples) noexcept;
    void renderSubAndNoise (int numSamples) noexcept;
    void mixSources (int numSamples) noexcept;
    void renderChain (float* upLeft, float* upRight, int numSamples) noexcept;
    void renderOutputStage (juce::AudioBuffer<float>& out, int start, int numSamples) noexcept;

    void applyFilterSettings (int i) noexcept;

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
    void updateLfo (float rateHz, float rateForDivision, float phaseDegrees) noexcept;
    void restartLfo() noexcept;

    int octaveShift() const noexcept;
    void updateTargetNote() noexcept;
    void updateGlideCoefficient() noexcept;

    /** Restarts oscillators, subs and LFO, fading the old waveforms out. */
    void resetPhases() noexcept;

    juce::AudioProcessorValueTreeState& parameterTree;

    enum CoreIndex { osc1Left = 0, osc1Right, osc2Left, osc2Right, numCores };
    std::array<OscillatorCore, numCores> cores;
    std::array<SubOscillator, 2> subs;

    OnePoleHighPass mixBlockerLeft, mixBlockerRight, outputBlockerLeft, outputBlockerRight, sideFilter;

    SignalChain<FilterUnit> chain;
    std::array<NoiseSource, 2> noises;

    juce::ADSR ampEnvelope, filterEnvelope, osc1DcwEnvelope, osc2DcwEnvelope;
    EnvelopeSettings ampTimes, filterTimes, osc1DcwTimes, osc2DcwTimes;
    Lfo lfo;
    ModulationMatrix matrix;
    ModulationSourceLanes modulationSources;
    NoteRandomSource noteRandom;
    SmoothRandomSource smoothRandom;

    HalfBandDecimator decimator;

    SmoothedParameters smoothed;
    EngineParameters params;
    juce::StringArray unboundParameterIds;

    double hostSampleRate = 44100.0;
    // The glide runs in double precision: in single precision the last steps of a
    // long glide round away against the note number and it stalls short of its target.
    double glideNote = 60.0;
    float targetNote = 60.0f, glideCoefficient = 1.0f;
    float velocity = 0.0f, key = 0.0f, filterEnvVelocityScale = 1.0f, driveVelocityScale = 1.0f;

    pitch::DriftWalk drift;
    pitch::Osc2Detuner osc2Detuner;
    pitch::CachedOctaveRatio pitchRatioCache, osc1OffsetCache, osc2OffsetCache, cutoffRatioCache, subRatioCache;

    std::array<CachedLevelGain, numSmoothedSlots> levelGains;   ///< for the slots fed by a level in dB
    float glideNoteForHz = -1.0f, noteHz = 0.0f, subRatio = 1.0f;
    float beatPhase = 0.0f;

    std::array<float, 3> lfoInputs {};   ///< what the LFO was last set with: rate with its sum, rate, phase
    bool lfoInputsMove = false;
    int stageLength = 0;   ///< samples of the chunk the modulation and pitch stages work

    int fadeInLength = 1, fadeInCounter = 0;

    int chunkSize = 0;
    juce::AudioBuffer<float> workBuffer;

    /** The control lanes of a chunk, one value per host sample. */
    enum Lane
    {
        laneAmp = 0, laneFilterEnv, laneDcwEnv1, laneDcwEnv2, laneGain,
        laneOsc1Hz, laneOsc2HzLeft, laneOsc2HzRight, laneSubIncrement,
        laneDcw1, laneDcw2, laneMorph, lanePulseWidth1, lanePulseWidth2, laneSubDcw,
        laneOsc1Gain, laneOsc2Gain, laneSubGain, laneNoiseRouting, laneNoiseLevel, lanePreNoiseGain,
        lanePostNoiseLeft, lanePostNoiseRight,
        laneEnvelopeAmount, laneCutoff, laneResonance, lanePhaseMix, lanePhaseNotch, lanePhaseStereo,
        laneOutputGain, laneZero, laneFilterTangent,
        // The modulation and pitch stages' own: source values, pitch inputs and partial results.
        laneLfoValue, laneSmoothRandom, laneBeatPhaseHeard,
        lanePitchOctaves, laneSpreadAmount, laneBeatHz, laneDetuneCentsTotal, laneDetuneHzTotal, laneDriftAmount,
        laneBaseHz, laneOsc2BaseLeft, laneOsc2BaseRight, laneDriftRatio, laneOsc1Offset, laneOsc2Offset,
        laneBeatStep,
        numLanes
    };
    std::array<ControlLane, numLanes> lanes;
    std::array<ControlLane, numSmoothedSlots> smoothedLanes;
    std::vector<float> laneStorage;
    ControlLane& lane (Lane l) noexcept { return lanes[(size_t) l]; }
    ControlLane& smoothedLane (int slot) noexcept { return smoothedLanes[(size_t) slot]; }

    /** Oversampled buffers of a chunk, two values per host sample. */
    enum StepBuffer
    {
        stepOsc1Left = 0, stepOsc1Right, stepOsc2Left, stepOsc2Right, stepSubLeft, stepSubRight,
        stepNoiseLeft, stepNoiseRight, stepMixLeft, stepMixRight, stepZero,
        stepWrapsOsc1Left, stepWrapsOsc1Right, stepWrapsOsc2Left, stepWrapsOsc2Right, stepWrapsShifted,
        stepPhase, stepDcw, stepEdge, stepPulseWidth, stepMorph, stepTarget, stepFadeOld, stepFadeGain,
        stepSyncTerm, stepGainsA, stepGainsB, stepOutputLeft, stepOutputRight,
        numStepBuffers
    };
    std::vector<float> stepStorage;
    std::vector<int> syncStepStorage;
    float* stepBuffer (StepBuffer b) noexcept { return stepStorage.data() + (size_t) b * (size_t) (3 * chunkSize); }
    OscillatorScratch oscillatorScratch() noexcept;

    /** What a chunk's stages decided at its start. */
    struct ChunkModes
    {
        bool ringMode = false, hertzDetune = false, reeseLock = false, autoMakeup = false;
        float feedbackPosition = 0.0f, inverseHostRate = 0.0f, inverseOverRate = 0.0f;
        bool pitchMoving = false;
        bool chainMoving = false, filterMoving = false;
        bool osc1Silent = false, osc2Silent = false, subSilent = false, noiseSilent = false;
    };
    ChunkModes modes;
    /** The filter values applyFilterSettings last handed to the live units (valid while filtersSet). */
    struct FilterSettingsHanded
    {
        float cutoff = 0.0f, resonance = 0.0f, phaseMix = 0.0f, phaseNotch = 0.0f, phaseStereo = 0.0f;
        bool sameAs (const FilterSettingsHanded& other) const noexcept;
    };
    bool filtersSet = false;
    FilterSettingsHanded filtersHanded;
    float beatStep = 0.0f;
    ChainSettings chainSettingsAt (int i) const noexcept;

    int lfoShapeIndex = 0;
    bool lfoSynced = false;
    float sideCutoffInput = -1.0f;
    int latencySamples = 0;
    bool decimatorNeedsReset = false;
    std::uint64_t renderedChunks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngine)
};
