#include "core/dsp/SynthEngine.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int minimumChunkSize = 64;
constexpr double fadeInSeconds = 0.003;
constexpr float maxGlideSeconds = 2.0f;
constexpr int centreOctaveIndex = 2;
constexpr int maxOctaveIndex = 4;
constexpr float highestNote = 127.0f;
constexpr int phaseModeFirst = 1;
constexpr int phaseModePerNote = 2;
constexpr float degreesPerCycle = 360.0f;

constexpr float mixBlockerHz = 15.0f;
constexpr float outputBlockerHz = 10.0f;

constexpr float levelFloorDb = -90.0f;
constexpr float subLevelFloorDb = -110.0f;
constexpr float monoOutputGain = 0.7071068f;


constexpr float minimumPulseWidth = ParameterFacts::osc1PulseWidth.min;
constexpr float maximumPulseWidth = ParameterFacts::osc1PulseWidth.max;
constexpr float semitonesPerCent = 0.01f;

constexpr float minimumCutoffHz = ParameterFacts::filterCutoff.min;
constexpr float maximumCutoffHz = ParameterFacts::filterCutoff.max;
constexpr float defaultTempo = 120.0f;

/** A chain output beyond this (about +100 dBFS) means the channel has run away. */
constexpr float runawayLimit = 1.0e5f;
/** Ceiling of the voice's output, +24 dBFS less a margin. */
constexpr float outputCeiling = 15.0f;

/** A parameter's value, or the fallback when it is missing or not finite: a host may send
    anything, and one NaN reaching a phase or a filter state would silence the voice for good. */
float readValue (EngineParameters::Value p, float fallback = 0.0f) noexcept
{
    const float v = EngineParameters::read (p, fallback);
    return std::isfinite (v) ? v : fallback;
}

/** A choice index (the value truncated), or the fallback when the value is missing or not finite. */
int readChoice (EngineParameters::Value p, int fallback = 0) noexcept
{
    const float v = EngineParameters::read (p, (float) fallback);
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : fallback;
}

/** An envelope's four parameters, each read with its declared default as the fallback. */
struct EnvelopeFacts
{
    const ParameterFact& attack;
    const ParameterFact& decay;
    const ParameterFact& sustain;
    const ParameterFact& release;
};

constexpr EnvelopeFacts ampEnvelopeFacts { ParameterFacts::ampAttack, ParameterFacts::ampDecay, ParameterFacts::ampSustain, ParameterFacts::ampRelease };
constexpr EnvelopeFacts osc1DcwEnvelopeFacts { ParameterFacts::osc1DcwAttack, ParameterFacts::osc1DcwDecay, ParameterFacts::osc1DcwSustain, ParameterFacts::osc1DcwRelease };
constexpr EnvelopeFacts osc2DcwEnvelopeFacts { ParameterFacts::osc2DcwAttack, ParameterFacts::osc2DcwDecay, ParameterFacts::osc2DcwSustain, ParameterFacts::osc2DcwRelease };

EnvelopeTimes readEnvelope (const EngineParameters::Envelope& e, const EnvelopeFacts& facts) noexcept
{
    return { readValue (e.attack, facts.attack.defaultValue), readValue (e.decay, facts.decay.defaultValue),
             readValue (e.sustain, facts.sustain.defaultValue), readValue (e.release, facts.release.defaultValue) };
}

/** True when both floats hold the same bits (unlike ==, which takes -0 for 0 and no NaN for itself). */
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree)
{
    for (auto& v : liveSlotOutputs)
        v.store (0.0f, std::memory_order_relaxed);

    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
        env->setSampleRate (hostSampleRate);

    ampTimes.attach (ampEnvelope);
    filterTimes.attach (filterEnvelope);
    osc1DcwTimes.attach (cores[osc1Left].dcwEnvelope);
    osc1DcwTimes.attach (cores[osc1Right].dcwEnvelope);
    osc1DcwTimes.attach (osc1DcwEnvelope);
    osc2DcwTimes.attach (cores[osc2Left].dcwEnvelope);
    osc2DcwTimes.attach (cores[osc2Right].dcwEnvelope);
    osc2DcwTimes.attach (osc2DcwEnvelope);

    cores[osc1Left].partner = &cores[osc2Left];
    cores[osc2Left].partner = &cores[osc1Left];
    cores[osc1Right].partner = &cores[osc2Right];
    cores[osc2Right].partner = &cores[osc1Right];
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::prepare (double sampleRate, int maxBlockSize)
{
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double overRate = 2.0 * hostSampleRate;

    // Sound sources at the doubled rate.
    for (auto& core : cores)
    {
        core.prepare (overRate);
        core.effectiveDcw = 0.0f;   // the first phase reset fades from this; nothing may carry over
    }
    for (auto& sub : subs)
        sub.prepare (overRate);

    // Walks and random sources.
    drift.prepare (hostSampleRate);
    noteRandom.reset();
    smoothRandom.prepare (hostSampleRate);
    beatPhase = 0.0f;
    glideNoteForHz = -1.0f;
    osc2PhaseModulation = lfoRateModulation = lfoDepthModulation = 0.0f;

    // Chain, noise and the filters around them.
    chain.prepare (hostSampleRate);
    noises[0].prepare (hostSampleRate, NoiseSource::leftSeed);
    noises[1].prepare (hostSampleRate, NoiseSource::rightSeed);

    mixBlockerLeft.prepare (overRate, mixBlockerHz);
    mixBlockerRight.prepare (overRate, mixBlockerHz);
    outputBlockerLeft.prepare (hostSampleRate, outputBlockerHz);
    outputBlockerRight.prepare (hostSampleRate, outputBlockerHz);
    sideFilter.prepare (hostSampleRate, ParameterFacts::monoLowFreq.defaultValue);
    sideCutoffInput = ParameterFacts::monoLowFreq.defaultValue;

    // Host-rate envelopes and LFO.
    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
    {
        env->setSampleRate (hostSampleRate);
        env->reset();
    }
    for (auto* group : { &ampTimes, &filterTimes, &osc1DcwTimes, &osc2DcwTimes })
        group->reset();
    lfo.prepare (hostSampleRate);

    // Buffers and the oversampling round trip.
    chunkSize = std::max (maxBlockSize, minimumChunkSize);
    decimator.prepare (chunkSize);
    // The voice is written straight into the oversampled buffers, so only the decimation
    // filter delays it.
    static const float decimationDelay = HalfBandDecimator::lowFrequencyDelay();
    latencySamples = (int) decimationDelay;

    // Control lanes, one value per host sample, and the oversampled buffers.
    const size_t laneLength = (size_t) chunkSize;
    laneStorage.assign (laneLength * ((size_t) numLanes + (size_t) numSmoothedSlots + (size_t) numModulationDestinations), 0.0f);
    float* nextLane = laneStorage.data();
    for (auto* group : { &lanes[0], &smoothedLanes[0], &modulationLanes[0] })
    {
        const size_t count = group == &lanes[0] ? (size_t) numLanes
                           : group == &smoothedLanes[0] ? (size_t) numSmoothedSlots : (size_t) numModulationDestinations;
        for (size_t k = 0; k < count; ++k, nextLane += laneLength)
            group[k] = ControlLane { nextLane, false, false };
    }
    stepStorage.assign ((size_t) numStepBuffers * 3 * laneLength, 0.0f);
    syncStepStorage.assign (2 * laneLength, 0);

    fadeInLength = std::max (1, (int) std::lround (hostSampleRate * fadeInSeconds));
    fadeInCounter = 0;

    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != chunkSize)
        workBuffer.setSize (2, chunkSize);

    // Parameters: pointers, smoothed values, slot snapshot, settings.
    unboundParameterIds = params.bindAll (parameterTree);
    if (! unboundParameterIds.isEmpty())
        juce::Logger::writeToLog ("Orvanth: the voice found no parameter " + unboundParameterIds.joinIntoString (", ")
                                  + "; it plays those at their defaults");

    smoothed.prepare (hostSampleRate);
    updateSmootherTargets();
    matrix.snapshotSlots (params.modSlots);
    smoothed.snapAll();
    readLfoSettings();
    updateLfo (smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase));
    lfo.updateIncrement();

    applySettingsImmediately();
    updateEnvelopeParameters (true);

    currentNote = -1;
    renderedChunks = 0;
}

