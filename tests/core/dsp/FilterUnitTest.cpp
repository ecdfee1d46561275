#include "core/dsp/FilterUnit.h"
#include "support/FrequencyResponse.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace orvanth::dsp;

namespace
{
constexpr double oversampledRate = 96000.0;

const char* const modelNames[] = { "ladder", "diode", "state", "phase" };

/** A unit prepared as the engine prepares it (5 ms model fade) and tuned. */
FilterUnit makeFilter (int model, float cutoff, float resonance, double rate = oversampledRate)
{
    FilterUnit f;
    f.reset (rate, (int) std::lround (rate * 0.005));
    f.setModelWithoutFade (model);
    f.setResonance (resonance);
    f.setCutoff (cutoff);
    return f;
}

/** A sweepable process that owns its own copy of a configured unit. */
measure::SampleProcess throughCopy (const FilterUnit& f)
{
    auto unit = std::make_shared<FilterUnit> (f);
    return [unit] (float x) { return unit->process (x); };
}

double gainDb (const FilterUnit& f, double hz, double rate = oversampledRate, float amplitude = 0.05f)
{
    return measure::sineGainDb (throughCopy (f), rate, hz, amplitude);
}

std::vector<float> noise (int numSamples, float amplitude, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) numSamples);
    for (auto& s : v)
        s = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return v;
}

std::vector<float> render (FilterUnit& f, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (float x : input)
        out.push_back (f.process (x));
    return out;
}

float runConstant (FilterUnit& f, float value, int numSamples)
{
    float y = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        y = f.process (value);
    return y;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Magnitude responses, measured with stepped sines at the oversampled rate.

TEST (FilterUnitResponse, LadderAtZeroResonanceIsTwelveDbDownAtCutoffAndTwentyEightAnOctaveAbove)
{
    const auto ladder = makeFilter (FilterUnit::ladderModel, 1000.0f, 0.0f);
    EXPECT_NEAR (gainDb (ladder, 50.0), 0.0, 0.2);
    EXPECT_NEAR (gainDb (ladder, 1000.0), -12.0, 0.5);
    EXPECT_NEAR (gainDb (ladder, 2000.0), -28.0, 0.7);
}

TEST (FilterUnitResponse, DcGainAtZeroResonance)
{
    struct Case { int model; double rate; float expected; };
    const Case cases[] = {
        { FilterUnit::ladderModel, oversampledRate, 1.0f },
        { FilterUnit::diodeModel, oversampledRate, 0.95f * 0.4f },
        { FilterUnit::diodeModel, 44100.0, 0.95f * 0.4f },
        { FilterUnit::stateModel, oversampledRate, 0.85f },
        { FilterUnit::phaseModel, oversampledRate, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (modelNames[c.model]) + " at " + juce::String (c.rate));
        auto f = makeFilter (c.model, 1000.0f, 0.0f, c.rate);
        EXPECT_NEAR (runConstant (f, 0.25f, (int) c.rate) / 0.25f, c.expected, 1.0e-3f);
    }
}

TEST (FilterUnitResponse, ResonanceRaisesGainAtCutoff)
{
    // Gain at the cutoff over the passband (three octaves below), at resonance 0 and 1.
    // The ladder and diode stand a clear peak above the passband; the state model's
    // gentler feedback lifts the cutoff region by several dB.
    struct Case { int model; double minimumRise; double minimumPeak; };
    const Case cases[] = {
        { FilterUnit::ladderModel, 20.0, 12.0 },
        { FilterUnit::diodeModel, 20.0, 12.0 },
        { FilterUnit::stateModel, 6.0, -6.0 },
    };

    for (float cutoff : { 500.0f, 4000.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (modelNames[c.model]) + " at " + juce::String (cutoff) + " Hz");
            auto relative = [&] (float q)
            {
                const auto f = makeFilter (c.model, cutoff, q);
                return gainDb (f, cutoff) - gainDb (f, cutoff / 8.0);
            };
            const double flat = relative (0.0f), resonant = relative (1.0f);
            EXPECT_GT (resonant - flat, c.minimumRise);
            EXPECT_GT (resonant, c.minimumPeak);
        }
}

TEST (FilterUnitResponse, PhaseNotchesFollowCutoffAndStereoOffset)
{
    // The middle notch of the six allpasses sits at the cutoff; a stereo offset moves
    // the whole spread by that many octaves.
    struct Case { float cutoff; float stereoOffset; double notchHz; };
    const Case cases[] = {
        { 250.0f, 0.0f, 250.0 },
        { 1000.0f, 0.0f, 1000.0 },
        { 4000.0f, 0.0f, 4000.0 },
        { 1000.0f, -1.0f, 500.0 },
        { 1000.0f, 1.0f, 2000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cutoff) + " Hz, offset " + juce::String (c.stereoOffset));
        auto f = makeFilter (FilterUnit::phaseModel, c.cutoff, 0.0f);
        f.setStereoOffset (c.stereoOffset);
        EXPECT_LT (gainDb (f, c.notchHz), -30.0);
        EXPECT_GT (gainDb (f, c.notchHz * 1.5), -6.0);
        EXPECT_GT (gainDb (f, c.notchHz / 1.5), -6.0);
    }
}

