#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace orvanth::ui::views
{
/** True when a preview source from the manifest is a plain file name: not empty, no
    folder separators, not absolute, not starting with "~" and without "..". Only such
    names are looked up, so a manifest cannot point the browser at other files. */
bool isPlainPreviewName (const juce::String& source);

/** The preview image file for a manifest's preview source: the file of that name in
    a "presets/previews" folder under the working directory or one of its 5 parents,
    else beside the running program or plug-in file or one of its 7 ancestors. Nothing
    for an empty or unsafe name, or when no such file exists. */
std::optional<juce::File> findPreviewFile (const juce::String& source);

/** The same search from given starting points (tests). */
std::optional<juce::File> findPreviewFile (const juce::String& source, const juce::File& workingDirectory,
                                           const juce::File& moduleFile);
} // namespace orvanth::ui::views