int SynthEngine::getLatencySamples() const noexcept
{
    return latencySamples;
}

void SynthEngine::updateSmootherTargets() noexcept
{
    using P = EngineParameters;
    // Held to the declared range; a missing or non-finite value reads as the default.
    auto clamped = [] (P::Value p, const ParameterFact& fact) { return fact.clamp (readValue (p, fact.defaultValue)); };

    auto& s = smoothed;
    auto& g = levelGains;
    s.setTarget (slotOsc1Level, g[0] (readValue (params.osc1Level), levelFloorDb));
    s.setTarget (slotOsc2Level, g[1] (readValue (params.osc2Level), levelFloorDb));
    s.setTarget (slotSubLevel, g[2] (readValue (params.subLevel), subLevelFloorDb));
    s.setTarget (slotDrive, readValue (params.drive));
    s.setTarget (slotDetuneCents, readValue (params.osc2Detune));
    s.setTarget (slotDetuneHz, readValue (params.osc2DetuneHz));
    s.setTarget (slotStereoWidth, clamped (params.stereoWidth, ParameterFacts::stereoWidth));
    s.setTarget (slotOsc1Dcw, clamped (params.osc1DcwDepth, ParameterFacts::osc1DcwDepth));
    s.setTarget (slotOsc2Dcw, clamped (params.osc2DcwDepth, ParameterFacts::osc2DcwDepth));
    s.setTarget (slotDrift, clamped (params.oscDrift, ParameterFacts::oscDrift));
    s.setTarget (slotSubDcw, clamped (params.subDcwDepth, ParameterFacts::subDcwDepth));
    s.setTarget (slotCutoff, clamped (params.filterCutoff, ParameterFacts::filterCutoff));
    s.setTarget (slotResonance, clamped (params.filterReso, ParameterFacts::filterReso));
    s.setTarget (slotFilterEnvAmount, readValue (params.filterEnvAmount));
    s.setTarget (slotOutputGain, g[3] (readValue (params.outputGain), levelFloorDb));
    s.setTarget (slotModWheel, modWheel.load (std::memory_order_relaxed));
    s.setTarget (slotAftertouch, aftertouch.load (std::memory_order_relaxed));
    s.setTarget (slotPitchBend, pitchBend);
    s.setTarget (slotLfoRate, clamped (params.lfo1Rate, ParameterFacts::lfo1Rate));
    s.setTarget (slotLfoDepth, clamped (params.lfo1Depth, ParameterFacts::lfo1Depth));
    s.setTarget (slotLfoPhase, clamped (params.lfo1Phase, ParameterFacts::lfo1Phase));
    s.setTarget (slotNoiseLevel, g[4] (readValue (params.noiseLevel), levelFloorDb));
    s.setTarget (slotNoiseRouting, clamped (params.noiseRouting, ParameterFacts::noiseRouting));
    s.setTarget (slotOsc1PulseWidth, clamped (params.osc1PulseWidth, ParameterFacts::osc1PulseWidth));
    s.setTarget (slotOsc2PulseWidth, clamped (params.osc2PulseWidth, ParameterFacts::osc2PulseWidth));
    s.setTarget (slotOsc1Pitch, readValue (params.osc1Semitone) + semitonesPerCent * readValue (params.osc1Fine));
    s.setTarget (slotOsc2Pitch, readValue (params.osc2Semitone) + semitonesPerCent * readValue (params.osc2Fine));
    s.setTarget (slotDriveGain, g[5] (readValue (params.driveGain), levelFloorDb));
    s.setTarget (slotDriveMix, clamped (params.driveMix, ParameterFacts::driveMix));
    s.setTarget (slotFilterWet, P::readFlag (params.filterEnabled) ? 1.0f : 0.0f);
    s.setTarget (slotSubSend, clamped (params.subDriveSend, ParameterFacts::subDriveSend));
    s.setTarget (slotMonoLowAmount, P::readFlag (params.monoLowEnabled, true) ? 1.0f : 0.0f);
    s.setTarget (slotMonoLowCutoff, clamped (params.monoLowFreq, ParameterFacts::monoLowFreq));
    s.setTarget (slotBeat, clamped (params.reeseBeat, ParameterFacts::reeseBeat));
    s.setTarget (slotSpread, clamped (params.reeseSpread, ParameterFacts::reeseSpread));
    s.setTarget (slotMorph, clamped (params.pdMorphAmount, ParameterFacts::pdMorphAmount));
    s.setTarget (slotPhaseMix, clamped (params.phaseMix, ParameterFacts::phaseMix));
    s.setTarget (slotPhaseStereo, clamped (params.phaseStereo, ParameterFacts::phaseStereo));
    s.setTarget (slotPhaseNotch, clamped (params.phaseNotch, ParameterFacts::phaseNotch));
    s.setTarget (slotFeedback, clamped (params.feedbackAmount, ParameterFacts::feedbackAmount));
    s.setTarget (slotFeedbackTone, clamped (params.feedbackTone, ParameterFacts::feedbackTone));
    s.setTarget (slotFilterAttack, clamped (params.filterEnvelope.attack, ParameterFacts::filterAttack));
    s.setTarget (slotFilterDecay, clamped (params.filterEnvelope.decay, ParameterFacts::filterDecay));
    s.setTarget (slotFilterSustain, clamped (params.filterEnvelope.sustain, ParameterFacts::filterSustain));
    s.setTarget (slotFilterRelease, clamped (params.filterEnvelope.release, ParameterFacts::filterRelease));
}

void SynthEngine::updateSettings() noexcept
{
    using P = EngineParameters;
    const float* gains = waveRmsGains();
    auto gainOf = [gains] (int wave) { return wave >= 0 && wave < numPdWaves ? gains[wave] : 1.0f; };

    const int wave1 = readChoice (params.osc1Wave);
    const int wave2 = P::readFlag (params.reeseLock) ? wave1 : readChoice (params.osc2Wave);
    for (auto index : { osc1Left, osc1Right })
    {
        cores[(size_t) index].wave = wave1;
        cores[(size_t) index].waveGain = gainOf (wave1);
    }
    for (auto index : { osc2Left, osc2Right })
    {
        cores[(size_t) index].wave = wave2;
        cores[(size_t) index].waveGain = gainOf (wave2);
    }

    const int subMode = readChoice (params.subMode);
    const int subWave = readChoice (params.subWave);
    for (auto& sub : subs)
    {
        sub.mode = subMode;
        sub.wave = subWave;
        sub.waveGain = gainOf (subWave);
    }

    const int subOctaveIndex = juce::jlimit (0, maxOctaveIndex, readChoice (params.subOctave, 1));
    subRatio = subRatioCache (readValue (params.subSemitone) / pitch::semitonesPerOctave
                              + (float) (subOctaveIndex - centreOctaveIndex)
                              + readValue (params.subFine) / pitch::centsPerOctave);

    const int colour = readChoice (params.noiseColour);
    for (auto& noise : noises)
        noise.setColour (colour);

    const int driveMode = readChoice (params.driveMode);
    if (driveMode != chain.firstPair().driveLeft.getMode())
        chain.setDriveMode (driveMode, true);

    const int model = readChoice (params.filterModel);
    chain.forEachFilter ([model] (FilterUnit& filter, int) { filter.changeModel (model); });

    chain.setDrivePosition (readChoice (params.drivePosition), true);
    chain.setSubRouting (readChoice (params.subRouting), true);
}

