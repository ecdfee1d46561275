#include "ui/modulation/ModulationSourceNames.h"

#include "ui/style/Palette.h"

#include <array>

namespace orvanth::ui::widgets
{
namespace
{
constexpr int numSources = 13;

const std::array<const char*, numSources> sourceIdentifiers {
    "", "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env",
    "filterEnv", "ampEnv", "noteRandom", "smoothRandom", "beatPhase"
};

/** Sources 8..12 borrow the colours of the first five. */
const std::array<PaletteSlot, numSources> sourceSlots {
    textTertiary, sourceVelocity, sourceKey, sourceModwheel, sourceAftertouch, sourceLfo1, sourceDcw1,
    sourceDcw2, sourceKey, sourceVelocity, sourceAftertouch, sourceModwheel, sourceLfo1
};
} // namespace

const juce::StringArray& modSourceShortLabels()
{
    static const juce::StringArray labels { "OFF", "VEL", "KEY", "MWHL", "AT", "LFO 1", "DCW 1",
                                            "DCW 2", "FENV", "AENV", "NRND", "SRND", "BEAT" };
    return labels;
}

int sourceIndexForId (const juce::String& identifier)
{
    for (int i = 1; i < numSources; ++i)
        if (identifier == sourceIdentifiers[(size_t) i])
            return i;
    return 0;
}

juce::Colour sourceColour (const juce::String& identifier)
{
    const int index = sourceIndexForId (identifier);
    return index > 0 ? Palette[(size_t) sourceSlots[(size_t) index]] : Palette[accentPrimary];
}

juce::Colour sourceColourForIndex (int source)
{
    if (source < 1 || source >= numSources)
        return Palette[textTertiary];
    return Palette[(size_t) sourceSlots[(size_t) source]];
}
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
juce::StringArray dragSourceLongNames()
{
    return { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
}
} // namespace orvanth::ui::matrix
