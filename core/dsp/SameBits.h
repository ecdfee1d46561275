#pragma once

#include <cstring>

namespace orvanth::dsp
{
/** True when both floats hold the same bits (unlike ==, which takes -0 for 0 and no NaN for
    itself): the test for a cached value whose input has not moved. */
inline bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace orvanth::dsp
