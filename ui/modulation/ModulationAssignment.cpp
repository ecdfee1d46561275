/*
 * Reads and writes the modulation slots in the processor's parameter tree, where each slot has a
 * source choice, a destination choice and an amount, and choice index 0 means off. readSlot is the
 * shared reader, and scans that use it skip a slot whose source or destination can't be read.
 * Choices are written through setChoiceIndex and amounts through writeRealValue, which wraps each
 * write in its own gesture. Every scan runs slots 1..numModSlots in order, so the lowest matching
 * slot wins.
 */
#include "ui/modulation/ModulationAssignment.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/modulation/ModulationSourceNames.h"

#include <cmath>

namespace orvanth::ui
{
namespace
{
/** Source and destination indices of a slot; false when either parameter is missing. */
bool readSlot (juce::AudioProcessorValueTreeState& tree, int slot, int& source, int& destination)
{
    source = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::source));
    destination = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::destination));
    // A negative index from either read makes the slot unreadable.
    return source >= 0 && destination >= 0;
}

/** Writes a real value inside its own change gesture. */
void writeRealValue (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    // The value arrives in the parameter's own range and is normalised first, the inverse of
    // realParameterValue.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

juce::RangedAudioParameter* amountParameter (juce::AudioProcessorValueTreeState& tree, int slot)
{
    // Slot 0, which modSlotForDestination returns for no match, yields null without a lookup.
    return slot >= 1 ? tree.getParameter (slotParameterId (slot, SlotField::amount)) : nullptr;
}
} // namespace

float realParameterValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

int modSlotForDestination (OrvanthAudioProcessor& processor, int destination)
{
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        int source = 0, dest = 0;
        // A slot aimed at the destination whose source is off does not count.
        if (readSlot (processor.parameterTree, slot, source, dest) && dest == destination && source > 0)
            return slot;
    }
    return 0;
}

juce::String modulationCountText (OrvanthAudioProcessor& processor)
{
    int count = 0;
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        int source = 0, dest = 0;
        if (readSlot (processor.parameterTree, slot, source, dest) && source > 0 && dest > 0)
            ++count;
    }

    // Example: slots 1 and 3 with both choices on give "2 modulations active".
    if (count == 0)
        return "No modulations active";
    if (count == 1)
        return "1 modulation active";
    return juce::String (count) + " modulations active";
}
} // namespace orvanth::ui

namespace orvanth::ui::widgets
{
bool assignModulation (juce::AudioProcessorValueTreeState& tree, int source, int destination)
{
    if (source < 1 || destination < 1)
        return false;

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        int slotSource = 0, slotDest = 0;
        // First pass: the lowest readable slot already aimed at the destination is retargeted,
        // whatever its source, so this call never gives a destination a second slot.
        if (! readSlot (tree, slot, slotSource, slotDest) || slotDest != destination)
            continue;

        setChoiceIndex (tree, slotParameterId (slot, SlotField::source), source);
        // An existing amount is kept unless its magnitude is under nearZeroAmount: 0.0005 becomes
        // 0.35, while -0.2 stays.
        if (auto* amount = amountParameter (tree, slot))
            if (std::abs (realParameterValue (*amount)) < matrix::nearZeroAmount)
                writeRealValue (*amount, matrix::newModulationAmount);
        return true;
    }

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        int slotSource = 0, slotDest = 0;
        // Second pass: the lowest slot whose source is off takes both choices, overwriting
        // whatever destination it had.
        if (! readSlot (tree, slot, slotSource, slotDest) || slotSource != 0)
            continue;

        setChoiceIndex (tree, slotParameterId (slot, SlotField::source), source);
        setChoiceIndex (tree, slotParameterId (slot, SlotField::destination), destination);
        if (auto* amount = amountParameter (tree, slot))
            writeRealValue (*amount, matrix::newModulationAmount);
        return true;
    }

    return false;
}
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
juce::RangedAudioParameter* amountParameterForSlot (OrvanthAudioProcessor& processor, int slot)
{
    return amountParameter (processor.parameterTree, slot);
}

bool assignSourceToDestination (OrvanthAudioProcessor& processor, int source, int destination)
{
    return widgets::assignModulation (processor.parameterTree, source, destination);
}

void clearModulationForDestination (OrvanthAudioProcessor& processor, int destination)
{
    auto& tree = processor.parameterTree;
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        // Every slot aimed at the destination is cleared, not only the first.
        if (widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::destination)) != destination)
            continue;

        widgets::setChoiceIndex (tree, slotParameterId (slot, SlotField::source), 0);
        if (auto* amount = amountParameter (tree, slot))
            writeRealValue (*amount, 0.0f);
    }
}

juce::String formatModulationAmount (float amount)
{
    // Example: 0.35 gives 35 and "+35 %"; -0.004 rounds to 0 and shows "+0 %"; -0.006 rounds to -1
    // and shows "-1 %".
    const int percent = juce::roundToInt (amount * 100.0f);
    return (percent >= 0 ? "+" : "") + juce::String (percent) + " %";
}

juce::String modulationMenuHeader (OrvanthAudioProcessor& processor, int destination)
{
    auto& tree = processor.parameterTree;
    const auto longNames = dragSourceLongNames();

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        int source = 0, dest = 0;
        // Sources beyond the long-name list are skipped, so longNames[source - 1] stays in range.
        if (! readSlot (tree, slot, source, dest) || dest != destination || source < 1 || source > longNames.size())
            continue;

        float amount = 0.0f;
        // The raw value is already in the parameter's own range; a missing amount shows as 0.
        if (auto* raw = tree.getRawParameterValue (slotParameterId (slot, SlotField::amount)))
            amount = raw->load();

        return "Modulating: " + longNames[source - 1] + juce::String::fromUTF8 (" \xc2\xb7 ")
               + formatModulationAmount (amount);
    }
    return {};
}

void setChoiceIndex (OrvanthAudioProcessor& processor, const juce::String& id, int index)
{
    widgets::setChoiceIndex (processor.parameterTree, id, index);
}
} // namespace orvanth::ui::matrix
