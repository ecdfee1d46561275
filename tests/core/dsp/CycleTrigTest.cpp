// The cycle sine and cosine the oscillators and the LFO run on: as close to the exact
// value as float allows, inside [-1, 1], and exact where the cycle makes them so.
#include "core/dsp/CycleTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvanth::dsp;

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tolerance = 3.0e-7;
} // namespace

TEST (CycleTrig, MatchesTheExactValueOverSeveralCycles)
{
    // An irregular step so that the points fall everywhere in the cycle, backwards as well.
    for (double t = -4.0; t <= 4.0; t += 0.0000731)
    {
        const float x = (float) t;
        const double angle = twoPi * (double) x;
        const float s = sinCycles (x), c = cosCycles (x);
        ASSERT_NEAR (s, std::sin (angle), tolerance) << x;
        ASSERT_NEAR (c, std::cos (angle), tolerance) << x;
        ASSERT_LE (std::abs (s), 1.0f) << x;
        ASSERT_LE (std::abs (c), 1.0f) << x;
    }
}

TEST (CycleTrig, TinyPhasesKeepTheirRelativePrecision)
{
    for (double t = 1.0e-12; t < 0.01; t *= 1.03)
    {
        const float x = (float) t;
        ASSERT_NEAR (sinCycles (x) / std::sin (twoPi * (double) x), 1.0, 1.0e-6) << x;
        ASSERT_NEAR (sinCycles (-x) / std::sin (-twoPi * (double) x), 1.0, 1.0e-6) << x;
    }
}

TEST (CycleTrig, ExactAtTheQuarterPointsAndForLargeOrInvalidPhases)
{
    struct Case { float t, sine, cosine; };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f },  { 0.25f, 1.0f, 0.0f },    { 0.5f, 0.0f, -1.0f },
        { 0.75f, -1.0f, 0.0f }, { 1.0f, 0.0f, 1.0f },    { -0.25f, -1.0f, 0.0f },
        { 16.0f, 0.0f, 1.0f },  { 1.0e7f, 0.0f, 1.0f },  { -3.0e9f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (sinCycles (c.t), c.sine, 1.0e-7) << c.t;
        EXPECT_NEAR (cosCycles (c.t), c.cosine, 1.0e-7) << c.t;
    }

    // Beyond the shift's range the reduction still holds: 2^22 + 0.5 is half a cycle.
    EXPECT_NEAR (cosCycles (4194304.5f), -1.0f, 1.0e-7);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (sinCycles (nan)));
    EXPECT_TRUE (std::isnan (cosCycles (nan)));
    EXPECT_TRUE (std::isnan (cosCycles (std::numeric_limits<float>::infinity())));
}
