#include "core/dsp/SynthEngine.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/StepGains.h"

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

template <bool stopWhenIdle>
int SynthEngine::renderEnvelope (juce::ADSR& envelope, float* values, int numSamples) noexcept
{
    // An attack, decay or release never gives the same value twice in a row at the sustain
    // level or at 0 (each step moves it by more than its rounding, and a decay reaching the
    // level turns into the sustain): two such first steps mean it stands in its sustain or idle,
    // where every further step gives that value and changes nothing until the next chunk.
    auto step = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            values[i] = envelope.getNextSample();
            if constexpr (stopWhenIdle)
                if (! envelope.isActive())
                    return i + 1;
        }
        return to;
    };

    constexpr int probe = 2;
    if (numSamples <= probe)
        return step (0, numSamples);
    if (const int rendered = step (0, probe); stopWhenIdle && ! envelope.isActive())
        return rendered;

    const float sustain = envelope.getParameters().sustain;
    if (sameBits (values[1], values[0]) && (sameBits (values[1], sustain) || sameBits (values[1], 0.0f)))
    {
        std::fill (values + probe, values + numSamples, values[1]);
        return numSamples;
    }
    return step (probe, numSamples);
}

int SynthEngine::tickAmpEnvelope (int numSamples) noexcept
{
    return renderEnvelope<true> (ampEnvelope, lane (laneAmp).beginMoving(), numSamples);
}

void SynthEngine::readSmoothedLanes (int numSamples) noexcept
{
    // Slots read as they stand rather than advanced: the filter envelope times (moved once per
    // chunk), the mono-low pair (the output stage's), the sub send while the sub joins after
    // the filter, and oscillator 2's DCW and pulse width while it follows oscillator 1.
    auto bit = [] (int slot) { return std::uint64_t { 1 } << slot; };
    std::uint64_t standing = bit (slotFilterAttack) | bit (slotFilterDecay) | bit (slotFilterSustain) | bit (slotFilterRelease)
                           | bit (slotMonoLowAmount) | bit (slotMonoLowCutoff);
    if (chain.getSubRouting() == SignalChain<FilterUnit>::subPostFilter)
        standing |= bit (slotSubSend);
    if (modes.reeseLock)
        standing |= bit (slotOsc2Dcw) | bit (slotOsc2PulseWidth);

    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        auto& l = smoothedLane (slot);
        if ((standing & bit (slot)) != 0 || ! smoothed.isRamping (slot))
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
    stageLength = numSamples;
    planModulation();
    tickSourceEnvelopes (numSamples);
    const auto& plan = modulationPlan;

    lfoInputsMove = smoothedLane (slotLfoRate).moving || smoothedLane (slotLfoPhase).moving
                 || modulationLane (destLfo1Rate).moving;
    lfoInputs = { smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase) };
    float* smoothRandomValues = lane (laneSmoothRandom).values;

    if (! plan.anyAmpSlot)
    {
        float* factors = lane (laneAmpFactor).values;
        std::fill (factors, factors + (modes.matrixMoving ? numSamples : 1), 1.0f);
    }

    if (! modes.matrixMoving)
    {
        // Sources that hold still for the chunk: one pass gives every sample's sums.
        runSlots (0, 1, 0, plan.numActive);
        lane (laneAmpFactor).hold (lane (laneAmpFactor).values[0]);
        runLfo (0, numSamples);
        smoothRandom.render (smoothRandomValues, numSamples);
    }
    else if (plan.sampleBySample)
    {
        // A source hangs on its own sums: every part takes one sample at a time, the pitch too
        // while the beat phase is heard (it moves the phase the next sample's source reads).
        if (modes.beatPhaseHeard)
        {
            lane (laneBeatPhaseHeard).values[0] = beatPhase;
            planPitch();
        }
        for (int i = 0; i < numSamples; ++i)
        {
            runLfo (i, i + 1);
            smoothRandom.render (smoothRandomValues + i, 1);
            runSlots (i, i + 1, 0, plan.numActive);
            if (modes.beatPhaseHeard)
                pitchSpan (i, i + 1);
        }
    }
    else
    {
        // Each part runs over the whole chunk, in the order that has its inputs ready: the LFO
        // hears its rate and depth sums a sample late, the beat phase follows the pitch.
        smoothRandom.render (smoothRandomValues, numSamples);
        runSlots (0, numSamples, 0, plan.endOfLfoGroup);
        runLfo (0, numSamples);
        runSlots (0, numSamples, plan.endOfLfoGroup, plan.endOfPitchGroup);
        if (modes.beatPhaseHeard)
        {
            lane (laneBeatPhaseHeard).values[0] = beatPhase;
            planPitch();
            pitchSpan (0, numSamples);
        }
        runSlots (0, numSamples, plan.endOfPitchGroup, plan.numActive);
    }

    lfoRateModulation = modulationLane (destLfo1Rate).at (numSamples - 1);
    lfoDepthModulation = modulationLane (destLfo1Depth).at (numSamples - 1);

    // What the editor polls and the next phase reset reads: the chunk's last sample.
    for (size_t k = 0; k < liveSlotOutputs.size(); ++k)
        liveSlotOutputs[k].store (slotOutputs[k], std::memory_order_relaxed);
    osc2PhaseModulation = modulationLane (destOsc2Phase).at (numSamples - 1);
}

