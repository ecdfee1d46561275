#pragma once

namespace orvanth::ui::widgets
{
/** The display model of the voice filter's magnitude response: a quick picture of what each
    filter model does around its cutoff, drawn by the filter card. It is not the filter's exact
    response; the engine's filter is never run for it. */
namespace filterdisplay
{
/** Linear magnitude at `frequency` of a filter model (a `dsp::FilterUnit::Model`) at a cutoff
    (Hz) and a resonance (0..1). Any model index other than diode, state or phase is drawn as
    the ladder. */
double magnitude (double frequency, double cutoffHz, double resonance, int model) noexcept;

/** The magnitude in dB, with the magnitude floored at 0.0001 (-80 dB). */
double levelDb (double frequency, double cutoffHz, double resonance, int model) noexcept;

/** Lowest and highest frequency of the display, in Hz. */
constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;

/** Level range of the display in dB, bottom to top. */
constexpr double bottomDb = -36.0;
constexpr double topDb = 12.0;

/** Position 0..1 of a frequency on the logarithmic axis, clamped. */
double axisPosition (double frequency) noexcept;

/** The frequency at a position 0..1 of the axis (clamped). */
double frequencyAt (double position) noexcept;

/** Height 0..1 of a level between bottomDb and topDb, clamped. */
double levelPosition (double db) noexcept;
} // namespace filterdisplay
} // namespace orvanth::ui::widgets
