/*
 * Builds the quarter-sine table behind EqualPowerFade and the per-length gain tables of FadeSteps.
 * The sine table is filled once during static initialisation. Each FadeSteps table is built on the
 * first request for its length, then kept for the life of the process in a map guarded by a mutex,
 * so the references handed out stay valid.
 */
#include "core/dsp/EqualPowerFade.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace orvanth::dsp
{
namespace
{
std::array<float, EqualPowerFade::tableSegments + 2> makeQuarterSine()
{
    std::array<float, EqualPowerFade::tableSegments + 2> table {};
    // Entry tableSegments is sin(pi/2), and the extra guard entry is what quarterSineAt reads at t
    // = 1, where its fraction is 0.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float) std::sin (1.5707963267948966 * (double) i / EqualPowerFade::tableSegments);
    return table;
}
} // namespace

const std::array<float, EqualPowerFade::tableSegments + 2> EqualPowerFade::quarterSine = makeQuarterSine();

FadeSteps::FadeSteps (int length)
    : steps (length < 1 ? 1 : length),
      quotient ((std::size_t) steps + 1),
      reciprocal ((std::size_t) steps + 1)
{
    const float inverse = 1.0f / (float) steps;
    // counter runs 0..steps inclusive so that index() can clamp to either end; counter 0 is
    // progress 1, all in. The two arrays reach the same progress by division and by the
    // reciprocal.
    for (int counter = 0; counter <= steps; ++counter)
    {
        quotient[(std::size_t) counter] = EqualPowerFade::at (1.0f - (float) counter / (float) steps);
        reciprocal[(std::size_t) counter] = EqualPowerFade::at (1.0f - (float) counter * inverse);
    }
}

const FadeSteps& FadeSteps::forLength (int length)
{
    // Lengths of 1 and below share this table without taking the lock.
    static const FadeSteps single (1);
    if (length <= 1)
        return single;

    static std::mutex lock;
    static std::map<int, std::unique_ptr<const FadeSteps>> tables;
    const std::scoped_lock guard (lock);
    // operator[] inserts an empty entry on the first request, which is filled just below; the map
    // owns the table, so the reference outlives the lock.
    auto& table = tables[length];
    if (table == nullptr)
        table = std::make_unique<const FadeSteps> (length);
    return *table;
}
} // namespace orvanth::dsp
