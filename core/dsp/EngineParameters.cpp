/*
 * Binds the voice engine's raw value pointers to a JUCE parameter tree. Each table row the voice
 * reads gets its pointer, and each matrix slot gets source, destination, amount and curve
 * pointers. The LFO 1 rate range is copied when that parameter is ranged. Identifiers the tree
 * cannot supply leave null pointers and are collected for the caller, so binding itself never
 * fails.
 */
#include "core/dsp/EngineParameters.h"

namespace orvanth::dsp
{
namespace
{
/** Rows the processor reads itself; the voice leaves them unbound. */
bool readByTheVoice (const ParameterFact& fact) noexcept
{
    // Compared by address, so only these exact table rows are excluded, never another row with the
    // same contents.
    return &fact != &ParameterFacts::legato && &fact != &ParameterFacts::lfoSyncBpm;
}

/** The tree's raw value for an identifier; a missing one is added to `missing`. */
EngineParameters::Value fetch (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, juce::StringArray& missing)
{
    // An unknown identifier yields null, which is still returned, so that pointer later reads its
    // fallback.
    auto* value = tree.getRawParameterValue (id);
    if (value == nullptr)
        missing.add (id);
    return value;
}
} // namespace

juce::StringArray EngineParameters::bindAll (const juce::AudioProcessorValueTreeState& tree)
{
    juce::StringArray missing;

    for (int i = 0; i < ParameterFacts::count; ++i)
    {
        const auto& fact = *ParameterFacts::all[i];
        // Rows left to the processor are written as null rather than skipped, so a repeated bind
        // also clears them.
        values[(size_t) i] = readByTheVoice (fact) ? fetch (tree, fact.id, missing) : nullptr;
    }

    // Slot identifiers count from 1, hence i + 1.
    for (int i = 0; i < (int) modSlots.size(); ++i)
        modSlots[(size_t) i] = { fetch (tree, slotParameterId (i + 1, SlotField::source), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::destination), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::amount), missing),
                                 fetch (tree, slotParameterId (i + 1, SlotField::curve), missing) };

    // When the parameter is absent or not ranged, lfoRateRange keeps whatever range it held.
    if (auto* rate = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (ParameterFacts::lfo1Rate.id)))
        lfoRateRange = rate->getNormalisableRange();

    return missing;
}
} // namespace orvanth::dsp
