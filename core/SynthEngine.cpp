/*
 * Renders one stereo voice into a host buffer. prepare must run first: it sizes the buffers and
 * the 2x oversampler, wires each osc1 core to the osc2 core of the same channel, and snaps every
 * smoother to its parameter. noteOn and allNotesOff drive the shared envelopes. render cuts a host
 * block into chunks. For each chunk, renderChunk reads the parameters once, then, per host sample,
 * advances glide, envelopes and smoothers and ticks four oscillator cores and two subs twice. It
 * writes the mixed, fed-back signal straight into the upsampled block and decimates it.
 * renderOutputStage then applies the stored gain, fade-in, DC blocking, low side narrowing and the
 * output ceiling.
 */
#include "core/SynthEngine.h"
#include "core/ChoiceLists.h"
#include "core/PdWaveform.h"

#include <algorithm>
#include <cmath>

namespace
{
// chunkSize never drops below this, so even a tiny host block size still gives the oversampler and
// work buffers a usable length.
constexpr int minimumChunkSize = 64;
// Log2 of the oversampling factor; 1 means 2x, which the code assumes elsewhere in 2.0 *
// hostSampleRate and in the 2 * i + step indexing.
constexpr int oversamplingFactorLog2 = 1;
// At 48 kHz this gives lround (144) = 144 host samples of fade-in.
constexpr double fadeInSeconds = 0.003;
// Applied at the oversampled rate, so at a 48 kHz host it is 96000 * 0.005 = 480 steps.
constexpr double unitFadeSeconds = 0.005;
constexpr float maxGlideSeconds = 2.0f;
// Octave choices run 0..maxOctaveIndex, with this index meaning no shift.
constexpr int centreOctaveIndex = 2;
constexpr int maxOctaveIndex = 4;
constexpr float highestNote = 127.0f;
// With this phase mode, phases reset only when a note starts from idle; with phaseModePerNote they
// reset on every non-legato note.
constexpr int phaseModeFirst = 1;
constexpr int phaseModePerNote = 2;
constexpr float degreesPerCycle = 360.0f;

// The mix blocker runs at the oversampled rate and the output blocker at the host rate.
constexpr float mixBlockerHz = 15.0f;
constexpr float outputBlockerHz = 10.0f;
constexpr float defaultMonoLowHz = 120.0f;

// A level at or below its floor becomes an exact 0 gain rather than a tiny one; the sub uses a
// lower floor.
constexpr float levelFloorDb = -90.0f;
constexpr float subLevelFloorDb = -110.0f;
// Mono output is 2 * mid * 0.7071, that is (l + r) * 0.7071, about -3 dB per channel.
constexpr float monoOutputGain = 0.7071068f;

// A feedback amount of 1 is scaled to a loop gain of at most 0.35.
constexpr float feedbackScale = 0.35f;
constexpr double twoPi = 6.283185307179586;
constexpr float halfPi = 1.5707964f;

/** The fed-back signal never exceeds this magnitude, so the loop stays bounded
    whatever gain the chain has. */
constexpr float feedbackLimit = 2.0f;
/** A chain sample beyond this (or not finite) means the channel has run away. */
constexpr float runawayLimit = 1.0e5f;
/** Ceiling of the voice's output, +24 dBFS less a margin. */
constexpr float outputCeiling = 15.0f;

// For example, -6 dB gives 10^-0.3 ≈ 0.501, and anything at or below floorDb gives 0.
float dbToGain (float db, float floorDb) noexcept
{
    return db <= floorDb ? 0.0f : std::pow (10.0f, db * 0.05f);
}

/** Gain factor of a level modulation in dB: 1 for exactly 0, silence at or below the floor. */
float levelModulationFactor (float db) noexcept
{
    // An exact 0 dB skips the pow call, which matters because this runs several times per sample.
    if (db == 0.0f)
        return 1.0f;
    return db <= levelFloorDb ? 0.0f : std::pow (10.0f, db * 0.05f);
}

// Each field falls back to the given default, as EngineParameters::read provides.
juce::ADSR::Parameters readEnvelope (const EngineParameters::Envelope& e,
                                     float attack, float decay, float sustain, float release)
{
    return { EngineParameters::read (e.attack, attack), EngineParameters::read (e.decay, decay),
             EngineParameters::read (e.sustain, sustain), EngineParameters::read (e.release, release) };
}

/** The voice is written straight into the oversampled block, so only the
    decimation filter delays it: its delay at low frequencies, in host samples,
    is the centroid of its impulse response. The oversampler's own latency
    figure also counts the interpolation filter, which the voice never passes. */
float measureDecimationDelay()
{
    // The centroid is taken only over these host samples, so any response beyond them is not
    // counted.
    constexpr int probeLength = 256;
    // Mono probe built with the same filter type and flags as the engine's oversampler, so its
    // delay matches.
    juce::dsp::Oversampling<float> probe (1, oversamplingFactorLog2,
                                          juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    probe.initProcessing ((size_t) probeLength);
    probe.reset();

    juce::AudioBuffer<float> buffer (1, probeLength);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    // Upsampling runs only to obtain the oversampled block; that block is then cleared and given a
    // unit impulse, so only the decimation filter shapes what reaches buffer.
    auto up = probe.processSamplesUp (block);
    up.clear();
    up.setSample (0, 0, 1.0f);
    probe.processSamplesDown (block);

    // Centroid is Σ n·h[n] / Σ h[n]; a zero sum returns 0 instead of dividing by zero.
    double weighted = 0.0, total = 0.0;
    for (int n = 0; n < probeLength; ++n)
    {
        weighted += n * (double) buffer.getSample (0, n);
        total += buffer.getSample (0, n);
    }
    return total != 0.0 ? (float) (weighted / total) : 0.0f;
}

int fadeLengthAt (double rate) noexcept
{
    // Never below 1, so the fade ratios counter / length in renderChunk always divide by a nonzero
    // number.
    return std::max (1, (int) std::lround (rate * unitFadeSeconds));
}
} // namespace

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree),
      oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, oversamplingFactorLog2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
{
    // Meters start at 0 before anything renders.
    for (auto& v : liveSlotOutputs)
        v.store (0.0f, std::memory_order_relaxed);

    // The envelopes get a rate before prepare runs; prepare sets the real one.
    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
        env->setSampleRate (hostSampleRate);
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::prepare (double sampleRate, int maxBlockSize)
{
    // A non-positive host rate falls back to 44100 Hz so no rate-derived value becomes infinite or
    // negative.
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double overRate = 2.0 * hostSampleRate;

    for (auto& core : cores)
        core.prepare (overRate);
    for (auto& sub : subs)
        sub.prepare (overRate);

    drift.prepare (hostSampleRate);
    beatPhase = 0.0f;
    // Glide notes are clamped to 0..127, so -1 forces noteHz to be recomputed on the first
    // rendered sample.
    glideNoteForHz = -1.0f;

    const int unitFade = fadeLengthAt (overRate);
    positionFadeLength = routingFadeLength = unitFade;
    // Counters at 0 mean no drive-position or sub-routing crossfade is running.
    positionFadeCounter = routingFadeCounter = 0;
    feedbackLeft = feedbackRight = 0.0f;

    // Links are pointers into cores, so they stay valid only while the engine stays at this
    // address; prepare sets them again each time.
    cores[osc1Left].partner = &cores[osc2Left];
    cores[osc2Left].partner = &cores[osc1Left];
    cores[osc1Right].partner = &cores[osc2Right];
    cores[osc2Right].partner = &cores[osc1Right];

    mixBlockerLeft.prepare (overRate, mixBlockerHz);
    mixBlockerRight.prepare (overRate, mixBlockerHz);
    outputBlockerLeft.prepare (hostSampleRate, outputBlockerHz);
    outputBlockerRight.prepare (hostSampleRate, outputBlockerHz);
    sideFilter.prepare (hostSampleRate, defaultMonoLowHz);
    // Remembered so renderOutputStage calls setCutoff only when the smoothed cutoff actually
    // changes.
    sideCutoffInput = defaultMonoLowHz;

    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
    {
        env->setSampleRate (hostSampleRate);
        env->reset();
    }

    // render never passes renderChunk more than chunkSize samples, which matches the size given to
    // initProcessing and the per-sample buffers.
    chunkSize = std::max (maxBlockSize, minimumChunkSize);
    oversampler->initProcessing ((size_t) chunkSize);
    oversampler->reset();
    // A static local, so the probe runs once and its result is shared by every engine; the cast
    // truncates, so a centroid of 2.7 reports 2 samples.
    static const float decimationDelay = measureDecimationDelay();
    latencySamples = (int) decimationDelay;

    // Indexed by host sample within a chunk, so each needs chunkSize entries.
    gainBuffer.assign ((size_t) chunkSize, 0.0f);
    postNoiseLeft.assign ((size_t) chunkSize, 0.0f);
    postNoiseRight.assign ((size_t) chunkSize, 0.0f);

    fadeInLength = std::max (1, (int) std::lround (hostSampleRate * fadeInSeconds));
    fadeInCounter = 0;

    // Reallocates only when the shape differs, so a repeated prepare with the same sizes keeps the
    // buffer.
    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != chunkSize)
        workBuffer.setSize (2, chunkSize);

    // Parameters must be bound before any read below.
    params.bindAll (parameterTree);

    smoothed.prepare (hostSampleRate);
    // Setting targets and then snapping starts every smoother at its value with no ramp from stale
    // state.
    updateSmootherTargets();
    smoothed.snapAll();

    // Takes discrete settings without starting a drive-position or sub-routing crossfade.
    applySettingsImmediately();
    applyEnvelopeParameters();

    // -1 means no held note; renderChunk then leaves the target note alone while the release
    // plays.
    currentNote = -1;
    renderedChunks = 0;
}

