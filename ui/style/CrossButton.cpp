/*
 * Restyles a text button in place as a flat glyph button. It switches between the secondary and
 * primary text colours for its off and on states and takes keyboard focus.
 */
#include "ui/style/CrossButton.h"

#include "ui/style/Palette.h"

namespace orvanth::ui
{
void styleCrossButton (juce::TextButton& button)
{
    button.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, Palette[textSecondary]);
    button.setColour (juce::TextButton::textColourOnId, Palette[textPrimary]);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // With keyboard focus the button can be reached and triggered from the keyboard, not only by
    // the mouse.
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace orvanth::ui
