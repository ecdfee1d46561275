#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/StepGains.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace synthengine;

namespace
{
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
    laneStorage.assign (laneLength * ((size_t) numLanes + (size_t) numSmoothedSlots), 0.0f);
    float* nextLane = laneStorage.data();
    for (auto* group : { &lanes[0], &smoothedLanes[0] })
    {
        const size_t count = group == &lanes[0] ? (size_t) numLanes : (size_t) numSmoothedSlots;
        for (size_t k = 0; k < count; ++k, nextLane += laneLength)
            group[k] = ControlLane { nextLane, false, false };
    }
    matrix.prepare (chunkSize);
    modulationSources = { &velocity, &key, &noteRandom.value, &smoothedLane (slotModWheel), &smoothedLane (slotAftertouch),
                          &smoothedLane (slotLfoDepth), lane (laneLfoValue).values, lane (laneDcwEnv1).values,
                          lane (laneDcwEnv2).values, lane (laneFilterEnv).values, lane (laneAmp).values,
                          lane (laneSmoothRandom).values, lane (laneBeatPhaseHeard).values };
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
    const float osc2Start = (readValue (params.osc2PhaseOffset) + matrix.lastSum (destOsc2Phase)) / degreesPerCycle;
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
    // What the LFO is set with here is what the modulation stage compares each sample's
    // inputs against: it is set again only when they differ.
    lfoInputs = { smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase) };
    updateLfo (lfoInputs[0], lfoInputs[1], lfoInputs[2]);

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
