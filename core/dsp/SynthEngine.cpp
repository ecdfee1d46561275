#include "core/dsp/SynthEngine.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int minimumChunkSize = 64;
constexpr int oversamplingFactorLog2 = 1;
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

constexpr float minimumLfoRateHz = ParameterFacts::lfo1Rate.min;
constexpr float maximumLfoRateHz = ParameterFacts::lfo1Rate.max;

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
constexpr EnvelopeFacts filterEnvelopeFacts { ParameterFacts::filterAttack, ParameterFacts::filterDecay, ParameterFacts::filterSustain, ParameterFacts::filterRelease };
constexpr EnvelopeFacts osc1DcwEnvelopeFacts { ParameterFacts::osc1DcwAttack, ParameterFacts::osc1DcwDecay, ParameterFacts::osc1DcwSustain, ParameterFacts::osc1DcwRelease };
constexpr EnvelopeFacts osc2DcwEnvelopeFacts { ParameterFacts::osc2DcwAttack, ParameterFacts::osc2DcwDecay, ParameterFacts::osc2DcwSustain, ParameterFacts::osc2DcwRelease };

EnvelopeTimes readEnvelope (const EngineParameters::Envelope& e, const EnvelopeFacts& facts) noexcept
{
    return { readValue (e.attack, facts.attack.defaultValue), readValue (e.decay, facts.decay.defaultValue),
             readValue (e.sustain, facts.sustain.defaultValue), readValue (e.release, facts.release.defaultValue) };
}

/** The voice is written straight into the oversampled block, so only the
    decimation filter delays it: its delay at low frequencies, in host samples,
    is the centroid of its impulse response. The oversampler's own latency
    figure also counts the interpolation filter, which the voice never passes. */
