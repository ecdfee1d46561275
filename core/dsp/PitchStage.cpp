/*
 * Turns a voice chunk's pitch controls into per-sample frequencies for oscillator 1, oscillator
 * 2's left and right channels and the sub's phase increment, and advances the beat phase between
 * oscillator 2's channels. begin decides whether anything in the chunk moves; span then fills the
 * lanes for a stretch [from, to), so one begin can serve several spans, and run does both over the
 * whole chunk. Inside span the modulation sums become octave, spread, beat, detune and drift
 * lanes, then glide and note to hertz give the base frequency, and the detuner, drift walk and
 * offset ratios scale it. The glide note, beat phase, drift walk and ratio caches carry from chunk
 * to chunk.
 */
#include "core/dsp/PitchStage.h"
#include "core/dsp/SynthEngineDetail.h"
#include "core/parameters/ChoiceLists.h"

#include <algorithm>
#include <cmath>

namespace orvanth::dsp
{
void PitchStage::prepare (double hostRate, int maxChunk)
{
    drift.prepare (hostRate);
    beatPhase = 0.0f;
    glideNoteForHz = -1.0f;
    inverseHostRate = (float) (1.0 / hostRate);
    // Half the inverse host rate, that is a step per sample at twice the host rate, which the sub
    // increment is scaled by.
    inverseOverRate = (float) (0.5 / hostRate);
    storage.prepare (maxChunk);
}

void PitchStage::begin (const VoiceChunk& chunk) noexcept
{
    // The first sample hears the phase carried over from the last chunk; advanceBeatPhase writes
    // the samples after it.
    storage.lane (beatPhaseLane).values[0] = beatPhase;

    auto moves = [&chunk] (std::initializer_list<int> slots, std::initializer_list<int> destinations)
    {
        bool any = false;
        for (int slot : slots)
            any = any || chunk.slot (slot).moving;
        for (int d : destinations)
            any = any || chunk.sum (d).moving;
        return any;
    };

    const auto& driftLane = chunk.slot (slotDrift);
    const auto& driftSum = chunk.sum (destDrift);
    // The drift counts as active whenever its amount is above zero even if still, because the walk
    // advances on every sample with a positive amount.
    const bool driftActive = driftLane.moving || driftSum.moving
                          || synthengine::unitSum (driftLane.first(), driftSum.first()) > 0.0f;
    // A single moving input, or a glide still on its way, makes every frequency lane per-sample
    // for the whole chunk.
    moving = glideNote != (double) targetNote || driftActive
          || moves ({ slotPitchBend, slotStereoWidth, slotSpread, slotBeat, slotDetuneCents, slotDetuneHz,
                      slotOsc1Pitch, slotOsc2Pitch },
                    { destPitch, destReeseSpread, destReeseBeat, destOsc2Detune, destOsc2DetuneHz, destDrift });

    // Still lanes get their one value from the first sample.
    for (auto which : { osc1HzLane, osc2HzLeftLane, osc2HzRightLane, subIncrementLane })
    {
        if (moving)
            storage.lane (which).beginMoving();
        else
            storage.lane (which).hold (0.0f);
    }
}

void PitchStage::run (const VoiceChunk& chunk) noexcept
{
    // While the beat phase is heard the modulation stage has run the pitch already.
    if (chunk.matrix->getPlan().beatPhaseHeard)
        return;

    begin (chunk);
    span (chunk, 0, chunk.length);
}

void PitchStage::span (const VoiceChunk& chunk, int from, int to) noexcept
{
    // A still pitch is worked out on the chunk's first sample only; the beat phase moves on
    // every sample.
    const int end = moving ? to : std::min (to, 1);
    if (from < end)
    {
        const int n = chunk.length;
        auto S = [&chunk] (int slot) -> const ControlLane& { return chunk.slot (slot); };
        auto M = [&chunk] (int destination) -> const ControlLane& { return chunk.sum (destination); };
        auto L = [this] (Lane which) -> ControlLane& { return storage.lane (which); };
        auto sum = [] (float a, float b) { return a + b; };

        deriveLaneSpan (L (octavesLane), from, end, n,
                        [] (float m, float bend) { return (m + bend) / pitch::semitonesPerOctave; }, M (destPitch), S (slotPitchBend));
        deriveLaneSpan (L (spreadLane), from, end, n,
                        [] (float width, float spread, float m) { return juce::jlimit (0.0f, 1.0f, width + spread + m); },
                        S (slotStereoWidth), S (slotSpread), M (destReeseSpread));
        deriveLaneSpan (L (beatHzLane), from, end, n,
                        [] (float beat, float m) { return juce::jlimit (0.0f, pitch::maximumBeatHz, beat + m); },
                        S (slotBeat), M (destReeseBeat));
        deriveLaneSpan (L (detuneCentsLane), from, end, n, sum, S (slotDetuneCents), M (destOsc2Detune));
        deriveLaneSpan (L (detuneHzLane), from, end, n, sum, S (slotDetuneHz), M (destOsc2DetuneHz));
        deriveLaneSpan (L (driftAmountLane), from, end, n, synthengine::unitSum, S (slotDrift), M (destDrift));

        baseFrequencies (from, end);

        const int count = end - from;
        const float* f = L (baseHzLane).values + from;
        float* left = L (osc2BaseLeftLane).values + from;
        float* right = L (osc2BaseRightLane).values + from;
        osc2Detuner.render (chunk.hertzDetune, f, L (detuneCentsLane).spread (n) + from,
                            L (detuneHzLane).spread (n) + from, L (beatHzLane).spread (n) + from,
                            L (spreadLane).spread (n) + from, left, right, count);

        float* driftRatios = L (driftRatioLane).values + from;
        drift.render (L (driftAmountLane).spread (n) + from, driftRatios, count);

        float* offset1 = L (osc1OffsetLane).values + from;
        float* offset2 = L (osc2OffsetLane).values + from;
        octaveRatios (osc1OffsetCache, S (slotOsc1Pitch), from, offset1, count);
        octaveRatios (osc2OffsetCache, S (slotOsc2Pitch), from, offset2, count);

        float* osc1Hz = L (osc1HzLane).values + from;
        float* osc2HzLeft = L (osc2HzLeftLane).values + from;
        float* osc2HzRight = L (osc2HzRightLane).values + from;
        float* subIncrement = L (subIncrementLane).values + from;
        const float sub = subRatio, overRateStep = inverseOverRate;
        for (int i = 0; i < count; ++i)
            osc1Hz[i] = f[i] * offset1[i] / driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzLeft[i] = offset2[i] * left[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            osc2HzRight[i] = offset2[i] * right[i] * driftRatios[i];
        for (int i = 0; i < count; ++i)
            subIncrement[i] = f[i] * sub * overRateStep;
    }

    advanceBeatPhase (from, to, chunk.length, chunk.matrix->getPlan().beatPhaseHeard);
}

void PitchStage::octaveRatios (pitch::CachedOctaveRatio& cache, const ControlLane& semitones, int from, float* ratios,
                               int count) noexcept
{
    // A still lane has one value, stored in its first sample only: its ratio is the same for
    // every sample of any stretch.
    if (! semitones.moving)
    {
        // The cache evaluates exp2 at most once here, and not at all when the semitones match its
        // last call.
        std::fill (ratios, ratios + count, cache (semitones.first() / pitch::semitonesPerOctave));
        return;
    }
    const float* values = semitones.values + from;
    for (int i = 0; i < count; ++i)
        ratios[i] = cache (values[i] / pitch::semitonesPerOctave);
}

void PitchStage::baseFrequencies (int from, int end) noexcept
{
    // Glide, note to hertz and the pitch sum, into the oscillators' base frequency.
    const auto& octaveLane = storage.lane (octavesLane);
    float* f = storage.lane (baseHzLane).values;
    const double target = (double) targetNote, coefficient = (double) glideCoefficient;
    auto hzOf = [this] (float sounding)
    {
        // noteToHz runs only when the sounding note changes, so a settled glide costs one lookup
        // per sample.
        if (sounding != glideNoteForHz)
        {
            glideNoteForHz = sounding;
            noteHz = pitch::noteToHz (sounding);
        }
        return noteHz;
    };

    if (glideNote != target)
    {
        // A one-pole glide per sample: with coefficient 0.5 from note 60 to 72 the sounding note
        // goes 66, 69, 70.5.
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
        // A still octave lane has its value only in sample 0, so one ratio fills the whole
        // stretch.
        std::fill (f + from, f + end, hz * pitchRatioCache (octaveLane.values[0]));
        return;
    }
    const float* octaves = octaveLane.values;
    for (int i = from; i < end; ++i)
        f[i] = hz * pitchRatioCache (octaves[i]);
}

void PitchStage::advanceBeatPhase (int from, int to, int length, bool recording) noexcept
{
    // The step follows the pitch while it moves, else the first sample's holds.
    const float* left = storage.lane (osc2BaseLeftLane).values;
    const float* right = storage.lane (osc2BaseRightLane).values;
    float* steps = storage.lane (beatStepLane).values;
    const bool stepMoves = moving;
    const int stepEnd = stepMoves ? to : std::min (to, 1);
    // The beat step is the channel difference in cycles per sample: left 443 Hz and right 440 Hz
    // at 48000 Hz give 3 / 48000.
    for (int i = from; i < stepEnd; ++i)
        steps[i] = std::abs (left[i] - right[i]) * inverseHostRate;
    if (from < stepEnd)
        beatStep = steps[stepEnd - 1];

    // With a zero step the phase stays put, so looping past the first sample would change nothing.
    if (! recording && ! stepMoves && beatStep == 0.0f)
        to = std::min (to, 1);   // nothing moves after the first sample

    // The phase in a local, so the stores of what the next sample hears need not reload it.
    float* heard = storage.lane (beatPhaseLane).values;
    const int lastHeard = length - 1;
    float phase = beatPhase;
    for (int i = from; i < to; ++i)
    {
        phase += stepMoves ? steps[i] : beatStep;
        // Wraps into [0, 1); a NaN or infinite phase restarts at 0.
        if (! (phase >= 0.0f && phase < 1.0f))
            phase = std::isfinite (phase) ? phase - std::floor (phase) : 0.0f;
        // The phase after sample i is what sample i + 1 hears; the last sample's phase goes to
        // beatPhase and becomes the next chunk's first value.
        if (recording && i < lastHeard)
            heard[i + 1] = phase;
    }
    beatPhase = phase;
}
} // namespace orvanth::dsp