int SynthEngine::getLatencySamples() const noexcept
{
    return latencySamples;
}

// Called at every chunk start and on a note from idle; each continuous parameter becomes a
// smoother target, with levels converted to linear gain and ranges clamped.
void SynthEngine::updateSmootherTargets() noexcept
{
    using P = EngineParameters;
    // Reads p with the given fallback and clamps the result to lo..hi.
    auto clamped = [] (P::Value p, float lo, float hi, float fallback = 0.0f)
    {
        return juce::jlimit (lo, hi, P::read (p, fallback));
    };

    auto& s = smoothed;
    s.setTarget (slotOsc1Level, dbToGain (P::read (params.osc1Level), levelFloorDb));
    s.setTarget (slotOsc2Level, dbToGain (P::read (params.osc2Level), levelFloorDb));
    s.setTarget (slotSubLevel, dbToGain (P::read (params.subLevel), subLevelFloorDb));
    s.setTarget (slotDrive, P::read (params.drive));
    s.setTarget (slotDetuneCents, P::read (params.osc2Detune));
    s.setTarget (slotDetuneHz, P::read (params.osc2DetuneHz));
    s.setTarget (slotStereoWidth, clamped (params.stereoWidth, 0.0f, 1.0f));
    s.setTarget (slotOsc1Dcw, clamped (params.osc1DcwDepth, 0.0f, 1.0f));
    s.setTarget (slotOsc2Dcw, clamped (params.osc2DcwDepth, 0.0f, 1.0f));
    s.setTarget (slotDrift, clamped (params.oscDrift, 0.0f, 1.0f));
    s.setTarget (slotSubDcw, clamped (params.subDcwDepth, 0.0f, 1.0f));
    s.setTarget (slotCutoff, clamped (params.filterCutoff, 20.0f, 20000.0f));
    s.setTarget (slotResonance, clamped (params.filterReso, 0.0f, 1.0f));
    s.setTarget (slotFilterEnvAmount, P::read (params.filterEnvAmount));
    s.setTarget (slotOutputGain, dbToGain (P::read (params.outputGain), levelFloorDb));
    // The controller values are atomics, loaded relaxed; only the latest value matters here.
    s.setTarget (slotModWheel, modWheel.load (std::memory_order_relaxed));
    s.setTarget (slotAftertouch, aftertouch.load (std::memory_order_relaxed));
    s.setTarget (slotPitchBend, pitchBend);
    s.setTarget (slotLfoRate, clamped (params.lfo1Rate, 0.05f, 20.0f));
    s.setTarget (slotLfoDepth, clamped (params.lfo1Depth, 0.0f, 1.0f));
    s.setTarget (slotLfoPhase, clamped (params.lfo1Phase, -180.0f, 180.0f));
    s.setTarget (slotNoiseLevel, dbToGain (P::read (params.noiseLevel), levelFloorDb));
    s.setTarget (slotNoiseRouting, clamped (params.noiseRouting, 0.0f, 1.0f));
    s.setTarget (slotOsc1PulseWidth, clamped (params.osc1PulseWidth, 0.05f, 0.95f));
    s.setTarget (slotOsc2PulseWidth, clamped (params.osc2PulseWidth, 0.05f, 0.95f));
    // Fine is scaled by 0.01, so 7 semitones with fine 50 gives a target of 7.5 semitones.
    s.setTarget (slotOsc1Pitch, P::read (params.osc1Semitone) + 0.01f * P::read (params.osc1Fine));
    s.setTarget (slotOsc2Pitch, P::read (params.osc2Semitone) + 0.01f * P::read (params.osc2Fine));
    s.setTarget (slotDriveGain, dbToGain (P::read (params.driveGain), levelFloorDb));
    s.setTarget (slotDriveMix, clamped (params.driveMix, 0.0f, 1.0f));
    // The on/off flag becomes a 0 or 1 target, so the smoother ramps between the two states.
    s.setTarget (slotFilterWet, P::readFlag (params.filterEnabled) ? 1.0f : 0.0f);
    s.setTarget (slotSubSend, clamped (params.subDriveSend, 0.0f, 1.0f, 1.0f));
    s.setTarget (slotMonoLowAmount, P::readFlag (params.monoLowEnabled, true) ? 1.0f : 0.0f);
    s.setTarget (slotMonoLowCutoff, clamped (params.monoLowFreq, 40.0f, 300.0f, defaultMonoLowHz));
    s.setTarget (slotBeat, clamped (params.reeseBeat, 0.0f, 20.0f));
    s.setTarget (slotSpread, clamped (params.reeseSpread, 0.0f, 1.0f));
    s.setTarget (slotMorph, clamped (params.pdMorphAmount, 0.0f, 1.0f));
    s.setTarget (slotPhaseMix, clamped (params.phaseMix, 0.0f, 1.0f, 0.5f));
    s.setTarget (slotPhaseStereo, clamped (params.phaseStereo, 0.0f, 1.0f));
    s.setTarget (slotPhaseNotch, clamped (params.phaseNotch, 0.0f, 1.0f, 1.0f));
    s.setTarget (slotFeedback, clamped (params.feedbackAmount, 0.0f, 1.0f));
    s.setTarget (slotFeedbackTone, clamped (params.feedbackTone, 80.0f, 12000.0f, 2500.0f));
    s.setTarget (slotFilterAttack, clamped (params.filterEnvelope.attack, 0.0f, 4.0f, 0.005f));
    s.setTarget (slotFilterDecay, clamped (params.filterEnvelope.decay, 0.0f, 4.0f, 0.5f));
    s.setTarget (slotFilterSustain, clamped (params.filterEnvelope.sustain, 0.0f, 1.0f, 0.6f));
    s.setTarget (slotFilterRelease, clamped (params.filterEnvelope.release, 0.0f, 4.0f, 0.3f));
}

