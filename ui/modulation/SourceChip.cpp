/*
 * Defines the destinations of the assign menu and how a source chip turns presses, drags and keys
 * into matrix edits. A press grabs focus and arms the chip, and the first drag of that press
 * starts a drag-and-drop whose description is the source identifier. A release with no drag, or
 * Return or Space, opens the assign menu. Picking an item maps its id back through the table to a
 * destination and hands it to `assignModulation` with the source's index; with no value tree state
 * set, no menu opens and nothing is written. `hovered` and `pressed` only affect painting.
 */
#include "ui/modulation/SourceChip.h"

#include "core/parameters/ChoiceLists.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/Palette.h"
#include "ui/window/SafeCallback.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::widgets
{
// Menu ids start at 101, so no item uses 0, which `showMenuAsync` passes on when the menu is
// dismissed and `applyMenuResult` ignores.
const std::array<DestinationMenuRow, numDestinationMenuRows> modulationDestinationMenu { {
    { 101, destOsc1Dcw, "OSC 1 DCW" },
    { 102, destOsc2Dcw, "OSC 2 DCW" },
    { 103, destOsc2Detune, "OSC 2 detune" },
    { 104, destOsc1Level, "OSC 1 level" },
    { 105, destOsc2Level, "OSC 2 level" },
    { 106, destCutoff, "Filter cutoff" },
    { 107, destResonance, "Filter resonance" },
    { 108, destFilterEnv, "Filter envelope" },
    { 109, destDrive, "Drive" },
    { 110, destSubLevel, "Sub level" },
    { 111, destNoiseLevel, "Noise level" },
    { 112, destLfo1Rate, "LFO 1 rate" },
    { 113, destLfo1Depth, "LFO 1 depth" },
    { 114, destOutput, "Output" },
    { 115, destPdMorph, "PD morph" },
    { 116, destReeseBeat, "Reese beat" },
    { 117, destReeseSpread, "Reese spread" },
    { 118, destPhaseMix, "Phase mix" },
    { 119, destPhaseNotch, "Phase notch" },
    { 120, destFeedback, "Feedback" },
} };

namespace
{
constexpr float dotSize = 10.0f;
constexpr float dotLeft = 8.0f;
constexpr float gripDotSize = 3.0f;
constexpr float gripPitch = 5.0f;
constexpr int returnKey = 13;
constexpr int spaceKey = 32;
} // namespace

SourceChip::SourceChip (const juce::String& sourceId, const juce::String& labelText)
    : id (sourceId), label (labelText)
{
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setTitle (label);
    setHelpText ("Drag to a destination, or press Return to choose a modulation destination.");
}

SourceChip::~SourceChip() = default;

juce::Colour SourceChip::getColour() const
{
    return sourceColour (id);
}

juce::MouseCursor SourceChip::getMouseCursor()
{
    // Made when the pointer is over the chip rather than when the chip is built: the
    // dragging hand is an image cursor, and a chip that is never shown needs none.
    return juce::MouseCursor::DraggingHandCursor;
}

void SourceChip::setValueTreeState (juce::AudioProcessorValueTreeState* tree)
{
    valueTreeState = tree;
}

juce::PopupMenu SourceChip::createAssignMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Assign " + label);
    for (const auto& row : modulationDestinationMenu)
        menu.addItem (row.menuId, row.label, true, false);
    return menu;
}

void SourceChip::applyMenuResult (int menuId)
{
    if (valueTreeState == nullptr || menuId == 0)
        return;

    // An id that matches no row leaves destination 0 and still goes to the rule; an identifier
    // that names no source gives source 0.
    int destination = 0;
    for (const auto& row : modulationDestinationMenu)
        if (row.menuId == menuId)
            destination = row.destination;

    // The rule refuses an unknown destination and writes nothing into a full matrix.
    assignModulation (*valueTreeState, sourceIndexForId (id), destination);
}

void SourceChip::showAssignMenu()
{
    if (valueTreeState == nullptr)
        return;

    // Counted only for menus that actually open, since the early return above skips the count.
    ++menusShown;
    // The menu may outlive the chip (the editor closed while it is open): its callback
    // acts only while the chip still exists.
    createAssignMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      guardedCallback (*this, [] (SourceChip& chip, int result)
                                                       { chip.applyMenuResult (result); }));
}

void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    grabKeyboardFocus();
    // Resetting here lets each press start at most one drag.
    dragStarted = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent&)
{
    if (dragStarted)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Without an enclosing drag container, or while another drag is running, the press stays a
    // click and no drag starts.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragStarted = true;
    container->startDragging (juce::var (id), this, juce::ScaledImage(), false, nullptr, nullptr);
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    // A release after a drag, or after any movement the mouse counts as a drag, opens no menu.
    if (! dragStarted && ! e.mouseWasDraggedSinceMouseDown())
        showAssignMenu();

    dragStarted = false;
    pressed = false;
    repaint();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == returnKey || key.getKeyCode() == spaceKey)
    {
        showAssignMenu();
        return true;
    }
    return false;
}

void SourceChip::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    drawControlBox (g, b, hovered, pressed, false, hasKeyboardFocus (false), isEnabled());

    const float midY = b.getY() + b.getHeight() / 2.0f;
    const auto colour = getColour();
    g.setColour (colour);
    g.fillEllipse (b.getX() + dotLeft, midY - dotSize / 2.0f, dotSize, dotSize);

    // `t` is the width less 24 px, clamped at 0, and places the 2 x 2 grip; a 156 px chip puts the
    // grip at x + 132.
    const float t = juce::jmax (juce::jmax (b.getWidth() - 8.0f, 0.0f) - 16.0f, 0.0f);
    g.setColour (hovered || pressed ? colour : Palette[textSecondary]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (b.getX() + t + gripPitch * (float) j, midY - 4.0f + gripPitch * (float) i, gripDotSize, gripDotSize);

    // The text starts after an 18 px dot column and stops 16 px short of the grip; at 156 px it
    // runs from x + 26 and is 98 px wide.
    const float lead = juce::jmin (t, 18.0f);
    const float rest = t - lead;
    const auto textArea = juce::Rectangle<float> (b.getX() + 8.0f + lead, b.getY(), rest - juce::jmin (rest, 16.0f), b.getHeight());
    g.setFont (getFont (FontRole::pill));
    g.setColour (Palette[textPrimary]);
    g.drawText (label.toUpperCase(), textArea.toNearestInt(), juce::Justification::centredLeft, true);
}
} // namespace orvanth::ui::widgets
