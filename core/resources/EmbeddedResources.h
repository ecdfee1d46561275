#pragma once

#include <juce_core/juce_core.h>

namespace orvanth::resources
{
/** One embedded file: read-only bytes and their count. Empty when missing. */
struct Resource
{
    const char* data = nullptr;
    int size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size <= 0; }
    /** The bytes as UTF-8 text of exactly `size` bytes. */
    juce::String asText() const;
};

/** The embedded file with this resource name ("init_clean_xml"), or an empty resource. */
Resource getNamed (const juce::String& resourceName);

/** The resource name the loaders use for a file name: every "." replaced by "_". */
juce::String resourceNameFor (const juce::String& fileName);
} // namespace orvanth::resources