void SynthEngine::tickSourceEnvelopes (int numSamples) noexcept
{
    // Envelopes that serve only as sources still run, so they stand where they would.
    for (auto [envelope, which] : { std::pair { &filterEnvelope, laneFilterEnv },
                                    std::pair { &osc1DcwEnvelope, laneDcwEnv1 },
                                    std::pair { &osc2DcwEnvelope, laneDcwEnv2 } })
        renderEnvelope<false> (*envelope, lane (which).beginMoving(), numSamples);
}

void SynthEngine::planModulation() noexcept
{
    auto& plan = modulationPlan;
    plan = ModulationPlan {};
    slotOutputs.fill (0.0f);

    auto groupOf = [] (int destination)
    {
        switch (destination)
        {
            case destLfo1Rate: case destLfo1Depth: return 0;
            case destPitch: case destReeseSpread: case destReeseBeat: case destOsc2Detune: case destOsc2DetuneHz:
            case destDrift: return 1;
            default: return 2;
        }
    };

    constexpr int inactive = -1;
    std::array<int, numModSlots> groups {};
    for (int k = 0; k < numModSlots; ++k)
    {
        const auto& slot = matrix.slots[(size_t) k];
        groups[(size_t) k] = isActiveModSlot (slot) ? groupOf (slot.destination) : inactive;
    }

    std::array<bool, numModulationDestinations> destinationLive {};
    std::uint32_t liveMask = 0;
    for (int group = 0; group < 3; ++group)
    {
        for (int k = 0; k < numModSlots; ++k)
        {
            if (groups[(size_t) k] != group)
                continue;

            const auto& slot = matrix.slots[(size_t) k];
            liveMask |= 1u << slot.destination;

            plan.order[(size_t) plan.numActive++] = k;
            plan.scaledAmount[(size_t) k] = modulationDestinationScale (slot.destination) * slot.amount;
            plan.firstIntoDestination[(size_t) k] = ! destinationLive[(size_t) slot.destination];
            destinationLive[(size_t) slot.destination] = true;
            plan.anyAmpSlot = plan.anyAmpSlot || slot.destination == destAmp;

            // Whether a source moves within the chunk, and whether it hangs on a sum it feeds.
            switch (slot.source)
            {
                case sourceVelocity: case sourceKey: case sourceNoteRandom: break;
                case sourceModWheel: modes.matrixMoving |= smoothedLane (slotModWheel).moving; break;
                case sourceAftertouch: modes.matrixMoving |= smoothedLane (slotAftertouch).moving; break;
                case sourceLfo1: modes.lfoHeard = true; modes.matrixMoving = true; break;
                case sourceBeatPhase: modes.beatPhaseHeard = true; modes.matrixMoving = true; break;
                default: modes.matrixMoving = true; break;
            }
            plan.sampleBySample = plan.sampleBySample
                || (group == 0 && (slot.source == sourceLfo1 || slot.source == sourceBeatPhase))
                || (group == 1 && slot.source == sourceBeatPhase);
        }
        if (group == 0)
            plan.endOfLfoGroup = plan.numActive;
        else if (group == 1)
            plan.endOfPitchGroup = plan.numActive;
    }

    // Only this stage writes the destination lanes: those no slot fed last chunk nor feeds now
    // still hold 0 as they were left.
    const std::uint32_t touched = liveMask | liveDestinationsBefore;
    for (int d = 0; d < numModulationDestinations; ++d)
    {
        if (((touched >> d) & 1u) == 0)
            continue;
        auto& l = modulationLanes[(size_t) d];
        if (destinationLive[(size_t) d] && modes.matrixMoving)
            l.beginMoving();
        else
            l.hold (0.0f);
    }
    liveDestinationsBefore = liveMask;
    if (modes.matrixMoving)
        lane (laneAmpFactor).beginMoving();
}

