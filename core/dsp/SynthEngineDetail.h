#pragma once

#include "core/dsp/EngineParameters.h"
#include "core/parameters/ParameterFacts.h"

#include <juce_core/juce_core.h>

#include <cmath>

/** The voice's own constants and its guarded parameter reads, shared by the files that hold
    the engine's stages (SynthEngine*.cpp); nothing outside the engine includes this. */
namespace synthengine
{
constexpr int minimumChunkSize = 64;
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
inline float readValue (EngineParameters::Value p, float fallback = 0.0f) noexcept
{
    const float v = EngineParameters::read (p, fallback);
    return std::isfinite (v) ? v : fallback;
}

/** A choice index (the value truncated), or the fallback when the value is missing or not finite. */
inline int readChoice (EngineParameters::Value p, int fallback = 0) noexcept
{
    const float v = EngineParameters::read (p, (float) fallback);
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : fallback;
}
} // namespace synthengine
