/*
 * Checks at compile time that no two rows of the parameter table share an identifier, looks up a
 * row's scope by identifier, and builds the identifiers, host names and facts of the matrix slot
 * parameters, which are not rows of the table. Slot facts carry a null identifier and name; the
 * two text functions supply those for the same slot and field.
 */
#include "core/parameters/ParameterFacts.h"

namespace
{
/** Slot 1 starts routed: velocity to amp at half depth. */
constexpr int firstSlot = 1;
constexpr float firstSlotAmount = 0.5f;
/** `indexOf` finds a row by its identifier, so no two rows may share one. */
constexpr bool idsAreDistinct() noexcept
{
    // Compares every pair once at compile time with sameId, which compares characters rather than
    // addresses.
    for (int i = 0; i < ParameterFacts::count; ++i)
        for (int j = i + 1; j < ParameterFacts::count; ++j)
            if (ParameterFacts::sameId (ParameterFacts::all[i]->id, ParameterFacts::all[j]->id))
                return false;
    return true;
}
// A duplicate identifier stops the build here.
static_assert (idsAreDistinct(), "every row of the parameter table has an identifier of its own");
} // namespace

bool ParameterFacts::isPerformance (const juce::String& id)
{
    // The first row whose identifier equals the text decides the answer.
    for (const auto* fact : all)
        if (id == fact->id)
            return fact->scope == ParameterScope::performance;
    // Matrix slot identifiers are not in the table, so they also give false.
    return false;
}

juce::String slotParameterId (int slot, SlotField field)
{
    // Slot 2 gives "mod2Source", "mod2Dest" and "mod2Amount", but "matrix2Curve" for its curve.
    const auto n = juce::String (slot);
    switch (field)
    {
        case SlotField::source:      return "mod" + n + "Source";
        case SlotField::destination: return "mod" + n + "Dest";
        case SlotField::amount:      return "mod" + n + "Amount";
        case SlotField::curve:       return "matrix" + n + "Curve";
    }
    return {};
}

juce::String slotParameterName (int slot, SlotField field)
{
    const auto n = juce::String (slot);
    switch (field)
    {
        case SlotField::source:      return "mod " + n + " src";
        case SlotField::destination: return "mod " + n + " dst";
        case SlotField::amount:      return "mod " + n + " amt";
        case SlotField::curve:       return "mod " + n + " curve";
    }
    return {};
}

ParameterFact slotParameterFact (int slot, SlotField field)
{
    // Only slot 1 gets non-off defaults; every other slot number starts at source off, destination
    // off and amount 0.
    const bool first = slot == firstSlot;
    switch (field)
    {
        case SlotField::source:
            // For a choice, min and max stay 0 and the default is a list index: 1 (velocity) for
            // slot 1, else 0 (off).
            return { nullptr, nullptr, ParameterKind::choice, 0.0f, 0.0f, (float) (first ? sourceVelocity : sourceOff), &modSourceChoices };
        case SlotField::destination:
            return { nullptr, nullptr, ParameterKind::choice, 0.0f, 0.0f, (float) (first ? destAmp : destOff), &modDestinationChoices };
        case SlotField::amount:
            // Amount runs from -1 to 1, so a slot can push its destination either way.
            return { nullptr, nullptr, ParameterKind::linear, -1.0f, 1.0f, first ? firstSlotAmount : 0.0f, nullptr };
        case SlotField::curve:
            // The default index 0 is "lin".
            return { nullptr, nullptr, ParameterKind::choice, 0.0f, 0.0f, 0.0f, &curveChoices };
    }
    return {};
}
