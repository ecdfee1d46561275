/*
 * Drives the one monophonic voice. It reads the parameter values bound in prepare and turns them
 * into smoothing targets and discrete settings. It starts and releases notes, and works each chunk
 * through the modulation, pitch, source, chain and output stages in that order. A compile-time
 * table lists which parameter rows feed each smoothing slot, setters before the cents rows that
 * add to them, and a static_assert checks the table. prepare must run before render: until it
 * does, chunkSize is 0 and render does nothing.
 */
#include "core/dsp/SynthEngine.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"
#include "core/dsp/PdWaveform.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
using namespace synthengine;
using F = ParameterFacts;

namespace
{
/** The rows of the parameter table that feed a smoothing slot: those that set their slot's
    target before those that add to it, each marked when another row adds to what it sets. */
struct SlotFeeds
{
    // Entries [0, size) hold indices into ParameterFacts::all, the setters first and the cents
    // rows after them.
    std::array<int, ParameterFacts::count> rows {};
    // addedTo[j] belongs to rows[j]: it is true when a cents row shares that setter's slot, so
    // feedSlot keeps the setter's value in partial instead of setting the target.
    std::array<bool, ParameterFacts::count> addedTo {};
    int size = 0;
};

// Built at compile time in two passes. The first takes rows whose transform is neither none nor
// cents; the second takes the cents rows, so each one follows the row that sets its slot.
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
    // Counts the rows that set each slot; cents rows only add, so they are not counted.
    std::array<int, numSmoothedSlots> setters {};
    for (const auto* fact : ParameterFacts::all)
        if (fact->transform != SlotTransform::none && fact->transform != SlotTransform::cents)
            ++setters[(size_t) fact->slot];
    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        const bool midi = slot == slotModWheel || slot == slotAftertouch || slot == slotPitchBend;
        // The MIDI slots get their targets from modWheel, aftertouch and pitchBend in
        // updateSmootherTargets, so no row may set them as well.
        if (setters[(size_t) slot] != (midi ? 0 : 1))
            return false;
    }
    // Each cents row needs its slot's setter, because feedSlots reads partial, left uninitialised,
    // for that slot.
    for (const auto* fact : ParameterFacts::all)
        if (fact->transform == SlotTransform::cents && setters[(size_t) fact->slot] != 1)
            return false;
    return true;
}
// A table that breaks these rules fails the build instead of setting a slot twice or reading an
// unset partial value.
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
    // The editor polls these atomics; they read zero until a chunk publishes values.
    for (auto& v : liveSlotOutputs)
        v.store (0.0f, std::memory_order_relaxed);

    auto& m = modulation;
    // hostSampleRate still holds its 44100 default here.
    for (auto* env : { &m.ampEnvelope, &m.filterEnvelope, &m.osc1DcwEnvelope, &m.osc2DcwEnvelope })
        env->setSampleRate (hostSampleRate);

    // The oscillators' own DCW envelopes run with the modulation stage's, on the same times.
    auto& cores = sources.cores;
    // Each times group is attached to every envelope it drives; each oscillator DCW group drives
    // three: both cores of its oscillator and the modulation stage's own envelope.
    m.ampTimes.attach (m.ampEnvelope);
    m.filterTimes.attach (m.filterEnvelope);
    m.osc1DcwTimes.attach (cores[SourceStage::osc1Left].dcwEnvelope);
    m.osc1DcwTimes.attach (cores[SourceStage::osc1Right].dcwEnvelope);
    m.osc1DcwTimes.attach (m.osc1DcwEnvelope);
    m.osc2DcwTimes.attach (cores[SourceStage::osc2Left].dcwEnvelope);
    m.osc2DcwTimes.attach (cores[SourceStage::osc2Right].dcwEnvelope);
    m.osc2DcwTimes.attach (m.osc2DcwEnvelope);

    chunk.smoothed = &smoothed;
    chunk.matrix = &modulation.matrix;
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::prepare (double sampleRate, int maxBlockSize)
{
    // A non-positive rate falls back to 44100. chunkSize is never below minimumChunkSize, whatever
    // block size the host announces.
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    chunkSize = std::max (maxBlockSize, minimumChunkSize);

    // The lanes are sized first, because modulation.prepare receives chunk.smoothedLanes, the
    // pointer to lane 0 taken on the next line.
    smoothedLanes.prepare (chunkSize);
    chunk.smoothedLanes = &smoothedLanes.lane (0);
    pitch.prepare (hostSampleRate, chunkSize);
    modulation.prepare (hostSampleRate, chunkSize, chunk.smoothedLanes, pitch);
    sources.prepare (hostSampleRate, chunkSize);
    chain.prepare (hostSampleRate, chunkSize);
    output.prepare (hostSampleRate, chunkSize);

    // Parameters: pointers, smoothed values, slot snapshot, settings.
    unboundParameterIds = params.bindAll (parameterTree);
    if (! unboundParameterIds.isEmpty())
        juce::Logger::writeToLog ("Orvanth: the voice found no parameter " + unboundParameterIds.joinIntoString (", ")
                                  + "; it plays those at their defaults");
    modulation.lfoRateRange = params.lfoRateRange;

    smoothed.prepare (hostSampleRate);
    updateSmootherTargets();
    modulation.matrix.snapshotSlots (params.modSlots);
    // The targets are set first, then every smoother jumps to them, so the first chunk starts
    // settled instead of ramping.
    smoothed.snapAll();
    readLfoSettings();
    // The LFO starts from the snapped rate and phase slots.
    modulation.startLfo (smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase));
    modulation.lfo.updateIncrement();

    // Discrete settings take effect without cross-fades, and the envelope times are applied
    // unconditionally.
    applySettingsImmediately();
    updateEnvelopeParameters (true);

    currentNote = -1;
    renderedChunks = 0;
}