void SynthEngine::applySettingsImmediately() noexcept
{
    using P = EngineParameters;
    updateSettings();

    const bool sync1 = P::readFlag (params.syncOsc1), sync2 = P::readFlag (params.syncOsc2);
    cores[osc1Left].syncEnabled = cores[osc1Right].syncEnabled = sync1;
    cores[osc2Left].syncEnabled = cores[osc2Right].syncEnabled = sync2;

    chain.setDriveMode (readChoice (params.driveMode), false);
    const int model = readChoice (params.filterModel);
    chain.forEachFilter ([model] (FilterUnit& filter, int) { filter.setModelWithoutFade (model); });
    chain.setDrivePosition (readChoice (params.drivePosition), false);
    chain.setSubRouting (readChoice (params.subRouting), false);
}

EnvelopeTimes SynthEngine::envelopeTimesFromSlots() const noexcept
{
    return { smoothed.current (slotFilterAttack), smoothed.current (slotFilterDecay),
             smoothed.current (slotFilterSustain), smoothed.current (slotFilterRelease) };
}

void SynthEngine::updateEnvelopeParameters (bool unconditionally) noexcept
{
    const auto amp = readEnvelope (params.ampEnvelope, ampEnvelopeFacts);
    const auto filter = envelopeTimesFromSlots();
    const auto dcw1 = readEnvelope (params.osc1DcwEnvelope, osc1DcwEnvelopeFacts);
    const auto dcw2 = readEnvelope (params.osc2DcwEnvelope, osc2DcwEnvelopeFacts);

    if (unconditionally)
    {
        ampTimes.apply (amp);
        filterTimes.apply (filter);
        osc1DcwTimes.apply (dcw1);
        osc2DcwTimes.apply (dcw2);
    }
    else
    {
        ampTimes.update (amp);
        filterTimes.update (filter);
        osc1DcwTimes.update (dcw1);
        osc2DcwTimes.update (dcw2);
    }
}

void SynthEngine::readLfoSettings() noexcept
{
    lfoShapeIndex = readChoice (params.lfo1Shape);
    lfoSynced = readChoice (params.lfo1Sync) == 1;
}

void SynthEngine::updateLfo (float rateHz, float rateForDivision, float phaseDegrees) noexcept
{
    lfo.update (rateHz, rateForDivision, params.lfoRateRange, lfoShapeIndex, lfoSynced, phaseDegrees);
}

void SynthEngine::restartLfo() noexcept
{
    lfo.restart();
}

int SynthEngine::octaveShift() const noexcept
{
    const int index = juce::jlimit (0, maxOctaveIndex, readChoice (params.octave, centreOctaveIndex));
    return 12 * (index - centreOctaveIndex);
}

void SynthEngine::updateTargetNote() noexcept
{
    targetNote = juce::jlimit (0.0f, highestNote, (float) (currentNote + octaveShift()));
    key = targetNote / highestNote;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = std::min (readValue (params.glideTime), maxGlideSeconds);
    glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (hostSampleRate * (double) t))) : 1.0f;
}

void SynthEngine::noteOn (int note, float newVelocity, bool legato)
{
    const bool wasIdle = ! ampEnvelope.isActive();
    currentNote = note;

    updateTargetNote();
    if (wasIdle)
        glideNote = targetNote;

    velocity = juce::jlimit (0.0f, 1.0f, newVelocity);
    noteRandom.noteOn();

    applySettingsImmediately();

    filterEnvVelocityScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, readValue (params.velToFilterEnv)) + 1.0f;
    driveVelocityScale = ::driveVelocityScale (velocity, readValue (params.velToDrive));

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseMode = readChoice (params.phaseMode, phaseModePerNote);
        if (phaseMode == phaseModePerNote || (phaseMode == phaseModeFirst && wasIdle))
            resetPhases();
        if (readChoice (params.lfo1Retrig) == 1)
            restartLfo();
    }

    if (wasIdle)
    {
        updateSmootherTargets();
        smoothed.snapAll();
        fadeInCounter = fadeInLength;
    }

    if (! legato)
    {
        updateEnvelopeParameters (true);
        for (auto* group : { &ampTimes, &filterTimes, &osc1DcwTimes, &osc2DcwTimes })
            group->noteOn();
    }
}

void SynthEngine::resetPhases() noexcept
{
    const float osc2Start = (readValue (params.osc2PhaseOffset) + osc2PhaseModulation) / degreesPerCycle;
    const float osc2Phase = osc2Start - std::floor (osc2Start);
    cores[osc1Left].resetPhase (0.0f);
    cores[osc1Right].resetPhase (0.0f);
    cores[osc2Left].resetPhase (osc2Phase);
    cores[osc2Right].resetPhase (osc2Phase);
    for (auto& sub : subs)
        sub.resetPhase();

    restartLfo();
}

void SynthEngine::allNotesOff()
{
    for (auto* group : { &ampTimes, &filterTimes, &osc1DcwTimes, &osc2DcwTimes })
        group->noteOff();

    currentNote = -1;
}

void SynthEngine::render (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    if (! ampEnvelope.isActive() || numSamples <= 0 || workBuffer.getNumSamples() == 0)
        return;

    while (numSamples > 0)
    {
        const int n = std::min (numSamples, chunkSize);
        renderChunk (out, startSample, n);
        startSample += n;
        numSamples -= n;
    }
}

void SynthEngine::renderChunk (juce::AudioBuffer<float>& out, int start, int numSamples)
{
    if (! ampEnvelope.isActive() || numSamples <= 0)
        return;

    ++renderedChunks;
    using P = EngineParameters;

    // 1. Targets, slot snapshot, envelope times.
    updateSmootherTargets();
    matrix.snapshotSlots (params.modSlots);
    updateEnvelopeParameters (false);

    // 2. The held note follows octave and glide time.
    if (currentNote >= 0)
    {
        updateTargetNote();
        updateGlideCoefficient();
    }

    // 3. Discrete settings with their cross-fades.
    updateSettings();

    // 4. LFO tempo and settings.
    const float bpm = tempo.load (std::memory_order_relaxed);
    lfo.setTempo (bpm > 0.0f ? bpm : defaultTempo);
    readLfoSettings();
    updateLfo (smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase));

    // 5. Modes read once per chunk.
    modes = ChunkModes {};
    modes.ringMode = readChoice (params.mode) == 1;
    modes.hertzDetune = readChoice (params.detuneMode) == 1;
    modes.autoMakeup = P::readFlag (params.driveAutoMakeup);
    modes.reeseLock = P::readFlag (params.reeseLock);
    modes.feedbackPosition = readValue (params.feedbackPosition);
    modes.inverseHostRate = (float) (1.0 / hostSampleRate);
    modes.inverseOverRate = (float) (0.5 / hostSampleRate);

    // 6. The stages. The chunk ends with the sample on which the amp envelope falls idle, as
    // if the next chunk had begun there: what the voice renders and where it stands afterwards
    // then never depend on how the host cut its blocks.
    const int rendered = tickAmpEnvelope (numSamples);
    readSmoothedLanes (rendered);
    tickModulation (rendered);
    computePitch (rendered);
    computeOscillatorSettings (rendered);
    renderOscillators (rendered);
    renderSubAndNoise (rendered);
    mixSources (rendered);

    renderChain (decimator.oversampled (0), decimator.oversampled (1), rendered);

    // 7. Back to the host rate and through the output stage.
    decimator.process (workBuffer.getWritePointer (0), workBuffer.getWritePointer (1), rendered);
    renderOutputStage (out, start, rendered);

    if (decimatorNeedsReset)
    {
        decimator.reset();
        decimatorNeedsReset = false;
    }

    // 8. The filter envelope's time slots move once per chunk.
    for (int slot = slotFilterAttack; slot <= slotFilterRelease; ++slot)
        smoothed.skip (slot, rendered);
}

