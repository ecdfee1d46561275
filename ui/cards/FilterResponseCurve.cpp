/*
 * Computes the display-only magnitude model for each filter model and maps frequency and level
 * onto 0..1 plot positions. magnitude multiplies three notches for the phase model, and adds a
 * resonant bump to a fourth-order roll-off for the others. levelDb turns magnitude into decibels
 * with a floor. The axis helpers map frequency onto a clamped log axis and decibels onto a clamped
 * linear axis.
 */
#include "ui/cards/FilterResponseCurve.h"

#include "core/dsp/FilterUnit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanth::ui::widgets::filterdisplay
{
namespace
{
using Model = dsp::FilterUnit::Model;

// Low-pass models: a resonant bump of height resonance x peak gain over a fourth-order roll-off.
constexpr double ladderPeakGain = 4.0;
constexpr double diodePeakGain = 5.0;
constexpr double statePeakGain = 3.25;
constexpr double peakWidth = 6.0;    // the bump falls as exp(-6 ln(ratio)^2)
constexpr double rollOffPower = 8.0; // 1 / sqrt(1 + ratio^8): -24 dB per octave

// Phase model: three notches at half, one and two times the cutoff.
constexpr std::array<double, 3> notchRatios { 0.5, 1.0, 2.0 };
constexpr double notchDepthBase = 0.25;
constexpr double notchDepthPerResonance = 0.65;
constexpr double notchSharpnessBase = 3.5;
constexpr double notchSharpnessPerResonance = 6.5;

// Keeps the logarithm finite when the frequency is 0.
constexpr double smallestRatio = 0.0001;
constexpr double smallestMagnitude = 0.0001;
// A cutoff below 1 Hz (including 0) is treated as 1 Hz, so the ratio never divides by zero.
constexpr double smallestCutoff = 1.0;

double squaredLogOf (double ratio) noexcept
{
    const double l = std::log (std::max (ratio, smallestRatio));
    return l * l;
}

double peakGainFor (int model) noexcept
{
    switch (model)
    {
        case Model::diodeModel: return diodePeakGain;
        case Model::stateModel: return statePeakGain;
        default:    return ladderPeakGain;
    }
}

double logOf (double f) noexcept { return std::log10 (f); }
} // namespace

double magnitude (double frequency, double cutoffHz, double resonance, int model) noexcept
{
    const double ratio = frequency / std::max (cutoffHz, smallestCutoff);

    if (model == Model::phaseModel)
    {
        // Resonance 0 gives depth 0.25 and sharpness 3.5; resonance 1 gives 0.9 and 10, so at the
        // cutoff the middle notch scales the level by 0.1.
        const double depth = notchDepthPerResonance * resonance + notchDepthBase;
        const double sharpness = notchSharpnessPerResonance * resonance + notchSharpnessBase;
        double m = 1.0;

        for (auto k : notchRatios)
            m *= 1.0 - depth * std::exp (-sharpness * squaredLogOf (ratio / k));

        return m;
    }

    // Ladder at resonance 1 and the cutoff: bump 4 plus roll-off 1/sqrt(2) ≈ 0.71 gives about 4.71
    // (+13.5 dB). One octave up, the roll-off is 1/sqrt(257) ≈ -24 dB.
    const double bump = resonance * peakGainFor (model) * std::exp (-peakWidth * squaredLogOf (ratio));
    return bump + 1.0 / std::sqrt (1.0 + std::pow (ratio, rollOffPower));
}

double levelDb (double frequency, double cutoffHz, double resonance, int model) noexcept
{
    return 20.0 * std::log10 (std::max (magnitude (frequency, cutoffHz, resonance, model), smallestMagnitude));
}

double axisPosition (double frequency) noexcept
{
    const double low = logOf (lowestFrequency), high = logOf (highestFrequency);
    // The tiny floor keeps log10 finite. For example, 632 Hz gives (2.8 - 1.301) / 3 ≈ 0.5, the
    // middle of the axis.
    return std::clamp ((logOf (std::max (frequency, 1.0e-9)) - low) / (high - low), 0.0, 1.0);
}

double frequencyAt (double position) noexcept
{
    const double low = logOf (lowestFrequency), high = logOf (highestFrequency);
    return std::pow (10.0, low + std::clamp (position, 0.0, 1.0) * (high - low));
}

double levelPosition (double db) noexcept
{
    return std::clamp ((db - bottomDb) / (topDb - bottomDb), 0.0, 1.0);
}
} // namespace orvanth::ui::widgets::filterdisplay