float measureDecimationDelay()
{
    constexpr int probeLength = 256;
    juce::dsp::Oversampling<float> probe (1, oversamplingFactorLog2,
                                          juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    probe.initProcessing ((size_t) probeLength);
    probe.reset();

    juce::AudioBuffer<float> buffer (1, probeLength);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    auto up = probe.processSamplesUp (block);
    up.clear();
    up.setSample (0, 0, 1.0f);
    probe.processSamplesDown (block);

    double weighted = 0.0, total = 0.0;
    for (int n = 0; n < probeLength; ++n)
    {
        weighted += n * (double) buffer.getSample (0, n);
        total += buffer.getSample (0, n);
    }
    return total != 0.0 ? (float) (weighted / total) : 0.0f;
}
/** True when both floats hold the same bits (unlike ==, which takes -0 for 0 and no NaN for itself). */
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree),
      oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, oversamplingFactorLog2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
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
    oversampler->initProcessing ((size_t) chunkSize);
    oversampler->reset();
    static const float decimationDelay = measureDecimationDelay();
    latencySamples = (int) decimationDelay;

    gainBuffer.assign ((size_t) chunkSize, 0.0f);
    postNoiseLeft.assign ((size_t) chunkSize, 0.0f);
    postNoiseRight.assign ((size_t) chunkSize, 0.0f);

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
    // The LFO is set again within the chunk only when its rate or phase moves: its other
    // inputs hold still until the next chunk, and the same inputs set it the same way.
    std::array<float, 3> lfoInputs { smoothed.current (slotLfoRate), smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase) };
    updateLfo (lfoInputs[0], lfoInputs[1], lfoInputs[2]);

    // 5. Modes read once per chunk.
    const bool ringMode = readChoice (params.mode) == 1;
    const bool hertzDetune = readChoice (params.detuneMode) == 1;
    const bool autoMakeup = P::readFlag (params.driveAutoMakeup);
    const bool reeseLock = P::readFlag (params.reeseLock);
    const float feedbackPosition = readValue (params.feedbackPosition);
    const float inverseHostRate = (float) (1.0 / hostSampleRate);
    const float inverseOverRate = (float) (0.5 / hostSampleRate);

    // 6. The oversampled block, cleared.
    for (int ch = 0; ch < 2; ++ch)
        workBuffer.clear (ch, 0, numSamples);

    // The voice is written straight into the oversampler's own block: the interpolation
    // filter only ever saw silence, so it is passed an empty block (its state stays at rest,
    // as it would for a block of zeros) and the returned block's channels are filled here.
    juce::dsp::AudioBlock<float> hostBlock (workBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    auto upBlock = oversampler->processSamplesUp (hostBlock.getSubBlock (0, 0));
    float* upLeft = upBlock.getChannelPointer (0);
    float* upRight = upBlock.getChannelPointer (1);
    juce::FloatVectorOperations::clear (upLeft, 2 * numSamples);
    juce::FloatVectorOperations::clear (upRight, 2 * numSamples);

    // The beat phase's sine and the LFO's value are only worth computing when a slot listens
    // to them; an unheard LFO still advances, so it stands where it would have.
    bool beatPhaseHeard = false, lfoHeard = false;
    for (const auto& slot : matrix.slots)
    {
        const bool live = slot.destination != destOff && slot.amount != 0.0f;
        beatPhaseHeard = beatPhaseHeard || (live && slot.source == sourceBeatPhase);
        lfoHeard = lfoHeard || (live && slot.source == sourceLfo1);
    }

    ModulationSourceInputs sourceInputs;
    ModulationSourceValues sources {};
    ChainSettings chainSettings;
    chainSettings.autoMakeup = autoMakeup;
    chainSettings.feedbackPosition = feedbackPosition;
    chainSettings.driveVelocityScale = driveVelocityScale;

    // 7. Per host sample. The chunk ends with the sample on which the amp envelope falls
    // idle, as if the next chunk had begun there: what the voice renders and where it
    // stands afterwards then never depend on how the host cut its blocks.
    // While no smoothed value ramps, the loop reads them as they stand instead of advancing them
    // one by one; targets only change between chunks, so this holds for the whole chunk.
    // Resonance and stereo offset are handed to the filters again only when they move. Every
    // filter that renders later in the chunk renders on its first sample already (a fade of the
    // drive position can only end within a chunk), so each has the values last handed.
    bool filtersSet = false;
    float filterResonanceSet = 0.0f, filterStereoSet = 0.0f;

    auto renderSamples = [&] (auto steadyTag) -> int
    {
        constexpr bool steady = decltype (steadyTag)::value;

        for (int i = 0; i < numSamples; ++i)
        {
            glideNote += ((double) targetNote - glideNote) * (double) glideCoefficient;
            const float sounding = (float) glideNote;

            const float filterEnv = filterEnvelope.getNextSample();
            const float amp = ampEnvelope.getNextSample();
            const float wheel = smoothed.advance<steady> (slotModWheel);
            const float pressure = smoothed.advance<steady> (slotAftertouch);
            const float dcwEnv1 = osc1DcwEnvelope.getNextSample();
            const float dcwEnv2 = osc2DcwEnvelope.getNextSample();

            // LFO.
            const float lfoRate = smoothed.advance<steady> (slotLfoRate);
            const float lfoPhase = smoothed.advance<steady> (slotLfoPhase);
            const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + lfoRateModulation), lfoRate, lfoPhase };
            if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
            {
                lfoInputs = lfoNow;
                updateLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
            }
            const float lfoDepth = smoothed.advance<steady> (slotLfoDepth);
            float lfoValue = 0.0f;
            if (lfoHeard)
                lfoValue = lfo.nextValue();
            else
                lfo.advance();

            // Sources and matrix.
            sourceInputs.velocity = velocity;
            sourceInputs.key = key;
            sourceInputs.modWheel = wheel;
            sourceInputs.aftertouch = pressure;
            sourceInputs.lfo = lfoValue;
            sourceInputs.lfoDepth = lfoDepth;
            sourceInputs.lfoDepthModulation = lfoDepthModulation;
            sourceInputs.osc1DcwEnvelope = dcwEnv1;
            sourceInputs.osc2DcwEnvelope = dcwEnv2;
            sourceInputs.filterEnvelope = filterEnv;
            sourceInputs.ampEnvelope = amp;
            sourceInputs.noteRandom = noteRandom.value;
            sourceInputs.smoothRandom = smoothRandom.next();
            sourceInputs.beatPhase = beatPhaseHeard ? beatPhase : 0.0f;
            buildModulationSources (sourceInputs, sources);

            const auto& mod = matrix.process (sources);
            publishLiveSlotOutputs (mod, liveSlotOutputs);
            osc2PhaseModulation = mod.osc2PhaseModulation();
            const auto& modulation = mod.sums;

            // Pitch.
            const float bend = smoothed.advance<steady> (slotPitchBend);
            const float pitchRatio = pitchRatioCache ((modulation[destPitch] + bend) / pitch::semitonesPerOctave);
            if (sounding != glideNoteForHz)
            {
                glideNoteForHz = sounding;
                noteHz = pitch::noteToHz (sounding);
            }
            const float f = noteHz * pitchRatio;

            const float width = smoothed.advance<steady> (slotStereoWidth);
            const float spread = juce::jlimit (0.0f, 1.0f, width + smoothed.advance<steady> (slotSpread) + modulation[destReeseSpread]);
            const float beat = juce::jlimit (0.0f, pitch::maximumBeatHz, smoothed.advance<steady> (slotBeat) + modulation[destReeseBeat]);
            const float cents = smoothed.advance<steady> (slotDetuneCents) + modulation[destOsc2Detune];
            const float hz = smoothed.advance<steady> (slotDetuneHz) + modulation[destOsc2DetuneHz];
            const auto osc2Base = osc2Detuner (hertzDetune, f, cents, hz, beat, spread);

            beatPhase += std::abs (osc2Base.left - osc2Base.right) * inverseHostRate;
            if (! (beatPhase >= 0.0f && beatPhase < 1.0f))
                beatPhase = std::isfinite (beatPhase) ? beatPhase - std::floor (beatPhase) : 0.0f;

            const float driftAmount = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotDrift) + modulation[destDrift]);
            const float driftRatio = drift.next (driftAmount);

            const float osc1Hz = f * osc1OffsetCache (smoothed.advance<steady> (slotOsc1Pitch) / pitch::semitonesPerOctave) / driftRatio;
            const float osc2Offset = osc2OffsetCache (smoothed.advance<steady> (slotOsc2Pitch) / pitch::semitonesPerOctave);
            cores[osc1Left].frequency = cores[osc1Right].frequency = osc1Hz;
            cores[osc2Left].frequency = osc2Offset * osc2Base.left * driftRatio;
            cores[osc2Right].frequency = osc2Offset * osc2Base.right * driftRatio;
            subs[0].increment = subs[1].increment = f * subRatio * inverseOverRate;

            // Oscillator settings.
            const float osc1Dcw = smoothed.advance<steady> (slotOsc1Dcw);
            const float dcw1 = juce::jlimit (0.0f, 1.0f, osc1Dcw + modulation[destOsc1Dcw]);
            const float dcw2 = juce::jlimit (0.0f, 1.0f, (reeseLock ? osc1Dcw : smoothed.advance<steady> (slotOsc2Dcw)) + modulation[destOsc2Dcw]);
            const float morph = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotMorph) + modulation[destPdMorph]);
            const float pw1 = juce::jlimit (minimumPulseWidth, maximumPulseWidth, smoothed.advance<steady> (slotOsc1PulseWidth) + modulation[destOsc1PulseWidth]);
            const float pw2 = juce::jlimit (minimumPulseWidth, maximumPulseWidth, (reeseLock ? pw1 : smoothed.advance<steady> (slotOsc2PulseWidth)) + modulation[destOsc2PulseWidth]);
            cores[osc1Left].dcwDepth = cores[osc1Right].dcwDepth = dcw1;
            cores[osc2Left].dcwDepth = cores[osc2Right].dcwDepth = dcw2;
            cores[osc1Left].pulseWidth = cores[osc1Right].pulseWidth = pw1;
            cores[osc2Left].pulseWidth = cores[osc2Right].pulseWidth = pw2;
            for (auto& core : cores)
                core.morph = morph;
            subs[0].dcw = subs[1].dcw = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotSubDcw) + modulation[destSubDcw]);

            // Levels.
            const float osc1Gain = smoothed.advance<steady> (slotOsc1Level) * modulationLevelGain (modulation[destOsc1Level]);
            const float osc2Gain = smoothed.advance<steady> (slotOsc2Level) * modulationLevelGain (modulation[destOsc2Level]);
            const float subGain = smoothed.advance<steady> (slotSubLevel) * modulationLevelGain (modulation[destSubLevel]);

            // Drive and filter settings (first chain pair, and the second while it fades in).
            chainSettings.driveDb = smoothed.advance<steady> (slotDrive);
            chainSettings.driveModulationDb = modulation[destDrive];
            chainSettings.makeupGain = smoothed.advance<steady> (slotDriveGain);
            chainSettings.driveMix = smoothed.advance<steady> (slotDriveMix);
            chainSettings.filterWet = smoothed.advance<steady> (slotFilterWet);

            const float envelopeAmount = smoothed.advance<steady> (slotFilterEnvAmount) * filterEnvVelocityScale + modulation[destFilterEnv];
            const float cutoffOctaves = (envelopeAmount * filterEnv + modulation[destCutoff]) / pitch::semitonesPerOctave;
            const float cutoff = juce::jlimit (minimumCutoffHz, maximumCutoffHz, smoothed.advance<steady> (slotCutoff) * cutoffRatioCache (cutoffOctaves));
            const float resonance = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotResonance) + modulation[destResonance]);
            const float phaseMix = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotPhaseMix) + modulation[destPhaseMix]);
            const float phaseNotch = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotPhaseNotch) + modulation[destPhaseNotch]);
            const float phaseStereo = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotPhaseStereo));
            const bool resonanceMoved = ! filtersSet || ! sameBits (resonance, filterResonanceSet);
            const bool stereoMoved = ! filtersSet || ! sameBits (phaseStereo, filterStereoSet);
            filtersSet = true;
            filterResonanceSet = resonance;
            filterStereoSet = phaseStereo;
            chain.forEachLiveFilter ([&] (FilterUnit& filter, int channel)
            {
                filter.setCutoff (cutoff);
                if (resonanceMoved)
                    filter.setResonance (resonance);
                filter.phase.mix = phaseMix;
                filter.phase.notch = phaseNotch;
                if (stereoMoved)
                    filter.setStereoOffset (channel == 0 ? -phaseStereo : phaseStereo);
            });

            // Output gain for the output stage.
            const float outputGain = smoothed.advance<steady> (slotOutputGain) * modulationLevelGain (modulation[destOutput]);
            gainBuffer[(size_t) i] = outputGain * amp * mod.ampFactor;

            lfoRateModulation = modulation[destLfo1Rate];
            lfoDepthModulation = modulation[destLfo1Depth];

            // Noise: the part after the chain now, the part before it in the steps below.
            const float noiseRouting = juce::jlimit (0.0f, 1.0f, smoothed.advance<steady> (slotNoiseRouting));
            const float noiseLevel = smoothed.advance<steady> (slotNoiseLevel) * modulationLevelGain (modulation[destNoiseLevel]);
            const float preNoiseGain = (1.0f - noiseRouting) * noiseLevel;
            postNoiseLeft[(size_t) i] = noises[0].next() * noiseRouting * noiseLevel;
            postNoiseRight[(size_t) i] = noises[1].next() * noiseRouting * noiseLevel;

            // Chain settings of this sample.
            chainSettings.subSend = chain.getSubRouting() == SignalChain<FilterUnit>::subPostFilter
                                        ? smoothed.current (slotSubSend)
                                        : smoothed.advance<steady> (slotSubSend);
            chainSettings.feedbackAmount = smoothed.advance<steady> (slotFeedback);
            chainSettings.feedbackModulation = modulation[destFeedback];
            chainSettings.feedbackToneHz = smoothed.advance<steady> (slotFeedbackTone);
            chain.setHostSampleSettings (chainSettings);

            // Two oversampled steps.
            for (int step = 0; step < 2; ++step)
            {
                // The right channel of an oscillator whose two channels run alike follows the left
                // one instead of computing the same sample again.
                const bool osc1Twins = cores[osc1Right].isTwinOf (cores[osc1Left]);
                const float o1l = cores[osc1Left].tick();
                const float o1r = osc1Twins ? cores[osc1Right].followTwin (cores[osc1Left], o1l) : cores[osc1Right].tick();
                const bool osc2Twins = cores[osc2Right].isTwinOf (cores[osc2Left]);
                const float o2l = cores[osc2Left].tick();
                const float o2r = osc2Twins ? cores[osc2Right].followTwin (cores[osc2Left], o2l) : cores[osc2Right].tick();
                // A silent sub only advances: its samples times a gain of 0 would be 0.
                // Two subs that run alike give the same sample: the right one then only advances.
                float subLeft = 0.0f, subRight = 0.0f;
                if (subGain != 0.0f)
                {
                    const bool subTwins = subs[1].isTwinOf (subs[0]);
                    subLeft = subs[0].tick() * subGain;
                    if (subTwins)
                    {
                        subs[1].advance();
                        subRight = subLeft;
                    }
                    else
                    {
                        subRight = subs[1].tick() * subGain;
                    }
                }
                else
                {
                    subs[0].advance();
                    subs[1].advance();
                }
                const float noiseLeft = noises[0].next() * preNoiseGain;
                const float noiseRight = noises[1].next() * preNoiseGain;

                float mixLeft, mixRight;
                if (ringMode)
                {
                    mixLeft = noiseLeft + (o2l * osc2Gain) * (o1l * osc1Gain);
                    mixRight = noiseRight + (o2r * osc2Gain) * (o1r * osc1Gain);
                }
                else
                {
                    mixLeft = noiseLeft + (o2l * osc2Gain + o1l * osc1Gain);
                    mixRight = noiseRight + (o2r * osc2Gain + o1r * osc1Gain);
                }

                float outLeft = 0.0f, outRight = 0.0f;
                int recovered = chain.process (mixBlockerLeft.process (mixLeft), mixBlockerRight.process (mixRight),
                                               subLeft, subRight, outLeft, outRight);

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

                upLeft[2 * i + step] = outLeft;
                upRight[2 * i + step] = outRight;
            }

            if (! ampEnvelope.isActive())
                return i + 1;
        }

        return numSamples;
    };

    const int rendered = smoothed.anyRamping() ? renderSamples (std::false_type {}) : renderSamples (std::true_type {});

    // 8. Back to the host rate and through the output stage.
    auto renderedBlock = hostBlock.getSubBlock (0, (size_t) rendered);
    oversampler->processSamplesDown (renderedBlock);
    renderOutputStage (out, start, rendered);

    if (oversamplerNeedsReset)
    {
        oversampler->reset();
        oversamplerNeedsReset = false;
    }

    // 9. The filter envelope's time slots move once per chunk.
    for (int slot = slotFilterAttack; slot <= slotFilterRelease; ++slot)
        smoothed.skip (slot, rendered);
}

