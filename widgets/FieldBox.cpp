/*
 * Lays out one owner-held control under a caption that it paints itself. In normal mode the
 * caption sits 30 pixels down and the child is inset 12 pixels at 52 pixels down. In compact mode
 * the caption is at the top and the child follows right below it at full width. The areas are
 * clamped so that small heights never give negative sizes.
 */
#include "FieldBox.h"

#include "WidgetTheme.h"

namespace kivrel::widgets
{

FieldBox::FieldBox (const juce::String& text) : caption (text) {}

FieldBox::~FieldBox() = default;

void FieldBox::setChild (juce::Component* newChild)
{
    // Setting the same child again does nothing.
    if (newChild == child.getComponent())
        return;

    if (auto* previous = child.getComponent())
        removeChildComponent (previous);

    child = newChild;

    if (newChild != nullptr)
        addAndMakeVisible (newChild);

    resized();
}

void FieldBox::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;

    compact = shouldBeCompact;
    resized();
    repaint();
}

void FieldBox::setCaptionJustification (juce::Justification justification)
{
    captionJustification = justification;
    repaint();
}

juce::Rectangle<int> FieldBox::getCaptionArea() const
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (compact)
        return { 0, 0, w, juce::jmin (h, captionHeight) };

    const auto top = juce::jmin (h, captionTop);
    // At height 40 the caption starts at 30 and is cut to 10 pixels high.
    return { 0, top, w, juce::jmin (h - top, captionHeight) };
}

juce::Rectangle<int> FieldBox::getChildArea() const
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (compact)
    {
        const auto top = juce::jmin (h, captionHeight);
        return { 0, top, w, juce::jmin (h - top, childHeight) };
    }

    const auto top = juce::jmin (h, childTop);
    // Width 300 gives the child x 12 and width 276.
    return { childInset, top, juce::jmax (w - 2 * childInset, 0), juce::jmax (juce::jmin (h - top, childHeight), 0) };
}

void FieldBox::paint (juce::Graphics& g)
{
    drawText (g, captionFont, caption, getCaptionArea(), panelTextColour (*this, textTertiary), captionJustification);
}

void FieldBox::resized()
{
    // A child that the owner has already deleted is skipped.
    if (auto* c = child.getComponent())
        c->setBounds (getChildArea());
}

} // namespace kivrel::widgets
