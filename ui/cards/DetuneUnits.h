#pragma once

namespace orvanth::ui::widgets
{
/** The conversion between oscillator 2's detune in cents and in hertz that the detune bar makes
    when the user switches the unit: the hertz value is the frequency difference that the cents
    offset makes at the reference pitch A4. */
namespace detuneunits
{
/** The reference pitch of the conversion, A4 in Hz. */
constexpr double referenceHz = 440.0;

/** The frequency difference in Hz that a detune of `cents` makes at the reference. */
double centsToHertz (double cents) noexcept;

/** The detune in cents that shifts the reference by `hertz`; an offset at or below
    -referenceHz (no positive frequency left) gives the lowest finite answer, -1200 x 40. */
double hertzToCents (double hertz) noexcept;
} // namespace detuneunits
} // namespace orvanth::ui::widgets
