#pragma once

namespace orvanth::dsp
{
/** The part a field of a DSP unit plays when one unit follows another that runs alike (a
    twin): `twinMatch` fields must be equal for two units to be twins, `twinCarry` fields are
    taken over by the follower, `twinBoth` are both, `twinOwn` neither. A unit lists its fields
    once, each with its role, in an X-macro; the twin check and the follow step are generated
    from that list, so a new field cannot be left out of either. */
namespace twinfields
{
enum Role : int { twinOwn = 0, twinMatch = 1, twinCarry = 2, twinBoth = 3 };

constexpr bool matches (Role role) noexcept { return (role & twinMatch) != 0; }
constexpr bool carries (Role role) noexcept { return (role & twinCarry) != 0; }
} // namespace twinfields
} // namespace orvanth::dsp

/** Declares the listed fields with their initial values. */
#define ORVANTH_TWIN_DECLARE(type, name, initial, role) type name = initial;
/** Folds `name == other.name` into `same` for the matched fields. */
#define ORVANTH_TWIN_MATCH(type, name, initial, role) \
    same = same && (! ::orvanth::dsp::twinfields::matches (::orvanth::dsp::twinfields::role) || name == other.name);
/** Copies the carried fields from `twin`. */
#define ORVANTH_TWIN_CARRY(type, name, initial, role) \
    if constexpr (::orvanth::dsp::twinfields::carries (::orvanth::dsp::twinfields::role)) name = twin.name;