TEST (FilterUnitResponse, OutOfRangeModelAndDryPhaseSettingsPassInputUnchanged)
{
    const auto input = noise (4096, 0.8f);

    auto expectUnchanged = [&] (FilterUnit f, const char* what)
    {
        SCOPED_TRACE (what);
        const auto out = render (f, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (out[i], input[i]) << "sample " << i;
    };

    expectUnchanged (makeFilter (4, 1000.0f, 1.0f), "model 4");
    expectUnchanged (makeFilter (-1, 1000.0f, 1.0f), "model -1");

    auto noMix = makeFilter (FilterUnit::phaseModel, 1000.0f, 1.0f);
    noMix.phase.mix = 0.0f;
    expectUnchanged (noMix, "phase, mix 0");

    auto noNotch = makeFilter (FilterUnit::phaseModel, 1000.0f, 1.0f);
    noNotch.phase.notch = 0.0f;
    expectUnchanged (noNotch, "phase, notch 0");
}

// ---------------------------------------------------------------------------------------------
// Tuning.

TEST (FilterUnitTuning, CutoffIsLimitedToTwentyHzAndFortyFivePercentOfTheRate)
{
    // At 44.1 kHz inside (a 22.05 kHz host) the top is 19845 Hz. A cutoff that is not
    // a number is taken as the lowest, so the filter stays finite.
    const double rate = 44100.0;
    const auto input = noise (2048, 0.5f);
    struct Case { float requested; float equivalent; };
    const Case cases[] = {
        { 30000.0f, 19845.0f },
        { 1.0e9f, 19845.0f },
        { 5.0f, 20.0f },
        { -100.0f, 20.0f },
        { std::numeric_limits<float>::quiet_NaN(), 20.0f },
    };

    for (int model = 0; model < FilterUnit::numModels; ++model)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (modelNames[model]) + " asked for " + juce::String (c.requested));
            auto asked = makeFilter (model, c.requested, 0.5f, rate);
            auto limit = makeFilter (model, c.equivalent, 0.5f, rate);
            EXPECT_EQ (render (asked, input), render (limit, input));
        }

    auto justBelow = makeFilter (FilterUnit::ladderModel, 19000.0f, 0.5f, rate);
    auto limited = makeFilter (FilterUnit::ladderModel, 30000.0f, 0.5f, rate);
    EXPECT_NE (render (justBelow, input), render (limited, input));
}

TEST (FilterUnitTuning, ModelsRetunedWhileUnselectedSoundAsIfTunedAllAlong)
{
    // Settings change while a model is not selected; once selected it must sound
    // exactly like a unit set up directly with those settings.
    const auto input = noise (4096, 0.5f);

    for (int model = 0; model < FilterUnit::numModels; ++model)
    {
        SCOPED_TRACE (modelNames[model]);
        auto f = makeFilter ((model + 1) % FilterUnit::numModels, 300.0f, 0.2f);
        render (f, input);
        f.setCutoff (3000.0f);
        f.setStereoOffset (0.5f);
        f.setResonance (0.7f);
        render (f, input);
        f.setModelWithoutFade (model);
        f.clearState();

        auto fresh = makeFilter (model, 3000.0f, 0.7f);
        fresh.setStereoOffset (0.5f);
        EXPECT_EQ (render (f, input), render (fresh, input));
    }
}

