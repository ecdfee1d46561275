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
/** What one editor window shares with the cards, knobs and matrix rows it makes: the
    knobs wired to its processor's matrix, and the window's "Reveal in matrix" and
    destination-flash hooks. The window owns it and hands it down; a knob that
    outlives it keeps writing the matrix but reaches no hook. Message thread only. */
class ModulationContext
{
public:
    /** One wired knob: the knob (null once it is destroyed), its destination and the
        parameter it sets (for MIDI learn). */
    struct WiredKnob
    {
        juce::WeakReference<juce::Component> knob;
        int destination = 0;
        juce::String parameterId;
    };

    explicit ModulationContext (OrvanthAudioProcessor& processor);
    ~ModulationContext();

    OrvanthAudioProcessor& getProcessor() const noexcept { return processor; }

    /** Called by a knob's "Reveal in matrix" with its destination; the window sets it. */
    std::function<void (int)> onRevealInMatrix;
    /** Called once the knobs of a destination have flashed for a matrix row; the
        window sets it. */
    std::function<void (int)> onDestinationFlash;

    /** Registers a knob for a destination and installs its modulation callbacks: source
        drops and "Modulate from" picks, the menu header and "Remove modulation", the
        depth drag, MIDI learn and "Reveal in matrix". Wiring again re-targets it. */
    void wireKnob (kivrel::widgets::Knob& knob, const juce::String& parameterId, int destination);

    /** Refreshes the ring, modulated mark and live dot of every wired knob from the
        processor's slots and live slot outputs, and its MIDI-learn pulse from the one
        armed parameter. */
    void updateRings();

    /** Flashes the wired knobs of the destination, then calls `onDestinationFlash`.
        Nothing for a destination below 1. */
    void flashDestination (int destination);

    /** The wired knobs that still exist, in wiring order. */
    const std::vector<WiredKnob>& getWiredKnobs();

private:
    /** Drops the entries whose knob is gone or whose destination is below 1. */
    void prune();
    /** Every wired knob pulses exactly while its parameter is the armed one. */
    void showArmedParameter();

    OrvanthAudioProcessor& processor;
    std::vector<WiredKnob> wired;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationContext)
    JUCE_DECLARE_NON_COPYABLE (ModulationContext)
};
} // namespace orvanth::ui
