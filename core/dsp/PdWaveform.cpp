#include "core/dsp/PdWaveform.h"

#include "core/dsp/CycleTrig.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float minBreakpoint = 0.01f;       // narrowest saw, sinepulse and halfsine breakpoint
constexpr float sinePulseDepth = 0.49f;      // sinepulse breakpoint travel at full DCW
constexpr float maxSquareKnee = 0.999f;
constexpr float maxPulseHold = 0.99f;

constexpr int gainTablePoints = 4096;
constexpr float gainReferenceDcw = 1.0f;
constexpr double minWaveLevel = 0.000001;

inline float clampf (float x, float lo, float hi) noexcept { return std::min (hi, std::max (lo, x)); }

/** Breakpoint warp shared by the saw and the sinepulse: [0, w] -> [0, 0.5], [w, 1] -> [0.5, 1]. */
inline float breakpointWarp (float p, float w) noexcept
{
    return p + std::min ((0.5f - w) / (1.0f - w) * (1.0f - p), (0.5f - w) / w * p);
}
} // namespace

float pdWaveform (int wave, float phase, float dcw, float resonance) noexcept
{
    // Phases outside the cycle would make the windowed waves grow; fold them back.
    const float p = (phase < 0.0f || phase > 1.0f) ? wrapPhase (phase) : phase;
    const float d = clampf (dcw, 0.0f, 1.0f);

    switch (wave)
    {
        case waveSaw:
        {
            const float w = clampf (0.5f - 0.5f * d, minBreakpoint, 0.5f);
            return cosCycles (breakpointWarp (p, w));
        }
        case waveSquare:
        {
            // u is the position within the half cycle; written so that p = 1 ends the cycle at +1.
            const float half = p >= 0.5f ? 1.0f : 0.0f;
            const float u = 2.0f * p - half;
            const float k = clampf (std::sqrt (std::sqrt (d)), 0.0f, maxSquareKnee);   // d^(1/4)
            const float m = std::min (k / (1.0f - k) * (1.0f - u), u);
            return cosCycles (0.5f * (u - m + half));
        }
        case wavePulse:
        {
            const float k = clampf (d, 0.0f, maxPulseHold);
            return cosCycles (p - std::min (k / (1.0f - k) * (1.0f - p), p));
        }
        case waveSinePulse:
        {
            const float w = clampf (0.5f - sinePulseDepth * d, minBreakpoint, 0.5f);
            return cosCycles (2.0f * breakpointWarp (p, w));
        }
        case waveHalfSine:
        {
            if (p < 0.5f)
                return cosCycles (p);
            const float w = clampf (0.5f - 0.5f * d, minBreakpoint, 0.5f);
            return cosCycles (std::min (0.5f + (p - 0.5f) * 0.5f / w, 1.0f));
        }
        case waveResSaw:
        {
            const float r = std::max (1.0f, 1.0f + (resonance - 1.0f) * d);
            return 1.0f - (1.0f - cosCycles (r * p)) * (1.0f - p);
        }
        case waveResTriangle:
        {
            const float r = std::max (1.0f, 1.0f + (resonance - 1.0f) * d);
            const float v = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
            return 2.0f * v * (0.5f + 0.5f * cosCycles (r * p)) - 1.0f;
        }
        case waveResTrapezoid:
        {
            const float r = std::max (1.0f, 1.0f + (resonance - 1.0f) * d);
            return sinCycles (r * p) * std::min (1.0f, 2.0f * (1.0f - p));
        }
        case wavePwm:
            return p < 0.5f ? 1.0f : -1.0f;
        case waveResPulse:
        {
            const float r = std::max (1.0f, 1.0f + (resonance - 1.0f) * d);
            return cosCycles (r * p) * (p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f);
        }
        default:
            return 0.0f;
    }
}

namespace
{
double waveLevel (int wave) noexcept
{
    double sum = 0.0;
    for (int k = 0; k < gainTablePoints; ++k)
    {
        const double v = pdWaveform (wave, (float) k / (float) gainTablePoints, gainReferenceDcw, engineResonance);
        sum += v * v;
    }
    return std::sqrt (sum / gainTablePoints);
}

std::array<float, numPdWaves> buildGainTable() noexcept
{
    const double reference = waveLevel (waveSaw);
    std::array<float, numPdWaves> gains {};
    for (int j = 0; j < numPdWaves; ++j)
    {
        const double level = waveLevel (j);
        gains[(size_t) j] = level > minWaveLevel ? (float) (reference / level) : 1.0f;
    }
    return gains;
}
} // namespace

const float* waveRmsGains() noexcept
{
    static const std::array<float, numPdWaves> gains = buildGainTable();
    return gains.data();
}

float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const float x = t / dt;
        return x + x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + x + x + 1.0f;
    }

    return 0.0f;
}
