#pragma once

#include "core/presets/PresetCatalogue.h"

/** A preset catalogue read from a manifest given as text. The preset files it names
    are looked up among the embedded resources, so a manifest can name real presets
    ("init_clean.xml"), embedded files that are no presets ("manifest.xml",
    "icon_1024.png") or missing ones. */
class TestCatalogue
{
public:
    explicit TestCatalogue (const juce::String& manifestText);

    const orvanth::presets::Catalogue& get() const noexcept { return catalogue; }
    const orvanth::presets::Catalogue* operator->() const noexcept { return &catalogue; }

private:
    juce::MemoryBlock manifest;
    orvanth::presets::Catalogue catalogue;
};
