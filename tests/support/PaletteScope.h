#pragma once

#include "ui/style/Palette.h"

/** Keeps the process-wide editor palette as it was: a test that applies themes
    holds one, so later tests see the colours they started with. */
class PaletteScope
{
public:
    PaletteScope() : saved (orvanth::ui::Palette) {}
    ~PaletteScope() { orvanth::ui::Palette = saved; }

private:
    std::array<juce::Colour, orvanth::ui::paletteSize> saved;
};
