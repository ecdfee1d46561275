#pragma once

#include <array>
#include <cstdint>
#include <limits>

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

    /** Ladder: four one-pole stages with tanh feedback and input gain compensation. */
    struct LadderBlock
    {
        double sampleRate = defaultSampleRate;
        float g = 0.0f; ///< tan(pi fc / rate)
        float k = 0.0f; ///< resonance x 3.95
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        // Derived from g when it is retuned: g / (1 + g), its square and cube, 1 / (1 + g).
        float a = 0.0f, a2 = 0.0f, a3 = 0.0f, estimateScale = 1.0f;
    };

    /** Diode: the ladder's stages with asymmetric feedback and a 30 Hz low cut. */
    struct DiodeBlock
    {
        double sampleRate = defaultSampleRate;
        float g = 0.0f;
        float k = 0.0f; ///< resonance x 4.2
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float lowState = 0.0f;
        float lowCoefficient = 0.0f; ///< one-pole coefficient of 30 Hz
        float a = 0.0f, a2 = 0.0f, a3 = 0.0f, estimateScale = 1.0f;
    };

    /** State: four one-pole stages fed back from the last stage's state. */
    struct StateBlock
    {
        double sampleRate = defaultSampleRate;
        float g = 0.0f;
        float k = 0.0f; ///< resonance x 0.95
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float a = 0.0f;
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

    /** Sets every model's rate, clears all states and any fade, and sets the
        model cross-fade length. Coefficients wait for the next `setCutoff`. */
    void reset (double sampleRate, int modelFadeLength) noexcept;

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
    float processModel (int modelIndex, float x) noexcept;

private:
    float processLadder (float x) noexcept;
    float processDiode (float x) noexcept;
    float processState (float x) noexcept;
    float processPhase (float x) noexcept;

    void refreshModel (int modelIndex) noexcept;
    float tangentAt (double sampleRate) noexcept;

    static constexpr std::uint8_t allModelsStale = 0x0f;

    float requestedCutoff = std::numeric_limits<float>::quiet_NaN(); // last fc given to setCutoff, NaN after reset
    std::uint8_t staleModels = 0;         // bit m: model m lags behind the last retune
    double tangentRate = 0.0;             // the one tangent shared by ladder, diode and state
    float tangentCutoff = 0.0f;
    float tangentValue = 0.0f;
};
