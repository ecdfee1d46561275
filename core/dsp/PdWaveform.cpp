#include "core/dsp/PdWaveform.h"

#include "core/dsp/CycleTrig.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanth::dsp
{
namespace
{
constexpr float minBreakpoint = 0.01f;       // narrowest saw, sinepulse and halfsine breakpoint
constexpr float sinePulseDepth = 0.49f;      // sinepulse breakpoint travel at full DCW
constexpr float maxSquareKnee = 0.999f;
constexpr float maxPulseHold = 0.99f;

constexpr int gainTablePoints = 4096;
constexpr float gainReferenceDcw = 1.0f;
constexpr double minWaveLevel = 0.000001;

/** Breakpoint warp shared by the saw and the sinepulse: [0, w] -> [0, 0.5], [w, 1] -> [0.5, 1]. */
template <typename V>
inline V breakpointWarp (V p, V w) noexcept
{
    return p + minOf ((0.5f - w) / (1.0f - w) * (1.0f - p), (0.5f - w) / w * p);
}

/** The cycle functions the waves are built on, for any argument. */
struct AnyCycles
{
    static float cosine (float t) noexcept { return cosCycles (t); }
    static float sine (float t) noexcept { return sinCycles (t); }
};

/** The same for the arguments the waves give a phase within [0, 1] (below 2^22 in size):
    free of branches, for a float or a FloatQuad. Equal to AnyCycles there. */
struct BoundedCycles
{
    template <typename V> static V cosine (V t) noexcept { return cycletrig::cosBoundedCycles (t); }
    template <typename V> static V sine (V t) noexcept { return cycletrig::sinBoundedCycles (t); }
};

// Each wave at a phase p within [0, 1] and a DCW d within [0, 1]; r is the resonance factor.
// Written once for a float and a FloatQuad (see FloatQuad.h): the single-sample call and the
// block call share these.

struct Saw
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V) noexcept
    {
        const V w = clampOf (0.5f - 0.5f * d, V (minBreakpoint), V (0.5f));
        return Cycles::cosine (breakpointWarp (p, w));
    }
};

struct Square
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V) noexcept
    {
        // u is the position within the half cycle; written so that p = 1 ends the cycle at +1.
        const V half = choose (isAtLeast (p, V (0.5f)), V (1.0f), V (0.0f));
        const V u = 2.0f * p - half;
        const V k = clampOf (squareRootOf (squareRootOf (d)), V (0.0f), V (maxSquareKnee));   // d^(1/4)
        const V m = minOf (k / (1.0f - k) * (1.0f - u), u);
        return Cycles::cosine (0.5f * (u - m + half));
    }
};

struct Pulse
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V) noexcept
    {
        const V k = clampOf (d, V (0.0f), V (maxPulseHold));
        return Cycles::cosine (p - minOf (k / (1.0f - k) * (1.0f - p), p));
    }
};

struct SinePulse
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V) noexcept
    {
        const V w = clampOf (0.5f - sinePulseDepth * d, V (minBreakpoint), V (0.5f));
        return Cycles::cosine (2.0f * breakpointWarp (p, w));
    }
};

struct HalfSine
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V) noexcept
    {
        const V w = clampOf (0.5f - 0.5f * d, V (minBreakpoint), V (0.5f));
        const V falling = minOf (0.5f + (p - 0.5f) * 0.5f / w, V (1.0f));
        return Cycles::cosine (choose (isBelow (p, V (0.5f)), p, falling));
    }
};

template <typename V>
inline V resonanceAt (V d, V r) noexcept
{
    return maxOf (V (1.0f), 1.0f + (r - 1.0f) * d);
}

struct ResSaw
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V r) noexcept
    {
        return 1.0f - (1.0f - Cycles::cosine (resonanceAt (d, r) * p)) * (1.0f - p);
    }
};