template <int k>
void SynthEngine::feedSlot (std::array<float, numSmoothedSlots>& partial) noexcept
{
    using P = EngineParameters;
    // row, fact and transform are constants for each k, so each instance compiles to its own
    // transform only.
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
        // Other rows fall back to their default when the value is not finite, then are clamped. A
        // cents row then adds to its setter's value held in partial: a setter of 7 and 50 cents
        // give 7 + 50 * semitonesPerCent.
        target = fact.clamp (P::readFinite (value, fact.defaultValue));
        if constexpr (fact.transform == SlotTransform::cents)
            target = partial[(size_t) fact.slot] + semitonesPerCent * target;
    }

    // A setter that a cents row adds to only stores its value here; the cents row sets the
    // combined target later.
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
    // The MIDI slots have no table row; their targets come from the values the processor wrote.
    smoothed.setTarget (slotModWheel, modWheel.load (std::memory_order_relaxed));
    smoothed.setTarget (slotAftertouch, aftertouch.load (std::memory_order_relaxed));
    smoothed.setTarget (slotPitchBend, pitchBend);
}

void SynthEngine::updateSettings() noexcept
{
    // Wave indices outside [0, numPdWaves) take a gain of 1 instead of reading past the table.
    const float* gains = waveRmsGains();
    auto gainOf = [gains] (int wave) { return wave >= 0 && wave < numPdWaves ? gains[wave] : 1.0f; };

    auto& cores = sources.cores;
    const int wave1 = params.choice<F::osc1Wave>();
    // With reeseLock on, oscillator 2 plays oscillator 1's wave.
    const int wave2 = params.flag<F::reeseLock>() ? wave1 : params.choice<F::osc2Wave>();
    for (auto index : { SourceStage::osc1Left, SourceStage::osc1Right })
    {
        cores[(size_t) index].wave = wave1;
        cores[(size_t) index].waveGain = gainOf (wave1);
    }
    for (auto index : { SourceStage::osc2Left, SourceStage::osc2Right })
    {
        cores[(size_t) index].wave = wave2;
        cores[(size_t) index].waveGain = gainOf (wave2);
    }

    const int subMode = params.choice<F::subMode>();
    const int subWave = params.choice<F::subWave>();
    for (auto& sub : sources.subs)
    {
        sub.mode = subMode;
        sub.wave = subWave;
        sub.waveGain = gainOf (subWave);
    }

    const int subOctaveIndex = juce::jlimit (0, maxOctaveIndex, params.choice<F::subOctave>());
    // The ratio is looked up from a pitch in octaves: the semitones over semitonesPerOctave, plus
    // the clamped octave choice relative to centre, plus the fine value over centsPerOctave. One
    // octave below centre with both offsets at 0 gives -1.
    pitch.subRatio = pitch.subRatioCache (params.value<F::subSemitone>() / pitch::semitonesPerOctave
                                          + (float) (subOctaveIndex - centreOctaveIndex)
                                          + params.value<F::subFine>() / pitch::centsPerOctave);

    const int colour = params.choice<F::noiseColour>();
    for (auto& noise : sources.noises)
        noise.setColour (colour);

    auto& units = chain.signalChain;
    const int driveMode = params.choice<F::driveMode>();
    // The drive mode changes, with its cross-fade, only when it differs from the first pair's left
    // drive.
    if (driveMode != units.firstPair().driveLeft.getMode())
        units.setDriveMode (driveMode, true);

    const int model = params.choice<F::filterModel>();
    units.forEachFilter ([model] (FilterUnit& filter, int) { filter.changeModel (model); });

    units.setDrivePosition (params.choice<F::drivePosition>(), true);
    units.setSubRouting (params.choice<F::subRouting>(), true);
}

