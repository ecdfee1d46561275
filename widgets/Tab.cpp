/*
 * Paints a toggle button as a rounded panel with a centred caption, lit in the accent colour when
 * on.
 */
#include "Tab.h"

#include "WidgetTheme.h"

namespace kivrel::widgets
{

Tab::Tab (const juce::String& labelText) : juce::Button (labelText)
{
    setClickingTogglesState (true);
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (getButtonText());
}

void Tab::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    // On selects the raised fill; hovering or pressing changes the edge colour role from hair to
    // focus.
    drawPanel (g, getLocalBounds().toFloat(), on ? surface2 : ground, 2.0f,
               (highlighted || down) ? focus : hair, on ? 1.0f : 0.0f);
    drawText (g, captionFont, getButtonText(), getLocalBounds(),
              getTheme().colour (on ? accent : textTertiary), juce::Justification::centred);
}

} // namespace kivrel::widgets
