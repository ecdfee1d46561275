#include "core/dsp/DriveUnit.h"
#include "core/dsp/EqualPowerFade.h"
#include "core/dsp/FastTanh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace orvanth::dsp;

namespace
{
double gainOf (double db) { return std::pow (10.0, db / 20.0); }

// Double-precision forms of the three transfer curves.
double softCurve (double a, double x) { return std::tanh (a * x) / a; }

double diodeCurve (double a, double x)
{
    const double v = 0.5 * a * x;
    double y = v;
    for (int i = 0; i < 2; ++i)
    {
        const double e = std::exp (std::clamp (y / 0.026, -30.0, 30.0));
        const double d = 0.7 / e;
        y -= ((e - d) * 0.1 + (y - v)) / ((d + e) / 0.26 + 1.0);
    }
    return 2.0 / std::max (a, 1.0) * y * 0.9;
}

double foldCurve (double a, double previous, double x)
{
    const double f = (a - 1.0) * 6.0 + 1.0;
    const double u = f * x, w = f * previous;
    return std::abs (u - w) < 0.0001 ? 0.7 * std::sin (u) : 0.7 * (std::cos (w) - std::cos (u)) / (u - w);
}

// The diode's Newton steps as plainly written, in float: the unit's shortcuts (the first step from
// y = v, the limits' constants) must give these bits for every input.
float plainDiode (float g, float x)
{
    const float v = 0.5f * g * x;
    float y = v;
    for (int step = 0; step < 2; ++step)
    {
        const float e = std::exp (std::clamp (y * 38.461536f, -30.0f, 30.0f));
        const float e2 = e * e;
        y -= ((e2 - 0.7f) * 0.1f + (y - v) * e) / ((e2 + 0.7f) * 3.8461537f + e);
    }
    return 2.0f / std::max (g, 1.0f) * 0.9f * y;
}

bool sameBits (float a, float b)
{
    return std::isnan (a) ? std::isnan (b) : std::memcmp (&a, &b, sizeof a) == 0;
}

DriveUnit makeUnit (int mode, double driveDb)
{
    DriveUnit unit;
    unit.prepare (100);
    unit.setMode (mode, false);
    unit.setGain ((float) gainOf (driveDb));
    return unit;
}
} // namespace

TEST (DriveUnit, NoDrivePassesEveryModeUnchanged)
{
    for (int mode : { 0, 1, 2, 3, -1 })
        for (float x : { -1.7f, -0.3f, 0.0f, 0.01f, 0.8f, 2.5f })
            EXPECT_EQ (makeUnit (mode, 0.0).process (x), x) << "mode " << mode << " x " << x;
}

TEST (DriveUnit, TransferCurvesAtSeveralDriveAmounts)
{
    for (double db : { 3.0, 6.0, 12.0, 24.0 })
    {
        const double a = gainOf (db);
        for (double x : { -2.0, -0.6, -0.05, 0.02, 0.3, 0.9, 1.5 })
        {
            SCOPED_TRACE (testing::Message() << db << " dB, x " << x);
            EXPECT_NEAR (makeUnit (DriveUnit::soft, db).process ((float) x), softCurve (a, x), 2.0e-6);
            EXPECT_NEAR (makeUnit (DriveUnit::diode, db).process ((float) x), diodeCurve (a, x), 2.0e-4);

            // Fold: the first call sees previous input 0 (difference quotient), a repeat the sine.
            auto fold = makeUnit (DriveUnit::fold, db);
            EXPECT_NEAR (fold.process ((float) x), foldCurve (a, 0.0, x), 1.0e-4);
            EXPECT_NEAR (fold.process ((float) x), foldCurve (a, x, x), 1.0e-4);
        }
    }
}