void SynthEngine::runLfo (int from, int to) noexcept
{
    const auto& rateLane = smoothedLane (slotLfoRate);
    const auto& phaseLane = smoothedLane (slotLfoPhase);
    const auto& rateModulationLane = modulationLane (destLfo1Rate);
    float* values = lane (laneLfoValue).values;

    // The LFO is set again only when its rate or phase moves: its other inputs hold still until
    // the next chunk, and the same inputs set it the same way. It hears the rate sum a sample
    // late, so the previous chunk's last sum stands on the first sample.
    int i = from;
    for (; i < to && (i < 2 || lfoInputsMove); ++i)
    {
        const float rateModulation = i == 0 ? lfoRateModulation : rateModulationLane.at (i - 1);
        const float lfoRate = rateLane.at (i);
        const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + rateModulation),
                                            lfoRate, phaseLane.at (i) };
        if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
        {
            lfoInputs = lfoNow;
            updateLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
        }

        if (modes.lfoHeard)
            values[i] = lfo.nextValue();
        else
            lfo.advance();
    }

    if (i < to)
    {
        if (modes.lfoHeard)
            lfo.render (values + i, to - i);
        else
            lfo.skip (to - i);
    }
}

float SynthEngine::lfoDepthModulationBefore (int i) noexcept
{
    return i == 0 ? lfoDepthModulation : modulationLane (destLfo1Depth).at (i - 1);
}

const float* SynthEngine::slotSource (int source, int from, int to, bool& still) noexcept
{
    static constexpr float silent = 0.0f;
    still = false;
    auto fromLane = [&still] (const ControlLane& l) { still = ! l.moving; return l.values; };
    float* scratch = lane (laneSlotSource).values;

    switch (source)
    {
        case sourceVelocity:     still = true; return &velocity;
        case sourceKey:          still = true; return &key;
        case sourceNoteRandom:   still = true; return &noteRandom.value;
        case sourceModWheel:     return fromLane (smoothedLane (slotModWheel));
        case sourceAftertouch:   return fromLane (smoothedLane (slotAftertouch));
        case sourceDcwEnvOsc1:   return lane (laneDcwEnv1).values;
        case sourceDcwEnvOsc2:   return lane (laneDcwEnv2).values;
        case sourceFilterEnv:    return lane (laneFilterEnv).values;
        case sourceAmpEnv:       return lane (laneAmp).values;
        case sourceSmoothRandom: return lane (laneSmoothRandom).values;
        case sourceLfo1:
        {
            const float* lfoValues = lane (laneLfoValue).values;
            const float* depths = smoothedLane (slotLfoDepth).spread (stageLength);
            int i = from;
            if (i == 0 && i < to)
            {
                scratch[0] = lfoSourceValue (lfoValues[0], depths[0], lfoDepthModulationBefore (0));
                ++i;
            }
            const float* depthSums = modulationLane (destLfo1Depth).spread (stageLength);
            for (; i < to; ++i)
                scratch[i] = lfoSourceValue (lfoValues[i], depths[i], depthSums[i - 1]);
            return scratch;
        }
        case sourceBeatPhase:
        {
            const float* phases = lane (laneBeatPhaseHeard).values;
            for (int i = from; i < to; ++i)
                scratch[i] = beatPhaseSourceValue (phases[i]);
            return scratch;
        }
        default:                 still = true; return &silent;
    }
}

