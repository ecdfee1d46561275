#pragma once

#include <juce_core/juce_core.h>

namespace orvanth::ui::widgets
{
/** The RATE knob's text. Synced, the label of the tempo division the engine picks for
    this rate ("1/1" .. "1/32"); free, the rate in Hz with two decimals below 10 and one
    from 10 up ("0.50 Hz", "12.5 Hz"). */
juce::String formatLfoRate (float rateHz, bool synced, const juce::NormalisableRange<float>& rateRange);

/** The cycles per second the LFO runs at: the free rate, or synced the tempo over the
    length of the division the engine picks for this rate. */
float lfoCyclesPerSecond (float rateHz, bool synced, float beatsPerMinute,
                          const juce::NormalisableRange<float>& rateRange);
} // namespace orvanth::ui::widgets
