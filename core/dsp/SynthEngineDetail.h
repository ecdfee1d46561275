#pragma once

#include "core/dsp/ModulationMatrix.h"
#include "core/parameters/ParameterFacts.h"

#include <juce_core/juce_core.h>

namespace orvanth::dsp
{
/** The voice's own constants and small helpers, shared by the engine and its stages' files;
    nothing outside the voice includes this. */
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

/** A setting held to 0..1. */
inline constexpr auto unitClamp = [] (float a) { return juce::jlimit (0.0f, 1.0f, a); };

/** A setting plus its matrix sum, held to 0..1. */
inline constexpr auto unitSum = [] (float a, float b) { return juce::jlimit (0.0f, 1.0f, a + b); };

/** A level's gain times the gain of its matrix sum in dB. */
inline constexpr auto modulatedLevel = [] (float gain, float db) { return gain * modulationLevelGain (db); };
} // namespace synthengine
} // namespace orvanth::dsp