// updateSettings may start crossfades; the assignments below make previous equal current and zero
// the counters, so changes apply at once.
void SynthEngine::applySettingsImmediately() noexcept
{
    using P = EngineParameters;
    updateSettings();

    const bool sync1 = P::readFlag (params.syncOsc1), sync2 = P::readFlag (params.syncOsc2);
    cores[osc1Left].syncEnabled = cores[osc1Right].syncEnabled = sync1;
    cores[osc2Left].syncEnabled = cores[osc2Right].syncEnabled = sync2;
    drivePosition = previousDrivePosition = P::readIndex (params.drivePosition);
    subRouting = previousSubRouting = P::readIndex (params.subRouting);
    positionFadeCounter = routingFadeCounter = 0;
}

void SynthEngine::updateSettings() noexcept
{
    using P = EngineParameters;
    const float* gains = waveRmsGains();
    // A wave index outside the table gets a gain of 1 instead of reading past the array.
    auto gainOf = [gains] (int wave) { return wave >= 0 && wave < numPdWaves ? gains[wave] : 1.0f; };

    const int wave1 = P::readIndex (params.osc1Wave);
    // With reese lock, osc2 uses osc1's wave.
    const int wave2 = P::readFlag (params.reeseLock) ? wave1 : P::readIndex (params.osc2Wave);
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

    const int subMode = P::readIndex (params.subMode);
    const int subWave = P::readIndex (params.subWave);
    for (auto& sub : subs)
    {
        sub.mode = subMode;
        sub.wave = subWave;
        sub.waveGain = gainOf (subWave);
    }

    // For example, semitone 0, fine 0 and octave index 1 give exp2 (-1) = 0.5, one octave below
    // the played note.
    const int subOctaveIndex = juce::jlimit (0, maxOctaveIndex, P::readIndex (params.subOctave, 1));
    subRatio = std::exp2 (P::read (params.subSemitone) / pitch::semitonesPerOctave
                          + (float) (subOctaveIndex - centreOctaveIndex)
                          + P::read (params.subFine) / pitch::centsPerOctave);

    const int position = P::readIndex (params.drivePosition);
    // A changed position keeps the old one and starts a crossfade of positionFadeLength
    // oversampled steps.
    if (position != drivePosition)
    {
        previousDrivePosition = drivePosition;
        drivePosition = position;
        positionFadeCounter = positionFadeLength;
    }

    const int routing = P::readIndex (params.subRouting);
    // The same applies to sub routing; renderChunk counts routingFadeCounter down once per
    // oversampled step.
    if (routing != subRouting)
    {
        previousSubRouting = subRouting;
        subRouting = routing;
        routingFadeCounter = routingFadeLength;
    }
}

