// A user preset file, read from disk as the editor reads it and applied.
#include "core/presets/UserPresetFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth::fuzz;
    auto& p = processor();
    const auto file = writeInput ("preset.xml", data, size);
    if (auto xml = orvanth::presets::readUserPresetFile (file))
        p.loadStateFromXml (*xml);

    checkParameters (p);
    return 0;
}
