#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanth::ui
{
/** Makes a text button a flat "✕" button (close or clear): transparent fill and
    outline, secondary text, keyboard focus and a pointing-hand cursor. */
void styleCrossButton (juce::TextButton& button);
} // namespace orvanth::ui
