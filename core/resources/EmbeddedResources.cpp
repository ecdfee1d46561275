/*
 * Looks up files compiled into the binary by resource name and returns their bytes and size, or an
 * empty Resource when the name is empty or unknown; resourceNameFor turns a file name such as
 * init.clean.xml into init_clean_xml.
 */
#include "core/resources/EmbeddedResources.h"

#include <BinaryData.h>

namespace orvanth::resources
{
juce::String Resource::asText() const
{
    if (isEmpty())
        return {};

    return juce::String::fromUTF8 (data, size);
}

Resource getNamed (const juce::String& resourceName)
{
    if (resourceName.isEmpty())
        return {};

    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr)
        return {};

    return { data, size };
}

juce::String resourceNameFor (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_');
}
} // namespace orvanth::resources