void SynthEngine::runSlots (int from, int to, int firstActive, int endActive) noexcept
{
    const auto& plan = modulationPlan;
    float* squares = lane (laneSlotSource).values;

    // Slot by slot: each slot's source over the stretch, through its curve, into its sum.
    for (int a = firstActive; a < endActive; ++a)
    {
        const int k = plan.order[(size_t) a];
        const auto& slot = matrix.slots[(size_t) k];
        const float amount = slot.amount;
        const bool first = plan.firstIntoDestination[(size_t) k];
        bool still = false;
        const float* source = slotSource (slot.source, from, to, still);
        const int begin = still ? 0 : from;
        const int end = still ? 1 : to;

        const float* g = source;
        if (slot.curve == modCurveExp)
        {
            for (int i = begin; i < end; ++i)
                squares[i] = applyModulationCurve (source[i], modCurveExp);
            g = squares;
        }
        slotOutputs[(size_t) k] = g[end - 1] * amount;

        if (slot.destination == destAmp)
        {
            float* factors = lane (laneAmpFactor).values;
            if (first)
                std::fill (modulationLane (destAmp).values + from, modulationLane (destAmp).values + to, 0.0f);
            if (still)
            {
                const float factor = ampSlotFactor (g[0], amount);
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * factor;
            }
            else
            {
                for (int i = from; i < to; ++i)
                    factors[i] = (first ? 1.0f : factors[i]) * ampSlotFactor (g[i], amount);
            }
            continue;
        }

        float* sums = modulationLane (slot.destination).values;
        const float scaled = plan.scaledAmount[(size_t) k];
        if (still)
        {
            const float term = scaled * g[0];
            for (int i = from; i < to; ++i)
                sums[i] = (first ? 0.0f : sums[i]) + term;
        }
        else if (first)
        {
            for (int i = from; i < to; ++i)
                sums[i] = 0.0f + scaled * g[i];
        }
        else
        {
            for (int i = from; i < to; ++i)
                sums[i] = sums[i] + scaled * g[i];
        }
    }
}

void SynthEngine::planPitch() noexcept
{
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

    // Still lanes get their one value from the first sample.
    for (auto which : { laneOsc1Hz, laneOsc2HzLeft, laneOsc2HzRight, laneSubIncrement })
    {
        if (modes.pitchMoving)
            lane (which).beginMoving();
        else
            lane (which).hold (0.0f);
    }
}

void SynthEngine::computePitch (int numSamples) noexcept
{
    // While the beat phase is heard the modulation stage has run the pitch already.
    if (modes.beatPhaseHeard)
        return;

    stageLength = numSamples;
    planPitch();
    pitchSpan (0, numSamples);
}

