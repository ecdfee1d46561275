#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace orvanth::ui::widgets
{
/** One destination of a source chip's assign menu. */
struct DestinationMenuRow
{
    int menuId;
    int destination;   ///< modulation destination index
    const char* label;
};

/** Number of destinations a source chip offers. */
constexpr int numDestinationMenuRows = 20;

/** The destinations of the assign menu, in menu order. */
extern const std::array<DestinationMenuRow, numDestinationMenuRows> modulationDestinationMenu;

/** The handle of a modulation source on a card: drag it onto a knob to modulate that
    knob's parameter, or click it (or press Return or Space) to pick a destination from
    a menu that writes the matrix through the assignment rule. */
class SourceChip : public juce::Component
{
public:
    static constexpr int defaultWidth = 156;
    static constexpr int defaultHeight = 44;

    SourceChip (const juce::String& sourceId, const juce::String& label);
    ~SourceChip() override;

    /** The tree the assign menu writes to; without one no menu opens. */
    void setValueTreeState (juce::AudioProcessorValueTreeState* tree);

    const juce::String& getSourceId() const noexcept { return id; }
    const juce::String& getLabel() const noexcept { return label; }
    /** The source's colour in the palette as it is now. */
    juce::Colour getColour() const;
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }
    bool hasDragStarted() const noexcept { return dragStarted; }
    /** The number of assign menus the chip has opened. */
    int getMenusShown() const noexcept { return menusShown; }

    /** The assign menu: a header "Assign " + label and one item per destination. */
    juce::PopupMenu createAssignMenu() const;
    /** What choosing an item does: routes this source to the row's destination (0 does nothing). */
    void applyMenuResult (int menuId);

    juce::MouseCursor getMouseCursor() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    void showAssignMenu();

    juce::String id;
    juce::String label;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool dragStarted = false;
    bool hovered = false;
    bool pressed = false;
    int menusShown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace orvanth::ui::widgets
