/*
 * Small helpers shared by the cards: percent and signed-integer text, a parameter read or written
 * in its real units, and a popup submenu listing a choice parameter's options. An unknown
 * parameter id makes the read return 0 and the write do nothing.
 */
#include "ui/cards/CardValues.h"

#include "ui/style/ChoiceWriter.h"

namespace orvanth::ui::widgets
{
juce::String formatPercent (double value, bool withSpace)
{
    // Rounds to a whole percent: 0.456 gives "46 %", or "46%" without the space.
    return juce::String (juce::roundToInt (value * 100.0)) + (withSpace ? " %" : "%");
}

juce::String formatSignedInt (int value, bool plusSign, bool unicodeMinus)
{
    if (value < 0)
    {
        // Negating as a 64-bit value keeps the lowest int from overflowing.
        const auto magnitude = juce::String (-(juce::int64) value);
        return (unicodeMinus ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("-")) + magnitude;
    }
    if (value > 0 && plusSign)
        return "+" + juce::String (value);
    // For example, 5 gives "+5" with plusSign and "5" without; 0 always gives "0".
    return juce::String (value);
}

float readRealValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return 0.0f;
    return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
}

void writeRealValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float realValue)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // The value is snapped to a legal value before it is normalised. The begin and end gesture
    // calls around it make the write one complete host gesture.
    const float normalised = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (realValue)));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
} // namespace orvanth::ui::widgets

namespace orvanth::ui::hidden
{
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                       const juce::String& label)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    if (choice == nullptr)
        return;

    const int current = choice->getIndex();
    const int count = choice->choices.size();

    juce::PopupMenu submenu;
    for (int i = 0; i < count; ++i)
    {
        juce::PopupMenu::Item item (choice->choices[i]);
        // Each item has ID -1 and sets its value through its action, which writes that index with
        // writeChoiceIndex.
        item.setID (-1).setTicked (i == current).setEnabled (true).setAction ([choice, i]
                                                                               { widgets::writeChoiceIndex (*choice, i); });
        submenu.addItem (std::move (item));
    }

    // The heading shows the label, a separator, then the current choice, or nothing after the
    // separator when the index is out of range.
    const auto currentText = juce::isPositiveAndBelow (current, count) ? choice->choices[current] : juce::String();
    menu.addSubMenu (label + juce::String::fromUTF8 ("  \xc2\xb7  ") + currentText, submenu, true);
}
} // namespace orvanth::ui::hidden
