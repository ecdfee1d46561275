/*
 * Binds a two-ended switch to one parameter of an AudioProcessorValueTreeState. In discrete modes
 * it picks end 0 or 1; in continuous mode a horizontal press-drag sets any value from 0 to 1, and
 * the middle shows a percentage. A continuous press-drag holds one change gesture open from
 * mouseDown until mouseUp or destruction, and wheel and key steps change nothing while it is open;
 * other writes open and close their own gesture. A ParamListener registered in the constructor
 * posts tooltip and repaint updates to the message thread when the parameter changes. With no
 * parameter under the ID, reads give 0 and writes do nothing.
 */
#include "RouteSwitch.h"

#include "WidgetTheme.h"

namespace kivrel::widgets
{

RouteSwitch::ParamListener::ParamListener (RouteSwitch& o) : owner (&o) {}

void RouteSwitch::ParamListener::parameterChanged (const juce::String&, float)
{
    // May run on the audio thread: only post; the switch may be gone when the call runs.
    auto safeOwner = owner;
    // The SafePointer copied into the lambda lets the posted call check that the switch still
    // exists.
    juce::MessageManager::callAsync ([safeOwner]
    {
        if (auto* routeSwitch = safeOwner.getComponent())
        {
            routeSwitch->updateTooltip();
            routeSwitch->repaint();
        }
    });
}

RouteSwitch::RouteSwitch (juce::AudioProcessorValueTreeState& tree, const juce::String& id, int switchMode, End end0, End end1)
    : state (tree),
      parameterID (id),
      mode (switchMode),
      label0 (std::move (end0.label)),
      tooltip0 (std::move (end0.tooltip)),
      label1 (std::move (end1.label)),
      tooltip1 (std::move (end1.tooltip)),
      parameter (tree.getParameter (id)),
      listener (std::make_unique<ParamListener> (*this))
{
    // Removed in the destructor with the same ID, while the listener object it points to is still
    // owned by this switch.
    state.addParameterListener (parameterID, listener.get());
    setSize (defaultWidth, defaultHeight);
    setWantsKeyboardFocus (true);
    setMouseCursor (mode == continuous ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::PointingHandCursor);
    updateTooltip();
}

RouteSwitch::~RouteSwitch()
{
    state.removeParameterListener (parameterID, listener.get());

    // A press-drag cut short by the switch's destruction still closes its gesture.
    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();
}

int RouteSwitch::getPosition() const
{
    if (parameter == nullptr)
        return 0;

    // Choice parameters use their index clamped to 0..1, so any choice past the second reads as
    // end 1; other parameter types split at a normalised value of 0.5.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return juce::jlimit (0, 1, choice->getIndex());

    return getNormalisedValue() >= 0.5f ? 1 : 0;
}

void RouteSwitch::setPosition (int position)
{
    if (parameter == nullptr)
        return;

    const auto p = juce::jlimit (0, 1, position);

    // An unchanged position sends nothing to the host.
    if (p == getPosition())
        return;

    float value = (float) p;

    // For a choice parameter, index p is p / (n - 1) normalised: with three choices, end 1 writes
    // 0.5, which is index 1. jmax keeps a single-choice list from dividing by 0.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        value = (float) p / (float) juce::jmax (choice->choices.size() - 1, 1);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
    updateTooltip();
    repaint();
}

float RouteSwitch::getNormalisedValue() const
{
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
}

void RouteSwitch::updateTooltip()
{
    // Continuous mode picks the tooltip by which half the value is in; discrete modes pick it by
    // position.
    const auto atTop = mode == continuous ? getNormalisedValue() >= 0.5f : getPosition() > 0;
    setTooltip (atTop ? tooltip1 : tooltip0);
}

juce::String RouteSwitch::getDisplayText() const
{
    if (mode != continuous)
        return getPosition() == 1 ? label1 : label0;

    const auto v = getNormalisedValue();

    // Within endTolerance of either end the end's label shows; otherwise the rounded percentage
    // does, e.g. 0.374 gives "37%".
    if (v <= endTolerance)
        return label0;

    if (v >= 1.0f - endTolerance)
        return label1;

    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

void RouteSwitch::writeValue (float value)
{
    if (parameter == nullptr)
        return;

    // No gesture is opened here: callers are the open press-drag gesture or writeCompleteGesture.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    updateTooltip();
    repaint();
}

void RouteSwitch::writeCompleteGesture (float value)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    writeValue (value);
    parameter->endChangeGesture();
}

float RouteSwitch::valueForX (float x) const
{
    const auto width = getWidth();
    // x 0 maps to 0 and x width-1 maps to 1, so at width 101, x 50 gives 0.5. Values past the
    // edges are clamped in writeValue.
    return width <= 1 ? 0.0f : x / (float) (width - 1);
}

void RouteSwitch::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void RouteSwitch::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void RouteSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();

