/*
 * Reads an environment variable as an on/off switch: unset means off, otherwise the trimmed text
 * must match one of four words, in any case.
 */
#include "ui/window/EnvironmentFlag.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace orvanth::ui
{
bool envFlagEnabled (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr)
        return false;

    const auto text = juce::String::fromUTF8 (value).trim();
    for (auto* word : { "1", "true", "yes", "on" })
        if (text.equalsIgnoreCase (word))
            return true;
    return false;
}
} // namespace orvanth::ui