int SynthEngine::tickAmpEnvelope (int numSamples) noexcept
{
    float* amp = lane (laneAmp).beginMoving();
    for (int i = 0; i < numSamples; ++i)
    {
        amp[i] = ampEnvelope.getNextSample();
        if (! ampEnvelope.isActive())
            return i + 1;
    }
    return numSamples;
}

void SynthEngine::readSmoothedLanes (int numSamples) noexcept
{
    // Slots read as they stand rather than advanced: the filter envelope times (moved once per
    // chunk), the mono-low pair (the output stage's), the sub send while the sub joins after
    // the filter, and oscillator 2's DCW and pulse width while it follows oscillator 1.
    auto standing = [this] (int slot)
    {
        return (slot >= slotFilterAttack && slot <= slotFilterRelease)
            || slot == slotMonoLowAmount || slot == slotMonoLowCutoff
            || (slot == slotSubSend && chain.getSubRouting() == SignalChain<FilterUnit>::subPostFilter)
            || (modes.reeseLock && (slot == slotOsc2Dcw || slot == slotOsc2PulseWidth));
    };

    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        auto& l = smoothedLane (slot);
        if (standing (slot) || ! smoothed.isRamping (slot))
        {
            l.hold (smoothed.current (slot));
            continue;
        }
        float* v = l.beginMoving();
        for (int i = 0; i < numSamples; ++i)
            v[i] = smoothed.next (slot);
    }
}

void SynthEngine::tickModulation (int numSamples) noexcept
{
    // Envelopes that serve only as sources still run, so they stand where they would.
    for (auto [envelope, which] : { std::pair { &filterEnvelope, laneFilterEnv },
                                    std::pair { &osc1DcwEnvelope, laneDcwEnv1 },
                                    std::pair { &osc2DcwEnvelope, laneDcwEnv2 } })
    {
        float* v = lane (which).beginMoving();
        for (int i = 0; i < numSamples; ++i)
            v[i] = envelope->getNextSample();
    }

    // The active slots, and whether any listens to a source that moves within the chunk.
    std::array<int, numModSlots> active {};
    std::array<float, numModSlots> activeScale {};
    int numActive = 0;
    std::array<bool, numModulationDestinations> destinationLive {};
    std::array<int, numModSlots> liveDestinations {};
    int numLiveDestinations = 0;
    for (int k = 0; k < numModSlots; ++k)
    {
        const auto& slot = matrix.slots[(size_t) k];
        if (! isActiveModSlot (slot))
            continue;
        activeScale[(size_t) numActive] = modulationDestinationScale (slot.destination);
        active[(size_t) numActive++] = k;
        if (! destinationLive[(size_t) slot.destination])
            liveDestinations[(size_t) numLiveDestinations++] = slot.destination;
        destinationLive[(size_t) slot.destination] = true;
        switch (slot.source)
        {
            case sourceVelocity: case sourceKey: case sourceNoteRandom: break;
            case sourceModWheel: modes.matrixMoving |= smoothedLane (slotModWheel).moving; break;
            case sourceAftertouch: modes.matrixMoving |= smoothedLane (slotAftertouch).moving; break;
            case sourceLfo1: modes.lfoHeard = true; modes.matrixMoving = true; break;
            case sourceBeatPhase: modes.beatPhaseHeard = true; modes.matrixMoving = true; break;
            default: modes.matrixMoving = true; break;
        }
    }

    // One host sample's pass over the active slots; `beatPhaseNow` is the beat phase heard.
    std::array<float, numModSlots> slotOutputs {};
    auto runSlots = [&] (int i, float lfoValue, float lfoDepthModulationNow, float smoothRandomValue, float beatPhaseNow)
    {
        float ampFactor = 1.0f;
        for (int d = 0; d < numLiveDestinations; ++d)
            modulationLanes[(size_t) liveDestinations[(size_t) d]].values[i] = 0.0f;

        for (int a = 0; a < numActive; ++a)
        {
            const auto& slot = matrix.slots[(size_t) active[(size_t) a]];
            float source = 0.0f;
            switch (slot.source)
            {
                case sourceVelocity:     source = velocity; break;
                case sourceKey:          source = key; break;
                case sourceModWheel:     source = smoothedLane (slotModWheel).at (i); break;
                case sourceAftertouch:   source = smoothedLane (slotAftertouch).at (i); break;
                case sourceLfo1:         source = lfoSourceValue (lfoValue, smoothedLane (slotLfoDepth).at (i), lfoDepthModulationNow); break;
                case sourceDcwEnvOsc1:   source = lane (laneDcwEnv1).values[i]; break;
                case sourceDcwEnvOsc2:   source = lane (laneDcwEnv2).values[i]; break;
                case sourceFilterEnv:    source = lane (laneFilterEnv).values[i]; break;
                case sourceAmpEnv:       source = lane (laneAmp).values[i]; break;
                case sourceNoteRandom:   source = noteRandom.value; break;
                case sourceSmoothRandom: source = smoothRandomValue; break;
                case sourceBeatPhase:    source = beatPhaseSourceValue (beatPhaseNow); break;
                default: break;
            }

            const float g = applyModulationCurve (source, slot.curve);
            slotOutputs[(size_t) active[(size_t) a]] = g * slot.amount;
            if (slot.destination == destAmp)
                ampFactor *= ampSlotFactor (g, slot.amount);
            else
                modulationLanes[(size_t) slot.destination].values[i] += activeScale[(size_t) a] * slot.amount * g;
        }
        lane (laneAmpFactor).values[i] = ampFactor;
    };

    for (int d = 0; d < numModulationDestinations; ++d)
    {
        auto& l = modulationLanes[(size_t) d];
        if (destinationLive[(size_t) d] && modes.matrixMoving)
            l.beginMoving();
        else
            l.hold (0.0f);
    }
    if (modes.matrixMoving)
        lane (laneAmpFactor).beginMoving();

    // Sources that hold still for the chunk: one pass gives every sample's sums.
    if (! modes.matrixMoving)
    {
        runSlots (0, 0.0f, lfoDepthModulation, 0.0f, 0.0f);
        lane (laneAmpFactor).hold (lane (laneAmpFactor).values[0]);
    }

    // The pitch stage joins this loop while the beat phase is heard: it moves the beat phase
    // the next sample's source reads.
    const bool pitchInLoop = modes.beatPhaseHeard;
    if (pitchInLoop)
        computePitch (-1);

    auto& rateLane = smoothedLane (slotLfoRate);
    auto& phaseLane = smoothedLane (slotLfoPhase);
    const auto& rateModulationLane = modulationLane (destLfo1Rate);
    const auto& depthModulationLane = modulationLane (destLfo1Depth);
    const bool lfoInputsMove = rateLane.moving || phaseLane.moving || rateModulationLane.moving;
    std::array<float, 3> lfoInputs { smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase) };

    for (int i = 0; i < numSamples; ++i)
    {
        // The LFO is set again only when its rate or phase moves: its other inputs hold still
        // until the next chunk, and the same inputs set it the same way. The rate modulation
        // of the previous sample stands until the first sample's sums are known.
        if (i < 2 || lfoInputsMove)
        {
            const float lfoRate = rateLane.at (i);
            const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + lfoRateModulation),
                                                lfoRate, phaseLane.at (i) };
            if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
            {
                lfoInputs = lfoNow;
                updateLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
            }
        }

        float lfoValue = 0.0f;
        if (modes.lfoHeard)
            lfoValue = lfo.nextValue();
        else
            lfo.advance();

        const float smoothRandomValue = smoothRandom.next();

        if (modes.matrixMoving)
            runSlots (i, lfoValue, lfoDepthModulation, smoothRandomValue, modes.beatPhaseHeard ? beatPhase : 0.0f);

        lfoRateModulation = rateModulationLane.at (i);
        lfoDepthModulation = depthModulationLane.at (i);

        if (pitchInLoop)
            pitchTick (i);
    }

    // What the editor polls and the next phase reset reads: the chunk's last sample.
    for (size_t k = 0; k < liveSlotOutputs.size(); ++k)
        liveSlotOutputs[k].store (slotOutputs[k], std::memory_order_relaxed);
    osc2PhaseModulation = modulationLane (destOsc2Phase).at (numSamples - 1);
}