TEST (DriveUnit, CurveShapes)
{
    // Soft: unity slope for small signals, odd, saturating at 1 / gain.
    auto soft = makeUnit (DriveUnit::soft, 12.0);
    EXPECT_NEAR (soft.process (1.0e-4f) / 1.0e-4f, 1.0, 1.0e-3);
    EXPECT_FLOAT_EQ (soft.shape (DriveUnit::soft, 0.7f), -soft.shape (DriveUnit::soft, -0.7f));
    EXPECT_NEAR (soft.shape (DriveUnit::soft, 100.0f), 1.0 / gainOf (12.0), 1.0e-6);

    // Diode: monotonic, and asymmetric around zero (the reverse branch leaves an offset).
    auto diode = makeUnit (DriveUnit::diode, 12.0);
    float last = -1.0e9f;
    for (float x = -2.0f; x <= 2.0f; x += 0.01f)
    {
        const float y = diode.shape (DriveUnit::diode, x);
        EXPECT_GE (y, last) << x;
        last = y;
    }
    EXPECT_LT (diode.shape (DriveUnit::diode, 0.01f) + diode.shape (DriveUnit::diode, -0.01f), -0.003f);
    EXPECT_NEAR (diode.shape (DriveUnit::diode, 0.5f), -diode.shape (DriveUnit::diode, -0.5f), 1.0e-5);

    // Fold at full drive: bounded by 0.7 and folding back (not monotonic).
    auto fold = makeUnit (DriveUnit::fold, 24.0);
    int turns = 0;
    float previous = fold.process (-1.0f), slope = 0.0f;
    for (float x = -1.0f + 0.001f; x <= 1.0f; x += 0.001f)
    {
        const float y = fold.process (x);
        EXPECT_LE (std::abs (y), 0.7f + 1.0e-5f);
        const float s = y - previous;
        if (s * slope < 0.0f)
            ++turns;
        slope = s != 0.0f ? s : slope;
        previous = y;
    }
    EXPECT_GT (turns, 10);
}

TEST (DriveUnit, ModeChangeFadesWithEqualPower)
{
    constexpr int fadeLength = 8;
    DriveUnit unit;
    unit.prepare (fadeLength);
    unit.setGain ((float) gainOf (12.0));

    const float x = 0.4f;
    const float soft = unit.shape (DriveUnit::soft, x);
    unit.process (x); // previous input = x, so the fold below uses its sine form
    const float fold = unit.shape (DriveUnit::fold, x);

    unit.setMode (DriveUnit::fold, true);
    for (int i = 0; i < fadeLength; ++i)
    {
        const double angle = (double) i / fadeLength * 1.5707963;
        EXPECT_NEAR (unit.process (x), std::cos (angle) * soft + std::sin (angle) * fold, 1.0e-5) << i;
    }
    EXPECT_FALSE (unit.isFading());
    EXPECT_FLOAT_EQ (unit.process (x), fold);

    // At a note-on the mode is set without a fade.
    unit.setMode (DriveUnit::soft, false);
    EXPECT_FALSE (unit.isFading());
    EXPECT_FLOAT_EQ (unit.process (x), soft);
}

TEST (DriveUnit, FadeCurveIsEqualPower)
{
    for (int i = 0; i <= 1000; ++i)
    {
        const double t = i / 1000.0;
        const auto g = EqualPowerFade::at ((float) t);
        EXPECT_NEAR (g.fadeOut, std::cos (t * 1.5707963267948966), 2.0e-6) << t;
        EXPECT_NEAR (g.fadeIn, std::sin (t * 1.5707963267948966), 2.0e-6) << t;
    }
    EXPECT_EQ (EqualPowerFade::at (0.0f).fadeOut, 1.0f);
    EXPECT_EQ (EqualPowerFade::at (1.0f).fadeIn, 1.0f);
    EXPECT_EQ (EqualPowerFade::at (-0.5f).fadeIn, 0.0f);
}

TEST (DriveUnit, FadeStepsHoldTheGainsTheFadesWorkedOutPerStep)
{
    // Every render depends on these bits: the table must give, at each step, what the units
    // computed there before, in both readings of the progress.
    for (int length : { 1, 2, 3, 7, 441, 480, 960, 1920 })
    {
        const auto& steps = FadeSteps::forLength (length);
        ASSERT_EQ (steps.length(), length);
        EXPECT_EQ (&FadeSteps::forLength (length), &steps) << "one table per length";
        const float inverse = 1.0f / (float) length;
        for (int counter = 1; counter <= length; ++counter)
        {
            const auto quotient = EqualPowerFade::at (1.0f - (float) counter / (float) length);
            const auto reciprocal = EqualPowerFade::at (1.0f - (float) counter * inverse);
            ASSERT_EQ (steps.byQuotient (counter).fadeIn, quotient.fadeIn) << length << " " << counter;
            ASSERT_EQ (steps.byQuotient (counter).fadeOut, quotient.fadeOut) << length << " " << counter;
            ASSERT_EQ (steps.byReciprocal (counter).fadeIn, reciprocal.fadeIn) << length << " " << counter;
            ASSERT_EQ (steps.byReciprocal (counter).fadeOut, reciprocal.fadeOut) << length << " " << counter;
        }
        EXPECT_EQ (steps.byQuotient (length + 5).fadeOut, 1.0f) << "a counter past the length reads the start";
        EXPECT_EQ (steps.byReciprocal (-3).fadeIn, 1.0f) << "a counter below zero reads the end";
    }
}

