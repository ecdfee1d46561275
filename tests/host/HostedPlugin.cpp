/*
 * Loads the VST3 bundle named at build time through JUCE's VST3 format, creates instances of it,
 * runs the message loop, and closes editor windows so that no queued call reaches a deleted
 * window. It also reads and replaces the plug-in's own state inside the host's state blob. That
 * blob is binary XML whose IComponent element holds the plug-in's binary XML as base64.
 */
#include "HostedPlugin.h"

#include "support/MessagePump.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace hosted
{
namespace
{
// One format object for the process, created on first use and shared by the description lookup and
// instance creation.
juce::VST3PluginFormat& format()
{
    static juce::VST3PluginFormat vst3;
    return vst3;
}
} // namespace

const juce::PluginDescription* bundleDescription()
{
    // The scan runs once; a bundle that yields zero or several types gives null for the rest of
    // the process.
    static const std::unique_ptr<juce::PluginDescription> description = []
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format().findAllTypesForFile (found, ORVANTH_VST3_BUNDLE);
        return found.size() == 1 ? std::make_unique<juce::PluginDescription> (*found[0]) : nullptr;
    }();
    return description.get();
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate, int block, juce::String& error)
{
    const auto* description = bundleDescription();
    if (description == nullptr)
    {
        error = "no plug-in found in " ORVANTH_VST3_BUNDLE;
        return nullptr;
    }
    return format().createInstanceFromDescription (*description, rate, block, error);
}

std::vector<float> parameterValues (juce::AudioProcessor& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void pumpMessages (int milliseconds)
{
    messagepump::run (milliseconds);
}

void drainMessages()
{
    // The cap stops a queue that keeps refilling from looping forever; the loop ends as soon as
    // nothing is ready.
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void closeEditorWindow (std::unique_ptr<juce::AudioProcessorEditor>& window)
{
   #if JUCE_LINUX || JUCE_BSD
    // Only direct children of the editor are searched for an embedding.
    for (auto* child : window->getChildren())
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
            embedding->removeClient();
   #endif

    // Draining on both sides of the removal runs calls posted by the detach and by the removal
    // while the window still exists.
    drainMessages();
    window->removeFromDesktop();
    drainMessages();
    window.reset();
}

std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState)
{
    // Without both the head and its IComponent child there is no plug-in state to read.
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return nullptr;

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}

juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::XmlElement& pluginState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    // Encoded the way pluginStateOf decodes it; the head's other children are kept, and only the
    // IComponent content is replaced.
    juce::AudioProcessor::copyXmlToBinary (pluginState, component);
    auto* element = head->getChildByName ("IComponent");
    element->deleteAllChildElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*head, result);
    return result;
}
} // namespace hosted
