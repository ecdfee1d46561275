// Control lanes: a still lane reads its one value at every sample, however often and however far
// it is spread, and a lane derived stretch by stretch equals the lane derived in one go.
#include "core/dsp/ControlLane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace orvanth::dsp;

TEST (ControlLane, AStillLaneHeldOverChunksReadsItsValueAsFarAsTheLongestChunk)
{
    std::vector<float> storage (512, -7.0f);   // what an earlier, moving chunk left behind
    ControlLane lane { storage.data(), false, false };
    lane.hold (0.25f);
    for (int chunk : { 64, 16, 512, 300 })
    {
        const float* v = lane.spread (chunk);
        for (int i = 0; i < chunk; ++i)
            ASSERT_EQ (v[i], 0.25f) << "chunk " << chunk << " sample " << i;
    }

    lane.hold (-1.0f);
    const float* v = lane.spread (512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (v[i], -1.0f) << "sample " << i;
}

TEST (ControlLane, DerivedStretchByStretchEqualsDerivedInOneGo)
{
    constexpr int n = 96;
    std::vector<float> aValues (n), bValues (n), whole (n), pieces (n);
    for (int i = 0; i < n; ++i)
        aValues[(size_t) i] = 0.01f * (float) i - 0.3f;
    bValues[0] = 0.7f;
    auto fn = [] (float a, float b) { return a * b + 0.5f; };

    for (bool aMoves : { false, true })
    {
        ControlLane a { aValues.data(), aMoves, false };
        ControlLane b { bValues.data(), false, false };
        b.hold (0.7f);
        ControlLane outWhole { whole.data(), false, false }, outPieces { pieces.data(), false, false };
        deriveLane (outWhole, n, fn, a, b);
        for (int from = 0; from < n;)
        {
            const int to = std::min (n, from + (from % 3) + 1);   // stretches of 1, 2 and 3 samples
            deriveLaneSpan (outPieces, from, to, n, fn, a, b);
            from = to;
        }
        ASSERT_EQ (outWhole.moving, outPieces.moving);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (outWhole.at (i), outPieces.at (i)) << "sample " << i << (aMoves ? " (moving)" : " (still)");
    }
}