TEST (FilterUnitTuning, TakingAnotherUnitsTuningNeverChangesWhatAUnitPlays)
{
    // A unit tuned right after another takes its tangent and allpass spread; whatever the other
    // was tuned to, the unit must play exactly what it plays when it works everything out alone.
    struct Other
    {
        const char* name;
        float cutoff, stereoOffset;
        double rate;
    };
    const Other others[] = { { "the same tuning", 2000.0f, 0.3f, oversampledRate },
                             { "the other stereo side", 2000.0f, -0.3f, oversampledRate },
                             { "another cutoff", 700.0f, 0.3f, oversampledRate },
                             { "another rate", 2000.0f, 0.3f, 2.0 * oversampledRate } };
    const auto input = noise (2048, 0.5f);

    for (int model = 0; model < FilterUnit::numModels; ++model)
        for (const auto& o : others)
        {
            SCOPED_TRACE (std::string (modelNames[model]) + ", " + o.name);
            auto other = makeFilter (model, o.cutoff, 0.6f, o.rate);
            other.setStereoOffset (o.stereoOffset);

            auto alone = makeFilter (model, 500.0f, 0.6f);
            auto taking = alone;
            alone.setStereoOffset (0.3f);
            taking.setStereoOffset (0.3f);
            alone.setCutoff (2000.0f);
            taking.takeTuningOf (other);
            taking.setCutoff (2000.0f);
            EXPECT_EQ (render (taking, input), render (alone, input));
        }
}

TEST (FilterUnitTuning, TuningLikeAnotherUnitPlaysAsTuningAlone)
{
    // setCutoffLike takes another unit's coefficients when that unit was just tuned to the same
    // cutoff at the same rates. Whatever that unit runs (another model, a fade, the other stereo
    // side, a stale allpass spread), this unit must play exactly what setCutoff gives it.
    struct Other
    {
        const char* name;
        float cutoff, stereoOffset;
        double rate;
        int modelShift;     ///< the other unit's model, relative to this one's
        bool fading;        ///< the other unit fades in its model from this one's
    };
    const Other others[] = { { "the same tuning", 2000.0f, 0.3f, oversampledRate, 0, false },
                             { "the other stereo side", 2000.0f, -0.3f, oversampledRate, 0, false },
                             { "another model", 2000.0f, 0.3f, oversampledRate, 1, false },
                             { "a model fade", 2000.0f, 0.3f, oversampledRate, 3, true },
                             { "another cutoff", 700.0f, 0.3f, oversampledRate, 0, false },
                             { "another rate", 2000.0f, 0.3f, 2.0 * oversampledRate, 0, false } };
    const auto input = noise (2048, 0.5f);

    for (int model = 0; model < FilterUnit::numModels; ++model)
        for (bool selfFading : { false, true })
            for (const auto& o : others)
            {
                SCOPED_TRACE (std::string (modelNames[model]) + (selfFading ? ", fading in, " : ", ") + o.name);
                const int otherModel = (model + o.modelShift) % FilterUnit::numModels;
                auto other = makeFilter (o.fading ? model : otherModel, 500.0f, 0.6f, o.rate);
                other.setStereoOffset (o.stereoOffset);
                if (o.fading)
                    other.changeModel (otherModel);
                other.setCutoff (o.cutoff);

                auto alone = makeFilter (selfFading ? (model + 2) % FilterUnit::numModels : model, 500.0f, 0.6f);
                alone.setStereoOffset (0.3f);
                render (alone, input);
                if (selfFading)
                    alone.changeModel (model);
                auto like = alone;
                alone.setCutoff (2000.0f);
                like.setCutoffLike (other, 2000.0f);
                EXPECT_EQ (render (like, input), render (alone, input));

                // Tuned again later on its own, it still plays as the unit that never took a tuning.
                alone.setCutoff (900.0f);
                like.setCutoff (900.0f);
                alone.changeModel ((model + 1) % FilterUnit::numModels);
                like.changeModel ((model + 1) % FilterUnit::numModels);
                EXPECT_EQ (render (like, input), render (alone, input));
            }
}

// ---------------------------------------------------------------------------------------------
// Model cross-fades.

TEST (FilterUnitModelFade, EqualPowerCurveOverTheFadeLength)
{
    // Ladder and phase both pass DC at unity once settled, so the fade between them
    // shows its gain curve directly: cos + sin, 1 at both ends and sqrt 2 half way.
    auto f = makeFilter (FilterUnit::phaseModel, 1000.0f, 0.0f);
    const float level = 0.5f;
    runConstant (f, level, 48000);
    f.setModelWithoutFade (FilterUnit::ladderModel);
    runConstant (f, level, 48000);

    const int length = f.fadeLength;
    ASSERT_EQ (length, 480); // 5 ms at 96 kHz

    f.changeModel (FilterUnit::phaseModel);
    std::vector<float> out;
    for (int i = 0; i < length; ++i)
        out.push_back (f.process (level));

    EXPECT_EQ (f.fadeCounter, 0);
    EXPECT_NEAR (out.front(), level, 1.0e-5f);
    EXPECT_NEAR (out[(size_t) length / 2], level * std::sqrt (2.0f), 1.0e-4f);

    const auto top = std::max_element (out.begin(), out.end());
    EXPECT_NEAR (*top, level * std::sqrt (2.0f), 1.0e-4f);
    EXPECT_NEAR ((double) std::distance (out.begin(), top), length / 2.0, 2.0);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GE (out[i], level - 1.0e-5f) << "sample " << i;

    // After the fade the new model alone sounds, and the old one stands still.
    const auto ladderBefore = f.ladder;
    EXPECT_NEAR (runConstant (f, level, 100), level, 1.0e-5f);
    EXPECT_EQ (f.ladder.s1, ladderBefore.s1);
    EXPECT_EQ (f.ladder.s4, ladderBefore.s4);
}

