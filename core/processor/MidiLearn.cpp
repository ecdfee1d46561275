#include "core/processor/MidiLearn.h"
#include "core/processor/OrvanthAudioProcessor.h"

#include <cmath>
#include <limits>

namespace orvanth::midilearn
{
float neighbourValue (float value) noexcept
{
    if (value == 0.0f)
        return std::numeric_limits<float>::min();

    return std::nextafter (value, value > 0.0f ? std::numeric_limits<float>::infinity()
                                               : -std::numeric_limits<float>::infinity());
}
} // namespace orvanth::midilearn

namespace
{
constexpr float maxControllerValue = 127.0f;
}

int OrvanthAudioProcessor::parameterIndexOf (const juce::String& paramId) const noexcept
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (auto* p = parameterList[i])
            if (p->paramID == paramId)
                return (int) i;

    return -1;
}

void OrvanthAudioProcessor::beginMidiLearn (const juce::String& paramId)
{
    learnIndex.store (parameterIndexOf (paramId));
}

void OrvanthAudioProcessor::cancelMidiLearn()
{
    learnIndex.store (-1);
}

bool OrvanthAudioProcessor::isMidiLearnArmed (const juce::String& paramId) const
{
    const int index = parameterIndexOf (paramId);
    return index >= 0 && index == learnIndex.load();
}

int OrvanthAudioProcessor::getControllerMapping (int controller) const noexcept
{
    if (controller < 0 || controller >= (int) controllerMap.size())
        return -1;

    return controllerMap[(size_t) controller].load();
}

void OrvanthAudioProcessor::handleLearnedController (int controller, int value) noexcept
{
    if (! orvanth::midilearn::isLearnableController (controller))
        return;

    const int count = (int) parameterList.size();
    orvanth::midilearn::bindArmedParameter (learnIndex, controllerMap[(size_t) controller], count);

    const int p = controllerMap[(size_t) controller].load();
    if (p < 0 || p >= count)
        return;

    auto* parameter = parameterList[(size_t) p];
    auto* raw = rawValues[(size_t) p];
    if (parameter == nullptr || raw == nullptr)
        return;

    const float normalised = juce::jlimit (0.0f, 1.0f, (float) value / maxControllerValue);
    const float denormalised = parameter->convertFrom0to1 (normalised);
    raw->store (denormalised);

    if (pendingValues != nullptr && pendingFlags != nullptr && (size_t) p < pendingCount)
    {
        pendingValues[(size_t) p].store (parameter->convertTo0to1 (denormalised));
        pendingFlags[(size_t) p].store (true);
    }
}

void OrvanthAudioProcessor::takePendingValues (const std::function<void (size_t, juce::RangedAudioParameter&)>& action)
{
    if (pendingValues == nullptr || pendingFlags == nullptr)
        return;

    for (size_t i = 0; i < pendingCount && i < parameterList.size(); ++i)
        if (pendingFlags[i].exchange (false))
            if (auto* parameter = parameterList[i])
                action (i, *parameter);
}

void OrvanthAudioProcessor::forwardPendingValues()
{
    takePendingValues ([this] (size_t i, juce::RangedAudioParameter& parameter)
    {
        const float normalised = juce::jlimit (0.0f, 1.0f, pendingValues[i].load());

        // The audio thread has already put the value into the raw value, and the
        // tree's parameter adapter passes a change on only when its raw value
        // differs from the parameter's new one. Step the raw value to an
        // inaudible neighbour first, so that the adapter sees the change: it then
        // restores the value, calls the tree's listeners and marks the tree for
        // the next save.
        parameter.setValue (normalised);
        const float target = parameter.convertFrom0to1 (parameter.getValue());
        if (auto* raw = rawValues[i])
            raw->store (orvanth::midilearn::neighbourValue (target));

        parameter.setValueNotifyingHost (normalised);
    });
}

void OrvanthAudioProcessor::dropPendingValues()
{
    takePendingValues ([this] (size_t i, juce::RangedAudioParameter& parameter)
    {
        // The raw value holds the dropped move; the parameter object still holds the
        // value before it. Put the raw value back in step with the object, so that the
        // tree about to be applied sees the value it replaces. A move the audio thread
        // makes from here on raises the flag again and is forwarded as a new one.
        if (auto* raw = rawValues[i])
            raw->store (parameter.convertFrom0to1 (parameter.getValue()));
    });
}