void SynthEngine::pitchSpan (int from, int to) noexcept
{
    // A still pitch is worked out on the chunk's first sample only; the beat phase moves on
    // every sample.
    const int end = modes.pitchMoving ? to : std::min (to, 1);
    if (from < end)
    {
        const int n = stageLength;
        auto S = [this] (int slot) -> ControlLane& { return smoothedLane (slot); };
        auto M = [this] (int destination) -> ControlLane& { return modulationLane (destination); };
        auto sum = [] (float a, float b) { return a + b; };

        deriveLaneSpan (lane (lanePitchOctaves), from, end, n,
                        [] (float m, float bend) { return (m + bend) / pitch::semitonesPerOctave; }, M (destPitch), S (slotPitchBend));
        deriveLaneSpan (lane (laneSpreadAmount), from, end, n,
                        [] (float width, float spread, float m) { return juce::jlimit (0.0f, 1.0f, width + spread + m); },
                        S (slotStereoWidth), S (slotSpread), M (destReeseSpread));
        deriveLaneSpan (lane (laneBeatHz), from, end, n,
                        [] (float beat, float m) { return juce::jlimit (0.0f, pitch::maximumBeatHz, beat + m); },
                        S (slotBeat), M (destReeseBeat));
        deriveLaneSpan (lane (laneDetuneCentsTotal), from, end, n, sum, S (slotDetuneCents), M (destOsc2Detune));
        deriveLaneSpan (lane (laneDetuneHzTotal), from, end, n, sum, S (slotDetuneHz), M (destOsc2DetuneHz));
        deriveLaneSpan (lane (laneDriftAmount), from, end, n,
                        [] (float amount, float m) { return juce::jlimit (0.0f, 1.0f, amount + m); }, S (slotDrift), M (destDrift));

        pitchBaseFrequencies (from, end);

        const int count = end - from;
        const float* f = lane (laneBaseHz).values + from;
        float* left = lane (laneOsc2BaseLeft).values + from;
        float* right = lane (laneOsc2BaseRight).values + from;
        osc2Detuner.render (modes.hertzDetune, f, lane (laneDetuneCentsTotal).spread (n) + from,
                            lane (laneDetuneHzTotal).spread (n) + from, lane (laneBeatHz).spread (n) + from,
                            lane (laneSpreadAmount).spread (n) + from, left, right, count);

        float* driftRatios = lane (laneDriftRatio).values + from;
        drift.render (lane (laneDriftAmount).spread (n) + from, driftRatios, count);

        const float* osc1Pitch = S (slotOsc1Pitch).values + from;
        const float* osc2Pitch = S (slotOsc2Pitch).values + from;
        float* offset1 = lane (laneOsc1Offset).values + from;
        float* offset2 = lane (laneOsc2Offset).values + from;
        octaveRatios (osc1OffsetCache, osc1Pitch, S (slotOsc1Pitch).moving, offset1, count);
        octaveRatios (osc2OffsetCache, osc2Pitch, S (slotOsc2Pitch).moving, offset2, count);

        float* osc1Hz = lane (laneOsc1Hz).values + from;
        float* osc2HzLeft = lane (laneOsc2HzLeft).values + from;
        float* osc2HzRight = lane (laneOsc2HzRight).values + from;
        float* subIncrement = lane (laneSubIncrement).values + from;
        const float sub = subRatio, inverseOverRate = modes.inverseOverRate;
        for (int i = 0; i < count; ++i)
            osc1Hz[i] = f[i] * offset1[i] / driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzLeft[i] = offset2[i] * left[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzRight[i] = offset2[i] * right[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            subIncrement[i] = f[i] * sub * inverseOverRate;
    }

    advanceBeatPhase (from, to);
}

void SynthEngine::octaveRatios (pitch::CachedOctaveRatio& cache, const float* semitones, bool moving, float* ratios,
                                int count) noexcept
{
    // A still lane has one value: its ratio is the same for every sample.
    if (! moving)
    {
        std::fill (ratios, ratios + count, cache (semitones[0] / pitch::semitonesPerOctave));
        return;
    }
    for (int i = 0; i < count; ++i)
        ratios[i] = cache (semitones[i] / pitch::semitonesPerOctave);
}

void SynthEngine::pitchBaseFrequencies (int from, int end) noexcept
{
    // Glide, note to hertz and the pitch sum, into the oscillators' base frequency.
    const auto& octaveLane = lane (lanePitchOctaves);
    float* f = lane (laneBaseHz).values;
    const double target = (double) targetNote, coefficient = (double) glideCoefficient;
    auto hzOf = [this] (float sounding)
    {
        if (sounding != glideNoteForHz)
        {
            glideNoteForHz = sounding;
            noteHz = pitch::noteToHz (sounding);
        }
        return noteHz;
    };

    if (glideNote != target)
    {
        for (int i = from; i < end; ++i)
        {
            glideNote += (target - glideNote) * coefficient;
            const float sounding = (float) glideNote;
            const float pitchRatio = pitchRatioCache (octaveLane.at (i));
            f[i] = hzOf (sounding) * pitchRatio;
        }
        return;
    }

    // A settled glide steps by exactly 0: the note's frequency holds for the stretch.
    const float hz = hzOf ((float) glideNote);
    if (! octaveLane.moving)
    {
        std::fill (f + from, f + end, hz * pitchRatioCache (octaveLane.values[0]));
        return;
    }
    const float* octaves = octaveLane.values;
    for (int i = from; i < end; ++i)
        f[i] = hz * pitchRatioCache (octaves[i]);
}

void SynthEngine::advanceBeatPhase (int from, int to) noexcept
{
    // The step follows the pitch while it moves, else the first sample's holds.
    const float* left = lane (laneOsc2BaseLeft).values;
    const float* right = lane (laneOsc2BaseRight).values;
    float* steps = lane (laneBeatStep).values;
    const bool stepMoves = modes.pitchMoving;
    const int stepEnd = stepMoves ? to : std::min (to, 1);
    for (int i = from; i < stepEnd; ++i)
        steps[i] = std::abs (left[i] - right[i]) * modes.inverseHostRate;
    if (from < stepEnd)
        beatStep = steps[stepEnd - 1];

    const bool recording = modes.beatPhaseHeard;
    if (! recording && ! stepMoves && beatStep == 0.0f)
        to = std::min (to, 1);   // nothing moves after the first sample

    // The phase in a local, so the stores of what the next sample hears need not reload it.
    float* heard = lane (laneBeatPhaseHeard).values;
    const int lastHeard = stageLength - 1;
    float phase = beatPhase;
    for (int i = from; i < to; ++i)
    {
        phase += stepMoves ? steps[i] : beatStep;
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
        if (recording && i < lastHeard)
            heard[i + 1] = phase;
    }
    beatPhase = phase;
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

    const bool osc2Alike = lanes2Left.sameFrequencies (lanes2Right, n);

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
        withStepGains (lane (laneSubGain), stepBuffer (stepGainsA), n, [&] (auto gains)
        {
            for (int s = 0; s < steps; ++s)
                subLeft[s] = gains[s] != 0.0f ? subLeft[s] * gains[s] : 0.0f;
            if (twins)
                std::copy (subLeft, subLeft + steps, subRight);
            else
                for (int s = 0; s < steps; ++s)
                    subRight[s] = gains[s] != 0.0f ? subRight[s] * gains[s] : 0.0f;
        });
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

    float* post[2] = { lane (lanePostNoiseLeft).beginMoving(), lane (lanePostNoiseRight).beginMoving() };
    float* noise[2] = { stepBuffer (stepNoiseLeft), stepBuffer (stepNoiseRight) };
    NoiseSource::fillPairFrames (noises[0], noises[1], post[0], post[1], noise[0], noise[1], n);

    const float* routing = lane (laneNoiseRouting).spread (n);
    const float* level = lane (laneNoiseLevel).spread (n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            post[ch][i] = post[ch][i] * routing[i] * level[i];
    withStepGains (lane (lanePreNoiseGain), stepBuffer (stepGainsA), n, [&] (auto gains)
    {
        for (float* channel : noise)
            for (int s = 0; s < steps; ++s)
                channel[s] *= gains[s];
    });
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

    float* mix[2] = { stepBuffer (stepMixLeft), stepBuffer (stepMixRight) };
    auto mixWith = [&] (auto g1, auto g2)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* a = o1[ch];
            const float* b = o2[ch];
            const float* z = noise[ch];
            float* m = mix[ch];
            if (modes.ringMode)
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s]) * (a[s] * g1[s]);
            else
                for (int s = 0; s < 2 * n; ++s)
                    m[s] = z[s] + (b[s] * g2[s] + a[s] * g1[s]);
        }
    };

    // Levels that hold still (the usual case) stay in registers; moving ones are read per step.
    const auto& gain1 = lane (laneOsc1Gain);
    const auto& gain2 = lane (laneOsc2Gain);
    if (! gain1.moving && ! gain2.moving)
        mixWith (StillGain { gain1.first() }, StillGain { gain2.first() });
    else
        mixWith (spreadToSteps (gain1, stepBuffer (stepGainsA), n), spreadToSteps (gain2, stepBuffer (stepGainsB), n));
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