int SynthEngine::octaveShift() const noexcept
{
    const int index = juce::jlimit (0, maxOctaveIndex, EngineParameters::readIndex (params.octave, centreOctaveIndex));
    // Index 0 gives -24 semitones and index 4 gives +24.
    return 12 * (index - centreOctaveIndex);
}

void SynthEngine::updateTargetNote() noexcept
{
    // The result is clamped, so note 120 with +24 gives 127, and key is then 127 / 127 = 1.
    targetNote = juce::jlimit (0.0f, highestNote, (float) (currentNote + octaveShift()));
    key = targetNote / highestNote;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = std::min (EngineParameters::read (params.glideTime), maxGlideSeconds);
    // One-pole coefficient per host sample with time constant t: t = 0.1 at 48 kHz gives 1 - exp
    // (-1 / 4800) ≈ 0.000208, and t = 0 gives 1, an instant jump.
    glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (hostSampleRate * (double) t))) : 1.0f;
}

void SynthEngine::applyEnvelopeParameters()
{
    ampEnvelope.setParameters (readEnvelope (params.ampEnvelope, 0.005f, 0.1f, 1.0f, 0.2f));
    filterEnvelope.setParameters (readEnvelope (params.filterEnvelope, 0.005f, 0.5f, 0.6f, 0.3f));
    const auto dcw1 = readEnvelope (params.osc1DcwEnvelope, 0.005f, 0.5f, 0.8f, 0.3f);
    const auto dcw2 = readEnvelope (params.osc2DcwEnvelope, 0.005f, 0.5f, 0.8f, 0.3f);
    osc1DcwEnvelope.setParameters (dcw1);
    osc2DcwEnvelope.setParameters (dcw2);
    cores[osc1Left].dcwEnvelope.setParameters (dcw1);
    cores[osc1Right].dcwEnvelope.setParameters (dcw1);
    cores[osc2Left].dcwEnvelope.setParameters (dcw2);
    cores[osc2Right].dcwEnvelope.setParameters (dcw2);
}

