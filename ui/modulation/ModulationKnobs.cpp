/*
 * Wires knobs to modulation slots through process-wide static lists: a registry of wired knobs,
 * each tagged with its processor, and a list of per-editor hook pairs. wireKnob records a knob and
 * installs callbacks that write its processor's matrix. updateModulationRings refreshes the knobs
 * of one processor, optionally only those inside one editor. A knob finds its window's hooks by
 * searching the hook list for an editor that is the knob or contains it, so a knob's Reveal does
 * nothing until setEditorHooks has been called for that editor. Knobs and editors that are gone
 * are dropped lazily, when their list is next pruned or cleared.
 */
#include "ui/modulation/ModulationKnobs.h"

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
/** Destinations whose summed live output the rings read (1..31). */
constexpr int ringTableSize = 32;
/** A summed output smaller than this in magnitude shows as still. */
constexpr double stillOutput = 0.001;

struct EditorHookEntry
{
    // SafePointer turns null once the editor is deleted; clearEditorHooks sweeps such entries.
    juce::Component::SafePointer<juce::Component> editor;
    DestinationHook revealInMatrix;
    DestinationHook destinationFlash;
};

std::vector<EditorHookEntry>& editorHooks()
{
    // A function-local static, built on first use and shared by every editor in the process.
    static std::vector<EditorHookEntry> hooks;
    return hooks;
}

/** The hooks of the window that is origin or holds it. */
const EditorHookEntry* hooksFor (juce::Component& origin)
{
    for (auto& entry : editorHooks())
        if (auto* editor = entry.editor.getComponent())
            if (editor == &origin || editor->isParentOf (&origin))
                return &entry;
    return nullptr;
}

/** The knob pulses, and its menu offers "Cancel MIDI learn", exactly while its
    parameter is the armed one. */
void showMidiLearn (kivrel::widgets::Knob& knob, const ModulationRingEntry& entry, const OrvanthAudioProcessor& processor)
{
    knob.setMidiLearnActive (entry.parameterId.isNotEmpty() && processor.isMidiLearnArmed (entry.parameterId));
}

/** Every knob wired to the processor shows the armed parameter. */
void showArmedParameter (const OrvanthAudioProcessor& processor)
{
    // The registry is not pruned here; knobs that are gone fail the dynamic_cast and are skipped.
    for (const auto& entry : modulationRingRegistry())
        if (entry.processor == &processor)
            if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (entry.knob.get()))
                showMidiLearn (*knob, entry, processor);
}

/** The amount parameter that a depth drag writes: found when the drag begins and
    kept until it ends, so the gesture closes on the parameter it opened. */
struct DepthDrag
{
    ~DepthDrag()
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();
    }

    juce::RangedAudioParameter* parameter = nullptr;
};
} // namespace

std::vector<ModulationRingEntry>& modulationRingRegistry()
{
    // Knobs of every processor share this one list; each entry carries its processor, so callers
    // filter by it.
    static std::vector<ModulationRingEntry> registry;
    return registry;
}

void pruneModulationRingRegistry()
{
    auto& registry = modulationRingRegistry();
    registry.erase (std::remove_if (registry.begin(), registry.end(),
                                    [] (const ModulationRingEntry& e) { return e.knob.get() == nullptr || e.destination < 1; }),
                    registry.end());
}

void updateModulationRings (OrvanthAudioProcessor& processor, const juce::Component* editor)
{
    pruneModulationRingRegistry();

    // sums is indexed directly by destination 1..31; index 0 stays unused.
    std::array<double, ringTableSize> sums {};
    const auto slotOutputs = processor.editorSnapshot().slotOutputs;
    auto& tree = processor.parameterTree;
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        const int dest = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::destination));
        const int source = widgets::getChoiceIndex (tree, slotParameterId (slot, SlotField::source));
        // Slots aimed at destination 32 or above are left out of the sums.
        if (dest >= 1 && dest < ringTableSize && source > 0)
            sums[(size_t) dest] += (double) slotOutputs[(size_t) (slot - 1)];
    }

    for (auto& entry : modulationRingRegistry())
    {
        if (entry.processor != &processor)
            continue;

        auto* knob = dynamic_cast<kivrel::widgets::Knob*> (entry.knob.get());
        // With a null editor, every knob of the processor is refreshed; otherwise knobs outside
        // that editor, such as those of another window on the same processor, keep their state.
        if (knob == nullptr || (editor != nullptr && ! editor->isParentOf (knob)))
            continue;

        // Example: two slots summing to 0.3 put the live dot at 0.65; a destination outside 1..31
        // reads 0.
        const double sum = entry.destination >= 1 && entry.destination < ringTableSize ? sums[(size_t) entry.destination] : 0.0;
        knob->setModulated (std::abs (sum) > stillOutput || modSlotForDestination (processor, entry.destination) > 0);
        knob->setLiveModulation (juce::jlimit (0.0, 1.0, sum * 0.5 + 0.5));
        // A controller that bound the armed parameter ended the learn on the audio thread.
        showMidiLearn (*knob, entry, processor);
    }
}

