#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class OrvanthAudioProcessor;

namespace kivrel::widgets
{
class Knob;
}

namespace orvanth::ui
{
/** One wired knob: the knob (null once it is destroyed), its destination, the
    processor whose matrix it shows and the parameter it sets (for MIDI learn). Its
    editor is the window that holds it. */
struct ModulationRingEntry
{
    juce::WeakReference<juce::Component> knob;
    int destination = 0;
    OrvanthAudioProcessor* processor = nullptr;
    juce::String parameterId;
};

/** The process-wide list of wired knobs, in wiring order. Message thread only. */
std::vector<ModulationRingEntry>& modulationRingRegistry();

/** Drops entries whose knob is gone or whose destination is below 1. */
void pruneModulationRingRegistry();

/** Refreshes the ring, modulated mark and live dot of the knobs wired to this
    processor, from its slots and live slot outputs, and their MIDI-learn pulse from
    the one armed parameter. With an editor given, only the knobs inside that editor
    are touched. */
void updateModulationRings (OrvanthAudioProcessor& processor, const juce::Component* editor = nullptr);

/** A hook an editor window offers to its knobs and matrix rows: takes a destination. */
using DestinationHook = std::function<void (int)>;

/** Registers the two hooks of an editor window ("Reveal in matrix" and the matrix
    rows' destination flash). They serve only calls from inside that window. */
void setEditorHooks (juce::Component& editor, DestinationHook revealInMatrix, DestinationHook destinationFlash);

/** Removes the hooks of this editor window, and only those. */
void clearEditorHooks (juce::Component& editor);

/** Calls the "Reveal in matrix" hook of the editor window holding `origin`;
    false when no window with hooks holds it. */
bool revealInMatrixHook (juce::Component& origin, int destination);

/** Calls the destination-flash hook of the editor window holding `origin`;
    false when no window with hooks holds it. */
bool destinationFlashHook (juce::Component& origin, int destination);
} // namespace orvanth::ui

namespace orvanth::ui::matrix
{
/** Registers a knob for a destination and installs its modulation callbacks: source
    drops and "Modulate from" picks, the menu header and "Remove modulation", the
    depth drag, MIDI learn and "Reveal in matrix". Wiring again re-targets it. */
void wireKnob (kivrel::widgets::Knob& knob, OrvanthAudioProcessor& processor, const juce::String& parameterId,
               int destination);
} // namespace orvanth::ui::matrix