void SynthEngine::applySettingsImmediately() noexcept
{
    // updateSettings starts the faded changes; the calls below set drive mode, filter model, drive
    // position and sub routing again with false, so they take effect at once.
    updateSettings();

    auto& cores = sources.cores;
    const bool sync1 = params.flag<F::syncOsc1>(), sync2 = params.flag<F::syncOsc2>();
    // Only this method sets the sync flags, so the per-chunk updateSettings leaves them unchanged
    // until the next prepare or noteOn.
    cores[SourceStage::osc1Left].syncEnabled = cores[SourceStage::osc1Right].syncEnabled = sync1;
    cores[SourceStage::osc2Left].syncEnabled = cores[SourceStage::osc2Right].syncEnabled = sync2;

    auto& units = chain.signalChain;
    units.setDriveMode (params.choice<F::driveMode>(), false);
    const int model = params.choice<F::filterModel>();
    units.forEachFilter ([model] (FilterUnit& filter, int) { filter.setModelWithoutFade (model); });
    units.setDrivePosition (params.choice<F::drivePosition>(), false);
    units.setSubRouting (params.choice<F::subRouting>(), false);
}

EnvelopeTimes SynthEngine::envelopeTimesFromSlots() const noexcept
{
    // Unlike the other envelopes, the filter envelope takes its times from smoothed slots, which
    // are held through a chunk and moved by skip at its end.
    return { smoothed.current (slotFilterAttack), smoothed.current (slotFilterDecay),
             smoothed.current (slotFilterSustain), smoothed.current (slotFilterRelease) };
}

void SynthEngine::updateEnvelopeParameters (bool unconditionally) noexcept
{
    const auto amp = readEnvelope<F::ampEnvelope> (params);
    const auto filter = envelopeTimesFromSlots();
    const auto dcw1 = readEnvelope<F::osc1DcwEnvelope> (params);
    const auto dcw2 = readEnvelope<F::osc2DcwEnvelope> (params);

    auto& m = modulation;
    // The unconditional apply runs from prepare and non-legato notes; the per-chunk call takes the
    // update path.
    if (unconditionally)
    {
        m.ampTimes.apply (amp);
        m.filterTimes.apply (filter);
        m.osc1DcwTimes.apply (dcw1);
        m.osc2DcwTimes.apply (dcw2);
    }
    else
    {
        m.ampTimes.update (amp);
        m.filterTimes.update (filter);
        m.osc1DcwTimes.update (dcw1);
        m.osc2DcwTimes.update (dcw2);
    }
}

void SynthEngine::readLfoSettings() noexcept
{
    modulation.lfoShape = params.choice<F::lfo1Shape>();
    modulation.lfoSynced = params.choice<F::lfo1Sync>() == 1;
}