namespace
{
/** out[i] += juce::jlimit (-outputCeiling, outputCeiling, in[i]), a NaN passed on as jlimit
    passes it, four samples at a time. */
void addLimitedToCeiling (float* out, const float* in, int numSamples) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // max (lowest, v) is v < lowest ? lowest : v and min (highest, t) is highest < t ? highest : t,
    // a NaN in v or t included: jlimit's two comparisons in two instructions.
    const __m128 lowest = _mm_set1_ps (-outputCeiling), highest = _mm_set1_ps (outputCeiling);
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 limited = _mm_min_ps (highest, _mm_max_ps (lowest, _mm_loadu_ps (in + i)));
        _mm_storeu_ps (out + i, _mm_add_ps (_mm_loadu_ps (out + i), limited));
    }
#endif
    for (; i < numSamples; ++i)
        out[i] += juce::jlimit (-outputCeiling, outputCeiling, in[i]);
}
} // namespace

void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& out, int start, int numSamples) noexcept
{
    const int outChannels = out.getNumChannels();
    const float* left = workBuffer.getReadPointer (0);
    const float* right = workBuffer.getReadPointer (1);
    const float* gains = lane (laneGain).spread (numSamples);
    const float* postNoiseLeft = lane (lanePostNoiseLeft).spread (numSamples);
    const float* postNoiseRight = lane (lanePostNoiseRight).spread (numSamples);
    float* outLeft = outChannels >= 1 ? out.getWritePointer (0, start) : nullptr;
    float* outRight = outChannels >= 2 ? out.getWritePointer (1, start) : nullptr;

    // A new note's first milliseconds fade in: their gains, faded, in scratch.
    if (fadeInCounter > 0)
    {
        float* faded = stepBuffer (stepGainsA);
        std::copy (gains, gains + numSamples, faded);
        for (int i = 0; i < numSamples && fadeInCounter > 0; ++i, --fadeInCounter)
            faded[i] *= smoothstepFade (1.0f - (float) fadeInCounter / (float) fadeInLength);
        gains = faded;
    }

    // The filters run in locals: the stores to the scratch cannot touch their states. While
    // neither mono-low value ramps they are read as they stand, once for the chunk.
    float* wetLeft = stepBuffer (stepOutputLeft);
    float* wetRight = stepBuffer (stepOutputRight);
    auto renderSamples = [&] (auto steadyTag, auto checkedTag, OnePoleHighPass& blockerLeft,
                              OnePoleHighPass& blockerRight, OnePoleHighPass& side)
    {
        constexpr bool steady = decltype (steadyTag)::value;
        constexpr bool checked = decltype (checkedTag)::value;

        for (int i = 0; i < numSamples; ++i)
        {
            const float w = gains[i];
            float l = blockerLeft.process ((left[i] + postNoiseLeft[i]) * w);
            float r = blockerRight.process ((right[i] + postNoiseRight[i]) * w);

            if (checked && (! std::isfinite (l) || ! std::isfinite (r)))
            {
                if (! std::isfinite (l))
                {
                    blockerLeft.reset();
                    l = 0.0f;
                }
                if (! std::isfinite (r))
                {
                    blockerRight.reset();
                    r = 0.0f;
                }
                side.reset();
                decimatorNeedsReset = true;
            }

            const float mid = (l + r) * 0.5f;
            const float sideIn = (l - r) * 0.5f;

            const float monoLowAmount = smoothed.advance<steady> (slotMonoLowAmount);
            if constexpr (! steady)
            {
                const float monoLowHz = smoothed.advance<steady> (slotMonoLowCutoff);
                if (monoLowHz != sideCutoffInput)
                {
                    sideCutoffInput = monoLowHz;
                    side.setCutoff (monoLowHz);
                }
            }

            const float narrowedSide = (side.process (sideIn) - sideIn) * monoLowAmount + sideIn;
            wetLeft[i] = mid + narrowedSide;
            wetRight[i] = mid - narrowedSide;
        }
    };

    if (smoothed.isRamping (slotMonoLowAmount) || smoothed.isRamping (slotMonoLowCutoff))
    {
        renderSamples (std::false_type {}, std::true_type {}, outputBlockerLeft, outputBlockerRight, sideFilter);
    }
    else
    {
        const float monoLowHz = smoothed.current (slotMonoLowCutoff);
        if (monoLowHz != sideCutoffInput)
        {
            sideCutoffInput = monoLowHz;
            sideFilter.setCutoff (monoLowHz);
        }
        // A blocker whose output once goes non-finite stays so: finite states at the end prove
        // that no sample needed the recovery, so the chunk is checked only when they are not.
        auto blockerLeft = outputBlockerLeft, blockerRight = outputBlockerRight, side = sideFilter;
        renderSamples (std::true_type {}, std::false_type {}, blockerLeft, blockerRight, side);
        if (! std::isfinite (blockerLeft.y1) || ! std::isfinite (blockerRight.y1))
        {
            blockerLeft = outputBlockerLeft;
            blockerRight = outputBlockerRight;
            side = sideFilter;
            renderSamples (std::true_type {}, std::true_type {}, blockerLeft, blockerRight, side);
        }
        outputBlockerLeft = blockerLeft;
        outputBlockerRight = blockerRight;
        sideFilter = side;
    }

    // Limited and added into the host's buffer in loops of their own.
    if (outRight != nullptr)
    {
        addLimitedToCeiling (outLeft, wetLeft, numSamples);
        addLimitedToCeiling (outRight, wetRight, numSamples);
    }
    else if (outLeft != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            wetLeft[i] = (wetRight[i] + wetLeft[i]) * monoOutputGain;
        addLimitedToCeiling (outLeft, wetLeft, numSamples);
    }
}