TEST (DriveUnit, FastTanhMatchesTanh)
{
    for (double v = -12.0; v <= 12.0; v += 0.0007)
        ASSERT_NEAR (fastTanh ((float) v), std::tanh ((double) (float) v), 3.0e-7) << v;

    for (double v = 1.0e-9; v < 0.2; v *= 1.01) // tiny signals keep their relative precision
        ASSERT_NEAR (fastTanh ((float) v) / std::tanh ((double) (float) v), 1.0, 1.0e-6) << v;

    EXPECT_EQ (fastTanh (1.0e6f), 1.0f);
    EXPECT_EQ (fastTanh (-1.0e6f), -1.0f);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}

TEST (DriveUnit, FastTanhPairGivesEachChannelsFastTanhBitForBit)
{
    // Floats spread over every exponent and both signs, the series limit's and the saturation's
    // neighbours, zeros, infinities and a NaN; each paired with its neighbour in the list, so
    // pairs mix the series and the exponential, and with itself.
    std::vector<float> values;
    for (std::uint64_t bits = 0; bits < (1ull << 32); bits += 65537)
    {
        const auto b = (std::uint32_t) bits;
        float v;
        std::memcpy (&v, &b, sizeof v);
        values.push_back (v);
    }
    for (float v : { 0.05f, 10.0f, 0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        for (float s : { 1.0f, -1.0f })
            for (float w : { std::nextafter (v, 0.0f), v, std::nextafter (v, 1.0e9f) })
                values.push_back (s * w);

    auto bitsEqual = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (size_t i = 0; i < values.size(); ++i)
        for (float other : { values[i], values[(i + 1) % values.size()] })
        {
            const StereoPair y = fastTanh (StereoPair::of (values[i], other));
            ASSERT_TRUE (bitsEqual (y.left(), fastTanh (values[i]))) << values[i];
            ASSERT_TRUE (bitsEqual (y.right(), fastTanh (other))) << other;
        }
}

TEST (DriveUnit, TransferCurveIsWhatTheUnitPlaysForASteadyInput)
{
    // The one definition of the curves that pictures of the stage draw: a unit fed the same
    // input twice (so the fold's quotient has become its sine) gives the same bits.
    for (int mode : { 0, 1, 2, 3 })
        for (float db : { 0.0f, 0.5f, 6.0f, 12.0f, 24.0f, 30.0f })
        {
            const float gain = DriveUnit::gainForDecibels (db);
            EXPECT_NEAR (gain, std::pow (10.0, std::min (db, 24.0f) / 20.0), 1.0e-5 * gain) << db;

            DriveUnit unit;
            unit.prepare (1);
            unit.setMode (mode, false);
            unit.setGain (gain);

            for (float x : { -1.5f, -1.0f, -0.4f, -0.003f, 0.0f, 0.07f, 0.5f, 1.0f })
            {
                unit.process (x);
                EXPECT_EQ (DriveUnit::transferCurve (mode, gain, x), unit.process (x))
                    << "mode " << mode << " " << db << " dB x " << x;
            }
        }

    EXPECT_EQ (DriveUnit::gainForDecibels (-6.0f), 1.0f);
    EXPECT_NEAR (DriveUnit::transferCurve (DriveUnit::soft, 4.0f, 100.0f), 0.25, 1.0e-6) << "saturates at 1 / gain";
}

TEST (DriveUnit, DiodeGivesThePlainNewtonStepsBitForBit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-38f, 3.0e38f, -3.0e38f, infinity, -infinity,
                                std::numeric_limits<float>::quiet_NaN() };
    for (float x = -3.0f; x <= 3.0f; x += 0.00037f)
        inputs.push_back (x);

    // At a gain of 2 the scaled input v is x itself: every float where either step's exponent
    // meets its limit of +-30 (|v| from 0.77 to 0.81) is checked.
    for (float sign : { -1.0f, 1.0f })
        for (float x = sign * 0.77f; std::abs (x) <= 0.81f; x = std::nextafter (x, sign))
            inputs.push_back (x);

    for (float g : { 2.0f, DriveUnit::gainForDecibels (0.5f), DriveUnit::gainForDecibels (12.0f), DriveUnit::gainForDecibels (24.0f) })
    {
        DriveUnit unit;
        unit.setMode (DriveUnit::diode, false);
        unit.setGain (g);
        for (float x : inputs)
        {
            const float plain = plainDiode (g, x);
            ASSERT_TRUE (sameBits (unit.shape (DriveUnit::diode, x), plain)) << "gain " << g << ", x " << x;
            ASSERT_TRUE (sameBits (DriveUnit::transferCurve (DriveUnit::diode, g, x), plain)) << "gain " << g << ", x " << x;
        }
    }
}

TEST (DriveUnit, ModeFadeMixesTheTwoSteadyCurvesBitForBit)
{
    // Twin units that stay in the old and in the new mode, fed the same samples, give the two
    // curves (the fold's with its running state); the fading unit mixes them with the fade's gains.
    constexpr int fadeLength = 6;
    const auto& steps = FadeSteps::forLength (fadeLength);
    const float g = DriveUnit::gainForDecibels (12.0f);
    const float inputs[] { 0.3f, -0.9f, 0.05f, 1.7f, -0.2f, 0.6f, 0.61f, -2.5f, 0.0f, 0.4f };

    for (int from : { 0, 1, 2, 3 })
        for (int to : { 0, 1, 2, 3 })
        {
            if (from == to)
                continue;

            DriveUnit fading, old, next;
            for (auto* unit : { &fading, &old, &next })
            {
                unit->prepare (fadeLength);
                unit->setGain (g);
            }
            fading.setMode (from, false);
            old.setMode (from, false);
            next.setMode (to, false);

            for (int i = 0; i < (int) std::size (inputs); ++i)
            {
                if (i == 2)
                    fading.setMode (to, true);

                const float x = inputs[i];
                const float a = old.process (x), b = next.process (x);
                const int counter = fading.getFadeCounter();
                const float expected = counter > 0 ? steps.byReciprocal (counter).fadeOut * a + steps.byReciprocal (counter).fadeIn * b
                                                   : (i < 2 ? a : b);
                ASSERT_TRUE (sameBits (fading.process (x), expected)) << from << " -> " << to << ", step " << i;
            }
            EXPECT_FALSE (fading.isFading());
        }
}

TEST (DriveUnit, PairStepGivesEachChannelsOwnStepBitForBit)
{
    // processPair must give both units' process() to the bit, whether the two fade as twins (one
    // dispatch for both) or not: other gains, one channel undriven, one channel's fade a step behind.
    struct Case
    {
        const char* name;
        float leftDb, rightDb;
        int rightDelay;
    };
    const Case cases[] {
        { "twins", 12.0f, 12.0f, 0 },
        { "twins, other gains", 18.0f, 3.0f, 0 },
        { "twins, undriven", 0.0f, 0.0f, 0 },
        { "one channel undriven", 12.0f, 0.0f, 0 },
        { "right fade a step behind", 12.0f, 12.0f, 1 },
    };
    constexpr int fadeLength = 5;
    // Both channels differ; the large values take the diode past its exponent limits.
    const float inputs[][2] { { 0.3f, -0.2f }, { -0.9f, 0.8f }, { 0.05f, 0.05f }, { 1.7f, -40.0f }, { 60.0f, 0.6f },
                              { 0.61f, 0.6100001f }, { -2.5f, 2.5f }, { 0.0f, -0.0f }, { 0.4f, 0.1f }, { -0.7f, 0.2f },
                              { 0.2f, 0.3f }, { 0.1f, -0.1f } };

    for (const auto& c : cases)
        for (int from : { 0, 1, 2, 3 })
            for (int to : { 0, 1, 2, 3 })
            {
                if (from == to)
                    continue;

                DriveUnit pair[2], single[2];
                for (int ch = 0; ch < 2; ++ch)
                    for (auto* unit : { &pair[ch], &single[ch] })
                    {
                        unit->prepare (fadeLength);
                        unit->setGain (DriveUnit::gainForDecibels (ch == 0 ? c.leftDb : c.rightDb));
                        unit->setMode (from, false);
                    }

                // The fade starts at step 2 and restarts towards a third mode at step 4.
                const int third = (to + 1) % 4 == from ? (to + 2) % 4 : (to + 1) % 4;
                for (int i = 0; i < (int) std::size (inputs); ++i)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const int at = i - (ch == 1 ? c.rightDelay : 0);
                        if (at == 2 || at == 4)
                        {
                            pair[ch].setMode (at == 2 ? to : third, true);
                            single[ch].setMode (at == 2 ? to : third, true);
                        }
                    }

                    const StereoPair y = DriveUnit::processPair (pair[0], pair[1], StereoPair::of (inputs[i][0], inputs[i][1]));
                    const float expectedLeft = single[0].process (inputs[i][0]);
                    const float expectedRight = single[1].process (inputs[i][1]);
                    ASSERT_TRUE (sameBits (y.left(), expectedLeft)) << c.name << ", " << from << " -> " << to << ", step " << i;
                    ASSERT_TRUE (sameBits (y.right(), expectedRight)) << c.name << ", " << from << " -> " << to << ", step " << i;
                }
                EXPECT_FALSE (pair[0].isFading() || pair[1].isFading()) << c.name;
            }
}
