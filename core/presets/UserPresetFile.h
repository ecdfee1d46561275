#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvanth::presets
{
/** The XML of a user preset file, read through the untrusted-XML check; null
    when the file is missing, cannot be read or is refused, the reason then
    written to the log ("preset file: ..."). */
std::unique_ptr<juce::XmlElement> readUserPresetFile (const juce::File& file);
} // namespace orvanth::presets
