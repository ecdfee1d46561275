#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Tags and attributes of the saved state beyond the parameter tree's own. */
namespace orvanth::state
{
inline const juce::Identifier midiLearnTag { "MIDILEARN" };
inline const juce::Identifier mapTag { "MAP" };
inline const juce::Identifier uiStateTag { "UISTATE" };
inline const juce::Identifier paramTag { "PARAM" };
inline const juce::Identifier idAttribute { "id" };
inline const juce::Identifier valueAttribute { "value" };

/** The first child, of any type, whose "id" exists and equals `id` exactly; else invalid. */
juce::ValueTree findChildWithId (const juce::ValueTree& tree, const juce::String& id);

/** Upgrades a state or preset tree in place: adds "stereoWidth" from
    "stereoMode" and "driveMix" from "driveEnabled" when missing, and puts the
    default in place of every value that is not finite. */
void migrateState (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

/** Only "PARAM" children carry parameter values, but the parameter tree binds a
    parameter to any child whose "id" names it. Removes that "id" from every other
    child (a "UISTATE" or "MIDILEARN" of a damaged state, say), which otherwise stays
    in the tree as it was. Returns how many children lost their "id". */
int unbindChildrenOtherThanParams (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

/** Appends a "PARAM" child {"id", "value"}. */
void appendParam (juce::ValueTree& tree, const juce::String& id, float value);

/** Removes every child of this type. */
void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type);
} // namespace orvanth::state
