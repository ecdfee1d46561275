#pragma once

#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FastTanh.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/StereoPair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace orvanth::dsp
{
/** One channel of the voice filter: four models (0 ladder, 1 diode, 2 state,
    3 phase) side by side, each with its own coefficients and state, all kept
    tuned to one cutoff so that a model change can cross-fade with equal power.
    A plain value type for the audio thread: no allocation, copyable as a whole.

    The engine writes the resonance amounts (`k`), the phase block's `mix`,
    `notch` and `stereoOffset`, and the model fields directly or through the
    helpers below. Sample rates are set only through `reset`, and the
    coefficients (`g`, `lowCoefficient`, `c`) only through `setCutoff`,
    `setStereoOffset` and `updatePhaserCoefficients`. */
class FilterUnit
{
public:
    /** Model indices, in the order of the model choice. */
    enum Model : int
    {
        ladderModel = 0,
        diodeModel = 1,
        stateModel = 2,
        phaseModel = 3,
        numModels = 4
    };

    static constexpr double defaultSampleRate = 44100.0;
    static constexpr float defaultCutoff = 1000.0f;
    /** Lowest cutoff in Hz; the highest is this share of the rate. */
    static constexpr float minimumCutoff = 20.0f;
    static constexpr float maximumCutoffShare = 0.45f;
    /** Resonance 1 gives these feedback amounts. */
    static constexpr float ladderResonanceScale = 3.95f;
    static constexpr float diodeResonanceScale = 4.2f;
    static constexpr float stateResonanceScale = 0.95f;
    static constexpr float phaseResonanceScale = 0.95f;
    /** Stereo offsets closer than this to the stored one are ignored. */
    static constexpr float stereoOffsetTolerance = 0.00001f;
    static constexpr int numAllpassStages = 6;

    /** Four one-pole stages with tanh feedback and input gain compensation: the ladder's
        and the diode's common part. */
    struct CascadeBlock
    {
        double sampleRate = defaultSampleRate;
        float g = 0.0f; ///< tan(pi fc / rate)
        float k = 0.0f; ///< resonance scaled for the model
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        // Derived from g when it is retuned: g / (1 + g), its square and cube, 1 / (1 + g).
        float a = 0.0f, a2 = 0.0f, a3 = 0.0f, estimateScale = 1.0f;

        /** Takes a new tan(pi fc / rate) and the values derived from it. */
        void tune (float newG) noexcept
        {
            g = newG;
            a = g / (1.0f + g);
            a2 = a * a;
            a3 = a2 * a;
            estimateScale = 1.0f / (1.0f + g);
        }

        /** True when the feedback is on: without it the model skips the feedback term. */
        bool resonant() const noexcept { return k != 0.0f; }
    };

    /** Ladder: the cascade as it stands. */
    using LadderBlock = CascadeBlock;

    /** Diode: the ladder's stages with asymmetric feedback (resonance x 4.2) and a 30 Hz low cut. */
    struct DiodeBlock : CascadeBlock
    {
        float lowState = 0.0f;
        float lowCoefficient = 0.0f; ///< one-pole coefficient of 30 Hz
    };

    /** State: four one-pole stages fed back from the last stage's state. */
    struct StateBlock
    {
        double sampleRate = defaultSampleRate;
        float g = 0.0f;
        float k = 0.0f; ///< resonance x 0.95
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float a = 0.0f;

        /** Takes a new tan(pi fc / rate) and the stages' coefficient g / (1 + g). */
        void tune (float newG) noexcept
        {
            g = newG;
            a = g / (1.0f + g);
        }

        bool resonant() const noexcept { return k != 0.0f; }
    };

    /** Phase: six first-order allpasses spread around the cutoff, with feedback. */
    struct PhaseBlock
    {
        double sampleRate = defaultSampleRate;
        float cutoff = defaultCutoff;  ///< Hz, already limited
        float k = 0.0f;                ///< feedback amount, resonance x 0.95
        float mix = 0.5f;              ///< 0..1
        float notch = 1.0f;            ///< 0..1
        float stereoOffset = 0.0f;     ///< octaves, -1..1
        float feedbackState = 0.0f;
        std::array<float, numAllpassStages> c {}; ///< allpass coefficients
        std::array<float, numAllpassStages> z {}; ///< allpass states
    };

    int model = ladderModel;          ///< the current model
    int previousModel = ladderModel;  ///< the model being faded out
    LadderBlock ladder;
    DiodeBlock diode;
    StateBlock state;
    PhaseBlock phase;
    int fadeLength = 1;               ///< model cross-fade length in samples
    int fadeCounter = 0;              ///< cross-fade samples still to go
    const FadeSteps* fadeSteps = &FadeSteps::forLength (1); ///< the gains of a fade of fadeLength

    /** Sets every model's rate, clears all states and any fade, and sets the
        model cross-fade length. Coefficients wait for the next `setCutoff`. Looks up the
        fade's gains (FadeSteps::forLength): not for the audio thread. */
    void reset (double sampleRate, int modelFadeLength);

    /** Clears every stage, low, feedback and allpass state and any fade, keeping
        all settings and coefficients: cheap enough to recover from a non-finite sample. */
    void clearState() noexcept;

    /** Retunes all four models to fc in Hz, limited to 20 Hz .. 0.45 x rate.
        Does nothing when fc equals the last cutoff; models that are neither
        selected nor fading are retuned when they next run. */
    void setCutoff (float fc) noexcept;

    /** Recomputes the six allpass coefficients from the phase cutoff and stereoOffset. */
    void updatePhaserCoefficients() noexcept;

    /** Stores a new stereo offset in octaves and respreads the allpasses, unless
        it is within 0.00001 of the stored one. */
    void setStereoOffset (float offset) noexcept;

    /** Sets every model's feedback amount from a resonance 0..1 (clamped). */
    void setResonance (float resonance) noexcept;

    /** Switches model with a cross-fade of fadeLength samples from the model in
        effect; a change during a fade restarts it. No effect for the same model. */
    void changeModel (int newModel) noexcept;

    /** Switches model at once, with no fade (note-on). */
    void setModelWithoutFade (int newModel) noexcept;

    /** One sample through the current model, cross-faded from the previous one while a fade runs. */
    float process (float x) noexcept;

    /** One sample of one model, updating that model's state only; other indices pass x through. */
    [[gnu::always_inline]] float processModel (int modelIndex, float x) noexcept;

    /** True when a left and a right unit can run a steady stretch as one SIMD pair: the same
        model and resonance, and no fade. */
    static bool canRunAsPair (const FilterUnit& left, const FilterUnit& right) noexcept;

    /** For a stretch without a model fade, when canRunAsPair: calls fn (kernel) once, `kernel`
        being a copyable value whose `StereoPair operator() (StereoPair)` gives both units'
        process() to the bit, sample after sample; what fn leaves in it is kept. A loop that
        copies the kernel into a local and back keeps both models' states in registers.
        `kernel.retune (tangentFor (fc), resonance)` gives the model what setCutoff (fc) and
        setResonance (resonance) would, except the phase model's (see PairPhase). */
    template <typename Fn>
    static void runSteadyPair (FilterUnit& left, FilterUnit& right, Fn&& fn) noexcept;

    /** True when a left and a right unit can take a step as one SIMD pair (processTwins): the
        same model, the same model fade at the same point, and resonances of the same bits. */
    static bool areTwins (const FilterUnit& left, const FilterUnit& right) noexcept
    {
        // One test of all fields at once (resonances by their bits: a pair needs them alike).
        const auto differing = [] (auto a, auto b) { return bitsOf (a) ^ bitsOf (b); };
        return (differing (left.model, right.model) | differing (left.fadeCounter, right.fadeCounter)
                | differing (left.previousModel, right.previousModel) | differing (left.ladder.k, right.ladder.k)
                | differing (left.diode.k, right.diode.k) | differing (left.state.k, right.state.k)) == 0
            && left.fadeSteps == right.fadeSteps;
    }

    /** One step of a left and a right unit at once, while areTwins: both units' process() to the
        bit, the model fade included. */
    static StereoPair processTwins (FilterUnit& left, FilterUnit& right, StereoPair x) noexcept;

    /** tan (pi fc / rate) with fc limited as setCutoff limits it: the tuning a steady kernel's
        retune takes. */
    float tangentFor (float fc) const noexcept;

    /** Takes another unit's last tangent and allpass spread (pure functions of rate, cutoff
        and stereo offset), so that a unit tuned the same way right after it need not compute
        them again. Only what this unit would compute is used: its coefficients stay its own. */
    void takeTuningOf (const FilterUnit& other) noexcept
    {
        tangentRate = other.tangentRate;
        tangentCutoff = other.tangentCutoff;
        tangentValue = other.tangentValue;
        spread = other.spread;
    }

    /** Tunes to fc exactly as setCutoff (fc) would. When `tuned` runs at the same rates and was
        just tuned to fc, its coefficients are taken instead of worked out again (its allpass ones
        only for the same stereo offset); otherwise its tangent and spread, as takeTuningOf. */
    void setCutoffLike (const FilterUnit& tuned, float fc) noexcept;

    /** True while a model cross-fade runs. */
    bool isFading() const noexcept { return fadeCounter > 0; }

private:
    /** 2 pi x 30 Hz: the diode model's low cut, as a one-pole coefficient times the rate. */
    static constexpr float diodeLowCutRadians = 188.49556f;
    /** Share of the lows the diode model's low cut removes, and its output trim. */
    static constexpr float diodeLowCutDepth = 0.6f;
    static constexpr float diodeOutputGain = 0.95f;
    /** Negative feedback of the diode model saturates at this level. */
    static constexpr float diodeNegativeKnee = 0.85f;
    static constexpr float stateOutputGain = 0.85f;

    // The four models, each written once over the value type: a float with the unit's own block,
    // or a StereoPair with a pair kernel below (a left and a right unit at once, the same
    // operations in the same order on each lane).
    template <typename T>
    [[gnu::always_inline]] static T runStages (T v, T a, T& s1, T& s2, T& s3, T& s4) noexcept;
    template <typename Cascade>
    [[gnu::always_inline]] static auto cascadeEstimate (const Cascade& b) noexcept;
    template <typename V, typename Block>
    [[gnu::always_inline]] static V ladderStep (Block& b, V x) noexcept;
    template <typename V, typename Block>
    [[gnu::always_inline]] static V diodeStep (Block& b, V x) noexcept;
    template <typename V, typename Block>
    [[gnu::always_inline]] static V stateStep (Block& b, V x) noexcept;
    template <typename V, typename Block>
    [[gnu::always_inline]] static V phaseStep (Block& b, V x) noexcept;

    void retune (float fc) noexcept;
    static void copyCascadeTuning (const CascadeBlock& from, CascadeBlock& to) noexcept;
    void refreshModel (int modelIndex) noexcept;
    float tangentAt (double sampleRate) noexcept;

    static std::uint32_t bitsOf (int v) noexcept { return (std::uint32_t) v; }
    static std::uint32_t bitsOf (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits;
    }

    static float diodeLowCoefficient (double sampleRate) noexcept
    {
        return std::clamp (diodeLowCutRadians / (float) sampleRate, 0.0f, 1.0f);
    }
    static float clampResonance (float resonance) noexcept
    {
        return resonance > 1.0f ? 1.0f : (resonance >= 0.0f ? resonance : 0.0f);
    }
    /** The diode model's feedback curve: tanh, softer below zero (one tanh, of the estimate or of
        the estimate over the knee; no division while every lane is at or above zero). */
    template <typename V>
    [[gnu::always_inline]] static V diodeFeedback (V estimate) noexcept
    {
        const auto positive = isAtLeast (estimate, V (0.0f));
        if (allOf (positive))
            return fastTanh (estimate);
        const V t = fastTanh (choose (positive, estimate, estimate / V (diodeNegativeKnee)));
        return choose (positive, t, V (diodeNegativeKnee) * t);
    }

    // The pair kernels: the models' states and coefficients for a left and a right unit at once,
    // held as values, so that a loop keeps them in registers.

    /** The four stages, their coefficient and the feedback amount: the state model's whole
        kernel and the cascade's common part. */
    struct PairStages
    {
        StereoPair s1, s2, s3, s4, a, k;
        bool hasFeedback = false; ///< k != 0 (the same k on both lanes)
        bool retuned = false;    ///< the coefficients are retune's for the two values below
        float retunedTangent = 0.0f, retunedResonance = 0.0f;

        /** True when retune last took these very values (its result depends on them alone);
            otherwise notes them for the retune to come. */
        bool holdsTuning (float tangent, float resonance) noexcept
        {
            if (retuned && sameBits (tangent, retunedTangent) && sameBits (resonance, retunedResonance))
                return true;
            retuned = true;
            retunedTangent = tangent;
            retunedResonance = resonance;
            return false;
        }

        /** Takes the stages, coefficient and feedback amount of a left and a right block. */
        template <typename Block>
        void load (const Block& l, const Block& r) noexcept;
        /** Hands the stages back. */
        template <typename Block>
        void store (Block& l, Block& r) const noexcept;
        void setK (float newK) noexcept { k = StereoPair::both (newK); hasFeedback = newK != 0.0f; }
        bool resonant() const noexcept { return hasFeedback; }
    };
    struct PairCascade : PairStages
    {
        StereoPair a2, a3, estimateScale;

        void load (const CascadeBlock& l, const CascadeBlock& r) noexcept
        {
            PairStages::load (l, r);
            a2 = StereoPair::of (l.a2, r.a2);
            a3 = StereoPair::of (l.a3, r.a3);
            estimateScale = StereoPair::of (l.estimateScale, r.estimateScale);
        }
        /** The cascade's part of a retune, with the model's resonance scale. */
        void tune (float tangent, float resonance, float resonanceScale) noexcept
        {
            CascadeBlock b;
            b.tune (tangent);
            a = StereoPair::both (b.a);
            a2 = StereoPair::both (b.a2);
            a3 = StereoPair::both (b.a3);
            estimateScale = StereoPair::both (b.estimateScale);
            setK (resonanceScale * clampResonance (resonance));
        }
    };
    struct PairLadder : PairCascade
    {
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept { return ladderStep (*this, x); }
        void retune (float tangent, float resonance) noexcept
        {
            if (! holdsTuning (tangent, resonance))
                tune (tangent, resonance, ladderResonanceScale);
        }
    };
    struct PairDiode : PairCascade
    {
        StereoPair lowState, lowCoefficient;
        double sampleRate = defaultSampleRate;
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept { return diodeStep (*this, x); }
        void retune (float tangent, float resonance) noexcept
        {
            if (holdsTuning (tangent, resonance))
                return;
            tune (tangent, resonance, diodeResonanceScale);
            lowCoefficient = StereoPair::both (diodeLowCoefficient (sampleRate));
        }
    };
    struct PairState : PairStages
    {
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept { return stateStep (*this, x); }
        void retune (float tangent, float resonance) noexcept
        {
            if (holdsTuning (tangent, resonance))
                return;
            StateBlock b;
            b.tune (tangent);
            a = StereoPair::both (b.a);
            setK (stateResonanceScale * clampResonance (resonance));
        }
    };
    /** The phase model's allpass spread needs the unit: its pair does not retune (retune is
        for models whose cutoff moves within a stretch; the engine keeps a moving phase model
        on the step-by-step path). */
    struct PairPhase
    {
        StereoPair k, mix, notch, feedbackState;
        StereoPair c[numAllpassStages], z[numAllpassStages];
        [[gnu::always_inline]] StereoPair operator() (StereoPair x) noexcept { return phaseStep (*this, x); }
        void retune (float, float) noexcept {}
    };

    /** Calls fn (kernel) with the pair kernel of model `modelIndex` loaded from both units, and
        stores the kernel's states back. */
    template <typename Fn>
    [[gnu::always_inline]] static void withPairKernel (int modelIndex, FilterUnit& left, FilterUnit& right, Fn&& fn) noexcept;
    [[gnu::always_inline]] static StereoPair pairStep (int modelIndex, FilterUnit& left, FilterUnit& right, StereoPair x) noexcept;

    static constexpr std::uint8_t allModelsStale = 0x0f;

    float requestedCutoff = std::numeric_limits<float>::quiet_NaN(); // last fc given to setCutoff, NaN after reset
    std::uint8_t staleModels = 0;         // bit m: model m lags behind the last retune
    double tangentRate = 0.0;             // the one tangent shared by ladder, diode and state
    float tangentCutoff = 0.0f;
    float tangentValue = 0.0f;
    float spreadOffset = 0.0f, spreadShift = 1.0f;           // 2^stereoOffset, kept while the offset stays
    struct AllpassSpread                                     // the last allpass coefficients worked out
    {
        double sampleRate = 0.0;
        float cutoff = std::numeric_limits<float>::quiet_NaN();
        float stereoOffset = 0.0f;
        std::array<float, numAllpassStages> c {};
    } spread;
    float spreadSpan = std::numeric_limits<float>::quiet_NaN(), spreadRatio = 0.0f; // span^0.2, kept while the span stays
};

inline void FilterUnit::setCutoff (float fc) noexcept
{
    if (fc != requestedCutoff)
        retune (fc);
}

// The per-sample path is inline so that the engine's loop can take it in whole.

inline float FilterUnit::process (float x) noexcept
{
    if (fadeCounter < 1)
        return processModel (model, x);

    const float newer = processModel (model, x);
    const float older = processModel (previousModel, x);
    const auto gains = fadeSteps->byQuotient (fadeCounter);
    --fadeCounter;
    return gains.fadeOut * older + gains.fadeIn * newer;
}

inline float FilterUnit::processModel (int modelIndex, float x) noexcept
{
    if (modelIndex < 0 || modelIndex >= numModels)
        return x;

    if ((staleModels & (1u << modelIndex)) != 0)
        refreshModel (modelIndex);

    switch (modelIndex)
    {
        case ladderModel: return ladderStep (ladder, x);
        case diodeModel:  return diodeStep (diode, x);
        case stateModel:  return stateStep (state, x);
        default:          return phaseStep (phase, x);
    }
}

template <typename Block>
inline void FilterUnit::PairStages::load (const Block& l, const Block& r) noexcept
{
    s1 = StereoPair::of (l.s1, r.s1);
    s2 = StereoPair::of (l.s2, r.s2);
    s3 = StereoPair::of (l.s3, r.s3);
    s4 = StereoPair::of (l.s4, r.s4);
    a = StereoPair::of (l.a, r.a);
    setK (l.k);
}

template <typename Block>
inline void FilterUnit::PairStages::store (Block& l, Block& r) const noexcept
{
    l.s1 = s1.left(); r.s1 = s1.right();
    l.s2 = s2.left(); r.s2 = s2.right();
    l.s3 = s3.left(); r.s3 = s3.right();
    l.s4 = s4.left(); r.s4 = s4.right();
}

template <typename Fn>
void FilterUnit::runSteadyPair (FilterUnit& left, FilterUnit& right, Fn&& fn) noexcept
{
    left.refreshModel (left.model);
    right.refreshModel (right.model);
    withPairKernel (left.model, left, right, std::forward<Fn> (fn));
}

template <typename Fn>
inline void FilterUnit::withPairKernel (int modelIndex, FilterUnit& left, FilterUnit& right, Fn&& fn) noexcept
{
    switch (modelIndex)
    {
        case ladderModel:
        {
            PairLadder k;
            k.load (left.ladder, right.ladder);
            fn (k);
            k.store (left.ladder, right.ladder);
            return;
        }
        case diodeModel:
        {
            PairDiode k;
            k.load (left.diode, right.diode);
            k.sampleRate = left.diode.sampleRate;
            k.lowState = StereoPair::of (left.diode.lowState, right.diode.lowState);
            k.lowCoefficient = StereoPair::of (left.diode.lowCoefficient, right.diode.lowCoefficient);
            fn (k);
            k.store (left.diode, right.diode);
            left.diode.lowState = k.lowState.left();
            right.diode.lowState = k.lowState.right();
            return;
        }
        case stateModel:
        {
            PairState k;
            k.load (left.state, right.state);
            fn (k);
            k.store (left.state, right.state);
            return;
        }
        default:
        {
            PairPhase k;
            const auto& l = left.phase;
            const auto& r = right.phase;
            k.k = StereoPair::of (l.k, r.k);
            k.mix = StereoPair::of (l.mix, r.mix);
            k.notch = StereoPair::of (l.notch, r.notch);
            k.feedbackState = StereoPair::of (l.feedbackState, r.feedbackState);
            for (size_t i = 0; i < (size_t) numAllpassStages; ++i)
            {
                k.c[i] = StereoPair::of (l.c[i], r.c[i]);
                k.z[i] = StereoPair::of (l.z[i], r.z[i]);
            }
            fn (k);
            left.phase.feedbackState = k.feedbackState.left();
            right.phase.feedbackState = k.feedbackState.right();
            for (size_t i = 0; i < (size_t) numAllpassStages; ++i)
            {
                left.phase.z[i] = k.z[i].left();
                right.phase.z[i] = k.z[i].right();
            }
            return;
        }
    }
}

inline StereoPair FilterUnit::pairStep (int modelIndex, FilterUnit& left, FilterUnit& right, StereoPair x) noexcept
{
    if (modelIndex < 0 || modelIndex >= numModels)
        return x;

    if (((left.staleModels | right.staleModels) & (1u << modelIndex)) != 0)
    {
        left.refreshModel (modelIndex);
        right.refreshModel (modelIndex);
    }

    StereoPair y = x;
    withPairKernel (modelIndex, left, right, [&y, x] (auto& kernel) { y = kernel (x); });
    return y;
}

inline StereoPair FilterUnit::processTwins (FilterUnit& left, FilterUnit& right, StereoPair x) noexcept
{
    if (left.fadeCounter < 1)
        return pairStep (left.model, left, right, x);

    const StereoPair newer = pairStep (left.model, left, right, x);
    const StereoPair older = pairStep (left.previousModel, left, right, x);
    const auto gains = left.fadeSteps->byQuotient (left.fadeCounter);
    --left.fadeCounter;
    --right.fadeCounter;
    return StereoPair::both (gains.fadeOut) * older + StereoPair::both (gains.fadeIn) * newer;
}

/** Four trapezoidal one-pole low-pass stages in series; v is the first stage's
    already scaled input. Returns the last stage's output. */
template <typename T>
inline T FilterUnit::runStages (T v, T a, T& s1, T& s2, T& s3, T& s4) noexcept
{
    const T y1 = v + s1;
    s1 = y1 + v;
    const T v2 = (y1 - s2) * a;
    const T y2 = v2 + s2;
    s2 = y2 + v2;
    const T v3 = (y2 - s3) * a;
    const T y3 = v3 + s3;
    s3 = y3 + v3;
    const T v4 = (y3 - s4) * a;
    const T y4 = v4 + s4;
    s4 = y4 + v4;
    return y4;
}

template <typename Cascade>
inline auto FilterUnit::cascadeEstimate (const Cascade& b) noexcept
{
    return (b.a3 * b.s1 + b.a2 * b.s2 + b.a * b.s3 + b.s4) * b.estimateScale;
}

// Without resonance the feedback term is k x tanh (...) = 0 and drops out exactly, so the
// models skip the estimate and its tanh then.

template <typename V, typename Block>
inline V FilterUnit::ladderStep (Block& b, V x) noexcept
{
    V u = x - b.s1;
    if (b.resonant())
    {
        // The feedback first: nothing else need be kept across the tanh's exponential.
        const V feedback = b.k * fastTanh (cascadeEstimate (b));
        u = x * (V (1.0f) + V (0.5f) * b.k) - feedback - b.s1;
    }
    return runStages (u * b.a, b.a, b.s1, b.s2, b.s3, b.s4);
}

template <typename V, typename Block>
inline V FilterUnit::diodeStep (Block& b, V x) noexcept
{
    V u = x - b.s1;
    if (b.resonant())
        u = x - b.k * diodeFeedback (cascadeEstimate (b)) - b.s1;
    const V y4 = runStages (u * b.a, b.a, b.s1, b.s2, b.s3, b.s4);
    b.lowState = b.lowState + (y4 - b.lowState) * b.lowCoefficient;
    return (y4 - V (diodeLowCutDepth) * b.lowState) * V (diodeOutputGain);
}

template <typename V, typename Block>
inline V FilterUnit::stateStep (Block& b, V x) noexcept
{
    const V u = b.resonant() ? x - b.k * fastTanh (b.s4) - b.s1 : x - b.s1;
    return V (stateOutputGain) * runStages (u * b.a, b.a, b.s1, b.s2, b.s3, b.s4);
}

template <typename V, typename Block>
inline V FilterUnit::phaseStep (Block& b, V x) noexcept
{
    V u = x - b.k * b.feedbackState;
    for (size_t i = 0; i < (size_t) numAllpassStages; ++i)
    {
        const V y = b.z[i] - b.c[i] * u;
        b.z[i] = b.c[i] * y + u;
        u = y;
    }
    b.feedbackState = u;
    return x + b.mix * b.notch * (u - x);
}
} // namespace orvanth::dsp