void SynthEngine::pitchTick (int i) noexcept
{
    auto S = [this, i] (int slot) { return smoothedLane (slot).at (i); };
    auto M = [this, i] (int destination) { return modulationLane (destination).at (i); };

    if (modes.pitchMoving || i == 0)
    {
        glideNote += ((double) targetNote - glideNote) * (double) glideCoefficient;
        const float sounding = (float) glideNote;

        const float pitchRatio = pitchRatioCache ((M (destPitch) + S (slotPitchBend)) / pitch::semitonesPerOctave);
        if (sounding != glideNoteForHz)
        {
            glideNoteForHz = sounding;
            noteHz = pitch::noteToHz (sounding);
        }
        const float f = noteHz * pitchRatio;

        const float spread = juce::jlimit (0.0f, 1.0f, S (slotStereoWidth) + S (slotSpread) + M (destReeseSpread));
        const float beat = juce::jlimit (0.0f, pitch::maximumBeatHz, S (slotBeat) + M (destReeseBeat));
        const float cents = S (slotDetuneCents) + M (destOsc2Detune);
        const float hz = S (slotDetuneHz) + M (destOsc2DetuneHz);
        const auto osc2Base = osc2Detuner (modes.hertzDetune, f, cents, hz, beat, spread);
        beatStep = std::abs (osc2Base.left - osc2Base.right) * modes.inverseHostRate;

        const float driftAmount = juce::jlimit (0.0f, 1.0f, S (slotDrift) + M (destDrift));
        const float driftRatio = drift.next (driftAmount);

        lane (laneOsc1Hz).values[i] = f * osc1OffsetCache (S (slotOsc1Pitch) / pitch::semitonesPerOctave) / driftRatio;
        const float osc2Offset = osc2OffsetCache (S (slotOsc2Pitch) / pitch::semitonesPerOctave);
        lane (laneOsc2HzLeft).values[i] = osc2Offset * osc2Base.left * driftRatio;
        lane (laneOsc2HzRight).values[i] = osc2Offset * osc2Base.right * driftRatio;
        lane (laneSubIncrement).values[i] = f * subRatio * modes.inverseOverRate;
    }

    beatPhase += beatStep;
    if (! (beatPhase >= 0.0f && beatPhase < 1.0f))
        beatPhase = std::isfinite (beatPhase) ? beatPhase - std::floor (beatPhase) : 0.0f;
}

void SynthEngine::computePitch (int numSamples) noexcept
{
    // Called with -1 by the modulation stage, before its loop, when the pitch runs inside it.
    const bool insideModulation = numSamples < 0;
    if (! insideModulation && modes.beatPhaseHeard)
        return;

    auto moves = [this] (std::initializer_list<int> slots, std::initializer_list<int> destinations)
    {
        bool any = false;
        for (int slot : slots)
            any = any || smoothedLane (slot).moving;
        for (int d : destinations)
            any = any || modulationLane (d).moving;
        return any;
    };

    const auto& driftLane = smoothedLane (slotDrift);
    const bool driftActive = driftLane.moving || modulationLane (destDrift).moving
                          || juce::jlimit (0.0f, 1.0f, driftLane.first() + modulationLane (destDrift).first()) > 0.0f;
    modes.pitchMoving = glideNote != (double) targetNote || driftActive
                     || moves ({ slotPitchBend, slotStereoWidth, slotSpread, slotBeat, slotDetuneCents, slotDetuneHz,
                                 slotOsc1Pitch, slotOsc2Pitch },
                               { destPitch, destReeseSpread, destReeseBeat, destOsc2Detune, destOsc2DetuneHz, destDrift });

    // Still lanes get their one value from the first sample's tick.
    for (auto which : { laneOsc1Hz, laneOsc2HzLeft, laneOsc2HzRight, laneSubIncrement })
    {
        if (modes.pitchMoving)
            lane (which).beginMoving();
        else
            lane (which).hold (0.0f);
    }

    if (insideModulation)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        if (! modes.pitchMoving && i > 0 && beatStep == 0.0f)
            break;
        pitchTick (i);
    }
}

void SynthEngine::computeOscillatorSettings (int n) noexcept
{
    auto S = [this] (int slot) -> ControlLane& { return smoothedLane (slot); };
    auto M = [this] (int destination) -> ControlLane& { return modulationLane (destination); };
    auto unit = [] (float a, float b) { return juce::jlimit (0.0f, 1.0f, a + b); };
    auto width = [] (float a, float b) { return juce::jlimit (minimumPulseWidth, maximumPulseWidth, a + b); };

    deriveLane (lane (laneDcw1), n, unit, S (slotOsc1Dcw), M (destOsc1Dcw));
    deriveLane (lane (laneDcw2), n, unit, S (modes.reeseLock ? slotOsc1Dcw : slotOsc2Dcw), M (destOsc2Dcw));
    deriveLane (lane (laneMorph), n, unit, S (slotMorph), M (destPdMorph));
    deriveLane (lane (lanePulseWidth1), n, width, S (slotOsc1PulseWidth), M (destOsc1PulseWidth));
    deriveLane (lane (lanePulseWidth2), n, width, modes.reeseLock ? lane (lanePulseWidth1) : S (slotOsc2PulseWidth), M (destOsc2PulseWidth));
    deriveLane (lane (laneSubDcw), n, unit, S (slotSubDcw), M (destSubDcw));

    auto level = [] (float gain, float db) { return gain * modulationLevelGain (db); };
    deriveLane (lane (laneOsc1Gain), n, level, S (slotOsc1Level), M (destOsc1Level));
    deriveLane (lane (laneOsc2Gain), n, level, S (slotOsc2Level), M (destOsc2Level));
    deriveLane (lane (laneSubGain), n, level, S (slotSubLevel), M (destSubLevel));
    deriveLane (lane (laneNoiseLevel), n, level, S (slotNoiseLevel), M (destNoiseLevel));
    deriveLane (lane (laneOutputGain), n, level, S (slotOutputGain), M (destOutput));
    deriveLane (lane (laneNoiseRouting), n, [] (float r) { return juce::jlimit (0.0f, 1.0f, r); }, S (slotNoiseRouting));
    deriveLane (lane (lanePreNoiseGain), n, [] (float r, float l) { return (1.0f - r) * l; },
                lane (laneNoiseRouting), lane (laneNoiseLevel));

    // Filter settings.
    const float velocityScale = filterEnvVelocityScale;
    deriveLane (lane (laneEnvelopeAmount), n, [velocityScale] (float a, float m) { return a * velocityScale + m; },
                S (slotFilterEnvAmount), M (destFilterEnv));
    auto cutoffOf = [this] (float base, float amount, float env, float m)
    {
        const float octaves = (amount * env + m) / pitch::semitonesPerOctave;
        return juce::jlimit (minimumCutoffHz, maximumCutoffHz, base * cutoffRatioCache (octaves));
    };
    if (lane (laneEnvelopeAmount).holdsAt (0.0f))
    {
        // 0 x the envelope (never negative) adds nothing: the cutoff need not follow it.
        auto& zero = lane (laneZero);
        zero.hold (0.0f);
        deriveLane (lane (laneCutoff), n, cutoffOf, S (slotCutoff), lane (laneEnvelopeAmount), zero, M (destCutoff));
    }
    else
    {
        deriveLane (lane (laneCutoff), n, cutoffOf, S (slotCutoff), lane (laneEnvelopeAmount), lane (laneFilterEnv), M (destCutoff));
    }
    deriveLane (lane (laneResonance), n, unit, S (slotResonance), M (destResonance));
    deriveLane (lane (lanePhaseMix), n, unit, S (slotPhaseMix), M (destPhaseMix));
    deriveLane (lane (lanePhaseNotch), n, unit, S (slotPhaseNotch), M (destPhaseNotch));
    deriveLane (lane (lanePhaseStereo), n, [] (float v) { return juce::jlimit (0.0f, 1.0f, v); }, S (slotPhaseStereo));

    modes.filterMoving = lane (laneCutoff).moving || lane (laneResonance).moving || lane (lanePhaseMix).moving
                      || lane (lanePhaseNotch).moving || lane (lanePhaseStereo).moving;
    modes.chainMoving = S (slotDrive).moving || M (destDrive).moving || S (slotDriveGain).moving || S (slotDriveMix).moving
                     || S (slotFilterWet).moving || S (slotSubSend).moving || S (slotFeedback).moving
                     || M (destFeedback).moving || S (slotFeedbackTone).moving;

    // The gain of the output stage: level, amp envelope and amp slots.
    auto& gain = lane (laneGain);
    deriveLane (gain, n, [] (float g, float a, float f) { return g * a * f; },
                lane (laneOutputGain), lane (laneAmp), lane (laneAmpFactor));

    modes.osc1Silent = lane (laneOsc1Gain).holdsAt (0.0f);
    modes.osc2Silent = lane (laneOsc2Gain).holdsAt (0.0f);
    modes.subSilent = lane (laneSubGain).holdsAt (0.0f);
    modes.noiseSilent = lane (laneNoiseLevel).holdsAt (0.0f);
}

