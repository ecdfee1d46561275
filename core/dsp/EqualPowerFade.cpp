#include "core/dsp/EqualPowerFade.h"

#include <cmath>

namespace
{
std::array<float, EqualPowerFade::tableSegments + 2> makeQuarterSine()
{
    std::array<float, EqualPowerFade::tableSegments + 2> table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = (float) std::sin (1.5707963267948966 * (double) i / EqualPowerFade::tableSegments);
    return table;
}
} // namespace

const std::array<float, EqualPowerFade::tableSegments + 2> EqualPowerFade::quarterSine = makeQuarterSine();