int SynthEngine::octaveShift() const noexcept
{
    // The choice is clamped, then centred: an index two above centreOctaveIndex shifts the note by
    // 24 semitones.
    const int index = juce::jlimit (0, maxOctaveIndex, params.choice<F::octave>());
    return 12 * (index - centreOctaveIndex);
}

void SynthEngine::updateTargetNote() noexcept
{
    // The note is clamped to [0, highestNote]; key scales it into [0, 1] for modulation.
    pitch.targetNote = juce::jlimit (0.0f, highestNote, (float) (currentNote + octaveShift()));
    modulation.key = pitch.targetNote / highestNote;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    // The time is capped at maxGlideSeconds. The coefficient is 1 - exp(-1 / (rate * t)): at 48000
    // Hz and 0.1 s it is about 0.000208 per sample. A time of 0 or less gives 1, a jump straight
    // to the target.
    const float t = std::min (params.value<F::glideTime>(), maxGlideSeconds);
    pitch.glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (hostSampleRate * (double) t))) : 1.0f;
}

void SynthEngine::noteOn (int note, float newVelocity, bool legato)
{
    // Read before anything changes, because whether the voice was idle decides the glide start,
    // the phase reset and the snapping below.
    const bool wasIdle = ! modulation.ampEnvelope.isActive();
    currentNote = note;

    updateTargetNote();
    // From idle the glide starts on the new note, so there is no slide from an old one.
    if (wasIdle)
        pitch.glideNote = pitch.targetNote;

    const float velocity = juce::jlimit (0.0f, 1.0f, newVelocity);
    modulation.velocity = velocity;
    modulation.noteRandom.noteOn();

    applySettingsImmediately();

    // The scale runs linearly from 1 at amount 0 to the velocity at amount 1: velocity 0.5 with
    // amount 0.5 gives 0.75.
    chain.filterEnvVelocityScale = (velocity - 1.0f) * juce::jlimit (0.0f, 1.0f, params.value<F::velToFilterEnv>()) + 1.0f;
    chain.driveVelocityScale = driveVelocityScale (velocity, params.value<F::velToDrive>());

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseMode = params.choice<F::phaseMode>();
        // Per-note mode resets on every non-legato note; first mode resets only when the voice was
        // idle.
        if (phaseMode == phaseModePerNote || (phaseMode == phaseModeFirst && wasIdle))
            resetPhases();
        if (params.choice<F::lfo1Retrig>() == 1)
            modulation.lfo.restart();
    }

    if (wasIdle)
    {
        // From idle the smoothers jump to the new targets, so the note does not begin mid-ramp,
        // and the output fades in.
        updateSmootherTargets();
        smoothed.snapAll();
        output.startFadeIn();
    }

    if (! legato)
    {
        // Legato notes leave the envelopes running; other notes apply their times at once and
        // retrigger all four groups.
        updateEnvelopeParameters (true);
        auto& m = modulation;
        for (auto* group : { &m.ampTimes, &m.filterTimes, &m.osc1DcwTimes, &m.osc2DcwTimes })
            group->noteOn();
    }
}

void SynthEngine::resetPhases() noexcept
{
    // Oscillator 2's start is its offset plus the matrix's last osc2 phase sum, in cycles, wrapped
    // into [0, 1): 1.25 gives 0.25 and -0.25 gives 0.75.
    const float osc2Start = (params.value<F::osc2PhaseOffset>() + modulation.matrix.lastSum (destOsc2Phase)) / degreesPerCycle;
    sources.resetPhases (osc2Start - std::floor (osc2Start));
    // The LFO restarts here whatever lfo1Retrig says.
    modulation.lfo.restart();
}

void SynthEngine::allNotesOff()
{
    auto& m = modulation;
    // This only releases the envelope groups; render goes on producing the release tail while the
    // amp envelope is active.
    for (auto* group : { &m.ampTimes, &m.filterTimes, &m.osc1DcwTimes, &m.osc2DcwTimes })
        group->noteOff();

    currentNote = -1;
}