OscillatorScratch SynthEngine::oscillatorScratch() noexcept
{
    OscillatorScratch scratch;
    scratch.phase = stepBuffer (stepPhase);
    scratch.dcw = stepBuffer (stepDcw);
    scratch.edge = stepBuffer (stepEdge);
    scratch.pulseWidth = stepBuffer (stepPulseWidth);
    scratch.morph = stepBuffer (stepMorph);
    scratch.target = stepBuffer (stepTarget);
    scratch.fadeOld = stepBuffer (stepFadeOld);
    scratch.fadeGain = stepBuffer (stepFadeGain);
    scratch.syncTerm = stepBuffer (stepSyncTerm);
    scratch.syncStep = syncStepStorage.data();
    return scratch;
}

void SynthEngine::renderOscillators (int n) noexcept
{
    const int steps = 2 * n;
    const auto scratch = oscillatorScratch();

    OscillatorLanes osc1;
    osc1.frequency = lane (laneOsc1Hz).spread (n);
    osc1.dcwDepth = lane (laneDcw1).spread (n);
    osc1.pulseWidth = lane (lanePulseWidth1).spread (n);
    osc1.morph = lane (laneMorph).spread (n);
    osc1.shapeMoves = lane (lanePulseWidth1).moving || lane (laneMorph).moving;

    OscillatorLanes lanes2Left = osc1, lanes2Right = osc1;
    lanes2Left.frequency = lane (laneOsc2HzLeft).spread (n);
    lanes2Right.frequency = lane (laneOsc2HzRight).spread (n);
    lanes2Left.dcwDepth = lanes2Right.dcwDepth = lane (laneDcw2).spread (n);
    lanes2Left.pulseWidth = lanes2Right.pulseWidth = lane (lanePulseWidth2).spread (n);
    lanes2Left.shapeMoves = lanes2Right.shapeMoves = lane (lanePulseWidth2).moving || lane (laneMorph).moving;

    const bool osc2Alike = std::equal (lanes2Left.frequency, lanes2Left.frequency + n, lanes2Right.frequency,
                                       [] (float a, float b) { return a == b; });

    auto* out1Left = stepBuffer (stepOsc1Left);
    auto* out1Right = stepBuffer (stepOsc1Right);
    auto* out2Left = stepBuffer (stepOsc2Left);
    auto* out2Right = stepBuffer (stepOsc2Right);
    const bool sync1 = cores[osc1Left].syncEnabled, sync2 = cores[osc2Left].syncEnabled;

    if (sync1 && sync2)
    {
        // Each syncs to the other: they must go step by step together.
        for (int s = 0; s < steps; ++s)
        {
            const int i = s >> 1;
            const OscillatorLanes* inputs[numCores] = { &osc1, &osc1, &lanes2Left, &lanes2Right };
            float* outs[numCores] = { out1Left, out1Right, out2Left, out2Right };
            for (int c = 0; c < numCores; ++c)
            {
                auto& core = cores[(size_t) c];
                core.frequency = inputs[c]->frequency[i];
                core.dcwDepth = inputs[c]->dcwDepth[i];
                core.pulseWidth = inputs[c]->pulseWidth[i];
                core.morph = inputs[c]->morph[i];
                outs[c][s] = core.tick();
            }
        }
        return;
    }

    // One oscillator's two channels; the right one follows a twin left one.
    auto renderPair = [&] (CoreIndex leftIndex, CoreIndex rightIndex, const OscillatorLanes& left, const OscillatorLanes& right,
                           bool alike, bool silent, const float* partnerLeft, const float* partnerRight,
                           float* wrapsLeft, float* wrapsRight, float* outLeft, float* outRight) -> const float*
    {
        auto& l = cores[(size_t) leftIndex];
        auto& r = cores[(size_t) rightIndex];
        for (auto* core : { &l, &r })
        {
            const auto& in = core == &l ? left : right;
            core->frequency = in.frequency[0];
            core->dcwDepth = in.dcwDepth[0];
            core->pulseWidth = in.pulseWidth[0];
            core->morph = in.morph[0];
        }

        const bool twins = alike && r.isTwinOf (l);
        l.renderSteps (left, steps, partnerLeft, wrapsLeft, silent ? nullptr : outLeft, scratch);
        if (twins)
        {
            r.frequency = l.frequency;
            r.dcwDepth = l.dcwDepth;
            r.pulseWidth = l.pulseWidth;
            r.morph = l.morph;
            r.followTwinState (l);
            if (! silent)
                std::copy (outLeft, outLeft + steps, outRight);
            return wrapsLeft;
        }

        r.renderSteps (right, steps, partnerRight, wrapsRight, silent ? nullptr : outRight, scratch);
        return wrapsRight;
    };

    auto* wraps1Left = stepBuffer (stepWrapsOsc1Left);
    auto* wraps1Right = stepBuffer (stepWrapsOsc1Right);
    auto* wraps2Left = stepBuffer (stepWrapsOsc2Left);
    auto* wraps2Right = stepBuffer (stepWrapsOsc2Right);

    if (sync1)
    {
        // Oscillator 1 restarts on oscillator 2's wraps of the step before: 2 goes first.
        const float before[2] = { cores[osc2Left].wrapped ? cores[osc2Left].wrapFraction : -1.0f,
                                  cores[osc2Right].wrapped ? cores[osc2Right].wrapFraction : -1.0f };
        const float* right2 = renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, modes.osc2Silent,
                                          nullptr, nullptr, wraps2Left, wraps2Right, out2Left, out2Right);
        auto* shiftedLeft = stepBuffer (stepWrapsShifted);
        shiftedLeft[0] = before[0];
        std::copy (wraps2Left, wraps2Left + steps - 1, shiftedLeft + 1);
        // The right channel's trace goes into the right wrap buffer of oscillator 1, shifted the same way.
        wraps1Right[0] = before[1];
        std::copy (right2, right2 + steps - 1, wraps1Right + 1);
        renderPair (osc1Left, osc1Right, osc1, osc1, false, modes.osc1Silent, shiftedLeft, wraps1Right,
                    nullptr, nullptr, out1Left, out1Right);
    }
    else
    {
        // Oscillator 2 (synced or not) restarts on oscillator 1's wraps of the same step.
        const float* right1 = renderPair (osc1Left, osc1Right, osc1, osc1, true, modes.osc1Silent, nullptr, nullptr,
                                          sync2 ? wraps1Left : nullptr, sync2 ? wraps1Right : nullptr, out1Left, out1Right);
        renderPair (osc2Left, osc2Right, lanes2Left, lanes2Right, osc2Alike, modes.osc2Silent,
                    sync2 ? wraps1Left : nullptr, sync2 ? right1 : nullptr, nullptr, nullptr, out2Left, out2Right);
    }
}

