#pragma once

#include "core/dsp/NoiseSource.h"
#include "core/dsp/OscillatorCore.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/SubOscillator.h"
#include "core/dsp/VoiceChunk.h"

#include <array>
#include <vector>

namespace orvanth::dsp
{
struct PitchStage;

/** The voice's sound sources over a chunk at the oversampled rate: the two oscillators (a core
    per channel each), the sub, the noise, and their mix, which the chain takes; the noise that
    joins after the chain is kept at the host rate for the output stage. The engine writes the
    cores', subs' and noises' settings. */
struct SourceStage
{
    SourceStage();

    /** Sizes the buffers and prepares the cores and subs for the oversampled rate and the
        noises for the host rate. */
    void prepare (double hostRate, int maxChunk);

    /** The sources' settings over the chunk: DCW, pulse width, morph and levels with their sums. */
    void settings (const VoiceChunk& chunk) noexcept;

    /** The oscillators at the frequencies of the pitch stage. */
    void renderOscillators (const VoiceChunk& chunk, const PitchStage& pitch) noexcept;

    /** The sub at the pitch stage's increments, and the noise. */
    void renderSubAndNoise (const VoiceChunk& chunk, const PitchStage& pitch) noexcept;

    /** The oscillators and the noise before the chain, into the mix. */
    void mix (const VoiceChunk& chunk) noexcept;

    /** Restarts oscillator 1 at 0 and oscillator 2 at `osc2Phase` (cycles), and the subs,
        fading the old waveforms out. */
    void resetPhases (float osc2Phase) noexcept;

    /** What the chain takes of a channel: the mix, and the sub (silent: zeros). */
    const float* mixOutput (int channel) const noexcept { return storage.buffer (channel == 0 ? mixLeftBuffer : mixRightBuffer); }
    const float* subOutput (int channel) const noexcept
    {
        return storage.buffer (subSilent ? zeroBuffer : (channel == 0 ? subLeftBuffer : subRightBuffer));
    }

    /** The lanes of the chunk. */
    enum Lane
    {
        dcw1Lane = 0, dcw2Lane, morphLane, pulseWidth1Lane, pulseWidth2Lane, subDcwLane,
        osc1GainLane, osc2GainLane, subGainLane, noiseRoutingLane, noiseLevelLane, preNoiseGainLane,
        postNoiseLeftLane, postNoiseRightLane,   ///< the noise after the chain, for the output stage
        numLanes
    };
    const ControlLane& lane (Lane which) const noexcept { return storage.lane (which); }

    enum CoreIndex { osc1Left = 0, osc1Right, osc2Left, osc2Right, numCores };
    std::array<OscillatorCore, numCores> cores;
    std::array<SubOscillator, 2> subs;
    std::array<NoiseSource, 2> noises;

    /** Sources whose level holds at 0 for the chunk: they only move on. */
    bool osc1Silent = false, osc2Silent = false, subSilent = false, noiseSilent = false;

private:
    enum Buffer
    {
        osc1LeftBuffer = 0, osc1RightBuffer, osc2LeftBuffer, osc2RightBuffer, subLeftBuffer, subRightBuffer,
        noiseLeftBuffer, noiseRightBuffer, mixLeftBuffer, mixRightBuffer, zeroBuffer,
        wrapsOsc1LeftBuffer, wrapsOsc1RightBuffer, wrapsOsc2LeftBuffer, wrapsOsc2RightBuffer, wrapsShiftedBuffer,
        phaseBuffer, dcwBuffer, edgeBuffer, pulseWidthBuffer, morphBuffer, targetBuffer, fadeOldBuffer, fadeGainBuffer,
        syncTermBuffer, gainsABuffer, gainsBBuffer,
        numBuffers
    };

    ControlLane& lane (Lane which) noexcept { return storage.lane (which); }
    float* buffer (Buffer which) noexcept { return storage.buffer (which); }
    OscillatorScratch oscillatorScratch() noexcept;

    StageStorage<numLanes, numBuffers> storage;
    std::vector<int> syncSteps;
};
} // namespace orvanth::dsp
