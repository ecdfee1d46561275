#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace orvanth::dsp
{
/** One tempo division of the synced LFO: its label and its length in beats. */
struct LfoSyncDivision
{
    const char* label;
    float beats;
};

/** Number of tempo divisions the synced LFO offers. */
constexpr int numLfoSyncDivisions = 10;

/** The tempo divisions, slowest first ("1/1" = four beats per cycle). */
extern const std::array<LfoSyncDivision, numLfoSyncDivisions> lfoSyncDivisions;

/** The division picked by a normalised rate-knob position (0..1): ten equal steps of
    travel, halves rounded away from zero. Shared by the engine and the rate label. */
int lfoSyncDivisionIndex (float normalisedRate) noexcept;

/** Cycles per second of a synced LFO: bpm / 60 / beats, 0 when beats is not positive. */
float lfoSyncedRate (float beatsPerMinute, float beats) noexcept;

/** The division picked by a rate value through the rate parameter's own range. */
int lfoSyncDivisionIndex (const juce::NormalisableRange<float>& rateRange, float rate) noexcept;

/** The host-rate LFO: free in Hz or synced to a tempo division; sine, triangle,
    square or sample-and-hold, with a phase offset. Nothing here allocates. */
class Lfo
{
public:
    /** Shapes, in the order of the shape choice. */
    enum Shape : int { sine = 0, triangle, square, sampleAndHold, numShapes };

    static constexpr float minFreeRate = 0.001f;
    static constexpr float maxFreeRate = 200.0f;
    static constexpr float defaultTempo = 120.0f;
    static constexpr float minBeats = 0.03125f;
    static constexpr float maxBeats = 16.0f;
    static constexpr std::int64_t seed = 0x10F010F;

    /** Sets the host rate and restarts: phase 0, held value 0, generator re-seeded. */
    void prepare (double newSampleRate);

    /** Sets the tempo (0, negative or NaN count as 120 bpm); a synced LFO follows at once. */
    void setTempo (float beatsPerMinute) noexcept;

    /** Sets free rate, division (from the rate value through `rateRange`), shape, sync and
        phase offset. Called every host sample: the division is only re-derived when
        `rateForDivision` changed. Switching to sample-and-hold draws a held value at once. */
    void update (float rateHz, float rateForDivision, const juce::NormalisableRange<float>& rateRange,
                 int shapeIndex, bool syncOn, float phaseDegrees) noexcept;

    /** increment := (synced ? tempo / 60 / beats : freeRate) / sampleRate. */
    void updateIncrement() noexcept;

    /** Phase to 0; the held value to 0, or a fresh one for sample-and-hold. */
    void restart() noexcept;

    /** This sample's value (-1..1), then advances the phase by one sample. */
    float nextValue() noexcept;

    /** Advances exactly as nextValue() does without computing the value (an LFO no one hears). */
    void advance() noexcept;

    /** nextValue() for each of `count` samples in turn, the values into `out`. */
    void render (float* out, int count) noexcept;

    /** advance() `count` times. */
    void skip (int count) noexcept;

    /** The value the LFO has at its present phase, without advancing. */
    float currentValue() const noexcept;

    /** The division in use (index into `lfoSyncDivisions`). */
    int getDivisionIndex() const noexcept { return divisionIndex; }

    double sampleRate = 44100.0;           ///< host rate, Hz
    float inverseRate = 1.0f / 44100.0f;   ///< 1 / sampleRate, 0 for a rate that is not positive
    float phase = 0.0f;                    ///< 0..1
    float increment = 0.0f;                ///< phase advance per host sample
    float freeRate = 1.0f;                 ///< Hz, minFreeRate..maxFreeRate
    float tempo = defaultTempo;            ///< beats per minute
    float phaseOffset = 0.0f;              ///< cycles
    float sampleHoldValue = 0.0f;          ///< -1..1
    int shape = sine;                      ///< a `Shape`
    float beats = 0.5f;                    ///< beats per cycle of the chosen division
    bool synced = false;                   ///< follows the tempo rather than freeRate
    juce::Random random { seed };          ///< sample-and-hold generator

private:
    float drawHeldValue() noexcept;
    /** One sample's move of a phase: the increment added, wrapped below 1, a new held value on the wrap. */
    void stepPhase (float& p) noexcept;

    int divisionIndex = 5;
    float lastRateForDivision = 0.0f;
    bool divisionKnown = false;
};
} // namespace orvanth::dsp