void SynthEngine::noteOn (int note, float newVelocity, bool legato)
{
    // Idle means the amp envelope has finished; a note played during a release is not idle and
    // glides from the sounding pitch.
    const bool wasIdle = ! ampEnvelope.isActive();
    currentNote = note;

    updateTargetNote();
    // From idle there is no previous pitch, so the glide starts at the target.
    if (wasIdle)
        glideNote = targetNote;

    velocity = juce::jlimit (0.0f, 1.0f, newVelocity);

    applySettingsImmediately();

    using P = EngineParameters;
    // Velocity sensitivity blends from 1 to the velocity: velocity 0.5 with amount 1 gives 0.5,
    // and amount 0 gives 1 for any velocity.
    filterEnvVelocityScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, P::read (params.velToFilterEnv)) + 1.0f;
    driveVelocityScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, P::read (params.velToDrive)) + 1.0f;

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseMode = P::readIndex (params.phaseMode, phaseModePerNote);
        if (phaseMode == phaseModePerNote || (phaseMode == phaseModeFirst && wasIdle))
            resetPhases();
    }

    // From idle, smoothers snap so the new note does not ramp from stale values, and the
    // click-avoiding fade-in restarts.
    if (wasIdle)
    {
        updateSmootherTargets();
        smoothed.snapAll();
        fadeInCounter = fadeInLength;
    }

    // Legato notes change only the pitch target; envelopes keep running without retriggering.
    if (! legato)
    {
        applyEnvelopeParameters();
        for (auto& core : cores)
            core.dcwEnvelope.noteOn();
        for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
            env->noteOn();
    }
}

void SynthEngine::resetPhases() noexcept
{
    // Degrees become cycles wrapped into [0, 1): an offset of -90 gives -0.25, which becomes 0.75.
    const float osc2Start = (EngineParameters::read (params.osc2PhaseOffset) + osc2PhaseModulation) / degreesPerCycle;
    cores[osc1Left].resetPhase (0.0f);
    cores[osc1Right].resetPhase (0.0f);
    cores[osc2Left].resetPhase (osc2Start - std::floor (osc2Start));
    cores[osc2Right].resetPhase (osc2Start - std::floor (osc2Start));
    for (auto& sub : subs)
        sub.resetPhase();
}

// Only the release starts here; render keeps producing output until the amp envelope finishes.
void SynthEngine::allNotesOff()
{
    for (auto& core : cores)
        core.dcwEnvelope.noteOff();
    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
        env->noteOff();

    currentNote = -1;
}

void SynthEngine::render (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    // Nothing renders while the amp envelope is inactive or before prepare has sized the work
    // buffer.
    if (! ampEnvelope.isActive() || numSamples <= 0 || workBuffer.getNumSamples() == 0)
        return;

    // With chunkSize 200, a 512-sample block renders as 200, 200 and 112.
    while (numSamples > 0)
    {
        const int n = std::min (numSamples, chunkSize);
        renderChunk (out, startSample, n);
        startSample += n;
        numSamples -= n;
    }
}

// Clears one channel's feedback state and blockers so a runaway channel restarts from silence.
void SynthEngine::recoverChannel (int channel) noexcept
{
    if (channel == 0)
    {
        feedbackLeft = 0.0f;
        mixBlockerLeft.reset();
        outputBlockerLeft.reset();
    }
    else
    {
        feedbackRight = 0.0f;
        mixBlockerRight.reset();
        outputBlockerRight.reset();
    }
}