struct ResTriangle
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V r) noexcept
    {
        const V v = choose (isBelow (p, V (0.5f)), 2.0f * p, 2.0f - 2.0f * p);
        return 2.0f * v * (0.5f + 0.5f * Cycles::cosine (resonanceAt (d, r) * p)) - 1.0f;
    }
};

struct ResTrapezoid
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V r) noexcept
    {
        return Cycles::sine (resonanceAt (d, r) * p) * minOf (V (1.0f), 2.0f * (1.0f - p));
    }
};

struct Pwm
{
    template <typename Cycles, typename V>
    static V at (V p, V, V) noexcept
    {
        return choose (isBelow (p, V (0.5f)), V (1.0f), V (-1.0f));
    }
};

struct ResPulse
{
    template <typename Cycles, typename V>
    static V at (V p, V d, V r) noexcept
    {
        return Cycles::cosine (resonanceAt (d, r) * p) * choose (isBelow (p, V (0.5f)), 1.0f - 2.0f * p, 2.0f * p - 1.0f);
    }
};

/** The element function of one wave as a type, so that a loop over it is inlined whole. */
template <typename Cycles, typename Wave>
struct WaveElement
{
    template <typename V>
    static V value (V p, V d, V r) noexcept { return Wave::template at<Cycles> (p, d, r); }
};

/** Calls fn with the element type of a wave (nothing for an unknown wave); false when unknown. */
template <typename Cycles, typename Fn>
bool withWave (int wave, Fn&& fn)
{
    switch (wave)
    {
        case waveSaw:          fn (WaveElement<Cycles, Saw> {}); return true;
        case waveSquare:       fn (WaveElement<Cycles, Square> {}); return true;
        case wavePulse:        fn (WaveElement<Cycles, Pulse> {}); return true;
        case waveSinePulse:    fn (WaveElement<Cycles, SinePulse> {}); return true;
        case waveHalfSine:     fn (WaveElement<Cycles, HalfSine> {}); return true;
        case waveResSaw:       fn (WaveElement<Cycles, ResSaw> {}); return true;
        case waveResTriangle:  fn (WaveElement<Cycles, ResTriangle> {}); return true;
        case waveResTrapezoid: fn (WaveElement<Cycles, ResTrapezoid> {}); return true;
        case wavePwm:          fn (WaveElement<Cycles, Pwm> {}); return true;
        case waveResPulse:     fn (WaveElement<Cycles, ResPulse> {}); return true;
        default:               return false;
    }
}
/** Calls fn with the element types of a wave and of the wave its morph goes toward, for the
    pairs whose target is a pdWaveform wave; false for the others (the target is the
    pulse-width wave, the wave is the pulse-width wave, which does not morph, or unknown). */
template <typename Cycles, typename Fn>
bool withMorphPair (int wave, Fn&& fn)
{
    switch (wave)
    {
        case waveSaw:         fn (WaveElement<Cycles, Saw> {}, WaveElement<Cycles, Square> {}); return true;
        case waveSquare:      fn (WaveElement<Cycles, Square> {}, WaveElement<Cycles, Pulse> {}); return true;
        case wavePulse:       fn (WaveElement<Cycles, Pulse> {}, WaveElement<Cycles, SinePulse> {}); return true;
        case waveSinePulse:   fn (WaveElement<Cycles, SinePulse> {}, WaveElement<Cycles, HalfSine> {}); return true;
        case waveHalfSine:    fn (WaveElement<Cycles, HalfSine> {}, WaveElement<Cycles, ResSaw> {}); return true;
        case waveResSaw:      fn (WaveElement<Cycles, ResSaw> {}, WaveElement<Cycles, ResTriangle> {}); return true;
        case waveResTriangle: fn (WaveElement<Cycles, ResTriangle> {}, WaveElement<Cycles, ResTrapezoid> {}); return true;
        case waveResPulse:    fn (WaveElement<Cycles, ResPulse> {}, WaveElement<Cycles, Saw> {}); return true;
        default:              return false;
    }
}

