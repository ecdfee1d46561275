/*
 * Reads, upgrades and rewrites the saved state's value tree with free functions that share only
 * the identifier constants. migrateState first appends the newer parameters it can derive from
 * older ones, then sweeps every child bound to a parameter, so the appended children pass through
 * the same sweep. Stored numbers go through the project's text readers rather than the var's own
 * conversions. A value that reads as NaN or infinite is replaced by the parameter's default, so
 * later float use never sees it.
 */
#include "core/state/ProcessorState.h"
#include "core/state/TextNumbers.h"

#include <cmath>
#include <limits>

namespace orvanth::state
{
namespace
{
constexpr float stereoModeWideBelow = 0.5f;
constexpr float driveEnabledFrom = 0.5f;
const juce::Identifier controllerAttribute { "cc" };
const juce::Identifier paramAttribute { "param" };
const juce::Identifier presetNameAttribute { "presetName" };
const juce::Identifier presetSourceAttribute { "presetSource" };
const juce::Identifier presetDirtyAttribute { "presetDirty" };
const juce::Identifier activeViewAttribute { "activeView" };

/** A stored value as a float; values beyond the float range read as infinite. */
float readAsFloat (const juce::var& value)
{
    // Void reads as 0 here, and text holding no number also reads as 0 through parseNumber, so
    // only "nan" text or a NaN number reach the NaN branch.
    const double number = orvanth::text::toNumber (value, 0.0);
    if (std::isnan (number))
        return std::numeric_limits<float>::quiet_NaN();
    // Checked before the cast, since converting a double outside the float range to float is
    // undefined behaviour; 1e300, for example, becomes +infinity.
    if (std::abs (number) > (double) std::numeric_limits<float>::max())
        return number > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) number;
}
} // namespace

float defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    // The normalised default is clamped to 0..1 first, so a default outside that range still maps
    // to the nearer end of the parameter's range.
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}

void appendParam (juce::ValueTree& tree, const juce::String& id, float value)
{
    juce::ValueTree child (paramTag);
    child.setProperty (idAttribute, id, nullptr);
    child.setProperty (valueAttribute, value, nullptr);
    tree.appendChild (child, nullptr);
}

juce::ValueTree findChildWithId (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (const auto* value = child.getPropertyPointer (idAttribute))
            if (value->toString() == id)
                return child;

    return {};
}

void migrateState (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    // Derived only when the newer parameter is absent, so running the upgrade again, or on a newer
    // tree, changes nothing here.
    if (! findChildWithId (tree, "stereoWidth").isValid())
    {
        const auto mode = findChildWithId (tree, "stereoMode");
        // A "stereoMode" of 0 gives a "stereoWidth" of 1; a mode of 1, or one reading as NaN (NaN
        // < 0.5 is false), gives 0.
        if (mode.isValid())
            appendParam (tree, "stereoWidth", readAsFloat (mode.getProperty (valueAttribute)) < stereoModeWideBelow ? 1.0f : 0.0f);
    }

    if (! findChildWithId (tree, "driveMix").isValid())
    {
        const auto enabled = findChildWithId (tree, "driveEnabled");
        // Likewise a "driveEnabled" of 1 gives a "driveMix" of 1, while 0 or NaN gives 0.
        if (enabled.isValid())
            appendParam (tree, "driveMix", readAsFloat (enabled.getProperty (valueAttribute)) >= driveEnabledFrom ? 1.0f : 0.0f);
    }

    // ValueTree is a shared handle, so setting a property on the loop's copy changes the tree
    // itself.
    for (auto child : tree)
    {
        if (! child.hasProperty (idAttribute) || ! child.hasProperty (valueAttribute))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (idAttribute).toString());
        if (parameter == nullptr)
            continue;

        // Text such as "0.25" becomes 0.25; text with no number reads as 0, which is finite and
        // kept.
        const float value = readAsFloat (child.getProperty (valueAttribute));
        if (std::isfinite (value))
        {
            // Hand the tree the number, not the text, for it to read.
            if (child.getProperty (valueAttribute).isString())
                child.setProperty (valueAttribute, value, nullptr);
            continue;
        }

        // NaN and ±infinity, including text such as "1e999", take the default in the parameter's
        // own unit.
        child.setProperty (valueAttribute, defaultValueOf (*parameter), nullptr);
    }
}

int unbindChildrenOtherThanParams (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    int unbound = 0;
    for (auto child : tree)
    {
        // A "PARAM" keeps its "id"; any other child loses it only when it names an existing
        // parameter, so unrelated identifiers stay.
        if (child.hasType (paramTag) || ! child.hasProperty (idAttribute))
            continue;

        if (parameters.getParameter (child.getProperty (idAttribute).toString()) != nullptr)
        {
            child.removeProperty (idAttribute, nullptr);
            ++unbound;
        }
    }

    return unbound;
}

void removeChildrenOfType (juce::ValueTree& tree, const juce::Identifier& type)
{
    // Walks from the last index down, so removing a child never shifts one not yet visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

std::vector<ControllerBinding> readMidiLearn (const juce::ValueTree& learnTree)
{
    std::vector<ControllerBinding> bindings;
    for (const auto& map : learnTree)
    {
        if (! map.hasType (mapTag) || ! map.hasProperty (paramAttribute))
            continue;

        // A missing "cc" reads as -1 and is skipped; "12.9" truncates to 12, and "128" falls
        // outside 0 .. 127.
        const int controller = orvanth::text::toInt (map.getProperty (controllerAttribute), -1);
        if (controller >= 0 && controller < midiControllerCount)
            bindings.push_back ({ controller, map.getProperty (paramAttribute).toString() });
    }

    return bindings;
}

UiState readUiState (const juce::ValueTree& uiTree)
{
    UiState ui;
    ui.presetName = uiTree.getProperty (presetNameAttribute).toString();
    ui.presetSource = uiTree.getProperty (presetSourceAttribute).toString();
    ui.presetDirty = orvanth::text::toBool (uiTree.getProperty (presetDirtyAttribute), false);
    ui.activeView = orvanth::text::toInt (uiTree.getProperty (activeViewAttribute), 0);
    return ui;
}

void writeSavedChildren (juce::ValueTree& state,
                         const std::vector<ControllerBinding>& bindings,
                         const UiState& uiState)
{
    // Old children of both kinds go first, so repeated saves never pile up duplicates.
    removeChildrenOfType (state, midiLearnTag);
    removeChildrenOfType (state, uiStateTag);

    if (! bindings.empty())
    {
        juce::ValueTree learn (midiLearnTag);
        for (const auto& binding : bindings)
        {
            juce::ValueTree map (mapTag);
            map.setProperty (controllerAttribute, binding.controller, nullptr);
            map.setProperty (paramAttribute, binding.paramId, nullptr);
            learn.appendChild (map, nullptr);
        }
        state.appendChild (learn, nullptr);
    }

    // Written even when every field is at its default, so the state ends up with exactly one
    // "UISTATE".
    juce::ValueTree ui (uiStateTag);
    if (uiState.presetName.isNotEmpty())
        ui.setProperty (presetNameAttribute, uiState.presetName, nullptr);
    if (uiState.presetSource.isNotEmpty())
        ui.setProperty (presetSourceAttribute, uiState.presetSource, nullptr);
    // Stored as 1 or 0, which toBool reads back through its number path.
    ui.setProperty (presetDirtyAttribute, uiState.presetDirty ? 1 : 0, nullptr);
    ui.setProperty (activeViewAttribute, uiState.activeView, nullptr);
    state.appendChild (ui, nullptr);
}
} // namespace orvanth::state