void SynthEngine::renderChunk (juce::AudioBuffer<float>& out, int start, int numSamples)
{
    if (! ampEnvelope.isActive() || numSamples <= 0)
        return;

    ++renderedChunks;

    // Chunk start: targets, envelope times, note and glide, discrete settings.
    updateSmootherTargets();

    // With no held note (-1) the last target stays put, so a releasing note keeps its pitch.
    if (currentNote >= 0)
    {
        updateTargetNote();
        updateGlideCoefficient();
    }

    updateSettings();

    using P = EngineParameters;
    // Discrete modes are read once per chunk and held for all of its samples.
    const bool ringMode = P::readIndex (params.mode) == 1;
    const bool hertzDetune = P::readIndex (params.detuneMode) == 1;
    const bool reeseLock = P::readFlag (params.reeseLock);
    const bool feedbackPost = P::read (params.feedbackPosition) > 0.5f;
    const float inverseHostRate = (float) (1.0 / hostSampleRate);
    // Reciprocal of the oversampled rate, 1 / (2 * hostSampleRate).
    const float inverseOverRate = (float) (0.5 / hostSampleRate);

    for (int ch = 0; ch < 2; ++ch)
        workBuffer.clear (ch, 0, numSamples);

    juce::dsp::AudioBlock<float> hostBlock (workBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    auto upBlock = oversampler->processSamplesUp (hostBlock);
    // The voice is written directly into the oversampled block, so the upsampled input is
    // discarded.
    upBlock.clear();
    float* upLeft = upBlock.getChannelPointer (0);
    float* upRight = upBlock.getChannelPointer (1);

    std::array<float, numModulationDestinations> modulation {};

    for (int i = 0; i < numSamples; ++i)
    {
        // Glide and envelopes.
        glideNote += (targetNote - glideNote) * glideCoefficient;

        // Envelopes and smoothers advance once per host sample even where the value is unused
        // here, so every ramp keeps pace with time.
        filterEnvelope.getNextSample();
        const float amp = ampEnvelope.getNextSample();
        smoothed.next (slotModWheel);
        smoothed.next (slotAftertouch);
        osc1DcwEnvelope.getNextSample();
        osc2DcwEnvelope.getNextSample();

        smoothed.next (slotLfoRate);
        smoothed.next (slotLfoPhase);
        smoothed.next (slotLfoDepth);

        const float ampFactor = 1.0f;

        // Pitch.
        const float bend = smoothed.next (slotPitchBend);
        const float pitchRatio = pitchRatioCache ((modulation[destPitch] + bend) / pitch::semitonesPerOctave);
        // noteToHz runs only when the glide note has moved, so a steady note skips it.
        if (glideNote != glideNoteForHz)
        {
            glideNoteForHz = glideNote;
            noteHz = pitch::noteToHz (glideNote);
        }
        const float f = noteHz * pitchRatio;

        const float width = smoothed.next (slotStereoWidth);
        const float spread = juce::jlimit (0.0f, 1.0f, width + smoothed.next (slotSpread) + modulation[destReeseSpread]);
        const float beat = juce::jlimit (0.0f, pitch::maximumBeatHz, smoothed.next (slotBeat) + modulation[destReeseBeat]);
        const float cents = smoothed.next (slotDetuneCents) + modulation[destOsc2Detune];
        const float hz = smoothed.next (slotDetuneHz) + modulation[destOsc2DetuneHz];
        // Gives osc2's left and right base frequencies from either cents or Hz detune plus beat
        // and spread.
        const auto osc2Base = osc2Detuner (hertzDetune, f, cents, hz, beat, spread);

        // beatPhase accumulates the left/right frequency difference in cycles per host sample and
        // wraps into [0, 1).
        beatPhase += std::abs (osc2Base.left - osc2Base.right) * inverseHostRate;
        if (beatPhase >= 1.0f || beatPhase < 0.0f)
            beatPhase -= std::floor (beatPhase);

        const float driftAmount = juce::jlimit (0.0f, 1.0f, smoothed.next (slotDrift) + modulation[destDrift]);
        // osc1 is divided by the drift ratio and osc2 multiplied by it, so drift pushes the two
        // oscillators in opposite directions.
        const float driftRatio = drift.next (driftAmount);

        const float osc1Hz = f * osc1OffsetCache (smoothed.next (slotOsc1Pitch) / pitch::semitonesPerOctave) / driftRatio;
        const float osc2Offset = osc2OffsetCache (smoothed.next (slotOsc2Pitch) / pitch::semitonesPerOctave);
        const float osc2LeftHz = osc2Offset * osc2Base.left * driftRatio;
        const float osc2RightHz = osc2Offset * osc2Base.right * driftRatio;
        cores[osc1Left].frequency = cores[osc1Right].frequency = osc1Hz;
        cores[osc2Left].frequency = osc2LeftHz;
        cores[osc2Right].frequency = osc2RightHz;

        // In cycles per oversampled sample: f = 110 Hz, ratio 0.5 at a 48 kHz host gives 55 /
        // 96000 ≈ 0.000573.
        const float subIncrement = f * subRatio * inverseOverRate;
        subs[0].increment = subs[1].increment = subIncrement;

        // Oscillator settings.
        const float osc1Dcw = smoothed.next (slotOsc1Dcw);
        const float dcw1 = juce::jlimit (0.0f, 1.0f, osc1Dcw + modulation[destOsc1Dcw]);
        // With reese lock, osc2 takes osc1's DCW value and its own smoother is not advanced this
        // sample.
        const float dcw2 = juce::jlimit (0.0f, 1.0f, (reeseLock ? osc1Dcw : smoothed.next (slotOsc2Dcw)) + modulation[destOsc2Dcw]);
        const float morph = juce::jlimit (0.0f, 1.0f, smoothed.next (slotMorph) + modulation[destPdMorph]);
        const float pw1 = juce::jlimit (0.05f, 0.95f, smoothed.next (slotOsc1PulseWidth) + modulation[destOsc1PulseWidth]);
        const float pw2 = juce::jlimit (0.05f, 0.95f, (reeseLock ? pw1 : smoothed.next (slotOsc2PulseWidth)) + modulation[destOsc2PulseWidth]);
        cores[osc1Left].dcwDepth = cores[osc1Right].dcwDepth = dcw1;
        cores[osc2Left].dcwDepth = cores[osc2Right].dcwDepth = dcw2;
        cores[osc1Left].pulseWidth = cores[osc1Right].pulseWidth = pw1;
        cores[osc2Left].pulseWidth = cores[osc2Right].pulseWidth = pw2;
        for (auto& core : cores)
            core.morph = morph;
        subs[0].dcw = subs[1].dcw = juce::jlimit (0.0f, 1.0f, smoothed.next (slotSubDcw) + modulation[destSubDcw]);

        // Levels.
        const float osc1Gain = smoothed.next (slotOsc1Level) * levelModulationFactor (modulation[destOsc1Level]);
        const float osc2Gain = smoothed.next (slotOsc2Level) * levelModulationFactor (modulation[destOsc2Level]);
        const float subGain = smoothed.next (slotSubLevel) * levelModulationFactor (modulation[destSubLevel]);

        // Drive and filter settings.
        smoothed.next (slotDrive);
        smoothed.next (slotDriveGain);
        smoothed.next (slotDriveMix);
        const float filterWet = smoothed.next (slotFilterWet);
        smoothed.next (slotCutoff);
        smoothed.next (slotResonance);
        smoothed.next (slotFilterEnvAmount);
        smoothed.next (slotPhaseMix);
        smoothed.next (slotPhaseNotch);
        smoothed.next (slotPhaseStereo);
        juce::ignoreUnused (filterWet);

        const float outputGain = smoothed.next (slotOutputGain) * levelModulationFactor (modulation[destOutput]);
        // Stored per host sample because the gain is applied after decimation, in
        // renderOutputStage.
        gainBuffer[(size_t) i] = outputGain * amp * ampFactor;

        // Noise.
        const float noiseRouting = juce::jlimit (0.0f, 1.0f, smoothed.next (slotNoiseRouting));
        const float noiseLevel = smoothed.next (slotNoiseLevel) * levelModulationFactor (modulation[destNoiseLevel]);
        const float preNoiseGain = (1.0f - noiseRouting) * noiseLevel;
        postNoiseLeft[(size_t) i] = 0.0f;
        postNoiseRight[(size_t) i] = 0.0f;

        // Chain settings of this sample.
        const float subSendAmount = subRouting == 1 ? 0.0f : juce::jlimit (0.0f, 1.0f, smoothed.next (slotSubSend));
        const float fb = juce::jlimit (0.0f, 1.0f, smoothed.next (slotFeedback) + modulation[destFeedback]) * feedbackScale;
        const float toneHz = smoothed.next (slotFeedbackTone);
        // One-pole coefficient at the oversampled rate: 2500 Hz at 96 kHz gives 1 - exp (-0.1636)
        // ≈ 0.151.
        const float tone = 1.0f - std::exp (-(float) twoPi * toneHz * 0.5f * inverseHostRate);

        // Two oversampled steps per host sample; every setting above is held across both.
        for (int step = 0; step < 2; ++step)
        {
            // Sub routing fade, shared by both channels.
            float send = subSendAmount;
            float postShare = 1.0f - send;
            // Equal-power crossfade: the angle rises from 0 (old routing only) to π/2 as the
            // counter falls; halfway, both weights are 0.707.
            if (routingFadeCounter > 0)
            {
                const float angle = (1.0f - (float) routingFadeCounter / (float) routingFadeLength) * halfPi;
                const float oldSend = previousSubRouting == 1 ? 0.0f : subSendAmount;
                const float c = std::cos (angle), s = std::sin (angle);
                send = oldSend * c + subSendAmount * s;
                postShare = (1.0f - oldSend) * c + (1.0f - subSendAmount) * s;
                --routingFadeCounter;
            }

            const float o1l = cores[osc1Left].tick();
            const float o1r = cores[osc1Right].tick();
            const float o2l = cores[osc2Left].tick();
            const float o2r = cores[osc2Right].tick();
            const float subSample[2] = { subs[0].tick(), subs[1].tick() };
            const float noise[2] = { 0.0f, 0.0f };

            float mix[2];
            // Ring mode multiplies the scaled oscillators; otherwise they are summed.
            if (ringMode)
            {
                mix[0] = (o2l * osc2Gain) * (o1l * osc1Gain);
                mix[1] = (o2r * osc2Gain) * (o1r * osc1Gain);
            }
            else
            {
                mix[0] = o2l * osc2Gain + o1l * osc1Gain;
                mix[1] = o2r * osc2Gain + o1r * osc1Gain;
            }
            mix[0] += noise[0] * preNoiseGain;
            mix[1] += noise[1] * preNoiseGain;
            float result[2];

            for (int ch = 0; ch < 2; ++ch)
            {
                auto& blocker = ch == 0 ? mixBlockerLeft : mixBlockerRight;
                float& feedback = ch == 0 ? feedbackLeft : feedbackRight;

                // The oscillator mix is DC-blocked before the sub's send share and any
                // pre-position feedback are added.
                const float x = blocker.process (mix[ch]);
                float in = subSample[ch] * subGain * send + x;
                if (! feedbackPost)
                    in += fb * feedback;

                float y = in;

                // In the post position, feedback is added to the chain output instead of its
                // input.
                if (feedbackPost)
                    y += fb * feedback;

                // Written as a negated <= so that NaN, for which every comparison is false, is
                // caught too.
                if (! (std::abs (y) <= runawayLimit))
                {
                    recoverChannel (ch);
                    y = 0.0f;
                }

                // Feedback is a one-pole lowpass of y at the tone coefficient, clamped to
                // ±feedbackLimit.
                feedback = juce::jlimit (-feedbackLimit, feedbackLimit, feedback + (y - feedback) * tone);
                // The post share of the sub joins after the feedback tap, so it never feeds back.
                result[ch] = y + subSample[ch] * subGain * postShare;
            }

            // Oversampled frames are laid out two per host sample, at indices 2i and 2i + 1.
            upLeft[2 * i + step] = result[0];
            upRight[2 * i + step] = result[1];
        }
    }

    // Decimates into workBuffer, which hostBlock wraps.
    oversampler->processSamplesDown (hostBlock);

    renderOutputStage (out, start, numSamples);

    // The filter-envelope time smoothers are not read per sample here, so they are moved on by the
    // whole chunk at once.
    for (int slot = slotFilterAttack; slot <= slotFilterRelease; ++slot)
        smoothed.skip (slot, numSamples);
}

// Takes the decimated workBuffer, applies the stored per-sample gain and any fade-in, removes DC,
// narrows the side signal through sideFilter, and adds the clamped result to out.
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
            // Smoothstep ramp: on the first sample x = 0 and w = 0; halfway x = 0.5 gives a weight
            // of 0.5.
            const float x = 1.0f - (float) fadeInCounter / (float) fadeInLength;
            w *= (3.0f - 2.0f * x) * x * x;
            --fadeInCounter;
        }

        float l = outputBlockerLeft.process ((left[i] + postNoiseLeft[(size_t) i]) * w);
        float r = outputBlockerRight.process ((right[i] + postNoiseRight[(size_t) i]) * w);

        // A non-finite sample resets the output filters and writes silence for this sample, so NaN
        // does not persist in their state.
        if (! std::isfinite (l) || ! std::isfinite (r))
        {
            outputBlockerLeft.reset();
            outputBlockerRight.reset();
            sideFilter.reset();
            l = r = 0.0f;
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

        // Amount 0 passes the side unchanged and amount 1 replaces it with sideFilter's output;
        // values between blend linearly.
        const float narrowedSide = (sideFilter.process (side) - side) * monoLowAmount + side;

        if (outChannels >= 2)
        {
            // mid ± side rebuilds left and right, each clamped to ±outputCeiling.
            out.addSample (0, start + i, juce::jlimit (-outputCeiling, outputCeiling, mid + narrowedSide));
            out.addSample (1, start + i, juce::jlimit (-outputCeiling, outputCeiling, mid - narrowedSide));
        }
        else if (outChannels == 1)
        {
            // Equals (l + r) * monoOutputGain once the side terms cancel.
            const float mono = ((mid - narrowedSide) + (mid + narrowedSide)) * monoOutputGain;
            out.addSample (0, start + i, juce::jlimit (-outputCeiling, outputCeiling, mono));
        }
    }
}
