/*
 * Keeps one editor window's list of wired knobs and drives those knobs from the processor's
 * modulation slots. wireKnob records a knob with its destination and parameter, then installs
 * callbacks that capture the processor and destination and write the matrix through the matrix
 * helpers. updateRings sums the live slot outputs per destination into the knobs' rings and marks.
 * Entries hold weak references, so destroyed knobs are pruned lazily at the start of
 * getWiredKnobs, updateRings, flashDestination and wireKnob. Knob callbacks reach the context only
 * through a weak reference.
 */
#include "ui/modulation/ModulationContext.h"

#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "widgets/Knob.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace orvanth::ui
{
namespace
{
/** One summed live output per destination, read by the rings. */
constexpr int ringTableSize = numModulationDestinations;
/** A summed output smaller than this in magnitude shows as still. */
constexpr double stillOutput = 0.001;

/** The knob pulses, and its menu offers "Cancel MIDI learn", exactly while its
    parameter is the armed one. */
void showMidiLearn (kivrel::widgets::Knob& knob, const ModulationContext::WiredKnob& entry,
                    const OrvanthAudioProcessor& processor)
{
    // An empty parameter id never shows as armed.
    knob.setMidiLearnActive (entry.parameterId.isNotEmpty() && processor.isMidiLearnArmed (entry.parameterId));
}

/** The amount parameter that a depth drag writes: found when the drag begins and
    kept until it ends, so the gesture closes on the parameter it opened. */
struct DepthDrag
{
    // Runs when the last of the depth callbacks sharing this drag is released, closing any gesture
    // still open.
    ~DepthDrag()
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
    }

    juce::RangedAudioParameter* parameter = nullptr;
};
} // namespace

ModulationContext::ModulationContext (OrvanthAudioProcessor& p) : processor (p)
{
}

ModulationContext::~ModulationContext() = default;

const std::vector<ModulationContext::WiredKnob>& ModulationContext::getWiredKnobs()
{
    prune();
    return wired;
}

void ModulationContext::prune()
{
    // Entries with a destination below 1 are dropped too, so a knob wired with destination 0
    // leaves the list at the next prune, though its callbacks stay installed.
    wired.erase (std::remove_if (wired.begin(), wired.end(),
                                 [] (const WiredKnob& e) { return e.knob.get() == nullptr || e.destination < 1; }),
                 wired.end());
}

void ModulationContext::showArmedParameter()
{
    for (const auto& entry : wired)
        if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (entry.knob.get()))
            showMidiLearn (*knob, entry, processor);
}

void ModulationContext::updateRings()
{
    prune();

    // sums is indexed directly by destination; index 0 stays unused.
    std::array<double, ringTableSize> sums {};
    // Example: slots 1 and 2, both with a source on and aimed at destination 3, with outputs 0.4
    // and -0.1, give sums[3] = 0.3.
    const auto slotOutputs = processor.editorSnapshot().slotOutputs;
    auto& tree = processor.parameterTree;
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        const int dest = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::destination));
        const int source = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::source));
        if (dest >= 1 && dest < ringTableSize && source > 0)
            sums[(size_t) dest] += (double) slotOutputs[(size_t) (slot - 1)];
    }

    for (auto& entry : wired)
    {
        auto* knob = dynamic_cast<kivrel::widgets::Knob*> (entry.knob.get());
        if (knob == nullptr)
            continue;

        const double sum = entry.destination >= 1 && entry.destination < ringTableSize ? sums[(size_t) entry.destination] : 0.0;
        // A knob counts as modulated while its live sum moves or any slot with a source on targets
        // it, so a routing whose output rests near zero still shows.
        knob->setModulated (std::abs (sum) > stillOutput || modSlotForDestination (processor, entry.destination) > 0);
        // The sum is mapped from -1..1 onto 0..1 and clamped: 0.3 shows at 0.65, and anything past
        // 1 pins at 1.
        knob->setLiveModulation (juce::jlimit (0.0, 1.0, sum * 0.5 + 0.5));
        // A controller that bound the armed parameter ended the learn on the audio thread.
        showMidiLearn (*knob, entry, processor);
    }
}

void ModulationContext::flashDestination (int destination)
{
    if (destination < 1)
        return;

    prune();
    for (const auto& entry : wired)
        if (entry.destination == destination)
            if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (entry.knob.get()))
                knob->flash();

    if (onDestinationFlash)
    {
        // The hook is copied before the call, so it can replace or clear onDestinationFlash
        // without destroying the function that is running.
        auto hook = onDestinationFlash;
        hook (destination);
    }
}

