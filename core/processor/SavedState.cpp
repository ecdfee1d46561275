/*
 * Saves and restores the processor's state. Saving first forwards learned-controller values still
 * waiting, then writes the parameter tree plus the MIDI-learn bindings and the preset and view
 * settings as XML in the host's binary block. Restoring reads that block through the untrusted-XML
 * reader, migrates the tree, applies it with unnamed parameters kept, rebuilds the controller map
 * and preset line from the applied tree, and asks the audio thread to reset its notes. Presets
 * come through loadStateFromXml, where unnamed sound parameters take their defaults and the learn
 * map stays. Both share applyTree, which drops pending values, keeps the changes from counting as
 * edits and clears undo history.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/parameters/ParameterFacts.h"
#include "core/processor/MidiLearn.h"
#include "core/state/ProcessorState.h"
#include "core/state/UntrustedXml.h"

using namespace orvanth::state;

void OrvanthAudioProcessor::migrateState (juce::ValueTree& tree) const
{
    orvanth::state::migrateState (tree, parameterTree);
}

std::unique_ptr<juce::XmlElement> OrvanthAudioProcessor::createStateXml()
{
    // Unlike getStateInformation, adds no learn bindings or UI state.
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
    // A preset that omits a sound parameter sets it to its default; a restored state that omits it
    // writes its current raw value in explicitly.
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (auto* parameter = parameterList[i])
            if (! findChildWithId (tree, parameter->paramID).isValid() && rawValues[i] != nullptr)
            {
                const bool takeDefault = unnamed == Unnamed::takeDefaultUnlessPerformance
                                         && ! ParameterFacts::isPerformance (parameter->paramID);
                appendParam (tree, parameter->paramID, takeDefault ? defaultValueOf (*parameter) : rawValues[i]->load());
            }

    // Raised around replaceState so the parameter changes it causes are not counted as edits.
    suppressDirty.store (true);
    parameterTree.replaceState (tree);
    suppressDirty.store (false);
    // Loading is no undoable step: history from before would refer to values just replaced.
    undoManager.clearUndoHistory();
    // The loaded values become the baseline that later changes are compared with.
    dirtyTracker.resync();
}

void OrvanthAudioProcessor::loadStateFromXml (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);
    // An unreadable tree leaves the current state untouched.
    if (! tree.isValid())
        return;

    // Elements other than PARAM that name a parameter are kept from being read as parameters.
    unbindChildrenOtherThanParams (tree, parameterTree);
    migrateState (tree);
    applyTree (tree, Unnamed::takeDefaultUnlessPerformance);
    presetDirty.store (false);
}

void OrvanthAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A learned controller's move waiting for the timer is part of the state now.
    forwardPendingValues();

    // Only bindings to an existing parameter are written, by identifier rather than index, and
    // restoreMidiLearnMap looks the identifier up again.
    std::vector<ControllerBinding> bindings;
    for (int cc = 0; cc < (int) controllerMap.size(); ++cc)
    {
        const int index = controllerMap[(size_t) cc].load();
        if (index >= 0 && index < (int) parameterList.size() && parameterList[(size_t) index] != nullptr)
            bindings.push_back ({ cc, parameterList[(size_t) index]->getParameterID() });
    }

    UiState ui;
    {
        // Name and source are read together under the lock that guards their writes.
        const juce::ScopedLock lock (presetLock);
        ui.presetName = presetName;
        ui.presetSource = presetSource;
    }
    ui.presetDirty = presetDirty.load();
    ui.activeView = activeView.load();

    // A copy, so the learn and UI children go into the saved blob only, not the live tree.
    auto state = parameterTree.copyState();
    writeSavedChildren (state, bindings, ui);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvanthAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A null or empty block leaves the current state as it is.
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
        // A refused block is only logged, with its size and the reason; nothing changes.
        juce::Logger::writeToLog ("state: ignored a saved state of " + juce::String (sizeInBytes) + " bytes: " + reading.refusal);
        return;
    }

    auto tree = juce::ValueTree::fromXml (*reading.xml);
    if (! tree.isValid())
        return;

    if (const int unbound = unbindChildrenOtherThanParams (tree, parameterTree))
        juce::Logger::writeToLog ("state: " + juce::String (unbound) + " element(s) other than PARAM named a parameter; not read as parameters");

    migrateState (tree);
    // keep: a parameter the state does not name keeps its current value.
    applyTree (tree, Unnamed::keep);

    // Read from the applied tree, after migration, rather than from the incoming one.
    restoreMidiLearnMap (parameterTree.state.getChildWithName (midiLearnTag));
    restoreUiState (parameterTree.state.getChildWithName (uiStateTag));

    // The next audio block clears the held notes and silences the engine, so notes held under the
    // old state do not hang.
    resetRequested.store (true);
}

void OrvanthAudioProcessor::restoreMidiLearnMap (const juce::ValueTree& learnTree)
{
    // Wiped first, so a state without bindings leaves none.
    for (auto& entry : controllerMap)
        entry.store (-1);

    for (const auto& binding : readMidiLearn (learnTree))
    {
        const int index = parameterIndexOf (binding.paramId);
        if (index < 0)
            continue;

        // Earlier versions learned channel-mode messages too; such a binding would never act.
        if (! orvanth::midilearn::isLearnableController (binding.controller))
        {
            juce::Logger::writeToLog ("state: dropped the MIDI-learn binding of channel-mode controller "
                                      + juce::String (binding.controller) + " to " + binding.paramId);
            continue;
        }

        // A later binding for the same controller overwrites an earlier one; several controllers
        // may still point at one parameter.
        controllerMap[(size_t) binding.controller].store (index);
    }
}

void OrvanthAudioProcessor::restoreUiState (const juce::ValueTree& uiTree)
{
    const auto ui = readUiState (uiTree);
    {
        const juce::ScopedLock lock (presetLock);
        presetName = ui.presetName;
        presetSource = ui.presetSource;
    }

    // The saved dirty flag is taken as it is, so a project saved with unsaved edits still shows
    // them.
    presetDirty.store (ui.presetDirty);
    activeView.store (ui.activeView);
}
