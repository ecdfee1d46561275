#include "core/state/ProcessorState.h"
#include "core/parameters/ParameterFacts.h"
#include "core/processor/MidiLearn.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/state/TextNumbers.h"
#include "core/state/UntrustedXml.h"

#include <cmath>
#include <limits>

namespace orvanth::state
{
namespace
{
constexpr float stereoModeWideBelow = 0.5f;
constexpr float driveEnabledFrom = 0.5f;

/** A stored value as a float; values beyond the float range read as infinite. */
float readAsFloat (const juce::var& value)
{
    const double number = orvanth::text::toNumber (value, 0.0);
    if (std::isnan (number))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::abs (number) > (double) std::numeric_limits<float>::max())
        return number > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) number;
}

/** The parameter's default in its own unit. */
float defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
}
} // namespace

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
    if (! findChildWithId (tree, "stereoWidth").isValid())
    {
        const auto mode = findChildWithId (tree, "stereoMode");
        if (mode.isValid())
            appendParam (tree, "stereoWidth", readAsFloat (mode.getProperty (valueAttribute)) < stereoModeWideBelow ? 1.0f : 0.0f);
    }

    if (! findChildWithId (tree, "driveMix").isValid())
    {
        const auto enabled = findChildWithId (tree, "driveEnabled");
        if (enabled.isValid())
            appendParam (tree, "driveMix", readAsFloat (enabled.getProperty (valueAttribute)) >= driveEnabledFrom ? 1.0f : 0.0f);
    }

    for (auto child : tree)
    {
        if (! child.hasProperty (idAttribute) || ! child.hasProperty (valueAttribute))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (idAttribute).toString());
        if (parameter == nullptr)
            continue;

        const float value = readAsFloat (child.getProperty (valueAttribute));
        if (std::isfinite (value))
        {
            // Hand the tree the number, not the text, for it to read.
            if (child.getProperty (valueAttribute).isString())
                child.setProperty (valueAttribute, value, nullptr);
            continue;
        }

        child.setProperty (valueAttribute, defaultValueOf (*parameter), nullptr);
    }
}

int unbindChildrenOtherThanParams (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    int unbound = 0;
    for (auto child : tree)
    {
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
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}
} // namespace orvanth::state

using namespace orvanth::state;

void OrvanthAudioProcessor::migrateState (juce::ValueTree& tree) const
{
    orvanth::state::migrateState (tree, parameterTree);
}

std::unique_ptr<juce::XmlElement> OrvanthAudioProcessor::createStateXml()
{
    return parameterTree.copyState().createXml();
}

void OrvanthAudioProcessor::applyTree (const juce::ValueTree& source, Unnamed unnamed)
{
    // A learned controller's move still waiting for the timer belongs to the values
    // being replaced: forwarded after this, it would overwrite the loaded value.
    dropPendingValues();

    // Every parameter gets a value in the tree, so that none is left to the tree's
    // own choice: a preset's unnamed sound parameters their defaults, the rest
    // their current values.
    auto tree = source;
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (auto* parameter = parameterList[i])
            if (! findChildWithId (tree, parameter->paramID).isValid() && rawValues[i] != nullptr)
            {
                const bool takeDefault = unnamed == Unnamed::takeDefaultUnlessPerformance
                                         && ! ParameterFacts::isPerformance (parameter->paramID);
                appendParam (tree, parameter->paramID, takeDefault ? defaultValueOf (*parameter) : rawValues[i]->load());
            }

    suppressDirty.store (true);
    parameterTree.replaceState (tree);
    suppressDirty.store (false);
    undoManager.clearUndoHistory();
    dirtyTracker.resync();
}

void OrvanthAudioProcessor::loadStateFromXml (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    if (! tree.isValid())
        return;

    unbindChildrenOtherThanParams (tree, parameterTree);
    migrateState (tree);
    applyTree (tree, Unnamed::takeDefaultUnlessPerformance);
    presetDirty.store (false);
}

void OrvanthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A learned controller's move waiting for the timer is part of the state now.
    forwardPendingValues();

    auto state = parameterTree.copyState();
    removeChildrenOfType (state, midiLearnTag);
    removeChildrenOfType (state, uiStateTag);

    juce::ValueTree learn (midiLearnTag);
    for (int cc = 0; cc < (int) controllerMap.size(); ++cc)
    {
        const int index = controllerMap[(size_t) cc].load();
        if (index >= 0 && index < (int) parameterList.size() && parameterList[(size_t) index] != nullptr)
        {
            juce::ValueTree map (mapTag);
            map.setProperty ("cc", cc, nullptr);
            map.setProperty ("param", parameterList[(size_t) index]->getParameterID(), nullptr);
            learn.appendChild (map, nullptr);
        }
    }

    if (learn.getNumChildren() > 0)
        state.appendChild (learn, nullptr);

    juce::ValueTree ui (uiStateTag);
    {
        const juce::ScopedLock lock (presetLock);
        if (presetName.isNotEmpty())
            ui.setProperty ("presetName", presetName, nullptr);
        if (presetSource.isNotEmpty())
            ui.setProperty ("presetSource", presetSource, nullptr);
    }
    ui.setProperty ("presetDirty", presetDirty.load() ? 1 : 0, nullptr);
    ui.setProperty ("activeView", activeView.load(), nullptr);
    state.appendChild (ui, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvanthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A host hands back whatever its project file holds: nothing may escape to it.
    try
    {
        restoreState (data, sizeInBytes);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("state: restoring failed: ") + e.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog ("state: restoring failed");
    }
}

void OrvanthAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    auto reading = orvanth::state::readUntrustedFramedXml (data, sizeInBytes);
    if (reading.xml == nullptr)
    {
        juce::Logger::writeToLog ("state: ignored a saved state of " + juce::String (sizeInBytes) + " bytes: " + reading.refusal);
        return;
    }

    auto tree = juce::ValueTree::fromXml (*reading.xml);
    if (! tree.isValid())
        return;

    if (const int unbound = unbindChildrenOtherThanParams (tree, parameterTree))
        juce::Logger::writeToLog ("state: " + juce::String (unbound) + " element(s) other than PARAM named a parameter; not read as parameters");

    migrateState (tree);
    applyTree (tree, Unnamed::keep);

    restoreMidiLearnMap (parameterTree.state.getChildWithName (midiLearnTag));
    restoreUiState (parameterTree.state.getChildWithName (uiStateTag));

    resetRequested.store (true);
}

void OrvanthAudioProcessor::restoreMidiLearnMap (const juce::ValueTree& learnTree)
{
    for (auto& entry : controllerMap)
        entry.store (-1);

    for (const auto& map : learnTree)
    {
        if (! map.hasType (mapTag))
            continue;

        const int cc = orvanth::text::toInt (map.getProperty ("cc"), -1);
        const int index = map.hasProperty ("param") ? parameterIndexOf (map.getProperty ("param").toString()) : -1;
        if (cc < 0 || cc >= (int) controllerMap.size() || index < 0)
            continue;

        // Earlier versions learned channel-mode messages too; such a binding would never act.
        if (! orvanth::midilearn::isLearnableController (cc))
        {
            juce::Logger::writeToLog ("state: dropped the MIDI-learn binding of channel-mode controller "
                                      + juce::String (cc) + " to " + map.getProperty ("param").toString());
            continue;
        }

        controllerMap[(size_t) cc].store (index);
    }
}

void OrvanthAudioProcessor::restoreUiState (const juce::ValueTree& uiTree)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = uiTree.getProperty ("presetName").toString();
        presetSource = uiTree.getProperty ("presetSource").toString();
    }

    presetDirty.store (orvanth::text::toBool (uiTree.getProperty ("presetDirty"), false));
    activeView.store (orvanth::text::toInt (uiTree.getProperty ("activeView"), 0));
}
