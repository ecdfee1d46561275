#pragma once

#include "widgets/BipolarBar.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvanth::ui::widgets
{
/** One slot of the modulation matrix as a row: a source pill with a menu of the short
    source labels, a destination dropdown, an amount bar, a LIN/EXP curve control and a
    clear button. It edits the slot's four parameters directly, follows them from any
    thread, and reports the destination under the mouse through `onHoverDestination`. */
class RoutingRow : public juce::Component
{
public:
    /** Called with the slot's destination (1 or more) while the mouse moves over the row. */
    std::function<void (int destination)> onHoverDestination;

    /** The row of slot 1..4 on the processor's parameter tree. */
    RoutingRow (juce::AudioProcessorValueTreeState& valueTreeState, int slot);
    ~RoutingRow() override;

    int getSlot() const noexcept { return slot; }

    /** The source menu: one item per short source label, the current one ticked; each
        item's action sets the source. Empty when the slot has no source parameter. */
    juce::PopupMenu createSourceMenu();
    /** Writes the slot's source, in its own change gesture. */
    void chooseSource (int sourceIndex);
    /** Switches the slot off: source off and amount 0, each in its own gesture; the
        destination and the curve are kept. */
    void clearSlot();

    /** The source pill: a dot in the source's colour and its short label. */
    class SourcePill : public juce::Button
    {
    public:
        SourcePill();

        /** The source index whose colour the dot takes from the palette as it is now. */
        int source = 0;
        juce::Colour colour() const;
        juce::String label { "OFF" };
        bool isOff = true;

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    SourcePill& getSourcePill() noexcept { return *sourcePill; }
    kivrel::widgets::ChoiceDropdown& getDestinationDropdown() noexcept { return *destinationDropdown; }
    kivrel::widgets::BipolarBar& getAmountBar() noexcept { return amountBar; }
    /** Null when the slot has no curve parameter. */
    kivrel::widgets::SegmentedControl* getCurveControl() noexcept { return curveControl.get(); }
    juce::TextButton& getClearButton() noexcept { return clearButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Passes mouse moves over the row and its children on as hover reports. */
    class HoverRelay : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& owner) : row (owner) {}
        void mouseMove (const juce::MouseEvent&) override { row.reportHoveredDestination(); }
        void mouseEnter (const juce::MouseEvent&) override { row.reportHoveredDestination(); }

    private:
        RoutingRow& row;
    };

    /** Listens to one parameter from any thread and runs its callback on the message thread. */
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> callback);
        ~ParamListener() override;
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
        std::function<void()> callback;
    };

    void showSourceMenu();
    void refreshSource();
    void refreshAmount();
    void reportHoveredDestination();
    juce::RangedAudioParameter* amountParameter() const;
    /** A callback that runs fn on the message thread while this row exists. */
    std::function<void()> postedRefresh (void (RoutingRow::*fn)());

    juce::AudioProcessorValueTreeState& valueTreeState;
    const int slot;
    const juce::String slotText;
    std::unique_ptr<SourcePill> sourcePill;
    std::unique_ptr<kivrel::widgets::ChoiceDropdown> destinationDropdown;
    kivrel::widgets::BipolarBar amountBar;
    std::unique_ptr<kivrel::widgets::SegmentedControl> curveControl;
    juce::TextButton clearButton;
    std::unique_ptr<HoverRelay> hoverRelay;
    std::unique_ptr<ParamListener> sourceListener;
    std::unique_ptr<ParamListener> amountListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};
} // namespace orvanth::ui::widgets
