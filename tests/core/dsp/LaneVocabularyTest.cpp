// The lane-wise vocabulary (FloatQuad.h, StereoPair.h): every operation of a FloatQuad and of a
// StereoPair must give on each lane the bits its float form gives, over the values where the
// forms could part (signed zeros, denormals, infinities, NaN), so that a kernel written once over
// the value type plays the same samples for one channel, for both and four at a time.
#include "core/dsp/FloatQuad.h"
#include "core/dsp/SameBits.h"
#include "core/dsp/StereoPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace orvanth::dsp;

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
const float denormal = std::numeric_limits<float>::denorm_min() * 3.0f;
const float tiny = std::numeric_limits<float>::min();
const float huge = std::numeric_limits<float>::max();

const std::vector<float> specials { 0.0f, -0.0f, denormal, -denormal, tiny, -tiny, 0.05f, -3.9f, 4.0f, 4.5f,
                                    huge, -huge, infinity, -infinity, notANumber, -notANumber };

std::string describe (float x)
{
    return std::to_string (x) + (std::signbit (x) ? " (sign set)" : "");
}

/** One operation in its three forms; b and c take the place of the lower and upper bound in
    clampOf and of the operands in choose. */
template <typename V>
using Ternary = V (*) (V a, V b, V c);

struct Operation
{
    const char* name;
    Ternary<float> scalar;
    Ternary<StereoPair> pair;
#if ORVANTH_HAS_FLOAT_QUAD
    Ternary<FloatQuad> quad;
#endif
};

#if ORVANTH_HAS_FLOAT_QUAD
 #define ORVANTH_EVERY_FORM(expression) \
     [] (float a, float b, float c) -> float { return expression; }, \
     [] (StereoPair a, StereoPair b, StereoPair c) -> StereoPair { return expression; }, \
     [] (FloatQuad a, FloatQuad b, FloatQuad c) -> FloatQuad { return expression; }
#else
 #define ORVANTH_EVERY_FORM(expression) \
     [] (float a, float b, float c) -> float { return expression; }, \
     [] (StereoPair a, StereoPair b, StereoPair c) -> StereoPair { return expression; }
#endif

// (void) c where an operation takes two operands: every form takes three.
const Operation operations[] {
    { "a + b", ORVANTH_EVERY_FORM (((void) c, a + b)) },
    { "a - b", ORVANTH_EVERY_FORM (((void) c, a - b)) },
    { "a * b", ORVANTH_EVERY_FORM (((void) c, a * b)) },
    { "a / b", ORVANTH_EVERY_FORM (((void) c, a / b)) },
    { "minOf (a, b)", ORVANTH_EVERY_FORM (((void) c, minOf (a, b))) },
    { "maxOf (a, b)", ORVANTH_EVERY_FORM (((void) c, maxOf (a, b))) },
    { "clampOf (a, b, c)", ORVANTH_EVERY_FORM (clampOf (a, b, c)) },
    { "magnitudeOf (a)", ORVANTH_EVERY_FORM (((void) b, (void) c, magnitudeOf (a))) },
    { "copySignOf (a, b)", ORVANTH_EVERY_FORM (((void) c, copySignOf (a, b))) },
    { "choose (isBelow (a, b), b, c)", ORVANTH_EVERY_FORM (choose (isBelow (a, b), b, c)) },
    { "choose (isAtLeast (a, b), b, c)", ORVANTH_EVERY_FORM (choose (isAtLeast (a, b), b, c)) },
};

#undef ORVANTH_EVERY_FORM
} // namespace

TEST (LaneVocabulary, EachLaneGetsThePlainFloatResultToTheBit)
{
    const size_t n = specials.size();
    for (const auto& op : operations)
    {
        SCOPED_TRACE (op.name);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                for (size_t k = 0; k < n; ++k)
                {
                    // Each lane its own operands: the left the triple, the right (and the quad's
                    // further lanes) the triple turned round, so no lane can borrow another's.
                    const float a[4] = { specials[i], specials[k], specials[j], specials[(i + j) % n] };
                    const float b[4] = { specials[j], specials[j], specials[k], specials[(j + k) % n] };
                    const float c[4] = { specials[k], specials[i], specials[i], specials[(k + i) % n] };

                    const StereoPair pair = op.pair (StereoPair::of (a[0], a[1]), StereoPair::of (b[0], b[1]),
                                                     StereoPair::of (c[0], c[1]));
                    const float pairLanes[2] = { pair.left(), pair.right() };
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        const float expected = op.scalar (a[lane], b[lane], c[lane]);
                        ASSERT_TRUE (sameBits (pairLanes[lane], expected))
                            << "pair lane " << lane << " of " << describe (a[lane]) << ", " << describe (b[lane]) << ", "
                            << describe (c[lane]) << ": " << describe (pairLanes[lane]) << " against " << describe (expected);
                    }

#if ORVANTH_HAS_FLOAT_QUAD
                    float quadLanes[4];
                    op.quad (FloatQuad::load (a), FloatQuad::load (b), FloatQuad::load (c)).store (quadLanes);
                    for (int lane = 0; lane < 4; ++lane)
                    {
                        const float expected = op.scalar (a[lane], b[lane], c[lane]);
                        ASSERT_TRUE (sameBits (quadLanes[lane], expected))
                            << "quad lane " << lane << " of " << describe (a[lane]) << ", " << describe (b[lane]) << ", "
                            << describe (c[lane]) << ": " << describe (quadLanes[lane]) << " against " << describe (expected);
                    }
#endif
                }
    }
}

TEST (LaneVocabulary, ClampGivesTheLowerBoundForANaNInEveryForm)
{
    // One rule for every clamp: a state clamped to its limits never holds a NaN.
    EXPECT_TRUE (sameBits (clampOf (notANumber, -4.0f, 4.0f), -4.0f));

    const StereoPair pair = clampOf (StereoPair::of (notANumber, 5.0f), StereoPair (-4.0f), StereoPair (4.0f));
    EXPECT_TRUE (sameBits (pair.left(), -4.0f));
    EXPECT_TRUE (sameBits (pair.right(), 4.0f));

#if ORVANTH_HAS_FLOAT_QUAD
    float lanes[4];
    const float x[4] = { notANumber, -notANumber, -5.0f, 0.5f };
    clampOf (FloatQuad::load (x), FloatQuad (-4.0f), FloatQuad (4.0f)).store (lanes);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_TRUE (sameBits (lanes[lane], clampOf (x[lane], -4.0f, 4.0f))) << "lane " << lane;
    EXPECT_TRUE (sameBits (lanes[0], -4.0f));
#endif
}

TEST (LaneVocabulary, WholePairTestsLookAtBothChannelsOnly)
{
    for (float l : specials)
        for (float r : specials)
        {
            const auto x = StereoPair::of (l, r);
            EXPECT_EQ (x.bothWithin (4.0f), std::abs (l) <= 4.0f && std::abs (r) <= 4.0f) << l << " " << r;
            EXPECT_EQ (x.bothFinite(), std::isfinite (l) && std::isfinite (r)) << l << " " << r;
            const float twiceL = 2.0f * l, twiceR = 2.0f * r;
            EXPECT_EQ (StereoPair::bothWithin (x, 4.0f, x * StereoPair (2.0f), 3.0f),
                       std::abs (l) <= 4.0f && std::abs (r) <= 4.0f && std::abs (twiceL) <= 3.0f && std::abs (twiceR) <= 3.0f)
                << l << " " << r;
            EXPECT_EQ (allOf (isBelow (x, StereoPair (1.0f))), l < 1.0f && r < 1.0f) << l << " " << r;
        }
}
