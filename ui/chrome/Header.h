#pragma once

#include "ui/chrome/InlineEditorSlot.h"
#include "ui/chrome/PresetNavStrip.h"
#include "widgets/Tab.h"
#include "widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class OrvanthAudioProcessor;

namespace orvanth::ui
{
/** The master level as the header's chip shows it: "−∞ dB" at the floor, else one
    decimal and " dB". */
juce::String formatMasterLevel (double decibels);

/** A tempo as the header's readout shows it: one decimal below 100 ("99.5"), else
    the plain number without trailing zeros ("120", "128.5"). */
juce::String formatTempo (double bpm);

/** The tempo that a typed text commits: its leading number (0 when it has none) limited
    to 40..240; nothing when the text is blank or its number is not finite. */
std::optional<double> tempoFromEntry (const juce::String& text);

/** The octave caption for an `octave` choice index: "OCT 0" at index 2, else
    "OCT -n" below and "OCT +n" above. */
juce::String octaveCaption (int octaveIndex);

/** The bar across the top of the editor: product mark, preset navigation strip,
    octave steps, glide, legato, the tempo readout with its inline editor, the settings
    button and the master level. Message thread only; parameter notifications from
    other threads are posted to it. */
class Header : public juce::Component
{
public:
    /** One of the two octave step buttons ("-1" and "+1"). */
    class StepChip : public juce::Button
    {
    public:
        explicit StepChip (const juce::String& buttonText);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The gear button that opens the settings panel. */
    class SettingsButton : public juce::Button
    {
    public:
        SettingsButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    /** The tempo readout; a double-click opens an inline editor that writes
        `lfoSyncBpm`. The editor is retired after its own callbacks have returned. */
    class TransportBpmDisplay : public juce::Component,
                                public juce::SettableTooltipClient
    {
    public:
        explicit TransportBpmDisplay (juce::AudioProcessorValueTreeState& tree);
        ~TransportBpmDisplay() override;

        /** Opens the inline editor; nothing when it is open already. */
        void beginEdit();
        /** Closes the inline editor, writing its tempo when commit is true. */
        void endEdit (bool commit);
        /** Closes the inline editor without writing (Escape). */
        void cancelEdit();

        bool isEditing() const noexcept { return editorSlot.isOpen(); }
        juce::TextEditor* getEditor() const noexcept { return editorSlot.get(); }
        double getBpm() const noexcept { return bpm; }
        void setBpm (double newBpm);
        /** The text shown while not editing. */
        juce::String getText() const { return formatTempo (bpm); }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        juce::AudioProcessorValueTreeState& tree;
        double bpm = 120.0;
        InlineEditorSlot editorSlot { *this };

        JUCE_DECLARE_NON_COPYABLE (TransportBpmDisplay)
    };

    explicit Header (OrvanthAudioProcessor& processor);
    ~Header() override;

    std::function<void()> onPrev, onNext, onBrowse, onSettings;

    /** The timer's refresh: the tempo readout follows the tempo in use. */
    void refresh();
    /** Shows the preset's position in the strip's caption. */
    void setPresetIndex (int index, int count);
    /** Shows the current preset's name, marked " *" when it has changed. */
    void setPresetName (const juce::String& name, bool dirty);
    /** Moves the `octave` choice by delta, limited to its range, in one gesture. */
    void stepOctave (int delta);
    /** Reads the tempo the engine used for its last block (or `lfoSyncBpm` before
        the first block) into the readout. */
    void refreshSyncBpm();
    /** True when `lfo1Sync` exists and is not off. */
    static bool isLfoSyncOn (juce::AudioProcessorValueTreeState& tree);
    /** The caption above the tempo readout: "SYNC BPM" or "BPM". */
    juce::String tempoCaption() const;

    widgets::PresetNavStrip& getNavStrip() noexcept { return navStrip; }
    StepChip& getOctaveDown() noexcept { return octaveDown; }
    StepChip& getOctaveUp() noexcept { return octaveUp; }
    kivrel::widgets::ValueChip& getGlideChip() noexcept { return glideChip; }
    kivrel::widgets::Tab& getLegatoSwitch() noexcept { return legatoSwitch; }
    TransportBpmDisplay& getTempoDisplay() noexcept { return tempoDisplay; }
    kivrel::widgets::ValueChip& getMasterChip() noexcept { return masterChip; }
    SettingsButton& getSettingsButton() noexcept { return settingsButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Repaints the octave caption when `octave` changes. */
    class OctaveListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        OctaveListener (Header& owner, juce::AudioProcessorValueTreeState& tree);
        ~OctaveListener() override;
        void parameterChanged (const juce::String&, float) override;

    private:
        Header& header;
        juce::AudioProcessorValueTreeState& tree;
    };

    /** Follows `lfo1Sync` and `lfoSyncBpm` with the readout and its caption. */
    class SyncListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        SyncListener (Header& owner, juce::AudioProcessorValueTreeState& tree);
        ~SyncListener() override;
        void parameterChanged (const juce::String&, float) override;

    private:
        Header& header;
        juce::AudioProcessorValueTreeState& tree;
    };

    int octaveIndex() const;

    OrvanthAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    widgets::PresetNavStrip navStrip;
    StepChip octaveDown { "-1" }, octaveUp { "+1" };
    kivrel::widgets::ValueChip glideChip;
    kivrel::widgets::Tab legatoSwitch { "LEGATO" };
    TransportBpmDisplay tempoDisplay { tree };
    kivrel::widgets::ValueChip masterChip;
    SettingsButton settingsButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> legatoAttachment;
    std::unique_ptr<OctaveListener> octaveListener;
    std::unique_ptr<SyncListener> syncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace orvanth::ui