    pressed = true;
    // Only a continuous press opens a held gesture. A discrete press writes a complete gesture at
    // once through setPosition: the left half picks 0 and the right half 1.
    dragging = mode == continuous;

    if (mode != continuous)
    {
        setPosition (e.getPosition().x >= getWidth() / 2 ? 1 : 0);
        return;
    }

    // This gesture is closed in mouseUp, or in the destructor if the switch goes first.
    if (parameter != nullptr)
        parameter->beginChangeGesture();

    writeValue (valueForX (e.position.x));
}

void RouteSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (mode != continuous)
        return;

    dragging = true;
    writeValue (valueForX (e.position.x));
}

void RouteSwitch::mouseUp (const juce::MouseEvent&)
{
    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();

    pressed = false;
    dragging = false;
    repaint();
}

void RouteSwitch::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A press-drag holds its gesture open: a wheel step would open a second one inside it.
    if (dragging)
        return;

    if (mode != continuous)
    {
        // Only the sign of deltaY matters in discrete modes; a zero delta changes nothing.
        if (wheel.deltaY > 0.0f)
            setPosition (1);
        else if (wheel.deltaY < 0.0f)
            setPosition (0);

        return;
    }

    // One wheelStep per event, with direction from deltaY's sign; writeValue clamps the result to
    // 0..1.
    writeCompleteGesture (getNormalisedValue() + (wheel.deltaY >= 0.0f ? wheelStep : -wheelStep));
}

bool RouteSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Left and down lower the value, right and up raise it.
    const auto down = code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey;
    const auto up = code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey;

    // Other keys return false so they stay free for other components.
    if (! down && ! up)
        return false;

    // Taken, but changing nothing while a press-drag holds its gesture open.
    if (dragging)
        return true;

    if (mode != continuous)
        setPosition (up ? 1 : 0);
    else
        writeCompleteGesture (getNormalisedValue() + (up ? keyStep : -keyStep));

    return true;
}

void RouteSwitch::focusGained (FocusChangeType) { repaint(); }
void RouteSwitch::focusLost (FocusChangeType) { repaint(); }

void RouteSwitch::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto bounds = getLocalBounds().toFloat();
    const auto focused = hasKeyboardFocus (false);

    drawChipFrame (g, bounds, focused, hover || pressed);

    // Inset 4 px on each side, never negative for tiny bounds.
    const juce::Rectangle<float> inner (4.0f, 4.0f, juce::jmax (bounds.getWidth() - 8.0f, 0.0f), juce::jmax (bounds.getHeight() - 8.0f, 0.0f));
    g.setColour (theme.colour (accent).withAlpha (0.16f));
    g.fillRoundedRectangle (inner, 2.0f);
    g.setColour (theme.colour (accent));
    // The 0.5 px offset puts the 1 px outline on pixel centres inside the fill.
    g.drawRoundedRectangle (inner.getX() + 0.5f, inner.getY() + 0.5f,
                            juce::jmax (0.0f, inner.getWidth() - 1.0f), juce::jmax (0.0f, inner.getHeight() - 1.0f), 2.0f, 1.0f);

    drawText (g, headingFont, getDisplayText(), inner.toNearestInt(), theme.colour (textPrimary), juce::Justification::centred);
}

} // namespace kivrel::widgets
