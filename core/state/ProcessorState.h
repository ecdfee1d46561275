#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The saved state's tree: its tags and attributes beyond the parameter tree's own,
    reading and writing its MIDI-learn map and its "UISTATE", and upgrading trees
    written by earlier versions. Functions of the tree alone: the processor applies
    what they read. */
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

/** The parameter's default in its own unit. */
float defaultValueOf (const juce::RangedAudioParameter& parameter);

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

//==============================================================================
/** MIDI controller numbers run 0 .. 127. */
constexpr int midiControllerCount = 128;

/** One learned controller as the state keeps it: a "MAP" {"cc", "param"}. */
struct ControllerBinding
{
    int controller = -1;
    juce::String paramId;
};

/** The bindings of a "MIDILEARN" tree's "MAP" children, in order: each with a "cc"
    of 0 .. 127 and a "param"; other children and entries are skipped. Whether the
    identifier names a parameter and the controller may be learned is left to the
    caller. An invalid tree holds none. */
std::vector<ControllerBinding> readMidiLearn (const juce::ValueTree& learnTree);

/** What "UISTATE" keeps beside the parameters: the current preset, whether it was
    edited since it was set, and the editor's view. */
struct UiState
{
    juce::String presetName, presetSource;
    bool presetDirty = false;
    int activeView = 0;
};

/** What a "UISTATE" tree holds; what it lacks reads as empty, false or 0 (all
    of it when the tree is invalid). */
UiState readUiState (const juce::ValueTree& uiTree);

/** Replaces the "MIDILEARN" and "UISTATE" children of a state about to be saved
    (a copy of the parameter tree's) with the ones built now: a "MIDILEARN" holding one
    "MAP" per binding, in the order given, when there is any binding, then a "UISTATE"
    of `uiState` ("presetName" and "presetSource" only when not empty). */
void writeSavedChildren (juce::ValueTree& state,
                         const std::vector<ControllerBinding>& bindings,
                         const UiState& uiState);
} // namespace orvanth::state
