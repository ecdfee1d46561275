/*
 * Turns an LFO rate into knob text and into cycles per second; when synced, both map the rate to a
 * tempo division through dsp::lfoSyncDivisionIndex, so the text and the preview follow the same
 * division.
 */
#include "ui/cards/LfoRate.h"

#include "core/dsp/Lfo.h"

namespace orvanth::ui::widgets
{
using dsp::lfoSyncDivisionIndex;
using dsp::lfoSyncDivisions;
using dsp::lfoSyncedRate;

namespace
{
constexpr float oneDecimalFrom = 10.0f;
} // namespace

juce::String formatLfoRate (float rateHz, bool synced, const juce::NormalisableRange<float>& rateRange)
{
    if (synced)
        return lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (rateRange, rateHz)].label;

    // Two decimals below 10 Hz and one from 10 up: 9.99 shows "9.99 Hz", 12.5 shows "12.5 Hz".
    return juce::String (rateHz, rateHz >= oneDecimalFrom ? 1 : 2) + " Hz";
}

float lfoCyclesPerSecond (float rateHz, bool synced, float beatsPerMinute, const juce::NormalisableRange<float>& rateRange)
{
    if (! synced)
        return rateHz;
    return lfoSyncedRate (beatsPerMinute, lfoSyncDivisions[(size_t) lfoSyncDivisionIndex (rateRange, rateHz)].beats);
}
} // namespace orvanth::ui::widgets