void SynthEngine::renderSubAndNoise (int n) noexcept
{
    const int steps = 2 * n;
    const float* increments = lane (laneSubIncrement).spread (n);
    const float* dcws = lane (laneSubDcw).spread (n);
    float* phases = stepBuffer (stepPhase);
    float* fadeOld = stepBuffer (stepFadeOld);
    float* fadeGain = stepBuffer (stepFadeGain);
    float* dcwSteps = stepBuffer (stepDcw);

    // Sub: a silent one only moves on; two that run alike give the same samples.
    for (auto& sub : subs)
    {
        sub.increment = increments[0];
        sub.dcw = dcws[0];
    }
    const bool twins = subs[1].isTwinOf (subs[0]);
    float* subLeft = stepBuffer (stepSubLeft);
    float* subRight = stepBuffer (stepSubRight);
    const bool silent = modes.subSilent;
    subs[0].renderSteps (increments, dcws, steps, silent ? nullptr : subLeft, phases, fadeOld, fadeGain, dcwSteps);
    if (twins)
    {
        subs[1].increment = subs[0].increment;
        subs[1].dcw = subs[0].dcw;
        subs[1].followTwinState (subs[0]);
    }
    else
    {
        subs[1].renderSteps (increments, dcws, steps, silent ? nullptr : subRight, phases, fadeOld, fadeGain, dcwSteps);
    }

    if (! silent)
    {
        // A sample whose sub gain is 0 is 0, whatever the wave.
        const float* gains = lane (laneSubGain).spread (n);
        for (int s = 0; s < steps; ++s)
        {
            const float g = gains[s >> 1];
            subLeft[s] = g != 0.0f ? subLeft[s] * g : 0.0f;
        }
        if (twins)
            std::copy (subLeft, subLeft + steps, subRight);
        else
            for (int s = 0; s < steps; ++s)
            {
                const float g = gains[s >> 1];
                subRight[s] = g != 0.0f ? subRight[s] * g : 0.0f;
            }
    }

    // Noise: each channel's sequence runs post-chain sample, then the two steps' pre-chain
    // samples, host sample after host sample; a silent noise still moves on.
    if (modes.noiseSilent)
    {
        for (auto& noise : noises)
            noise.skip (3 * n);
        lane (lanePostNoiseLeft).hold (0.0f);
        lane (lanePostNoiseRight).hold (0.0f);
        return;
    }

    float* raw[2] = { stepBuffer (stepNoiseRawLeft), stepBuffer (stepNoiseRawRight) };
    NoiseSource::fillPair (noises[0], noises[1], raw[0], raw[1], 3 * n);

    const float* routing = lane (laneNoiseRouting).spread (n);
    const float* level = lane (laneNoiseLevel).spread (n);
    const float* pre = lane (lanePreNoiseGain).spread (n);
    float* post[2] = { lane (lanePostNoiseLeft).beginMoving(), lane (lanePostNoiseRight).beginMoving() };
    float* noise[2] = { stepBuffer (stepNoiseLeft), stepBuffer (stepNoiseRight) };
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* r = raw[ch];
        for (int i = 0; i < n; ++i)
        {
            post[ch][i] = r[3 * i] * routing[i] * level[i];
            noise[ch][2 * i] = r[3 * i + 1] * pre[i];
            noise[ch][2 * i + 1] = r[3 * i + 2] * pre[i];
        }
    }
}

void SynthEngine::mixSources (int n) noexcept
{
    const float* zero = stepBuffer (stepZero);
    const float* o1[2] = { stepBuffer (stepOsc1Left), stepBuffer (stepOsc1Right) };
    const float* o2[2] = { stepBuffer (stepOsc2Left), stepBuffer (stepOsc2Right) };
    const float* noise[2] = { stepBuffer (stepNoiseLeft), stepBuffer (stepNoiseRight) };
    if (modes.osc1Silent)
        o1[0] = o1[1] = zero;
    if (modes.osc2Silent)
        o2[0] = o2[1] = zero;
    if (modes.noiseSilent)
        noise[0] = noise[1] = zero;

    const float* g1 = lane (laneOsc1Gain).spread (n);
    const float* g2 = lane (laneOsc2Gain).spread (n);
    float* mix[2] = { stepBuffer (stepMixLeft), stepBuffer (stepMixRight) };

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* a = o1[ch];
        const float* b = o2[ch];
        const float* z = noise[ch];
        float* m = mix[ch];
        if (modes.ringMode)
            for (int i = 0; i < n; ++i)
            {
                m[2 * i] = z[2 * i] + (b[2 * i] * g2[i]) * (a[2 * i] * g1[i]);
                m[2 * i + 1] = z[2 * i + 1] + (b[2 * i + 1] * g2[i]) * (a[2 * i + 1] * g1[i]);
            }
        else
            for (int i = 0; i < n; ++i)
            {
                m[2 * i] = z[2 * i] + (b[2 * i] * g2[i] + a[2 * i] * g1[i]);
                m[2 * i + 1] = z[2 * i + 1] + (b[2 * i + 1] * g2[i] + a[2 * i + 1] * g1[i]);
            }
    }
}

ChainSettings SynthEngine::chainSettingsAt (int i) const noexcept
{
    auto S = [this, i] (int slot) { return smoothedLanes[(size_t) slot].at (i); };
    auto M = [this, i] (int destination) { return modulationLanes[(size_t) destination].at (i); };

    ChainSettings settings;
    settings.autoMakeup = modes.autoMakeup;
    settings.feedbackPosition = modes.feedbackPosition;
    settings.driveVelocityScale = driveVelocityScale;
    settings.driveDb = S (slotDrive);
    settings.driveModulationDb = M (destDrive);
    settings.makeupGain = S (slotDriveGain);
    settings.driveMix = S (slotDriveMix);
    settings.filterWet = S (slotFilterWet);
    settings.subSend = S (slotSubSend);
    settings.feedbackAmount = S (slotFeedback);
    settings.feedbackModulation = M (destFeedback);
    settings.feedbackToneHz = S (slotFeedbackTone);
    return settings;
}

void SynthEngine::applyFilterSettings (int i) noexcept
{
    // Resonance and stereo offset are handed to the filters again only when they move. Every
    // filter that renders later in the chunk renders on its first sample already (a fade of the
    // drive position can only end within a chunk), so each has the values last handed.
    const FilterSettingsHanded now { lane (laneCutoff).at (i), lane (laneResonance).at (i), lane (lanePhaseMix).at (i),
                                     lane (lanePhaseNotch).at (i), lane (lanePhaseStereo).at (i) };

    // The same five values again change no live unit: skip the walk over them.
    if (filtersSet && now.sameAs (filtersHanded))
        return;

    const bool resonanceMoved = ! filtersSet || ! sameBits (now.resonance, filtersHanded.resonance);
    const bool stereoMoved = ! filtersSet || ! sameBits (now.phaseStereo, filtersHanded.phaseStereo);
    filtersSet = true;
    filtersHanded = now;
    const FilterUnit* tuned = nullptr;
    const FilterUnit* tunedChannel[2] = { nullptr, nullptr };
    chain.forEachLiveFilter ([&] (FilterUnit& filter, int channel)
    {
        // Every live unit takes the same cutoff: the first one works out the coefficients and the
        // others take them, the allpass ones from the unit of their own channel where there is one.
        if (const auto* twin = tunedChannel[channel] != nullptr ? tunedChannel[channel] : tuned)
            filter.setCutoffLike (*twin, now.cutoff);
        else
            filter.setCutoff (now.cutoff);
        tuned = tunedChannel[channel] = &filter;
        if (resonanceMoved)
            filter.setResonance (now.resonance);
        filter.phase.mix = now.phaseMix;
        filter.phase.notch = now.phaseNotch;
        if (stereoMoved)
            filter.setStereoOffset (channel == 0 ? -now.phaseStereo : now.phaseStereo);
    });
}

