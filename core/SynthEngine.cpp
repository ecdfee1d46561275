#include "core/SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int minimumChunkSize = 64;
constexpr double fadeInSeconds = 0.003;
constexpr float maxGlideSeconds = 2.0f;
constexpr int centreOctaveIndex = 2;

juce::ADSR::Parameters readEnvelope (const EngineParameters::Envelope& e,
                                     float attack, float decay, float sustain, float release)
{
    return { EngineParameters::read (e.attack, attack), EngineParameters::read (e.decay, decay),
             EngineParameters::read (e.sustain, sustain), EngineParameters::read (e.release, release) };
}
} // namespace

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& tree)
    : parameterTree (tree),
      oversampler (std::make_unique<juce::dsp::Oversampling<float>> (
          2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false))
{
    for (auto& v : liveSlotOutputs)
        v.store (0.0f, std::memory_order_relaxed);

    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
        env->setSampleRate (hostSampleRate);
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::prepare (double sampleRate, int maxBlockSize)
{
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
    {
        env->setSampleRate (hostSampleRate);
        env->reset();
    }

    chunkSize = std::max (maxBlockSize, minimumChunkSize);
    oversampler->initProcessing ((size_t) chunkSize);
    oversampler->reset();

    gainBuffer.assign ((size_t) chunkSize, 0.0f);
    postNoiseLeft.assign ((size_t) chunkSize, 0.0f);
    postNoiseRight.assign ((size_t) chunkSize, 0.0f);

    fadeInLength = std::max (1, (int) std::lround (hostSampleRate * fadeInSeconds));
    fadeInCounter = 0;

    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != chunkSize)
        workBuffer.setSize (2, chunkSize);

    params.bindAll (parameterTree);
    applyEnvelopeParameters();

    currentNote = -1;
    renderedChunks = 0;
}

int SynthEngine::getLatencySamples() const noexcept
{
    return (int) oversampler->getLatencyInSamples();
}

int SynthEngine::octaveShift() const noexcept
{
    const int index = juce::jlimit (0, 4, EngineParameters::readIndex (params.octave, centreOctaveIndex));
    return 12 * (index - centreOctaveIndex);
}

void SynthEngine::updateTargetNote() noexcept
{
    targetNote = (float) juce::jlimit (0, 127, currentNote + octaveShift());
    key = targetNote / 127.0f;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = std::min (EngineParameters::read (params.glideTime), maxGlideSeconds);
    glideCoefficient = t > 0.0f ? (float) (1.0 - std::exp (-1.0 / (hostSampleRate * (double) t))) : 1.0f;
}

void SynthEngine::applyEnvelopeParameters()
{
    ampEnvelope.setParameters (readEnvelope (params.ampEnvelope, 0.005f, 0.1f, 1.0f, 0.2f));
    filterEnvelope.setParameters (readEnvelope (params.filterEnvelope, 0.005f, 0.5f, 0.6f, 0.3f));
    osc1DcwEnvelope.setParameters (readEnvelope (params.osc1DcwEnvelope, 0.005f, 0.5f, 0.8f, 0.3f));
    osc2DcwEnvelope.setParameters (readEnvelope (params.osc2DcwEnvelope, 0.005f, 0.5f, 0.8f, 0.3f));
}

void SynthEngine::noteOn (int note, float newVelocity, bool legato)
{
    const bool wasIdle = ! ampEnvelope.isActive();
    currentNote = note;

    updateTargetNote();
    if (wasIdle)
        glideNote = targetNote;

    velocity = juce::jlimit (0.0f, 1.0f, newVelocity);

    updateGlideCoefficient();

    if (wasIdle)
        fadeInCounter = fadeInLength;

    if (! legato)
    {
        applyEnvelopeParameters();
        for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
            env->noteOn();
    }
}

void SynthEngine::allNotesOff()
{
    for (auto* env : { &ampEnvelope, &filterEnvelope, &osc1DcwEnvelope, &osc2DcwEnvelope })
        env->noteOff();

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

    if (currentNote >= 0)
    {
        updateTargetNote();
        updateGlideCoefficient();
    }

    for (int ch = 0; ch < 2; ++ch)
        workBuffer.clear (ch, 0, numSamples);

    juce::dsp::AudioBlock<float> hostBlock (workBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    auto upBlock = oversampler->processSamplesUp (hostBlock);
    upBlock.clear();

    for (int i = 0; i < numSamples; ++i)
    {
        glideNote += (targetNote - glideNote) * glideCoefficient;

        filterEnvelope.getNextSample();
        const float amp = ampEnvelope.getNextSample();
        osc1DcwEnvelope.getNextSample();
        osc2DcwEnvelope.getNextSample();

        gainBuffer[(size_t) i] = amp;
    }

    oversampler->processSamplesDown (hostBlock);

    const int outChannels = out.getNumChannels();
    for (int i = 0; i < numSamples; ++i)
    {
        float fade = 1.0f;
        if (fadeInCounter > 0)
        {
            fade = 1.0f - (float) fadeInCounter / (float) fadeInLength;
            --fadeInCounter;
        }

        const float gain = gainBuffer[(size_t) i] * fade;
        const float left = workBuffer.getSample (0, i) * gain;
        const float right = workBuffer.getSample (1, i) * gain;

        if (outChannels >= 2)
        {
            out.addSample (0, start + i, left);
            out.addSample (1, start + i, right);
        }
        else if (outChannels == 1)
        {
            out.addSample (0, start + i, 0.5f * (left + right));
        }
    }
}
