#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui::widgets
{
/** The 13 short source labels ("OFF", "VEL", ...) in source index order; built once. */
const juce::StringArray& modSourceShortLabels();

/** The source index of a source identifier ("velocity" .. "beatPhase" give 1..12);
    any other text, compared case-sensitively, gives 0. */
int sourceIndexForId (const juce::String& identifier);

/** The palette colour of a source identifier, read from the palette now;
    accent.primary for an unknown identifier. */
juce::Colour sourceColour (const juce::String& identifier);

/** The palette colour of a source index; text.tertiary for 0 and indices outside 1..12. */
juce::Colour sourceColourForIndex (int source);
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
/** The long names of the sources a knob takes (1..7, in order): a new array on each call. */
juce::StringArray dragSourceLongNames();
} // namespace orvanth::ui::matrix
