#include "core/dsp/ModulationStage.h"
#include "core/dsp/EnvelopeBlock.h"
#include "core/dsp/PitchStage.h"

#include <cstring>
#include <utility>

namespace orvanth::dsp
{
void ModulationStage::prepare (double hostRate, int maxChunk, const ControlLane* smoothedLanes, const PitchStage& pitch)
{
    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
    {
        env->setSampleRate (hostRate);
        env->reset();
    }
    for (auto* group : { &ampTimes, &filterTimes, &osc1DcwTimes, &osc2DcwTimes })
        group->reset();
    lfo.prepare (hostRate);
    noteRandom.reset();
    smoothRandom.prepare (hostRate);

    storage.prepare (maxChunk);
    matrix.prepare (maxChunk);
    sources = { &velocity, &key, &noteRandom.value, &smoothedLanes[slotModWheel], &smoothedLanes[slotAftertouch],
                &smoothedLanes[slotLfoDepth], storage.lane (lfoLane).values, storage.lane (osc1DcwEnvelopeLane).values,
                storage.lane (osc2DcwEnvelopeLane).values, storage.lane (filterEnvelopeLane).values,
                storage.lane (ampLane).values, storage.lane (smoothRandomLane).values, pitch.beatPhases() };
}

int ModulationStage::renderAmpEnvelope (int numSamples) noexcept
{
    return renderEnvelope<true> (ampEnvelope, storage.lane (ampLane).beginMoving(), numSamples);
}

void ModulationStage::startLfo (float rateHz, float phaseDegrees) noexcept
{
    lfoInputs = { rateHz, rateHz, phaseDegrees };
    setLfo (rateHz, rateHz, phaseDegrees);
}

void ModulationStage::setLfo (float rateHz, float rateForDivision, float phaseDegrees) noexcept
{
    lfo.update (rateHz, rateForDivision, lfoRateRange, lfoShape, lfoSynced, phaseDegrees);
}

void ModulationStage::run (const VoiceChunk& chunk, PitchStage& pitch) noexcept
{
    const int n = chunk.length;

    // Envelopes that serve only as sources still run, so they stand where they would.
    for (auto [envelope, which] : { std::pair { &filterEnvelope, filterEnvelopeLane },
                                    std::pair { &osc1DcwEnvelope, osc1DcwEnvelopeLane },
                                    std::pair { &osc2DcwEnvelope, osc2DcwEnvelopeLane } })
        renderEnvelope<false> (*envelope, storage.lane (which).beginMoving(), n);
    smoothRandom.render (storage.lane (smoothRandomLane).values, n);

    matrix.plan (sources, n);
    lfoInputsMove = chunk.slot (slotLfoRate).moving || chunk.slot (slotLfoPhase).moving || matrix.sum (destLfo1Rate).moving;
    if (matrix.getPlan().beatPhaseHeard)
        pitch.begin (chunk);   // the pitch runs within the matrix: the beat phase a slot hears follows it

    struct Stages
    {
        ModulationStage& modulation;
        PitchStage& pitchStage;
        const VoiceChunk& chunk;
        void lfo (int from, int to) noexcept { modulation.runLfo (chunk, from, to); }
        void pitch (int from, int to) noexcept { pitchStage.span (chunk, from, to); }
    } stages { *this, pitch, chunk };
    matrix.run (sources, stages);
}

void ModulationStage::runLfo (const VoiceChunk& chunk, int from, int to) noexcept
{
    const auto& rateLane = chunk.slot (slotLfoRate);
    const auto& phaseLane = chunk.slot (slotLfoPhase);
    const bool heard = matrix.getPlan().lfoHeard;
    float* values = storage.lane (lfoLane).values;

    // The LFO is set again only when its rate or phase moves: its other inputs hold still until
    // the next chunk, and the same inputs set it the same way. It hears the rate sum a sample
    // late, so the previous chunk's last sum stands on the first sample.
    int i = from;
    for (; i < to && (i < 2 || lfoInputsMove); ++i)
    {
        const float rateModulation = matrix.sumBefore (destLfo1Rate, i);
        const float lfoRate = rateLane.at (i);
        const std::array<float, 3> lfoNow { juce::jlimit (Lfo::minFreeRate, Lfo::maxFreeRate, lfoRate + rateModulation),
                                            lfoRate, phaseLane.at (i) };
        if (std::memcmp (lfoNow.data(), lfoInputs.data(), sizeof (lfoInputs)) != 0)
        {
            lfoInputs = lfoNow;
            setLfo (lfoNow[0], lfoNow[1], lfoNow[2]);
        }

        if (heard)
            values[i] = lfo.nextValue();
        else
            lfo.advance();
    }

    if (i < to)
    {
        if (heard)
            lfo.render (values + i, to - i);
        else
            lfo.skip (to - i);
    }
}
} // namespace orvanth::dsp
