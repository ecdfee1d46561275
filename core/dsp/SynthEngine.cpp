#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"

#include <algorithm>
#include <cmath>

using namespace synthengine;
using F = ParameterFacts;

namespace
{
/** The rows of the parameter table that feed a smoothing slot: those that set their slot's
    target before those that add to it, each marked when another row adds to what it sets. */
struct SlotFeeds
{
    std::array<int, ParameterFacts::count> rows {};
    std::array<bool, ParameterFacts::count> addedTo {};
    int size = 0;
};

constexpr SlotFeeds slotFeeds = []
{
    SlotFeeds table;
    for (const bool adding : { false, true })
        for (int i = 0; i < ParameterFacts::count; ++i)
        {
            const auto& fact = *ParameterFacts::all[i];
            if (fact.transform == SlotTransform::none || (fact.transform == SlotTransform::cents) != adding)
                continue;
            for (const auto* other : ParameterFacts::all)
                if (! adding && other->transform == SlotTransform::cents && other->slot == fact.slot)
                    table.addedTo[(size_t) table.size] = true;
            table.rows[(size_t) table.size++] = i;
        }
    return table;
}();

/** Every slot but the three the MIDI controllers feed is set by exactly one row, and only set slots are added to. */
constexpr bool everySlotSetOnce()
{
    std::array<int, numSmoothedSlots> setters {};
    for (const auto* fact : ParameterFacts::all)
        if (fact->transform != SlotTransform::none && fact->transform != SlotTransform::cents)
            ++setters[(size_t) fact->slot];
    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        const bool midi = slot == slotModWheel || slot == slotAftertouch || slot == slotPitchBend;
        if (setters[(size_t) slot] != (midi ? 0 : 1))
            return false;
    }
    for (const auto* fact : ParameterFacts::all)
        if (fact->transform == SlotTransform::cents && setters[(size_t) fact->slot] != 1)
            return false;
    return true;
}
static_assert (everySlotSetOnce());