TEST (FilterUnitModelFade, ChangeDuringFadeRestartsFromTheModelInEffect)
{
    // With every model settled on DC each one's level is known: a second change
    // half way through a fade starts over from the model then selected.
    auto f = makeFilter (FilterUnit::ladderModel, 1000.0f, 0.0f);
    const float level = 0.5f;
    for (int model : { 3, 2, 1, 0 })
    {
        f.setModelWithoutFade (model);
        runConstant (f, level, 96000);
    }

    f.changeModel (FilterUnit::stateModel);
    runConstant (f, level, f.fadeLength / 2);
    f.changeModel (FilterUnit::phaseModel);

    EXPECT_EQ (f.previousModel, FilterUnit::stateModel);
    EXPECT_NEAR (f.process (level), 0.85f * level, 1.0e-5f);
    EXPECT_NEAR (runConstant (f, level, f.fadeLength), level, 1.0e-5f);
}

namespace
{
/** Largest step between neighbouring samples around a model change from `from` to
    `to`, relative to the largest step of either model alone on the same sine. */
double switchStepRatio (int from, int to, int fadeLength)
{
    constexpr float cutoff = 2000.0f, resonance = 0.5f;
    const int settle = 9600, after = 2400;

    std::vector<float> sine;
    for (int i = 0; i < settle + after; ++i)
        sine.push_back (0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * i / oversampledRate));

    auto largestStep = [] (const std::vector<float>& v, size_t start)
    {
        float step = 0.0f;
        for (size_t i = std::max<size_t> (start, 1); i < v.size(); ++i)
            step = std::max (step, std::abs (v[i] - v[i - 1]));
        return step;
    };

    auto steady = [&] (int model)
    {
        auto f = makeFilter (model, cutoff, resonance);
        return largestStep (render (f, sine), (size_t) settle / 2);
    };

    auto f = makeFilter (from, cutoff, resonance);
    f.reset (oversampledRate, fadeLength);
    f.setCutoff (cutoff);
    std::vector<float> out;
    for (int i = 0; i < settle + after; ++i)
    {
        if (i == settle)
            f.changeModel (to);
        out.push_back (f.process (sine[(size_t) i]));
    }

    return largestStep (out, (size_t) settle / 2) / std::max (steady (from), steady (to));
}
} // namespace

TEST (FilterUnitModelFade, ModelChangesDoNotClick)
{
    // Half way through an equal-power fade two outputs in phase add up to sqrt 2 of
    // either, so steps may grow by that much; a click is many times larger.
    const int fiveMilliseconds = (int) std::lround (oversampledRate * 0.005);
    for (int from = 0; from < FilterUnit::numModels; ++from)
        for (int to = 0; to < FilterUnit::numModels; ++to)
            if (from != to)
            {
                SCOPED_TRACE (juce::String (modelNames[from]) + " to " + modelNames[to]);
                EXPECT_LT (switchStepRatio (from, to, fiveMilliseconds), 1.5);
            }

    // The measure does hear a click: an instant change from ladder to phase makes one.
    EXPECT_GT (switchStepRatio (FilterUnit::ladderModel, FilterUnit::phaseModel, 1), 5.0);
}

