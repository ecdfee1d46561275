#pragma once

#include "core/processor/OrvanthAudioProcessor.h"
#include "support/WidgetTestProcessor.h"
#include "ui/modulation/ModulationContext.h"

#include <gtest/gtest.h>

/** A processor for the synth-page card tests, with its parameters read and written by real value. */
class CardTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& param (const juce::String& id) { return *tree.getParameter (id); }

    /** Sets a real value as the host's automation does: no change gesture. */
    void setReal (const juce::String& id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** Sets a real value as the editor's own controls do: inside a change gesture. */
    void setRealInGesture (const juce::String& id, float value)
    {
        auto& p = param (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    float real (const juce::String& id) { return param (id).convertFrom0to1 (param (id).getValue()); }

    OrvanthAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameterTree;
    orvanth::ui::ModulationContext modulation { processor };
};