void ModulationContext::wireKnob (kivrel::widgets::Knob& knob, const juce::String& parameterId, int destination)
{
    prune();

    // Matching is by knob address, so wiring the same knob again updates its entry instead of
    // adding a duplicate.
    auto existing = std::find_if (wired.begin(), wired.end(), [&knob] (const WiredKnob& e) { return e.knob.get() == &knob; });
    if (existing != wired.end())
    {
        existing->destination = destination;
        existing->parameterId = parameterId;
    }
    else
    {
        wired.push_back ({ juce::WeakReference<juce::Component> (&knob), destination, parameterId });
    }

    knob.setAcceptsModulationDrops (true);
    knob.setModulated (modSlotForDestination (processor, destination) > 0);

    auto* owner = &processor;

    // Returns whether the routing was made, which is false for an off source or a full matrix; the
    // menu pick below discards that result.
    knob.setModulationDropCallback ([owner, destination] (int source)
                                    { return matrix::assignSourceToDestination (*owner, source, destination); });

    knob.setModulationSources (matrix::dragSourceLongNames(),
                               [owner, destination] (int source)
                               { matrix::assignSourceToDestination (*owner, source, destination); });

    knob.setModulationMenuCallbacks ([owner, destination] { return matrix::modulationMenuHeader (*owner, destination); },
                                     [owner, destination] { matrix::clearModulationForDestination (*owner, destination); });

    // One DepthDrag per wiring is shared by the begin, drag and end callbacks below.
    auto drag = std::make_shared<DepthDrag>();
    knob.setModulationDepthCallbacks (
        [owner, destination]
        {
            // The slot is looked up on every read, so the depth follows whichever slot currently
            // routes to the destination, or is 0 when none does.
            auto* amount = matrix::amountParameterForSlot (*owner, modSlotForDestination (*owner, destination));
            return amount != nullptr ? realParameterValue (*amount) : 0.0f;
        },
        [owner, destination, drag]
        {
            // A begin with no end after the previous one first closes the old gesture, keeping
            // begin and end paired.
            if (drag->parameter != nullptr)
                drag->parameter->endChangeGesture();

            drag->parameter = matrix::amountParameterForSlot (*owner, modSlotForDestination (*owner, destination));
            if (drag->parameter != nullptr)
                drag->parameter->beginChangeGesture();
        },
        [drag] (float depth)
        {
            // Depth is clamped to -1..1 in the parameter's own range before it is normalised; when
            // no slot was found at begin, the drag writes nothing.
            if (auto* amount = drag->parameter)
                amount->setValueNotifyingHost (amount->convertTo0to1 (juce::jlimit (-1.0f, 1.0f, depth)));
        },
        [drag]
        {
            // std::exchange clears the pointer before the gesture ends, so a second end call or
            // the destructor does nothing.
            if (auto* amount = std::exchange (drag->parameter, nullptr))
                amount->endChangeGesture();
        });

    // The callbacks capture the context weakly, since the knob may outlive it.
    const juce::WeakReference<ModulationContext> context (this);
    auto* knobPointer = &knob;
    knob.setMidiLearnCallback ([owner, context, knobPointer, parameterId]
                               {
                                   // The item does what the menu offered: "Cancel MIDI learn"
                                   // while the knob pulsed, which never arms.
                                   if (knobPointer->isMidiLearnActive())
                                   {
                                       if (owner->isMidiLearnArmed (parameterId))
                                           owner->cancelMidiLearn();
                                   }
                                   else
                                   {
                                       owner->beginMidiLearn (parameterId);
                                   }
                                   // Arming one parameter disarms any other: every knob shows it.
                                   if (auto* c = context.get())
                                       c->showArmedParameter();
                               });

    knob.setRevealInMatrixCallback ([context, destination]
                                    {
                                        // The hook is copied before the call, as in
                                        // flashDestination; with no context or no hook, Reveal
                                        // does nothing.
                                        if (auto* c = context.get(); c != nullptr && c->onRevealInMatrix)
                                        {
                                            auto hook = c->onRevealInMatrix;
                                            hook (destination);
                                        }
                                    });
}
} // namespace orvanth::ui