void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& out, int start, int numSamples) noexcept
{
    const int outChannels = out.getNumChannels();
    const float* left = workBuffer.getReadPointer (0);
    const float* right = workBuffer.getReadPointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        float w = gainBuffer[(size_t) i];
        if (fadeInCounter > 0)
        {
            const float x = 1.0f - (float) fadeInCounter / (float) fadeInLength;
            w *= (3.0f - 2.0f * x) * x * x;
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
            oversamplerNeedsReset = true;
        }

        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * 0.5f;

        const float monoLowAmount = smoothed.next (slotMonoLowAmount);
        const float monoLowHz = smoothed.next (slotMonoLowCutoff);
        if (monoLowHz != sideCutoffInput)
        {
            sideCutoffInput = monoLowHz;
            sideFilter.setCutoff (monoLowHz);
        }

        const float narrowedSide = (sideFilter.process (side) - side) * monoLowAmount + side;

        if (outChannels >= 2)
        {
            out.addSample (0, start + i, juce::jlimit (-outputCeiling, outputCeiling, mid + narrowedSide));
            out.addSample (1, start + i, juce::jlimit (-outputCeiling, outputCeiling, mid - narrowedSide));
        }
        else if (outChannels == 1)
        {
            const float mono = ((mid - narrowedSide) + (mid + narrowedSide)) * monoOutputGain;
            out.addSample (0, start + i, juce::jlimit (-outputCeiling, outputCeiling, mono));
        }
    }
}
