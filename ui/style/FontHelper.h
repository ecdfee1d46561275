#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui
{
/** A font drawn with this typeface at a height in pixels (the point height stays unset). */
juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height);

/** A font of a system family by name at a height in pixels, in the named style
    (null or "Regular" keeps the plain style). A family the system lacks falls
    back to the default sans-serif (or monospaced, for a "Mono" family), with
    bold chosen from the style name. */
juce::Font fontFromFamily (const juce::String& family, float height, const char* style);
} // namespace orvanth::ui
