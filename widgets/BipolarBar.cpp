/*
 * Edits a value from -1 to +1 by pointing: a press or drag sets the value at the pointer, a
 * double-click resets it to 0, and the wheel nudges it. Every edit is bracketed by onGestureStart
 * and onGestureEnd around onValueChange, and a drag's gesture stays open from press to release.
 * The dragging flag makes sure each opened gesture is closed once, even when interaction is
 * switched off or the bar is destroyed. setValue only shows an outside value and calls nothing.
 */
#include "BipolarBar.h"

#include "WidgetTheme.h"

namespace kivrel::widgets
{

BipolarBar::BipolarBar()
{
    setSize (defaultWidth, defaultHeight);
}

BipolarBar::~BipolarBar()
{
    // A drag cut short by the bar's destruction still ends its gesture.
    if (dragging)
    {
        dragging = false;

        if (onGestureEnd)
            onGestureEnd();
    }
}

void BipolarBar::setValue (float newValue)
{
    // Clamped and repainted without calling onValueChange.
    value = juce::jlimit (-1.0f, 1.0f, newValue);
    repaint();
}

void BipolarBar::setBarWidth (int width)
{
    // Kept at least 1, so valueForX always has a positive half-width.
    barWidth = juce::jmax (width, 1);
    repaint();
}

void BipolarBar::setInteractive (bool shouldBeInteractive)
{
    if (interactive == shouldBeInteractive)
        return;

    interactive = shouldBeInteractive;

    // Its release is ignored from now on, so a drag under way ends here.
    if (! interactive && dragging)
    {
        dragging = false;

        if (onGestureEnd)
            onGestureEnd();
    }

    setMouseCursor (interactive ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (interactive);
}

void BipolarBar::setShowValueText (bool shouldShow)
{
    showValueText = shouldShow;
    repaint();
}

float BipolarBar::valueForX (float x) const
{
    const auto half = (float) barWidth / 2.0f;

    if (half <= 0.0f)
        return 0.0f;

    // With barWidth 176 the half is 88: x 132 gives (132 - 88) / 88 = 0.5, x 0 gives -1, and x
    // past 176 is clamped to +1.
    return juce::jlimit (-1.0f, 1.0f, (x - half) / half);
}

juce::String BipolarBar::formatValue (float v)
{
    const auto percent = juce::roundToInt (v * 100.0f);
    // 0.354 rounds to 35 and prints "+35 %"; anything that rounds to 0 prints "0 %" with no sign.
    return percent == 0 ? juce::String ("0 %") : juce::String::formatted ("%+d %%", percent);
}

void BipolarBar::changeValue (float newValue)
{
    newValue = juce::jlimit (-1.0f, 1.0f, newValue);

    // A drag that does not move the value sends no change.
    if (juce::approximatelyEqual (newValue, value))
        return;

    value = newValue;
    repaint();

    if (onValueChange)
        onValueChange (value);
}

void BipolarBar::mouseDown (const juce::MouseEvent& e)
{
    if (! interactive)
        return;

    dragging = true;

    if (onGestureStart)
        onGestureStart();

    // The press itself already sets the value under the pointer.
    changeValue (valueForX (e.position.x));
}

void BipolarBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! interactive || ! dragging)
        return;

    changeValue (valueForX (e.position.x));
}

void BipolarBar::mouseUp (const juce::MouseEvent&)
{
    // Releases that follow a press made while the bar was not interactive are ignored.
    if (! interactive || ! dragging)
        return;

    dragging = false;

    if (onGestureEnd)
        onGestureEnd();
}

void BipolarBar::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! interactive)
        return;

    // The press of a double-click has already opened the gesture that its release closes.
    if (dragging)
    {
        changeValue (0.0f);
        return;
    }

    if (onGestureStart)
        onGestureStart();

    changeValue (0.0f);

    if (onGestureEnd)
        onGestureEnd();
}

void BipolarBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A press-drag holds its gesture open: a wheel step would open a second one inside it.
    if (! interactive || dragging)
        return;

    // A wheel deltaY of 1 moves the value by 0.02 x 5 = 0.1; reversed wheels move it the other
    // way.
    const auto delta = wheelStep * wheel.deltaY * wheelScale * (wheel.isReversed ? -1.0f : 1.0f);

    if (onGestureStart)
        onGestureStart();

    changeValue (value + delta);

    if (onGestureEnd)
        onGestureEnd();
}

void BipolarBar::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto w = getWidth();
    const auto h = getHeight();
    // The track is drawn only as wide as both the component and barWidth allow.
    const auto b = juce::jmin (w, barWidth);
    const auto half = (float) b / 2.0f;

    const juce::Rectangle<float> track (0.0f, (float) (h - 8) / 2.0f, (float) b, 8.0f);
    g.setColour (theme.colour (hair));
    g.fillRoundedRectangle (track, 2.0f);

    g.setColour (theme.colour (accent));

    // The fill grows from the centre: value 0.5 with half 88 fills x 88 to 132, and value -0.5
    // fills x 44 to 88.
    if (value >= 0.0f)
        g.fillRoundedRectangle (track.withX (half).withWidth (value * half), 2.0f);
    else
        g.fillRoundedRectangle (track.withX (half + value * half).withWidth (-value * half), 2.0f);

    g.setColour (theme.colour (textTertiary));
    g.fillRect (half - 0.5f, (float) h / 2.0f - 11.0f, 1.0f, 22.0f);

    if (showValueText)
    {
        // The text sits to the right of the track, after a gap of up to 8 pixels, and is at most
        // 56 pixels wide.
        const auto space = w - b;
        const auto x = b + juce::jmin (space, 8);
        drawText (g, valueFont, formatValue (value), { x, 0, juce::jmin (space - juce::jmin (space, 8), 56), h },
                  panelTextColour (*this, textPrimary), juce::Justification (33));
    }
}

} // namespace kivrel::widgets
