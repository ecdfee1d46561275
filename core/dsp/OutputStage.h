#pragma once

#include "core/dsp/HalfBandDecimator.h"
#include "core/dsp/OnePoleHighPass.h"
#include "core/dsp/StageStorage.h"
#include "core/dsp/VoiceChunk.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvanth::dsp
{
struct ModulationStage;
struct SourceStage;

/** The voice's last stage: the chain's oversampled output back to the host rate, then the
    output gain with the amp envelope and the amp slots, the noise that joins after the chain,
    the DC blockers, the mono-low filter, the fade-in of a new note and the ceiling, added into
    the host's buffer. */
struct OutputStage
{
    /** Prepares the decimator, the filters and the fade-in for a host rate and sizes the buffers. */
    void prepare (double hostRate, int maxChunk);

    /** The output gain over the chunk: level with its sum, amp envelope and amp slots. */
    void settings (const VoiceChunk& chunk, const ModulationStage& modulation) noexcept;

    /** Where the chain writes a channel's oversampled chunk. */
    float* oversampled (int channel) noexcept { return decimator.oversampled (channel); }

    /** The chain's output of the chunk, decimated and through the stage, added into
        out[start, start + chunk.length). */
    void render (const VoiceChunk& chunk, const SourceStage& sources, juce::AudioBuffer<float>& out, int start) noexcept;

    /** A new note from silence: its first milliseconds fade in. */
    void startFadeIn() noexcept { fadeInCounter = fadeInLength; }

    /** The delay the oversampling round trip adds, in host samples, truncated. */
    int getLatencySamples() const noexcept { return latencySamples; }

private:
    enum Lane { outputGainLane = 0, gainLane, numLanes };
    enum Buffer { fadedGainsBuffer = 0, wetLeftBuffer, wetRightBuffer, numBuffers };

    void renderStage (const VoiceChunk& chunk, const SourceStage& sources, juce::AudioBuffer<float>& out, int start) noexcept;

    StageStorage<numLanes, numBuffers> storage;
    HalfBandDecimator decimator;
    bool decimatorNeedsReset = false;
    juce::AudioBuffer<float> workBuffer;
    OnePoleHighPass outputBlockerLeft, outputBlockerRight, sideFilter;
    float sideCutoffInput = -1.0f;
    int fadeInLength = 1, fadeInCounter = 0;
    int latencySamples = 0;
};
} // namespace orvanth::dsp