void SynthEngine::render (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    // An idle voice adds nothing, and so does an engine not yet prepared, whose chunkSize is 0.
    if (! modulation.ampEnvelope.isActive() || numSamples <= 0 || chunkSize == 0)
        return;

    while (numSamples > 0)
    {
        // A request of 1000 samples with chunks of 256 renders as 256, 256, 256 and 232.
        const int n = std::min (numSamples, chunkSize);
        renderChunk (out, startSample, n);
        startSample += n;
        numSamples -= n;
    }
}

void SynthEngine::renderChunk (juce::AudioBuffer<float>& out, int start, int numSamples)
{
    // This is checked again for each chunk, because an earlier chunk of the same render call may
    // have let the envelope fall idle; the rest of that call then returns here.
    if (! modulation.ampEnvelope.isActive() || numSamples <= 0)
        return;

    ++renderedChunks;

    // 1. Targets, slot snapshot, envelope times.
    updateSmootherTargets();
    modulation.matrix.snapshotSlots (params.modSlots);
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
    modulation.lfo.setTempo (bpm > 0.0f ? bpm : defaultTempo);
    readLfoSettings();
    modulation.startLfo (smoothed.current (slotLfoRate), smoothed.current (slotLfoPhase));

    // 5. Settings read once per chunk.
    chunk.ringMode = params.choice<F::mode>() == 1;
    chunk.hertzDetune = params.choice<F::detuneMode>() == 1;
    chunk.autoMakeup = params.flag<F::driveAutoMakeup>();
    chunk.reeseLock = params.flag<F::reeseLock>();
    chunk.feedbackPosition = params.value<F::feedbackPosition>();

    // 6. The stages. The chunk ends with the sample on which the amp envelope falls idle, as
    // if the next chunk had begun there: what the voice renders and where it stands afterwards
    // then never depend on how the host cut its blocks.
    chunk.length = modulation.renderAmpEnvelope (numSamples);
    // Lanes are filled for the chunk's actual length, which may be shorter than numSamples.
    readSmoothedLanes (chunk.length);
    modulation.run (chunk, pitch);
    modulation.matrix.publishSlotOutputs (liveSlotOutputs);   // the chunk's last sample, for the editor
    pitch.run (chunk);
    sources.settings (chunk);
    chain.settings (chunk, modulation);
    output.settings (chunk, modulation);
    sources.renderOscillators (chunk, pitch);
    sources.renderSubAndNoise (chunk, pitch);
    sources.mix (chunk);
    chain.render (chunk, sources, output.oversampled (0), output.oversampled (1));
    output.render (chunk, sources, out, start);

    // 7. The filter envelope's time slots move once per chunk.
    for (int slot = slotFilterAttack; slot <= slotFilterRelease; ++slot)
        smoothed.skip (slot, chunk.length);
}

void SynthEngine::readSmoothedLanes (int numSamples) noexcept
{
    // Slots read as they stand rather than advanced: the filter envelope times (moved once per
    // chunk), the mono-low pair (the output stage's), the sub send while the sub joins after
    // the filter, and oscillator 2's DCW and pulse width while it follows oscillator 1.
    auto bit = [] (int slot) { return std::uint64_t { 1 } << slot; };
    // One bit per slot, so the mask covers slots 0 to 63 only.
    std::uint64_t standing = bit (slotFilterAttack) | bit (slotFilterDecay) | bit (slotFilterSustain) | bit (slotFilterRelease)
                           | bit (slotMonoLowAmount) | bit (slotMonoLowCutoff);
    if (chain.signalChain.getSubRouting() == SignalChain<FilterUnit>::subPostFilter)
        standing |= bit (slotSubSend);
    if (chunk.reeseLock)
        standing |= bit (slotOsc2Dcw) | bit (slotOsc2PulseWidth);

    for (int slot = 0; slot < numSmoothedSlots; ++slot)
    {
        auto& l = smoothedLanes.lane (slot);
        // A standing or settled slot fills its lane with one held value; the others are advanced
        // sample by sample, which moves their smoothers on by numSamples.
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
} // namespace orvanth::dsp