TEST (FilterUnitModelFade, TwinsStepAsOnePairToTheBit)
{
    // A left and a right unit on the same model, fade and resonance step as one SIMD pair; through
    // every model fade, with other inputs, stereo sides and a cutoff moved on the way, the pair
    // must give each unit's own process() to the bit.
    const auto left = noise (1500, 0.7f, 11), right = noise (1500, 0.7f, 12);

    for (int from = 0; from < FilterUnit::numModels; ++from)
        for (int to = 0; to < FilterUnit::numModels; ++to)
        {
            SCOPED_TRACE (juce::String (modelNames[from]) + " to " + modelNames[to]);
            FilterUnit units[2] = { makeFilter (from, 900.0f, 0.9f), makeFilter (from, 900.0f, 0.9f) };
            units[0].setStereoOffset (-0.4f);
            units[1].setStereoOffset (0.4f);
            FilterUnit pair[2] = { units[0], units[1] };

            for (size_t i = 0; i < left.size(); ++i)
            {
                if (i == 200)
                    for (auto* set : { units, pair })
                        for (int ch = 0; ch < 2; ++ch)
                            set[ch].changeModel (to);
                if (i == 300)
                    for (auto* set : { units, pair })
                        for (int ch = 0; ch < 2; ++ch)
                            set[ch].setCutoff (2500.0f);

                ASSERT_TRUE (FilterUnit::areTwins (pair[0], pair[1]));
                const StereoPair y = FilterUnit::processTwins (pair[0], pair[1], StereoPair::of (left[i], right[i]));
                const float expected[2] = { units[0].process (left[i]), units[1].process (right[i]) };
                ASSERT_EQ (y.left(), expected[0]) << "sample " << i;
                ASSERT_EQ (y.right(), expected[1]) << "sample " << i;
            }
        }

    // Units that resonate unlike each other, or fade at different points, are no twins.
    auto a = makeFilter (FilterUnit::ladderModel, 900.0f, 0.9f), b = a;
    b.setResonance (0.5f);
    EXPECT_FALSE (FilterUnit::areTwins (a, b));
    b = a;
    b.changeModel (FilterUnit::stateModel);
    EXPECT_FALSE (FilterUnit::areTwins (a, b));
}

// ---------------------------------------------------------------------------------------------
// Robustness.

TEST (FilterUnitStability, FiniteAndBoundedAtFullResonanceForExtremeCutoffs)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
        for (int model = 0; model < FilterUnit::numModels; ++model)
            for (float cutoff : { 0.0f, 20.0f, 1000.0f, 0.45f * (float) rate, 1.0e6f })
            {
                SCOPED_TRACE (juce::String (modelNames[model]) + ", " + juce::String (cutoff) + " Hz at "
                              + juce::String (rate));
                auto f = makeFilter (model, cutoff, 1.0f, rate);
                f.setStereoOffset (model == FilterUnit::phaseModel ? 1.0f : 0.0f);

                std::vector<float> input = noise ((int) rate / 4, 2.0f);
                for (int i = 0; i < (int) rate / 4; ++i) // a loud square, then silence
                    input.push_back ((i / 400) % 2 == 0 ? 1.0f : -1.0f);
                input.resize (input.size() + (size_t) rate / 4, 0.0f);

                float peak = 0.0f;
                bool finite = true;
                for (float y : render (f, input))
                {
                    finite = finite && std::isfinite (y);
                    peak = std::max (peak, std::abs (y));
                }
                EXPECT_TRUE (finite);
                EXPECT_LT (peak, 20.0f);
            }
}

TEST (FilterUnitStability, CutoffSweptEverySampleAtFullResonanceStaysFinite)
{
    for (int model = 0; model < FilterUnit::numModels; ++model)
    {
        SCOPED_TRACE (modelNames[model]);
        auto f = makeFilter (model, 1000.0f, 1.0f);
        const auto input = noise (96000, 1.0f);
        float peak = 0.0f;
        for (size_t i = 0; i < input.size(); ++i)
        {
            if (i % 2 == 0) // the engine retunes once per host sample
                f.setCutoff (20.0f * std::pow (1000.0f, 0.5f + 0.5f * (float) std::sin ((double) i * 0.003)));
            const float y = f.process (input[i]);
            ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
            peak = std::max (peak, std::abs (y));
        }
        EXPECT_LT (peak, 20.0f);
    }
}

TEST (FilterUnitStability, ClearStateRecoversFromNonFiniteInputKeepingSettings)
{
    const auto input = noise (2048, 0.5f);

    for (int model = 0; model < FilterUnit::numModels; ++model)
        for (float poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (juce::String (modelNames[model]) + " fed " + juce::String (poison));
            auto f = makeFilter (model, 1500.0f, 0.8f);
            f.phase.mix = 0.7f;
            f.setStereoOffset (-0.5f);
            render (f, input);
            f.process (poison);
            EXPECT_FALSE (std::isfinite (f.process (0.0f)));

            f.clearState();

            auto fresh = makeFilter (model, 1500.0f, 0.8f);
            fresh.phase.mix = 0.7f;
            fresh.setStereoOffset (-0.5f);
            EXPECT_EQ (render (f, input), render (fresh, input));
        }
}
