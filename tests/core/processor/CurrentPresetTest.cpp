/*
 * Tests the processor's current-preset bookkeeping: its name, its identifier and the atomic
 * presetDirty flag. A new processor starts on the factory init preset. Only a parameter change to
 * a value that differs from the current one sets the flag. setCurrentPreset, setStateInformation
 * and loadStateFromXml clear the flag or take over the saved one, while renaming keeps both the
 * identifier and the flag.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
}

TEST (CurrentPreset, NewProcessorStartsOnInitClean)
{
    OrvanthAudioProcessor p;
    EXPECT_EQ (p.getCurrentPresetName(), "init clean");
    EXPECT_EQ (p.getCurrentPresetId(), "factory:init_clean.xml");
    EXPECT_FALSE (p.presetDirty.load());

    EXPECT_FLOAT_EQ (rawValue (p, "ampRelease"), 0.18f);
    EXPECT_FLOAT_EQ (rawValue (p, "mod1Amount"), 0.4f);
    EXPECT_FLOAT_EQ (rawValue (p, "osc2Level"), -60.0f) << "stored below its range, read as the floor";
    EXPECT_FLOAT_EQ (rawValue (p, "stereoWidth"), 0.0f) << "added by migration from stereoMode 1";

    // Every other parameter sits at its default.
    for (auto* param : p.getParameterList())
    {
        const auto id = param->getParameterID();
        // osc2Level and stereoWidth are not skipped, so their values checked above must also equal
        // the parameters' defaults.
        if (id == "ampRelease" || id == "mod1Amount")
            continue;
        EXPECT_FLOAT_EQ (param->getValue(), param->getDefaultValue()) << id;
    }
}

TEST (CurrentPreset, OnlyRealChangesMarkThePresetDirty)
{
    OrvanthAudioProcessor p;

    // A host re-sending values it already has, including parameters the
    // initial preset never touched (their first notification).
    for (auto* param : p.getParameterList())
        param->setValueNotifyingHost (param->getValue());
    EXPECT_FALSE (p.presetDirty.load());

    auto* drive = p.parameterTree.getParameter ("drive");
    drive->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (p.presetDirty.load());

    // setCurrentPreset clears the flag and takes the current values as the new baseline, so
    // re-sending drive's 0.5 right after is no change.
    p.setCurrentPreset ("saved", "user:/tmp/saved.xml");
    EXPECT_FALSE (p.presetDirty.load());
    drive->setValueNotifyingHost (0.5f);
    EXPECT_FALSE (p.presetDirty.load()) << "the same value again is no change";
    drive->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (p.presetDirty.load());
}

TEST (CurrentPreset, RenamingKeepsIdentifierAndDirtyFlag)
{
    OrvanthAudioProcessor p;
    p.parameterTree.getParameter ("drive")->setValueNotifyingHost (0.5f);
    p.setCurrentPresetName ("my init");
    EXPECT_EQ (p.getCurrentPresetName(), "my init");
    EXPECT_EQ (p.getCurrentPresetId(), "factory:init_clean.xml");
    EXPECT_TRUE (p.presetDirty.load());

    // An empty name and identifier are accepted, and they still clear the flag.
    p.setCurrentPreset ({}, {});
    EXPECT_EQ (p.getCurrentPresetName(), "");
    EXPECT_EQ (p.getCurrentPresetId(), "");
    EXPECT_FALSE (p.presetDirty.load());
}

TEST (CurrentPreset, ApplyingAStateOrPresetIsNotAnEdit)
{
    OrvanthAudioProcessor source;
    // Mirrors each normalised value about 0.5 (0.2 becomes 0.8), so the saved state differs from a
    // fresh processor's in every parameter not at the midpoint.
    for (auto* param : source.getParameterList())
        param->setValueNotifyingHost (1.0f - param->getValue());
    source.setCurrentPreset ("far", "user:/far.xml");
    juce::MemoryBlock state;
    source.getStateInformation (state);

    OrvanthAudioProcessor p;
    // The dirty flag travels in the saved state: the clean source restores clean here, and after
    // the edit to drive the next copy restores dirty.
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (p.presetDirty.load()) << "the saved flag is taken over";
    EXPECT_EQ (p.getCurrentPresetName(), "far");

    p.parameterTree.getParameter ("drive")->setValueNotifyingHost (0.1f);
    p.getStateInformation (state);
    OrvanthAudioProcessor dirtyCopy;
    dirtyCopy.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (dirtyCopy.presetDirty.load());

    // A bare PARAMS element with two entries is enough for loadStateFromXml; the load clears the
    // flag but keeps the name set by the earlier state.
    auto preset = juce::parseXML ("<PARAMS><PARAM id=\"drive\" value=\"20.0\"/><PARAM id=\"osc1Wave\" value=\"7\"/></PARAMS>");
    dirtyCopy.loadStateFromXml (*preset);
    EXPECT_FALSE (dirtyCopy.presetDirty.load());
    EXPECT_EQ (dirtyCopy.getCurrentPresetName(), "far") << "the caller names the preset";

    // After a load, the first real edit counts.
    dirtyCopy.parameterTree.getParameter ("osc1Wave")->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (dirtyCopy.presetDirty.load());
}

TEST (CurrentPreset, ReturningToTheStartingValueIsStillAnEdit)
{
    OrvanthAudioProcessor p;
    auto* drive = p.parameterTree.getParameter ("drive");
    // The flag is not recomputed against the preset's values, so moving drive away and then back
    // to 0.0 leaves it set.
    drive->setValueNotifyingHost (0.75f);
    drive->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (p.presetDirty.load()) << "back to the start is still an edit";
}
