/*
 * Converts oscillator 2's detune between cents and the hertz offset it makes at 440 Hz: +1200 ct
 * gives +440 Hz, and −220 Hz gives a ratio of 0.5, that is −1200 ct.
 */
#include "ui/cards/DetuneUnits.h"

#include <cmath>

namespace orvanth::ui::widgets::detuneunits
{
namespace
{
constexpr double centsPerOctave = 1200.0;
constexpr double lowestCents = -centsPerOctave * 40.0;
} // namespace

double centsToHertz (double cents) noexcept
{
    return (std::exp2 (cents / centsPerOctave) - 1.0) * referenceHz;
}

double hertzToCents (double hertz) noexcept
{
    const double ratio = (hertz + referenceHz) / referenceHz;
    if (! (ratio > 0.0))
        return lowestCents;
    return std::fmax (centsPerOctave * std::log2 (ratio), lowestCents);
}
} // namespace orvanth::ui::widgets::detuneunits