bool SynthEngine::FilterSettingsHanded::sameAs (const FilterSettingsHanded& other) const noexcept
{
    return sameBits (cutoff, other.cutoff) && sameBits (resonance, other.resonance) && sameBits (phaseMix, other.phaseMix)
        && sameBits (phaseNotch, other.phaseNotch) && sameBits (phaseStereo, other.phaseStereo);
}

void SynthEngine::renderChain (float* upLeft, float* upRight, int n) noexcept
{
    filtersSet = false;
    if (! modes.filterMoving)
        applyFilterSettings (0);
    if (! modes.chainMoving)
        chain.setHostSampleSettings (chainSettingsAt (0));

    const float* mixLeft = stepBuffer (stepMixLeft);
    const float* mixRight = stepBuffer (stepMixRight);
    const float* subLeft = modes.subSilent ? stepBuffer (stepZero) : stepBuffer (stepSubLeft);
    const float* subRight = modes.subSilent ? stepBuffer (stepZero) : stepBuffer (stepSubRight);

    // Nothing fades and no setting moves: both channels run the whole chunk as one SIMD pair
    // with their states in locals.
    if (! modes.filterMoving && ! modes.chainMoving && chain.canRunAsPair())
    {
        chain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit);
        return;
    }

    // Nothing fades and only the filter's cutoff and resonance move: the same, the filter model
    // retuned at each host sample from one tangent for both channels. The units then take the
    // chunk's last settings, as the step-by-step path leaves them.
    auto& first = chain.firstPair();
    if (! modes.chainMoving && chain.canRunAsPair() && first.filterLeft.model != FilterUnit::phaseModel
        && ! lane (lanePhaseStereo).moving && ! lane (lanePhaseMix).moving && ! lane (lanePhaseNotch).moving)
    {
        const auto& cutoffs = lane (laneCutoff);
        const auto& resonances = lane (laneResonance);
        float* tangents = lane (laneFilterTangent).beginMoving();
        for (int i = 0; i < n; ++i)
            tangents[i] = i > 0 && sameBits (cutoffs.at (i), cutoffs.at (i - 1)) ? tangents[i - 1]
                                                                                  : first.filterLeft.tangentFor (cutoffs.at (i));
        auto retune = [tangents, &resonances] (auto& kernel, int i) { kernel.retune (tangents[i], resonances.at (i)); };
        chain.processSteadyPair (mixBlockerLeft, mixBlockerRight, mixLeft, mixRight, subLeft, subRight, upLeft, upRight,
                                 2 * n, runawayLimit, retune);
        applyFilterSettings (n - 1);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (modes.filterMoving)
            applyFilterSettings (i);
        if (modes.chainMoving)
            chain.setHostSampleSettings (chainSettingsAt (i));

        for (int s = 2 * i; s < 2 * i + 2; ++s)
        {
            float outLeft = 0.0f, outRight = 0.0f;
            int recovered = chain.process (mixBlockerLeft.process (mixLeft[s]), mixBlockerRight.process (mixRight[s]),
                                           subLeft[s], subRight[s], outLeft, outRight);

            // A channel that has run far beyond any sane level is treated like one that went
            // non-finite: its chain starts over, so the voice recovers at once.
            if (! (std::abs (outLeft) <= runawayLimit))
            {
                chain.recoverChannel (0);
                outLeft = 0.0f;
                recovered |= SignalChain<FilterUnit>::recoveredLeft;
            }
            if (! (std::abs (outRight) <= runawayLimit))
            {
                chain.recoverChannel (1);
                outRight = 0.0f;
                recovered |= SignalChain<FilterUnit>::recoveredRight;
            }

            if ((recovered & SignalChain<FilterUnit>::recoveredLeft) != 0 || ! std::isfinite (mixBlockerLeft.y1))
                mixBlockerLeft.reset();
            if ((recovered & SignalChain<FilterUnit>::recoveredRight) != 0 || ! std::isfinite (mixBlockerRight.y1))
                mixBlockerRight.reset();

            upLeft[s] = outLeft;
            upRight[s] = outRight;
        }
    }
}
void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& out, int start, int numSamples) noexcept
{
    const int outChannels = out.getNumChannels();
    const float* left = workBuffer.getReadPointer (0);
    const float* right = workBuffer.getReadPointer (1);
    const float* gainBuffer = lane (laneGain).spread (numSamples);
    const float* postNoiseLeft = lane (lanePostNoiseLeft).spread (numSamples);
    const float* postNoiseRight = lane (lanePostNoiseRight).spread (numSamples);
    float* outLeft = outChannels >= 1 ? out.getWritePointer (0, start) : nullptr;
    float* outRight = outChannels >= 2 ? out.getWritePointer (1, start) : nullptr;

    // While neither mono-low value ramps they are read as they stand, once for the chunk.
    auto renderSamples = [&] (auto steadyTag)
    {
        constexpr bool steady = decltype (steadyTag)::value;

        for (int i = 0; i < numSamples; ++i)
        {
            float w = gainBuffer[(size_t) i];
            if (fadeInCounter > 0)
            {
                const float x = 1.0f - (float) fadeInCounter / (float) fadeInLength;
                w *= smoothstepFade (x);
                --fadeInCounter;
            }

            float l = outputBlockerLeft.process ((left[i] + postNoiseLeft[(size_t) i]) * w);
            float r = outputBlockerRight.process ((right[i] + postNoiseRight[(size_t) i]) * w);

            if (! std::isfinite (l) || ! std::isfinite (r))
            {
                if (! std::isfinite (l))
                {
                    outputBlockerLeft.reset();
                    l = 0.0f;
                }
                if (! std::isfinite (r))
                {
                    outputBlockerRight.reset();
                    r = 0.0f;
                }
                sideFilter.reset();
                decimatorNeedsReset = true;
            }

            const float mid = (l + r) * 0.5f;
            const float side = (l - r) * 0.5f;

            const float monoLowAmount = smoothed.advance<steady> (slotMonoLowAmount);
            const float monoLowHz = smoothed.advance<steady> (slotMonoLowCutoff);
            if ((! steady || i == 0) && monoLowHz != sideCutoffInput)
            {
                sideCutoffInput = monoLowHz;
                sideFilter.setCutoff (monoLowHz);
            }

            const float narrowedSide = (sideFilter.process (side) - side) * monoLowAmount + side;

            if (outRight != nullptr)
            {
                outLeft[i] += juce::jlimit (-outputCeiling, outputCeiling, mid + narrowedSide);
                outRight[i] += juce::jlimit (-outputCeiling, outputCeiling, mid - narrowedSide);
            }
            else if (outLeft != nullptr)
            {
                const float mono = ((mid - narrowedSide) + (mid + narrowedSide)) * monoOutputGain;
                outLeft[i] += juce::jlimit (-outputCeiling, outputCeiling, mono);
            }
        }
    };

    if (smoothed.isRamping (slotMonoLowAmount) || smoothed.isRamping (slotMonoLowCutoff))
        renderSamples (std::false_type {});
    else
        renderSamples (std::true_type {});
}
