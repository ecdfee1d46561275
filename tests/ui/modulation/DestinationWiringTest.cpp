// The editor names the matrix destinations by core's numbers: every knob wired to the matrix,
// and every item of a source chip's assign menu, targets the destination whose
// `modDestinationChoices` text names what it edits.
#include "core/parameters/ChoiceLists.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"
#include "ui/modulation/SourceChip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>

namespace
{
/** A destination by its choice text, the parameter of the knobs that show it (null for none)
    and its item in the assign menu. Written apart from the code. */
struct Destination
{
    // The exact entry of modDestinationChoices this destination must resolve to.
    const char* text;
    // Null where no knob edits the destination, so it is reached only through the assign menu.
    const char* knobParameter;
    const char* menuLabel;
};

// Lookups go by parameter id and menu label, never by position, so the order of this table need
// not follow core's numbering.
const Destination destinations[] {
    { "cutoff", "filterCutoff", "Filter cutoff" },
    { "drive", "drive", "Drive" },
    { "osc1 dcw", "osc1DcwDepth", "OSC 1 DCW" },
    { "osc2 dcw", "osc2DcwDepth", "OSC 2 DCW" },
    { "sub level", nullptr, "Sub level" },
    { "osc1 level", "osc1Level", "OSC 1 level" },
    { "osc2 level", "osc2Level", "OSC 2 level" },
    { "osc2 detune", nullptr, "OSC 2 detune" },
    { "resonance", "filterReso", "Filter resonance" },
    { "filter env", "filterEnvAmount", "Filter envelope" },
    { "lfo1 rate", "lfo1Rate", "LFO 1 rate" },
    { "lfo1 depth", "lfo1Depth", "LFO 1 depth" },
    { "output", nullptr, "Output" },
    { "noise level", nullptr, "Noise level" },
    { "pd morph", "pdMorphAmount", "PD morph" },
    { "reese beat", nullptr, "Reese beat" },
    { "reese spread", nullptr, "Reese spread" },
    { "phase mix", "phaseMix", "Phase mix" },
    { "phase notch", "phaseNotch", "Phase notch" },
    { "feedback", "feedbackAmount", "Feedback" },
};

// Returns the first entry the predicate accepts, or null when none does.
template <typename Matches>
const Destination* findDestination (Matches matches)
{
    const auto found = std::find_if (std::begin (destinations), std::end (destinations), matches);
    return found != std::end (destinations) ? found : nullptr;
}

juce::String destinationText (int destination)
{
    // An out-of-range number becomes a readable message instead of an index fault. Since no table
    // text starts that way, the comparison fails and shows the number.
    return juce::isPositiveAndBelow (destination, modDestinationChoices.size()) ? modDestinationChoices[destination]
                                                                                 : "(no destination " + juce::String (destination) + ")";
}
} // namespace

TEST (DestinationWiring, EachKnobAndMenuItemTargetsTheDestinationNamedForWhatItEdits)
{
    TemporaryHome home;
    PaletteScope palette;
    // The processor is given the editor factory, so createEditor returns the full editor whose
    // modulation context holds the wired knobs.
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    // dynamic_cast yields null for an editor of another type, and the assertion catches that
    // before any use.
    std::unique_ptr<orvanth::ui::Editor> editor (dynamic_cast<orvanth::ui::Editor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    std::set<juce::String> wiredParameters;
    for (const auto& entry : editor->getModulationContext().getWiredKnobs())
    {
        const auto* expected = findDestination ([&entry] (const Destination& d)
                                                { return d.knobParameter != nullptr && entry.parameterId == d.knobParameter; });
        // A wired knob whose parameter the table lacks is reported as its own failure, and that
        // entry is skipped.
        if (expected == nullptr)
        {
            ADD_FAILURE() << entry.parameterId << ": a wired knob of a parameter the table does not know";
            continue;
        }
        EXPECT_EQ (destinationText (entry.destination), juce::String (expected->text)) << entry.parameterId;
        // Only knobs that passed the lookup are recorded, for the coverage check below.
        wiredParameters.insert (entry.parameterId);
    }
    for (const auto& d : destinations)
    {
        if (d.knobParameter != nullptr)
        {
            // A set holds each id once, so a count of 1 means at least one knob of that parameter
            // is wired.
            EXPECT_EQ (wiredParameters.count (d.knobParameter), 1u) << "no knob of " << d.knobParameter << " is wired";
        }
    }

    for (const auto& item : orvanth::ui::widgets::modulationDestinationMenu)
    {
        const auto* expected = findDestination ([&item] (const Destination& d) { return juce::String (item.label) == d.menuLabel; });
        // ASSERT stops the test at the first menu label the table lacks, since there is no
        // expected text to compare against.
        ASSERT_NE (expected, nullptr) << item.label;
        EXPECT_EQ (destinationText (item.destination), juce::String (expected->text)) << item.label;
    }
}
