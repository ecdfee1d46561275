#pragma once

#include "ui/Editor.h"

namespace controlmap
{
/** Prints the preset road's map: where the pointer goes to open the browser, search,
    audition, load, step, rename, save, edit and load a user preset back, and the facts
    the road meets on its way (the presets it reaches, the names it types). The editor
    is left on its main view; its processor is changed while measuring. */
void writeRoadPoints (orvanth::ui::Editor& editor);
} // namespace controlmap
