#pragma once

#include "core/parameters/ChoiceLists.h"
#include "core/parameters/ParameterFacts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

namespace orvanth::dsp
{
/** The raw value pointers through which the voice engine reads the parameter tree: one per
    row of the parameter table it reads and four per matrix slot, fetched once when the engine
    is prepared. A pointer the tree cannot supply stays null and reads as its fallback. */
struct EngineParameters
{
    using Value = const std::atomic<float>*;

    /** The value behind a pointer, or the fallback when the pointer is null. */
    static float read (Value p, float fallback = 0.0f) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
    }

    /** A switch: true when the value is above one half. */
    static bool readFlag (Value p, bool fallback = false) noexcept
    {
        return p != nullptr ? p->load (std::memory_order_relaxed) > 0.5f : fallback;
    }

    /** The value, or the fallback when it is missing or not finite: a host may send anything,
        and one NaN reaching a phase or a filter state would silence the voice for good. */
    static float readFinite (Value p, float fallback) noexcept
    {
        const float v = read (p, fallback);
        return std::isfinite (v) ? v : fallback;
    }

    /** A choice index (the value truncated), or the fallback when the value is missing or not finite. */
    static int readChoice (Value p, int fallback) noexcept
    {
        const float v = read (p, (float) fallback);
        return std::isfinite (v) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, v) : fallback;
    }

    /** The pointer of a row of the parameter table. */
    template <const ParameterFact& fact>
    Value pointer() const noexcept
    {
        constexpr int index = ParameterFacts::indexOf (fact);
        static_assert (index >= 0, "a row of ParameterFacts::all");
        return values[(size_t) index];
    }

    /** A parameter's value, its default when missing or not finite. */
    template <const ParameterFact& fact>
    float value() const noexcept { return readFinite (pointer<fact>(), fact.defaultValue); }

    /** A choice parameter's index, its default when missing or not finite. */
    template <const ParameterFact& fact>
    int choice() const noexcept { return readChoice (pointer<fact>(), (int) fact.defaultValue); }

    /** A switch parameter, its default when missing. */
    template <const ParameterFact& fact>
    bool flag() const noexcept { return readFlag (pointer<fact>(), fact.defaultValue > 0.5f); }

    struct ModSlot { Value source = nullptr, destination = nullptr, amount = nullptr, curve = nullptr; };

    /** One pointer per row of `ParameterFacts::all`, in its order (null for a row the voice leaves to the processor). */
    std::array<Value, ParameterFacts::count> values {};
    std::array<ModSlot, numModSlots> modSlots;
    juce::NormalisableRange<float> lfoRateRange { ParameterFacts::lfo1Rate.min, ParameterFacts::lfo1Rate.max };

    /** Fetches every pointer from the tree; a pointer the tree cannot supply stays null.
        Returns the identifiers it could not find (none for the synthesizer's own tree). */
    juce::StringArray bindAll (const juce::AudioProcessorValueTreeState& tree);
};
} // namespace orvanth::dsp
