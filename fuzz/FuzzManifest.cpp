// The preset manifest: read into a catalogue, every preset it names found in a
// small fake resource set, and the input also read as a preset resource.
#include "core/presets/PresetCatalogue.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace orvanth;
    (void) fuzz::processor();

    static const char preset[] = "<PARAMS/>";
    const resources::Resource input { reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()) };
    const presets::ResourceLookup lookup = [&] (const juce::String& name) -> resources::Resource
    {
        if (name == "manifest_xml" || name == "input_xml")
            return input;

        return { preset, (int) sizeof (preset) - 1 };
    };

    const presets::Catalogue catalogue (lookup);
    int counted = 0;
    for (const auto* entry : catalogue.allEntries())
    {
        if (entry == nullptr || catalogue.findByXml (entry->xml) == nullptr)
            fuzz::fail ("an entry that cannot be found again");
        ++counted;
    }

    if (counted != catalogue.totalEntryCount())
        fuzz::fail ("entries miscounted");

    (void) presets::loadPresetXml ("input.xml", lookup);
    return 0;
}
