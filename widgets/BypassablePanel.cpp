/*
 * Dims registered body components and badges the title while its section is bypassed. The body
 * components are held by SafePointer, so ones deleted by the owner are skipped.
 */
#include "BypassablePanel.h"

namespace kivrel::widgets
{

BypassablePanel::BypassablePanel (const juce::String& titleText) : title (titleText)
{
    addAndMakeVisible (title);
}

BypassablePanel::~BypassablePanel() = default;

void BypassablePanel::addBodyComponent (juce::Component* component)
{
    if (component == nullptr)
        return;

    bodyComponents.add (component);
    // A component added while bypassed starts dimmed.
    component->setAlpha (active ? 1.0f : dimmedAlpha);
}

void BypassablePanel::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    // An empty badge string is what clears "BYPASSED" again.
    title.setBadge (active ? juce::String() : juce::String ("BYPASSED"));

    for (auto& body : bodyComponents)
        if (auto* c = body.getComponent())
            c->setAlpha (active ? 1.0f : dimmedAlpha);

    repaint();
}

void BypassablePanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto y = juce::jmin (h, titleY);
    const auto available = juce::jmax (w - 2 * titleX, 0);
    // Width 400 gives 400 - 40 = 360, less the 48-pixel right reserve = 312; every term is clamped
    // so that small sizes never go negative.
    title.setBounds (titleX, y, available - juce::jmin (available, rightReserve),
                     juce::jmax (juce::jmin (h - y, titleHeight), 0));
}

} // namespace kivrel::widgets
