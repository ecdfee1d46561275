#pragma once

#include <atomic>

namespace orvanth::midilearn
{
/** Controllers 120 to 127 are channel-mode messages (all sound off, reset all
    controllers, local control, all notes off, omni and poly modes): they are
    never learned and never set a parameter. */
constexpr int firstChannelModeController = 120;

/** True for a controller number that MIDI learn may bind: 0 .. 119. */
constexpr bool isLearnableController (int controller) noexcept
{
    return controller >= 0 && controller < firstChannelModeController;
}

/** Binds the armed parameter (audio thread): when `learnIndex` holds an index
    in 0 .. parameterCount - 1, takes it and clears it in one step, so that a
    parameter armed meanwhile on the message thread is never lost, and stores
    it into `mapEntry`. Returns the bound index or -1. Lock-free. */
template <typename AtomicIndex>
int bindArmedParameter (AtomicIndex& learnIndex, std::atomic<int>& mapEntry, int parameterCount) noexcept
{
    int armed = learnIndex.load();
    while (armed >= 0 && armed < parameterCount)
    {
        // On failure `armed` is reloaded: a parameter armed in between is bound instead.
        if (learnIndex.compare_exchange_weak (armed, -1))
        {
            mapEntry.store (armed);
            return armed;
        }
    }

    return -1;
}

/** A value one step away from `value` that reads the same as a choice index
    (truncated) and as a switch (above one half): away from zero, or the
    smallest normal number for zero. */
float neighbourValue (float value) noexcept;
} // namespace orvanth::midilearn