/** True when every phase lies within [0, 1] (the caller may already know). */
bool phasesInCycle (const float* phases, int numSamples, bool known) noexcept
{
    bool inCycle = true;
    if (! known)
        for (int i = 0; i < numSamples; ++i)
            inCycle &= (phases[i] >= 0.0f) & (phases[i] <= 1.0f);
    return inCycle;
}
} // namespace

float pdWaveform (int wave, float phase, float dcw, float resonance) noexcept
{
    // Phases outside the cycle would make the windowed waves grow; fold them back.
    const float p = (phase < 0.0f || phase > 1.0f) ? wrapPhase (phase) : phase;
    const float d = clampOf (dcw, 0.0f, 1.0f);

    float v = 0.0f;
    withWave<AnyCycles> (wave, [&] (auto element) { v = decltype (element)::value (p, d, resonance); });
    return v;
}

void pdWaveformBlock (int wave, const float* phases, const float* dcws, float resonance, float gain,
                      float* out, int numSamples, bool phasesKnownInCycle) noexcept
{
    if (! phasesInCycle (phases, numSamples, phasesKnownInCycle))
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = pdWaveform (wave, phases[i], dcws[i], resonance) * gain;
        return;
    }

    const bool known = withWave<BoundedCycles> (wave, [&] (auto element)
    {
        using Element = decltype (element);
        int i = 0;
#if ORVANTH_HAS_FLOAT_QUAD
        // Four samples at a time in explicit SSE: the compiler's own vectorising of the min,
        // max and ?: here takes four instructions for each where one does.
        const FloatQuad resonances = resonance, gains = gain;
        for (; i + 4 <= numSamples; i += 4)
        {
            const FloatQuad d = clampOf (FloatQuad::load (dcws + i), FloatQuad (0.0f), FloatQuad (1.0f));
            (Element::value (FloatQuad::load (phases + i), d, resonances) * gains).store (out + i);
        }
#endif
        for (; i < numSamples; ++i)
            out[i] = Element::value (phases[i], clampOf (dcws[i], 0.0f, 1.0f), resonance) * gain;
    });

    if (! known)
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.0f * gain;
}

bool pdMorphBlock (int wave, const float* phases, const float* dcws, float resonance, float gain, float nextGain,
                   float morph, float* out, int numSamples, bool phasesKnownInCycle) noexcept
{
    const int next = wave + 1 < numPdWaves ? wave + 1 : 0;
    if (wave < 0 || wave >= numPdWaves || wave == wavePwm || next == wavePwm)
        return false;

    if (! phasesInCycle (phases, numSamples, phasesKnownInCycle))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = pdWaveform (wave, phases[i], dcws[i], resonance) * gain;
            out[i] = v + (pdWaveform (next, phases[i], dcws[i], resonance) * nextGain - v) * morph;
        }
        return true;
    }

    // Both waves in one pass: what they share (a resonant pair's cosine) is computed once.
    return withMorphPair<BoundedCycles> (wave, [&] (auto element, auto nextElement)
    {
        using Element = decltype (element);
        using Next = decltype (nextElement);
        int i = 0;
#if ORVANTH_HAS_FLOAT_QUAD
        const FloatQuad resonances = resonance, gains = gain, nextGains = nextGain, morphs = morph;
        for (; i + 4 <= numSamples; i += 4)
        {
            const FloatQuad p = FloatQuad::load (phases + i);
            const FloatQuad d = clampOf (FloatQuad::load (dcws + i), FloatQuad (0.0f), FloatQuad (1.0f));
            const FloatQuad v = Element::value (p, d, resonances) * gains;
            (v + (Next::value (p, d, resonances) * nextGains - v) * morphs).store (out + i);
        }
#endif
        for (; i < numSamples; ++i)
        {
            const float d = clampOf (dcws[i], 0.0f, 1.0f);
            const float v = Element::value (phases[i], d, resonance) * gain;
            out[i] = v + (Next::value (phases[i], d, resonance) * nextGain - v) * morph;
        }
    });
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
} // namespace orvanth::dsp
