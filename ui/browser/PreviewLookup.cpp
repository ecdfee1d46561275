/*
 * Resolves a preview name from a manifest to an image file in a "presets/previews" folder. It
 * first searches upwards from the working directory, then from the program's own file.
 * isPlainPreviewName must pass first, so only bare file names are looked up. searchUpwards walks
 * up through parent directories for a fixed number of levels and returns the first existing match.
 */
#include "ui/browser/PreviewLookup.h"

namespace orvanth::ui::views
{
namespace
{
constexpr int workingDirectoryLevels = 6; // the folder and its 5 parents
constexpr int moduleLevels = 8;           // the file, its folder and 6 further ancestors
const char* const previewFolder = "presets/previews";

std::optional<juce::File> searchUpwards (juce::File start, int levels, const juce::String& source)
{
    // Each level looks only in its own "presets/previews" folder. The walk stops early at a folder
    // that does not exist, or at the root, where the parent equals the directory itself.
    auto dir = start;
    for (int i = 0; i < levels; ++i)
    {
        if (! dir.exists())
            break;

        const auto folder = dir.getChildFile (previewFolder);
        const auto candidate = folder.getChildFile (source);
        // The isAChildOf test only accepts a match that lies inside that level's previews folder.
        if (candidate.existsAsFile() && candidate.isAChildOf (folder))
            return candidate;

        const auto parent = dir.getParentDirectory();
        if (parent == dir)
            break;
        dir = parent;
    }
    return std::nullopt;
}
} // namespace

bool isPlainPreviewName (const juce::String& source)
{
    return source.isNotEmpty() && ! source.containsAnyOf ("/\\") && ! source.startsWithChar ('~')
           && ! source.contains ("..") && ! juce::File::isAbsolutePath (source);
}

std::optional<juce::File> findPreviewFile (const juce::String& source, const juce::File& workingDirectory,
                                           const juce::File& moduleFile)
{
    if (! isPlainPreviewName (source))
        return std::nullopt;

    if (auto found = searchUpwards (workingDirectory, workingDirectoryLevels, source))
        return found;
    return searchUpwards (moduleFile, moduleLevels, source);
}

std::optional<juce::File> findPreviewFile (const juce::String& source)
{
    if (! isPlainPreviewName (source))
        return std::nullopt;

    return findPreviewFile (source, juce::File::getCurrentWorkingDirectory(),
                            juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
} // namespace orvanth::ui::views
