/*
 * Holds the processor's current preset name, source id and dirty flag, and loads the init preset.
 * Name and source are guarded by presetLock, so readers get a matching pair, while the dirty flag
 * is atomic. setCurrentPreset writes both strings and then clears the flag. DirtyTracker keeps its
 * own copy of the raw values, taken by resync, and sets the flag only when a parameter moves by
 * more than a tolerance of its span while suppressDirty is clear.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/presets/PresetCatalogue.h"

#include <cmath>

namespace
{
const char* const initPresetFile = "init_clean.xml";
const char* const initPresetDefaultName = "init clean";
const char* const factoryPrefix = "factory:";
/** Share of a parameter's span below which a new value counts as the old one. */
constexpr float sameValueTolerance = 1.0e-6f;
} // namespace

juce::String OrvanthAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String OrvanthAudioProcessor::getCurrentPresetId() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}

OrvanthAudioProcessor::EditorSnapshot OrvanthAudioProcessor::editorSnapshot() const
{
    EditorSnapshot snapshot;
    // The atomics are read without the lock and the strings under it, so the numbers and names are
    // not taken at one instant.
    snapshot.cpuPercent = cpuLoadPercent.load (std::memory_order_relaxed);
    snapshot.sampleRate = getSampleRate();
    snapshot.tempo = engine.tempo.load (std::memory_order_relaxed);
    for (size_t i = 0; i < snapshot.slotOutputs.size(); ++i)
        snapshot.slotOutputs[i] = engine.liveSlotOutputs[i].load (std::memory_order_relaxed);
    snapshot.presetDirty = presetDirty.load();

    const juce::ScopedLock lock (presetLock);
    snapshot.presetName = presetName;
    snapshot.presetId = presetSource;
    return snapshot;
}

void OrvanthAudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (presetLock);
    presetName = name;
}

void OrvanthAudioProcessor::setCurrentPreset (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = name;
        presetSource = source;
    }
    presetDirty.store (false);
}

void OrvanthAudioProcessor::loadInitPreset()
{
    auto xml = orvanth::presets::loadPresetXml (initPresetFile);
    // If the init file is missing, the state and the preset name are left as they were.
    if (xml == nullptr)
        return;

    loadStateFromXml (*xml);

    juce::String displayName (initPresetDefaultName);
    {
        // A catalogue is built only for the display name, and the fixed default name stays if the
        // file is not listed.
        const orvanth::presets::Catalogue catalogue;
        if (const auto* entry = catalogue.findByXml (initPresetFile))
            displayName = entry->displayName;
    }

    // The source id is the factory prefix followed by the file name.
    setCurrentPreset (displayName, juce::String (factoryPrefix) + initPresetFile);
}

//==============================================================================
void OrvanthAudioProcessor::DirtyTracker::resync()
{
    const auto& values = processor.rawValues;
    if (lastValues == nullptr)
    {
        // The copy is sized on the first call only, and later calls refresh the same count of
        // values.
        count = values.size();
        lastValues.reset (new std::atomic<float>[count]);
    }

    for (size_t i = 0; i < count; ++i)
        lastValues[i].store (values[i] != nullptr ? values[i]->load() : 0.0f);
}

void OrvanthAudioProcessor::DirtyTracker::parameterValueChanged (int parameterIndex, float newNormalisedValue)
{
    // A parameter is told of every value it is set to, changed or not, and a host
    // re-sending a normalised value may come back a rounding step away; comparing
    // with the last value seen keeps such calls from counting.
    if (parameterIndex >= 0 && lastValues != nullptr && (size_t) parameterIndex < count)
    {
        const auto* parameter = processor.parameterList[(size_t) parameterIndex];
        const float newValue = parameter->convertFrom0to1 (newNormalisedValue);
        // The exchange stores the new value even when it falls within tolerance. Slow drift is
        // therefore compared with the latest value, not the first. For a span of 0 to 20000 the
        // tolerance is 0.02.
        const float previous = lastValues[(size_t) parameterIndex].exchange (newValue);
        const auto& range = parameter->getNormalisableRange();
        if (std::abs (newValue - previous) <= sameValueTolerance * (range.end - range.start))
            return;
    }

    // An out-of-range index, or a call before resync, marks the preset dirty unless marking is
    // suppressed.
    if (! processor.suppressDirty.load())
        processor.presetDirty.store (true);
}
