// A user preset file, read from disk as the editor reads it and applied; the
// preset file the editor would save after it must read back.
#include "core/presets/UserPresetFile.h"
#include "core/state/UntrustedXml.h"
#include "fuzz/FuzzSupport.h"
#include "ui/browser/PresetFileCommands.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth::fuzz;
    auto& p = processor();
    const auto file = writeInput ("preset.xml", data, size);
    if (auto xml = orvanth::presets::readUserPresetFile (file))
        p.loadStateFromXml (*xml);

    checkParameters (p);

    if (auto state = p.createStateXml())
        if (orvanth::state::readUntrustedXml (orvanth::ui::presetFileText (*state)).xml == nullptr)
            fail ("a preset file the editor wrote is refused when read back");

    return 0;
}
