#include "ui/modulation/ModulationSourceNames.h"

#include "core/parameters/ChoiceLists.h"
#include "ui/style/Palette.h"
#include "widgets/Knob.h"

#include <iterator>

namespace orvanth::ui::widgets
{
namespace
{
// The tables below have one row per source, in source index order: a source added in core
// needs its row in each.
const char* const sourceIdentifiers[] {
    "", "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env",
    "filterEnv", "ampEnv", "noteRandom", "smoothRandom", "beatPhase"
};
static_assert (std::size (sourceIdentifiers) == numModulationSources);

/** Sources 8..12 borrow the colours of the first five. */
constexpr PaletteSlot sourceSlots[] {
    textTertiary, sourceVelocity, sourceKey, sourceModwheel, sourceAftertouch, sourceLfo1, sourceDcw1,
    sourceDcw2, sourceKey, sourceVelocity, sourceAftertouch, sourceModwheel, sourceLfo1
};
static_assert (std::size (sourceSlots) == numModulationSources);

const char* const shortLabels[] { "OFF", "VEL", "KEY", "MWHL", "AT", "LFO 1", "DCW 1",
                                  "DCW 2", "FENV", "AENV", "NRND", "SRND", "BEAT" };
static_assert (std::size (shortLabels) == numModulationSources);

// A knob takes the sources from velocity to the DCW envelope of oscillator 2, dropped or
// picked from its menu; the knob knows them by their number.
const char* const knobSourceLongNames[] { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1",
                                          "DCW env osc 1", "DCW env osc 2" };
static_assert (std::size (knobSourceLongNames) == ModulationSource::sourceDcwEnvOsc2);
static_assert (kivrel::widgets::Knob::highestDroppableSource == ModulationSource::sourceDcwEnvOsc2);
} // namespace

const juce::StringArray& modSourceShortLabels()
{
    static const juce::StringArray labels (shortLabels, (int) std::size (shortLabels));
    return labels;
}

int sourceIndexForId (const juce::String& identifier)
{
    for (int i = 1; i < numModulationSources; ++i)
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
    if (source < 1 || source >= numModulationSources)
        return Palette[textTertiary];
    return Palette[(size_t) sourceSlots[(size_t) source]];
}
} // namespace orvanth::ui::widgets

namespace orvanth::ui::matrix
{
juce::StringArray dragSourceLongNames()
{
    return juce::StringArray (widgets::knobSourceLongNames, (int) std::size (widgets::knobSourceLongNames));
}
} // namespace orvanth::ui::matrix
