#pragma once

#include "core/parameters/SmoothedSlots.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace orvanth::dsp
{
/** 45 smoothed values with a common ramp length: the cutoff ramps
    multiplicatively, every other slot linearly. Targets are set once per
    chunk; values advance once per host sample. */
class SmoothedParameters
{
public:
    static constexpr double rampSeconds = 0.005;

    /** Ramp length floor(rate x 5 ms) steps on every slot, then snaps them all. */
    void prepare (double hostRate) noexcept
    {
        const int steps = (int) std::floor (hostRate * rampSeconds);
        for (int s = 0; s < numSmoothedSlots; ++s)
            if (s != slotCutoff)
                linear[(size_t) s].reset (steps);
        cutoff.reset (steps);
        snapAll();
    }

    /** Sets a slot's target; an unchanged target keeps a running ramp as it is. */
    void setTarget (int slot, float value) noexcept
    {
        if (slot == slotCutoff)
            cutoff.setTargetValue (value);
        else
            linear[(size_t) slot].setTargetValue (value);
    }

    /** Every slot jumps to its target: the linear slots first, then the cutoff. */
    void snapAll() noexcept
    {
        for (int s = 0; s < numSmoothedSlots; ++s)
            if (s != slotCutoff)
                linear[(size_t) s].setCurrentAndTargetValue (linear[(size_t) s].getTargetValue());
        cutoff.setCurrentAndTargetValue (cutoff.getTargetValue());
    }

    /** Advances a slot one host sample and returns its value. */
    float next (int slot) noexcept
    {
        return slot == slotCutoff ? cutoff.getNextValue() : linear[(size_t) slot].getNextValue();
    }

    /** next (slot), or, when the caller knows no slot ramps, the slot's value as it stands
        (which a slot at rest returns from next as well). */
    template <bool steady>
    float advance (int slot) noexcept
    {
        if constexpr (steady)
            return current (slot);
        else
            return next (slot);
    }

    /** True while the slot is still on its way to its target. */
    bool isRamping (int slot) const noexcept
    {
        return slot == slotCutoff ? cutoff.isSmoothing() : linear[(size_t) slot].isSmoothing();
    }

    /** Advances a linear slot by several samples at once. */
    void skip (int slot, int numSamples) noexcept { linear[(size_t) slot].skip (numSamples); }

    /** The slot's present value, without advancing it. */
    float current (int slot) const noexcept
    {
        return slot == slotCutoff ? cutoff.getCurrentValue() : linear[(size_t) slot].getCurrentValue();
    }

    float target (int slot) const noexcept
    {
        return slot == slotCutoff ? cutoff.getTargetValue() : linear[(size_t) slot].getTargetValue();
    }

private:
    std::array<juce::SmoothedValue<float>, numSmoothedSlots> linear;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoff { 1000.0f };
};
} // namespace orvanth::dsp