void setEditorHooks (juce::Component& editor, DestinationHook revealInMatrix, DestinationHook destinationFlash)
{
    // Clearing first keeps one entry per editor, so setting hooks again replaces the old pair.
    clearEditorHooks (editor);
    editorHooks().push_back ({ &editor, std::move (revealInMatrix), std::move (destinationFlash) });
}

void clearEditorHooks (juce::Component& editor)
{
    auto& hooks = editorHooks();
    // Entries whose editor is gone are removed in the same sweep.
    hooks.erase (std::remove_if (hooks.begin(), hooks.end(),
                                 [&editor] (const EditorHookEntry& e)
                                 { return e.editor.getComponent() == nullptr || e.editor.getComponent() == &editor; }),
                 hooks.end());
}

bool revealInMatrixHook (juce::Component& origin, int destination)
{
    if (auto* entry = hooksFor (origin); entry != nullptr && entry->revealInMatrix)
    {
        // The hook is copied before the call. If the hook resets the editor's hooks, this entry is
        // erased, and the copy keeps the running function alive.
        auto hook = entry->revealInMatrix;
        hook (destination);
        return true;
    }
    return false;
}

bool destinationFlashHook (juce::Component& origin, int destination)
{
    if (auto* entry = hooksFor (origin); entry != nullptr && entry->destinationFlash)
    {
        // The hook is copied for the same reason as in revealInMatrixHook; false means no
        // registered editor holds origin or its hook is empty.
        auto hook = entry->destinationFlash;
        hook (destination);
        return true;
    }
    return false;
}
} // namespace orvanth::ui

namespace orvanth::ui::matrix
{
void wireKnob (kivrel::widgets::Knob& knob, OrvanthAudioProcessor& processor, const juce::String& parameterId,
               int destination)
{
    pruneModulationRingRegistry();

    auto& registry = modulationRingRegistry();
    auto existing = std::find_if (registry.begin(), registry.end(),
                                  [&knob] (const ModulationRingEntry& e) { return e.knob.get() == &knob; });
    if (existing != registry.end())
    {
        // Rewiring can also move a knob to another processor.
        existing->destination = destination;
        existing->processor = &processor;
        existing->parameterId = parameterId;
    }
    else
    {
        registry.push_back ({ juce::WeakReference<juce::Component> (&knob), destination, &processor, parameterId });
    }

    knob.setAcceptsModulationDrops (true);
    knob.setModulated (modSlotForDestination (processor, destination) > 0);

    // The callbacks keep the processor as a raw pointer, so the processor must outlive the knob's
    // callbacks.
    auto* owner = &processor;

    knob.setModulationDropCallback ([owner, destination] (int source)
                                    { return assignSourceToDestination (*owner, source, destination); });

    knob.setModulationSources (dragSourceLongNames(),
                               [owner, destination] (int source)
                               { assignSourceToDestination (*owner, source, destination); });

    knob.setModulationMenuCallbacks ([owner, destination] { return modulationMenuHeader (*owner, destination); },
                                     [owner, destination] { clearModulationForDestination (*owner, destination); });

    // One DepthDrag per wiring is shared by the begin, drag and end callbacks below, and it closes
    // any gesture still open when the last of them is released.
    auto drag = std::make_shared<DepthDrag>();
    knob.setModulationDepthCallbacks (
        [owner, destination]
        {
            // The slot is looked up on every read, so the depth follows the current routing, or is
            // 0 when none exists.
            auto* amount = amountParameterForSlot (*owner, modSlotForDestination (*owner, destination));
            return amount != nullptr ? realParameterValue (*amount) : 0.0f;
        },
        [owner, destination, drag]
        {
            // A begin with no end after the previous one first closes the old gesture, keeping
            // begin and end paired.
            if (drag->parameter != nullptr)
                drag->parameter->endChangeGesture();

            drag->parameter = amountParameterForSlot (*owner, modSlotForDestination (*owner, destination));
            if (drag->parameter != nullptr)
                drag->parameter->beginChangeGesture();
        },
        [drag] (float depth)
        {
            // Depth is clamped to -1..1 in the parameter's own range; with no slot found at begin,
            // the drag writes nothing.
            if (auto* amount = drag->parameter)
                amount->setValueNotifyingHost (amount->convertTo0to1 (juce::jlimit (-1.0f, 1.0f, depth)));
        },
        [drag]
        {
            // std::exchange clears the pointer first, so a repeated end or the destructor does
            // nothing.
            if (auto* amount = std::exchange (drag->parameter, nullptr))
                amount->endChangeGesture();
        });

    auto* knobPointer = &knob;
    knob.setMidiLearnCallback ([owner, knobPointer, parameterId]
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
                                   showArmedParameter (*owner);
                               });

    // The editor is searched on each click, so Reveal reaches whichever registered editor holds
    // the knob at that moment and does nothing outside any of them.
    knob.setRevealInMatrixCallback ([knobPointer, destination] { revealInMatrixHook (*knobPointer, destination); });
}
} // namespace orvanth::ui::matrix
