/*
 * Wraps a ComboBox that, when bound, is filled from a choice parameter and kept in step with it
 * through a ComboBoxAttachment. When unbound, the owner fills it through addItem. Compact mode is
 * recorded only as properties on the combo box for the look-and-feel, and it switches the font and
 * the padding that getIdealWidth uses to size the control to its widest item.
 */
#include "ChoiceDropdown.h"

#include "WidgetTheme.h"

#include <cmath>

namespace kivrel::widgets
{

const juce::Identifier ChoiceDropdown::compactProperty ("kivrel.compactChoice");
// setCompact writes both properties; isCompact reads only the first.
const juce::Identifier ChoiceDropdown::hostCompactProperty ("orvanth.compactChoice");

ChoiceDropdown::ChoiceDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID,
                                const juce::String& name)
{
    configure (name);

    // A parameter that is not a choice leaves the list empty. Item ids start at 1 because ComboBox
    // treats 0 as no selection.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterID)))
        for (int i = 0; i < choice->choices.size(); ++i)
            comboBox.addItem (choice->choices[i].toUpperCase(), i + 1);

    addAndMakeVisible (comboBox);
    // Created after the items exist, so the attachment's first selection finds its item.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterID, comboBox);
}

ChoiceDropdown::ChoiceDropdown (const juce::String& name)
{
    configure (name);
    addAndMakeVisible (comboBox);
}

ChoiceDropdown::~ChoiceDropdown()
{
    // Detaches from the parameter while the combo box still exists.
    attachment.reset();
}

void ChoiceDropdown::configure (const juce::String& name)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    comboBox.setWantsKeyboardFocus (true);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    comboBox.setTitle (name);
    comboBox.setTooltip (name);
    comboBox.setHelpText ("Choose " + name.toLowerCase() + ".");
    comboBox.setJustificationType (juce::Justification (33));
    // The mouse wheel cannot change the selection.
    comboBox.setScrollWheelEnabled (false);
}

void ChoiceDropdown::addItem (const juce::String& text, int id) { comboBox.addItem (text, id); }
int ChoiceDropdown::getSelectedId() const { return comboBox.getSelectedId(); }
void ChoiceDropdown::setSelectedId (int id, juce::NotificationType notification) { comboBox.setSelectedId (id, notification); }
void ChoiceDropdown::setJustification (juce::Justification justification) { comboBox.setJustificationType (justification); }

void ChoiceDropdown::setCompact (bool shouldBeCompact)
{
    comboBox.getProperties().set (compactProperty, shouldBeCompact);
    comboBox.getProperties().set (hostCompactProperty, shouldBeCompact);
    resized();
    repaint();
}

bool ChoiceDropdown::isCompact() const
{
    return (bool) comboBox.getProperties().getWithDefault (compactProperty, false);
}

int ChoiceDropdown::idealWidthFor (bool compact, float widestItemWidth)
{
    const auto widest = (int) std::ceil (widestItemWidth);
    // Compact, with a widest item of 20.3: 28 + 21 = 49, raised to the minimum 56. Normal, with
    // 60: 42 + 60 = 102.
    return compact ? juce::jmax (compactMinimumWidth, compactPadding + widest)
                   : juce::jmax (minimumWidth, padding + widest);
}

int ChoiceDropdown::getIdealWidth() const
{
    const auto compact = isCompact();
    const auto font = fontForRole (compact ? captionFont : valueFont);
    float widest = 0.0f;

    for (int i = 0; i < comboBox.getNumItems(); ++i)
        widest = juce::jmax (widest, std::ceil (measureTextWidth (font, comboBox.getItemText (i))));

    return idealWidthFor (compact, widest);
}

void ChoiceDropdown::resized()
{
    comboBox.setBounds (getLocalBounds());
}

} // namespace kivrel::widgets
