/*
 * Draws and drives a round on/off toggle for one boolean parameter. The constructor looks the
 * parameter up once and records its state in shownOn. toggle flips the parameter inside a
 * begin/end gesture pair. The timer compares isOn with shownOn and repaints only when they differ,
 * so changes made elsewhere still show. paint reads isOn directly, and the focus callbacks only
 * repaint so that the focus ring appears or goes.
 */
#include "ui/cards/EnableDot.h"

#include "ui/style/Palette.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr float onFillAlpha = 0.18f;
// Half the size difference, (21 - 13) / 2 = 4, so the disc sits centred on the dot.
constexpr int discOffset = 4;
constexpr float focusRingGap = 1.0f;
constexpr float focusRingThickness = 2.0f;
} // namespace

EnableDot::EnableDot (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID, const juce::String& title,
                      const juce::String& helpText, int timerHz)
    : parameter (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (parameterID)))
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (title);
    setHelpText (helpText);
    shownOn = isOn();
    // The poll rate sets how quickly a change made elsewhere shows up.
    startTimerHz (timerHz);
}

EnableDot::~EnableDot()
{
    stopTimer();
}

bool EnableDot::isOn() const
{
    return parameter == nullptr || parameter->get();
}

void EnableDot::toggle()
{
    if (parameter == nullptr)
        return;

    // The state is read before writing so the new value is its opposite; shownOn is updated
    // afterwards so the next timer tick does not repaint a second time.
    const bool wasOn = isOn();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (wasOn ? 0.0f : 1.0f);
    parameter->endChangeGesture();
    shownOn = isOn();
    repaint();
}

void EnableDot::mouseDown (const juce::MouseEvent&)
{
    toggle();
}

bool EnableDot::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Any Shift, Ctrl or Alt makes the key unhandled, so it passes on to the parent.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const bool toggleKey = key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey;

    if (! (plain && toggleKey))
        return false;

    toggle();
    return true;
}

void EnableDot::timerCallback()
{
    const bool on = isOn();
    if (on != shownOn)
    {
        shownOn = on;
        repaint();
    }
}

void EnableDot::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // Centres the dot in the bounds: in a 21-px-wide box, (21 - 13) / 2 = 4 gives corner.x = 4,
    // and the disc then starts at 0.
    const auto corner = juce::Point<float> ((float) (b.getX() + (b.getWidth() - dotSize) / 2),
                                            (float) (b.getY() + (b.getHeight() - dotSize) / 2));
    const auto disc = juce::Rectangle<float> (corner.x - discOffset, corner.y - discOffset, (float) discSize, (float) discSize);
    const auto dot = juce::Rectangle<float> (corner.x, corner.y, (float) dotSize, (float) dotSize);
    const bool on = isOn();

    g.setColour (on ? Palette[accentPrimary].withAlpha (onFillAlpha) : Palette[bgSurface2]);
    g.fillEllipse (disc);
    g.setColour (on ? Palette[accentPrimary] : Palette[textDisabled]);
    g.fillEllipse (dot);
    g.setColour (on ? Palette[accentPrimary] : Palette[borderHair]);
    g.drawEllipse (disc, 1.0f);

    // Passing false checks only this component, not its children.
    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette[borderFocus]);
        g.drawEllipse (disc.expanded (focusRingGap), focusRingThickness);
    }
}

void EnableDot::focusGained (FocusChangeType)
{
    repaint();
}

void EnableDot::focusLost (FocusChangeType)
{
    repaint();
}
} // namespace orvanth::ui::widgets
