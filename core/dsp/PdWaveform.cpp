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

/** The cycle functions the waves are built on, for any argument. */
struct AnyCycles
{
    static float cosine (float t) noexcept { return cosCycles (t); }
    static float sine (float t) noexcept { return sinCycles (t); }
};

/** The same for the arguments the waves give a phase within [0, 1] (below 2^22 in size):
    free of branches, so a block of samples vectorises. Equal to AnyCycles there. */
struct BoundedCycles
{
    static float cosine (float t) noexcept { return cycletrig::cosBoundedCycles (t); }
    static float sine (float t) noexcept { return cycletrig::sinBoundedCycles (t); }
};

// One sample of each wave at a phase p within [0, 1] and a DCW d within [0, 1]; r is the
// resonance factor. The single-sample call and the block call share these.

template <typename Cycles>
inline float sawAt (float p, float d, float) noexcept
{
    const float w = clampf (0.5f - 0.5f * d, minBreakpoint, 0.5f);
    return Cycles::cosine (breakpointWarp (p, w));
}

template <typename Cycles>
inline float squareAt (float p, float d, float) noexcept
{
    // u is the position within the half cycle; written so that p = 1 ends the cycle at +1.
    const float half = p >= 0.5f ? 1.0f : 0.0f;
    const float u = 2.0f * p - half;
    const float k = clampf (std::sqrt (std::sqrt (d)), 0.0f, maxSquareKnee);   // d^(1/4)
    const float m = std::min (k / (1.0f - k) * (1.0f - u), u);
    return Cycles::cosine (0.5f * (u - m + half));
}

template <typename Cycles>
inline float pulseAt (float p, float d, float) noexcept
{
    const float k = clampf (d, 0.0f, maxPulseHold);
    return Cycles::cosine (p - std::min (k / (1.0f - k) * (1.0f - p), p));
}

template <typename Cycles>
inline float sinePulseAt (float p, float d, float) noexcept
{
    const float w = clampf (0.5f - sinePulseDepth * d, minBreakpoint, 0.5f);
    return Cycles::cosine (2.0f * breakpointWarp (p, w));
}

template <typename Cycles>
inline float halfSineAt (float p, float d, float) noexcept
{
    const float w = clampf (0.5f - 0.5f * d, minBreakpoint, 0.5f);
    const float falling = std::min (0.5f + (p - 0.5f) * 0.5f / w, 1.0f);
    return Cycles::cosine (p < 0.5f ? p : falling);
}

inline float resonanceAt (float d, float r) noexcept
{
    return std::max (1.0f, 1.0f + (r - 1.0f) * d);
}

template <typename Cycles>
inline float resSawAt (float p, float d, float r) noexcept
{
    return 1.0f - (1.0f - Cycles::cosine (resonanceAt (d, r) * p)) * (1.0f - p);
}

template <typename Cycles>
inline float resTriangleAt (float p, float d, float r) noexcept
{
    const float v = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return 2.0f * v * (0.5f + 0.5f * Cycles::cosine (resonanceAt (d, r) * p)) - 1.0f;
}

template <typename Cycles>
inline float resTrapezoidAt (float p, float d, float r) noexcept
{
    return Cycles::sine (resonanceAt (d, r) * p) * std::min (1.0f, 2.0f * (1.0f - p));
}

template <typename Cycles>
inline float pwmAt (float p, float, float) noexcept
{
    return p < 0.5f ? 1.0f : -1.0f;
}

template <typename Cycles>
inline float resPulseAt (float p, float d, float r) noexcept
{
    return Cycles::cosine (resonanceAt (d, r) * p) * (p < 0.5f ? 1.0f - 2.0f * p : 2.0f * p - 1.0f);
}

/** The element function of one wave as a type, so that a loop over it is inlined whole. */
template <typename Cycles, float (*at) (float, float, float) noexcept>
struct WaveElement
{
    static float value (float p, float d, float r) noexcept { return at (p, d, r); }
};

/** Calls fn with the element type of a wave (nothing for an unknown wave); false when unknown. */
template <typename Cycles, typename Fn>
bool withWave (int wave, Fn&& fn)
{
    switch (wave)
    {
        case waveSaw:          fn (WaveElement<Cycles, sawAt<Cycles>> {}); return true;
        case waveSquare:       fn (WaveElement<Cycles, squareAt<Cycles>> {}); return true;
        case wavePulse:        fn (WaveElement<Cycles, pulseAt<Cycles>> {}); return true;
        case waveSinePulse:    fn (WaveElement<Cycles, sinePulseAt<Cycles>> {}); return true;
        case waveHalfSine:     fn (WaveElement<Cycles, halfSineAt<Cycles>> {}); return true;
        case waveResSaw:       fn (WaveElement<Cycles, resSawAt<Cycles>> {}); return true;
        case waveResTriangle:  fn (WaveElement<Cycles, resTriangleAt<Cycles>> {}); return true;
        case waveResTrapezoid: fn (WaveElement<Cycles, resTrapezoidAt<Cycles>> {}); return true;
        case wavePwm:          fn (WaveElement<Cycles, pwmAt<Cycles>> {}); return true;
        case waveResPulse:     fn (WaveElement<Cycles, resPulseAt<Cycles>> {}); return true;
        default:               return false;
    }
}
} // namespace

float pdWaveform (int wave, float phase, float dcw, float resonance) noexcept
{
    // Phases outside the cycle would make the windowed waves grow; fold them back.
    const float p = (phase < 0.0f || phase > 1.0f) ? wrapPhase (phase) : phase;
    const float d = clampf (dcw, 0.0f, 1.0f);

    float v = 0.0f;
    withWave<AnyCycles> (wave, [&] (auto element) { v = decltype (element)::value (p, d, resonance); });
    return v;
}

void pdWaveformBlock (int wave, const float* phases, const float* dcws, float resonance, float gain,
                      float* out, int numSamples, bool phasesKnownInCycle) noexcept
{
    bool inCycle = true;
    if (! phasesKnownInCycle)
        for (int i = 0; i < numSamples; ++i)
            inCycle &= (phases[i] >= 0.0f) & (phases[i] <= 1.0f);

    if (! inCycle)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = pdWaveform (wave, phases[i], dcws[i], resonance) * gain;
        return;
    }

    const bool known = withWave<BoundedCycles> (wave, [&] (auto element)
    {
        using Element = decltype (element);
        for (int i = 0; i < numSamples; ++i)
            out[i] = Element::value (phases[i], clampf (dcws[i], 0.0f, 1.0f), resonance) * gain;
    });

    if (! known)
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.0f * gain;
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