/** An envelope's four parameters, each read with its declared default as the fallback. */
template <const EnvelopeFacts& facts>
EnvelopeTimes readEnvelope (const EngineParameters& params) noexcept
{
    return { params.value<facts.attack>(), params.value<facts.decay>(), params.value<facts.sustain>(),
             params.value<facts.release>() };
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

template <int k>
void SynthEngine::feedSlot (std::array<float, numSmoothedSlots>& partial) noexcept
{
    using P = EngineParameters;
    constexpr int row = slotFeeds.rows[(size_t) k];
    constexpr const ParameterFact& fact = *ParameterFacts::all[row];
    const auto value = params.values[(size_t) row];
    float target = 0.0f;
    if constexpr (fact.transform == SlotTransform::decibels)
        target = levelGains[(size_t) fact.slot] (P::readFinite (value, 0.0f), fact.floorDb);
    else if constexpr (fact.transform == SlotTransform::flag)
        target = P::readFlag (value, fact.defaultValue > 0.5f) ? 1.0f : 0.0f;
    else
    {
        target = fact.clamp (P::readFinite (value, fact.defaultValue));
        if constexpr (fact.transform == SlotTransform::cents)
            target = partial[(size_t) fact.slot] + semitonesPerCent * target;
    }

    if constexpr (slotFeeds.addedTo[(size_t) k])
        partial[(size_t) fact.slot] = target;
    else
        smoothed.setTarget (fact.slot, target);
}

template <std::size_t... k>
void SynthEngine::feedSlots (std::index_sequence<k...>) noexcept
{
    std::array<float, numSmoothedSlots> partial;   // a slot's target while another row still adds to it
    (feedSlot<(int) k> (partial), ...);
}

void SynthEngine::updateSmootherTargets() noexcept
{
    // A loop over the table's feeds, unrolled: each one's transform and bounds are constants.
    feedSlots (std::make_index_sequence<(std::size_t) slotFeeds.size>());
    smoothed.setTarget (slotModWheel, modWheel.load (std::memory_order_relaxed));
    smoothed.setTarget (slotAftertouch, aftertouch.load (std::memory_order_relaxed));
    smoothed.setTarget (slotPitchBend, pitchBend);
}

void SynthEngine::updateSettings() noexcept
{
    const float* gains = waveRmsGains();
    auto gainOf = [gains] (int wave) { return wave >= 0 && wave < numPdWaves ? gains[wave] : 1.0f; };

    const int wave1 = params.choice<F::osc1Wave>();
    const int wave2 = params.flag<F::reeseLock>() ? wave1 : params.choice<F::osc2Wave>();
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

    const int subMode = params.choice<F::subMode>();
    const int subWave = params.choice<F::subWave>();
    for (auto& sub : subs)
    {
        sub.mode = subMode;
        sub.wave = subWave;
        sub.waveGain = gainOf (subWave);
    }

    const int subOctaveIndex = juce::jlimit (0, maxOctaveIndex, params.choice<F::subOctave>());
    subRatio = subRatioCache (params.value<F::subSemitone>() / pitch::semitonesPerOctave
                              + (float) (subOctaveIndex - centreOctaveIndex)
                              + params.value<F::subFine>() / pitch::centsPerOctave);

    const int colour = params.choice<F::noiseColour>();
    for (auto& noise : noises)
        noise.setColour (colour);

    const int driveMode = params.choice<F::driveMode>();
    if (driveMode != chain.firstPair().driveLeft.getMode())
        chain.setDriveMode (driveMode, true);

    const int model = params.choice<F::filterModel>();
    chain.forEachFilter ([model] (FilterUnit& filter, int) { filter.changeModel (model); });

    chain.setDrivePosition (params.choice<F::drivePosition>(), true);
    chain.setSubRouting (params.choice<F::subRouting>(), true);
}

void SynthEngine::applySettingsImmediately() noexcept
{
    updateSettings();

    const bool sync1 = params.flag<F::syncOsc1>(), sync2 = params.flag<F::syncOsc2>();
    cores[osc1Left].syncEnabled = cores[osc1Right].syncEnabled = sync1;
    cores[osc2Left].syncEnabled = cores[osc2Right].syncEnabled = sync2;

    chain.setDriveMode (params.choice<F::driveMode>(), false);
    const int model = params.choice<F::filterModel>();
    chain.forEachFilter ([model] (FilterUnit& filter, int) { filter.setModelWithoutFade (model); });
    chain.setDrivePosition (params.choice<F::drivePosition>(), false);
    chain.setSubRouting (params.choice<F::subRouting>(), false);
}

EnvelopeTimes SynthEngine::envelopeTimesFromSlots() const noexcept
{
    return { smoothed.current (slotFilterAttack), smoothed.current (slotFilterDecay),
             smoothed.current (slotFilterSustain), smoothed.current (slotFilterRelease) };
}

void SynthEngine::updateEnvelopeParameters (bool unconditionally) noexcept
{
    const auto amp = readEnvelope<F::ampEnvelope> (params);
    const auto filter = envelopeTimesFromSlots();
    const auto dcw1 = readEnvelope<F::osc1DcwEnvelope> (params);
    const auto dcw2 = readEnvelope<F::osc2DcwEnvelope> (params);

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
    lfoShapeIndex = params.choice<F::lfo1Shape>();
    lfoSynced = params.choice<F::lfo1Sync>() == 1;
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
    const int index = juce::jlimit (0, maxOctaveIndex, params.choice<F::octave>());
    return 12 * (index - centreOctaveIndex);
}

void SynthEngine::updateTargetNote() noexcept
{
    targetNote = juce::jlimit (0.0f, highestNote, (float) (currentNote + octaveShift()));
    key = targetNote / highestNote;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = std::min (params.value<F::glideTime>(), maxGlideSeconds);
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

    filterEnvVelocityScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, params.value<F::velToFilterEnv>()) + 1.0f;
    driveVelocityScale = ::driveVelocityScale (velocity, params.value<F::velToDrive>());

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseMode = params.choice<F::phaseMode>();
        if (phaseMode == phaseModePerNote || (phaseMode == phaseModeFirst && wasIdle))
            resetPhases();
        if (params.choice<F::lfo1Retrig>() == 1)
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
    const float osc2Start = (params.value<F::osc2PhaseOffset>() + matrix.lastSum (destOsc2Phase)) / degreesPerCycle;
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
    modes.ringMode = params.choice<F::mode>() == 1;
    modes.hertzDetune = params.choice<F::detuneMode>() == 1;
    modes.autoMakeup = params.flag<F::driveAutoMakeup>();
    modes.reeseLock = params.flag<F::reeseLock>();
    modes.feedbackPosition = params.value<F::feedbackPosition>();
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
