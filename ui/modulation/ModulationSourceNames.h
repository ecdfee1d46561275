#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanth::ui::widgets
{
/** The short source labels ("OFF", "VEL", ...), one per source in source index order; built once. */
const juce::StringArray& modSourceShortLabels();

/** The source index of a source identifier ("velocity" .. "beatPhase" give their
    `ModulationSource`); any other text, compared case-sensitively, gives 0. */
int sourceIndexForId (const juce::String& identifier);

/** The palette colour of a source identifier, read from the palette now;
    accent.primary for an unknown identifier. */
juce::Colour sourceColour (const juce::String& identifier);

/** The palette colour of a source index; text.tertiary for off and any index that names no source. */
juce::Colour sourceColourForIndex (int source);
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
/** The long names of the sources a knob takes (velocity to DCW env osc 2, in order): a new
    array on each call. */
juce::StringArray dragSourceLongNames();
} // namespace orvanth::ui::matrix
