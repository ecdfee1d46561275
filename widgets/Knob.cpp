/*
 * Draws a rotary slider with a value arc, a pointer dot, label and value text rows, and an
 * optional modulation ring whose depth arc can be dragged. It routes mouse, menu, drag-and-drop
 * and timer events between that display and function objects supplied by the owner. geometry()
 * scales a size variant's diameters to the current bounds, and paint, pressIsOnRing and the public
 * centre and radius queries all read it. A press can be claimed in mouseDown by the menu,
 * Alt-reset or ring-depth paths; pressTakenByKnob and depthDragging then keep the following drag
 * and release away from juce::Slider. One timer drives both the MIDI-learn pulse and the flash,
 * and each path that ends one of them stops it only when the other is off.
 */
#include "Knob.h"

#include "SliderDrag.h"
#include "WidgetTheme.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kivrel::widgets
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock, as in addCentredArc and pointOnCircle, so the sweep
// spans 5π/4 to 11π/4 (270 degrees), and 2π is the top that bipolar arcs start from.
constexpr float sweepStart = 5.0f * pi / 4.0f;
constexpr float sweepEnd = 11.0f * pi / 4.0f;
constexpr float sweepTop = 2.0f * pi;
constexpr float sweepLength = 3.0f * pi / 2.0f;
constexpr int textRowHeight = 22;
constexpr float pointerRadiusFactor = 0.31f;
constexpr float dotDiameter = 4.0f;

// Subtracting π/2 makes angle 0 point straight up: angle 0 gives (cx, cy - radius), and π/2 gives
// (cx + radius, cy).
juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::cos (angle - pi / 2.0f), cy + radius * std::sin (angle - pi / 2.0f) };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to,
                const juce::PathStrokeType& stroke)
{
    // Skips empty or reversed spans, such as a bipolar value sitting exactly at the top where from
    // equals to, so no zero-length path is stroked.
    if (to - from <= 1.0e-5f)
        return;

    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}

const juce::StringArray& droppableSourceNames()
{
    // The order sets the source numbers, because sourceFromDescription returns index + 1:
    // "velocity" is source 1 and "dcw2Env" is source 7, which is highestDroppableSource.
    static const juce::StringArray names { "velocity", "key", "modwheel", "aftertouch",
                                           "lfo1", "dcw1Env", "dcw2Env" };
    return names;
}
} // namespace

juce::String defaultValueToText (double value)
{
    return juce::String (value, 2);
}

Knob::Size Knob::sizeForVariant (int variant)
{
    // Fields are width, height, box, arc, face and ring. The last three are diameters drawn inside
    // the box square, ring outermost: for variant 0 they are ring 50, arc 40 and face 30 inside a
    // 52 box.
    switch (variant)
    {
        case 0:  return { 52, 96, 52.0f, 40.0f, 30.0f, 50.0f };
        case 2:  return { 64, 108, 64.0f, 52.0f, 42.0f, 62.0f };
        case 3:  return { 96, 132, 88.0f, 76.0f, 62.0f, 88.0f };
        case 1:
        default: return { 56, 100, 56.0f, 44.0f, 34.0f, 54.0f };
    }
}

Knob::Knob (int variant, bool isBipolar, bool isModulated)
    : sizeVariant (variant), bipolar (isBipolar), modulated (isModulated)
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // These are the same angles paint uses for the track and value arc.
    setRotaryParameters (sweepStart, sweepEnd, true);
    setRange (0.0, 1.0, 0.0);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    const auto size = sizeForVariant (sizeVariant);
    setSize (size.width, size.height);
}

// Ends an open ring drag so the owner's beginDepthDrag/endDepthDrag calls stay paired, and hands
// an unfinished value drag to finishSliderDrag.
Knob::~Knob()
{
    stopTimer();

    if (depthDragging)
    {
        depthDragging = false;

        if (endDepthDrag)
            endDepthDrag();
    }

    if (valueDragActive)
        finishSliderDrag (*this);
}

void Knob::setLabel (const juce::String& newLabel)
{
    if (newLabel == label)
        return;

    label = newLabel;
    setTitle (label);
    repaint();
}

void Knob::setValueToText (std::function<juce::String (double)> function)
{
    // A null function falls back to defaultValueToText, so valueToText is never empty and paint
    // and getValueText can call it without checking.
    valueToText = function ? std::move (function) : std::function<juce::String (double)> (defaultValueToText);
    repaint();
}

void Knob::setCentreSnap (bool enabled, double width)
{
    centreSnapEnabled = enabled;
    // Negative widths become 0. The width is in the slider's own value units, as snapValue
    // compares it with the raw value.
    centreSnapWidth = juce::jmax (0.0, width);
}

void Knob::setAcceptsModulationDrops (bool accepts)
{
    acceptsModulationDrops = accepts;

    // Clears the hover so the lit ring does not stay on when drops are turned off in the middle of
    // a hover.
    if (! accepts)
        dropHover = false;

    repaint();
}

void Knob::setModulated (bool shouldBeModulated)
{
    if (modulated == shouldBeModulated)
        return;

    modulated = shouldBeModulated;
    repaint();
}

void Knob::setLiveModulation (double position)
{
    // The position is a proportion of the sweep, and paint puts the dot at sweepStart + position *
    // sweepLength, so 0.5 lands at the top.
    liveModulation = juce::jlimit (0.0, 1.0, position);
    repaint();
}

void Knob::setMidiLearnActive (bool active)
{
    if (midiLearnActive == active)
        return;

    midiLearnActive = active;

    // Turning learn on always starts the timer. Turning it off leaves the timer running while a
    // flash is still due, so that timerCallback can end the flash; pulsePhase is reset so each
    // learn starts at the same brightness.
    if (active)
    {
        startTimerHz (timerHz);
    }
    else if (! flashing)
    {
        stopTimer();
        pulsePhase = 0.0f;
    }

    repaint();
}

void Knob::flash()
{
    flashing = true;
    // The deadline uses the millisecond counter, and both paint and timerCallback compare against
    // it.
    flashDeadline = juce::Time::getMillisecondCounter() + flashMilliseconds;
    startTimerHz (timerHz);
    repaint();
}

void Knob::setModulationSources (juce::StringArray names, std::function<void (int)> callback)
{
    modulationSourceNames = std::move (names);
    onModulateFrom = std::move (callback);
}

void Knob::setModulationMenuCallbacks (std::function<juce::String()> describe, std::function<void()> remove)
{
    describeModulation = std::move (describe);
    removeModulation = std::move (remove);
}

// The depth is read as -1..1 and clamped wherever it is read; beginDepthDrag and endDepthDrag
// bracket each ring drag, and setDepth gets the clamped value.
void Knob::setModulationDepthCallbacks (std::function<float()> get, std::function<void()> begin,
                                        std::function<void (float)> set, std::function<void()> end)
{
    getDepth = std::move (get);
    beginDepthDrag = std::move (begin);
    setDepth = std::move (set);
    endDepthDrag = std::move (end);
}

void Knob::setModulationDropCallback (std::function<bool (int)> callback) { onModulationDrop = std::move (callback); }
void Knob::setMidiLearnCallback (std::function<void()> callback) { onMidiLearn = std::move (callback); }
void Knob::setRevealInMatrixCallback (std::function<void()> callback) { onRevealInMatrix = std::move (callback); }
void Knob::setExtraMenuItems (std::function<void (juce::PopupMenu&)> callback) { extraMenuItems = std::move (callback); }

//==============================================================================
Knob::Geometry Knob::geometry() const
{
    // s is the smallest of width, height and box, and k scales the variant's diameters. Example:
    // variant 1 (box 56) at its default 56×100 size gives s 56, k 1; narrowed to 28 wide it gives
    // s 28, k 0.5, arc 22, face 17, ring 27. The dial's centre is at (w/2, s/2), so it sits at the
    // top of the component.
    const auto size = sizeForVariant (sizeVariant);
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto s = juce::jmin (w, h, size.box);
    const auto k = s / size.box;
    return { s, k, w / 2.0f, s / 2.0f, k * size.arc, k * size.face, k * size.ring };
}

juce::Point<float> Knob::getDialCentre() const
{
    const auto geo = geometry();
    return { geo.cx, geo.cy };
}

float Knob::getRingRadius() const
{
    return geometry().ring / 2.0f;
}

void Knob::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto geo = geometry();
    const auto cx = geo.cx;
    const auto cy = geo.cy;

    // Flash expiry is checked here as well as in timerCallback, so any paint after the deadline
    // already drops the lit ring.
    if (flashing && juce::Time::getMillisecondCounter() > flashDeadline)
        flashing = false;

    // The outer ring shows while a drop hovers, while modulated, or during a flash. It is at full
    // alpha for hover and flash and 0.72 when only modulated, and slightly thicker for a drop
    // hover.
    if (dropHover || modulated || flashing)
    {
        const auto lit = dropHover || flashing;
        g.setColour (theme.colour (modRing).withAlpha (lit ? 1.0f : 0.72f));
        g.drawEllipse (cx - geo.ring / 2.0f, cy - geo.ring / 2.0f, geo.ring, geo.ring, dropHover ? 1.5f : 1.25f);
    }

    g.setColour (theme.colour (surface2));
    g.fillEllipse (cx - geo.face / 2.0f, cy - geo.face / 2.0f, geo.face, geo.face);

    const auto arcRadius = geo.arc / 2.0f;
    g.setColour (theme.colour (hair));
    // The track always covers the whole sweep, whatever the value.
    strokeArc (g, cx, cy, arcRadius, sweepStart, sweepEnd,
               juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The proportion comes from valueToProportionOfLength, so any skew is included; a proportion
    // of 0.5 gives theta = 5π/4 + 3π/4 = 2π, the top.
    const auto proportion = (float) valueToProportionOfLength (getValue());
    const auto theta = sweepStart + proportion * sweepLength;
    auto valueColour = theme.colour (accent);

    if (midiLearnActive)
        valueColour = valueColour.withMultipliedAlpha (0.75f + 0.25f * std::sin (2.0f * pi * pulsePhase));

    g.setColour (valueColour);

    // A bipolar arc runs between the top and theta in either direction; jmin and jmax keep from ≤
    // to for strokeArc.
    if (bipolar)
        strokeArc (g, cx, cy, arcRadius, juce::jmin (theta, sweepTop), juce::jmax (theta, sweepTop), juce::PathStrokeType (3.0f));
    else
        strokeArc (g, cx, cy, arcRadius, sweepStart, theta, juce::PathStrokeType (3.0f));

    if (modulated)
    {
        const auto ringRadius = geo.ring / 2.0f;

        if (getDepth)
        {
            // Depth -1 maps to sweepStart, 0 to the top and +1 to sweepEnd, and the arc is drawn
            // from the top to that angle on the ring.
            const auto depth = juce::jlimit (-1.0f, 1.0f, getDepth());
            const auto phi = sweepStart + (depth + 1.0f) / 2.0f * sweepLength;
            g.setColour (theme.colour (modRing).withAlpha (depthDragging ? 1.0f : 0.72f));
            strokeArc (g, cx, cy, ringRadius, juce::jmin (phi, sweepTop), juce::jmax (phi, sweepTop),
                       juce::PathStrokeType (depthDragging ? 2.25f : 1.75f));
        }

        const auto psi = sweepStart + (float) liveModulation * sweepLength;
        const auto dot = pointOnCircle (cx, cy, ringRadius, psi);
        g.setColour (theme.colour (modRing));
        g.fillEllipse (dot.x - dotDiameter / 2.0f, dot.y - dotDiameter / 2.0f, dotDiameter, dotDiameter);
    }

    // At 0.31 of the arc diameter, the pointer sits inside the arc, whose radius is 0.5 of that
    // diameter.
    const auto pointer = pointOnCircle (cx, cy, pointerRadiusFactor * geo.arc, theta);
    g.setColour (theme.colour (textPrimary));
    g.fillEllipse (pointer.x - dotDiameter / 2.0f, pointer.y - dotDiameter / 2.0f, dotDiameter, dotDiameter);

    // The text rows sit below the dial square, each up to 22 px and clipped to what remains: at
    // variant 1's 56×100 size, 56 + 22 + 22 fills the height exactly.
    auto rows = getLocalBounds();
    rows.removeFromTop (juce::jmin (rows.getHeight(), (int) geo.s));
    const auto labelRow = rows.removeFromTop (juce::jmin (rows.getHeight(), textRowHeight));
    const auto valueRow = rows.removeFromTop (juce::jmin (rows.getHeight(), textRowHeight));
    drawText (g, captionFont, label, labelRow, panelTextColour (*this, textTertiary), juce::Justification::centred);
    drawText (g, knobValueFont, valueToText (getValue()), valueRow, panelTextColour (*this, textPrimary), juce::Justification::centred);
}

//==============================================================================
bool Knob::pressIsOnRing (juce::Point<float> position) const
{
    const auto geo = geometry();
    const auto distance = position.getDistanceFrom ({ geo.cx, geo.cy });
    // Counts presses inside or outside the ring within depthGrabDistance: with a ring radius of
    // 27, distances 22 to 32 from the centre grab the depth.
    return std::abs (distance - geo.ring / 2.0f) <= depthGrabDistance;
}

void Knob::applyVelocitySettings()
{
    // With Shift the sensitivity is 0.1 instead of 1.0, so a fine drag moves ten times slower. The
    // threshold is 1 px and there is no offset.
    setVelocityModeParameters (fineDrag ? 0.1 : 1.0, 1, 0.0, false,
                               (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Reset on every press, so a flag left over from a press whose release never arrived cannot
    // swallow this one.
    pressTakenByKnob = false;

    if (e.mods.isPopupMenu())
    {
        pressTakenByKnob = true;
        showContextMenu();
        return;
    }

    // Alt-click resets without passing the press to the slider, so no slider drag starts.
    if (e.mods.isAltDown())
    {
        pressTakenByKnob = true;
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
        return;
    }

    // A ring grab needs both getDepth and setDepth. It stores the start depth and y, so the drag
    // moves relative to where it began.
    if (modulated && getDepth && setDepth && pressIsOnRing (e.position))
    {
        depthDragging = true;
        depthAtDragStart = juce::jlimit (-1.0f, 1.0f, getDepth());
        dragStartY = e.getPosition().y;

        if (beginDepthDrag)
            beginDepthDrag();

        repaint();
        return;
    }

    // Shift is read at the press and again on every drag event, so pressing or releasing it
    // mid-drag changes the speed.
    fineDrag = e.mods.isShiftDown();
    applyVelocitySettings();
    juce::Slider::mouseDown (e);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (pressTakenByKnob)
        return;

    if (depthDragging)
    {
        const auto step = e.mods.isShiftDown() ? fineDepthStepPerPixel : depthStepPerPixel;
        // Moving up raises the depth: from 0.2, a 30 px drag up gives 0.2 + 30 × 0.01 = 0.5, or
        // 0.275 with Shift; the result is clamped to -1..1.
        const auto depth = juce::jlimit (-1.0f, 1.0f, depthAtDragStart + (float) (dragStartY - e.getPosition().y) * step);

        if (setDepth)
            setDepth (depth);

        repaint();
        return;
    }

    fineDrag = e.mods.isShiftDown();
    applyVelocitySettings();
    juce::Slider::mouseDrag (e);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    // A claimed press ends here and never reaches the slider's mouseUp.
    if (pressTakenByKnob)
    {
        pressTakenByKnob = false;
        return;
    }

    if (depthDragging)
    {
        depthDragging = false;

        if (endDepthDrag)
            endDepthDrag();

        repaint();
        return;
    }

    juce::Slider::mouseUp (e);
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    // Set directly: the slider's own double-click would wrap the reset in a gesture.
    setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

double Knob::snapValue (double attemptedValue, DragMode dragMode)
{
    // Snapping applies only while dragging and only when the range spans 0 (minimum below 0,
    // maximum above). With width 0.5, an attempted 0.3 snaps to 0; a fine drag shrinks the zone to
    // 0.1, so 0.3 stays.
    if (! centreSnapEnabled || dragMode == notDragging || getMinimum() >= 0.0 || getMaximum() <= 0.0)
        return attemptedValue;

    const auto zone = fineDrag ? 0.2 * centreSnapWidth : centreSnapWidth;
    return std::abs (attemptedValue) <= zone ? 0.0 : attemptedValue;
}

//==============================================================================
juce::PopupMenu Knob::createContextMenu()
{
    juce::PopupMenu menu;

    if (! modulationSourceNames.isEmpty() && onModulateFrom)
    {
        juce::PopupMenu sources;

        // Source items take ids 101, 102, … in name order, and handleMenuResult turns them back
        // into 1-based source numbers.
        for (int i = 0; i < modulationSourceNames.size(); ++i)
            sources.addItem (modulateFromBase + 1 + i, modulationSourceNames[i]);

        const auto description = describeModulation ? describeModulation() : juce::String();

        // The header and "Remove modulation" appear only when describeModulation returns non-empty
        // text; otherwise just the submenu is shown.
        if (description.isNotEmpty())
        {
            menu.addSectionHeader (description);
            menu.addSubMenu ("Modulate from", sources);

            if (removeModulation)
                menu.addItem (removeModulationItem, "Remove modulation");

            menu.addSeparator();
        }
        else
        {
            menu.addSubMenu ("Modulate from", sources);
        }
    }

    if (onMidiLearn)
        menu.addItem (midiLearnItem, midiLearnActive ? "Cancel MIDI learn" : "MIDI learn");

    menu.addItem (resetItem, "Reset to default");
    menu.addItem (copyItem, "Copy value");
    menu.addItem (pasteItem, "Paste value");

    if (onRevealInMatrix)
    {
        menu.addSeparator();
        menu.addItem (revealItem, "Reveal in matrix");
    }

    if (extraMenuItems)
    {
        menu.addSeparator();
        // Ids the owner adds here must avoid the knob's own ids and the range from 101, or
        // handleMenuResult acts on them.
        extraMenuItems (menu);
    }

    return menu;
}

void Knob::showContextMenu()
{
    // The menu is asynchronous and the knob may be deleted before it closes; the SafePointer check
    // skips the result then. A dismissed menu returns 0, which matches no case.
    juce::Component::SafePointer<Knob> safeThis (this);
    createContextMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                       [safeThis] (int result)
                                       {
                                           if (safeThis != nullptr)
                                               safeThis->handleMenuResult (result);
                                       });
}

namespace
{
/** The number at the start of the text (after spaces and an optional plus sign), or 0 when
    there is none or it lies outside a double's range. Read with the standard library, not
    the framework's reader, whose exponent arithmetic overflows on a long exponent. */
double leadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* begin = utf8.data();
    const char* const end = begin + utf8.size();
    // std::from_chars rejects a leading '+', so it is skipped here. Trailing text is ignored: "
    // +1.5 dB" reads 1.5.
    if (begin != end && *begin == '+')
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value);
    // Parsing fails on empty or non-numeric text and on out-of-range numbers, and each failure
    // gives 0.
    return result.ec == std::errc() ? value : 0.0;
}
} // namespace

double Knob::valueFromPastedText (const juce::String& text, double minimum, double maximum)
{
    auto value = leadingNumber (text);

    // from_chars accepts "inf" and "nan", so non-finite values can arrive here; they become 0
    // before clamping.
    if (! std::isfinite (value))
        value = 0.0;

    // Example: "150" with range 0..1 gives 1.0; "abc" gives 0, which is then clamped, becoming 0.2
    // for a range of 0.2..1.
    return juce::jlimit (minimum, maximum, value);
}

void Knob::pasteValue (const juce::String& text)
{
    setValue (valueFromPastedText (text, getMinimum(), getMaximum()), juce::sendNotificationSync);
}

void Knob::handleMenuResult (int result)
{
    // Ids 101..100+n are source items; subtracting the base gives 1..n. modulated is set right
    // away so the ring shows before the owner calls setModulated.
    if (result > modulateFromBase && result <= modulateFromBase + modulationSourceNames.size())
    {
        if (onModulateFrom)
        {
            onModulateFrom (result - modulateFromBase);

            if (! modulated)
            {
                modulated = true;
                repaint();
            }
        }

        return;
    }

    switch (result)
    {
        case midiLearnItem:
            if (onMidiLearn)
                onMidiLearn();
            break;

        case resetItem:
            setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
            break;

        case copyItem:
            // The clipboard gets the raw value rather than valueToText's display text, so "Paste
            // value" can read it back.
            juce::SystemClipboard::copyTextToClipboard (juce::String (getValue()));
            break;

        case pasteItem:
            pasteValue (juce::SystemClipboard::getTextFromClipboard());
            break;

        case revealItem:
            if (onRevealInMatrix)
                onRevealInMatrix();
            break;

        case removeModulationItem:
            if (removeModulation)
            {
                removeModulation();

                // Cleared only after removeModulation has run, so the display follows the owner's
                // removal.
                if (modulated)
                {
                    modulated = false;
                    repaint();
                }
            }
            break;

        default:
            break;
    }
}

//==============================================================================
int Knob::sourceFromDescription (const juce::var& description)
{
    // A plain int passes through unchecked; isInterestedInDragSource and itemDropped both require
    // it to be in 1..7.
    if (description.isInt())
        return (int) description;

    if (description.isInt64())
    {
        // Narrowing would let the low bits of a huge number pass for a source.
        const auto index = (juce::int64) description;
        return juce::isPositiveAndNotGreaterThan (index, (juce::int64) highestDroppableSource) ? (int) index : 0;
    }

    if (description.isString())
        return droppableSourceNames().indexOf (description.toString()) + 1;

    return 0;
}

bool Knob::isInterestedInDragSource (const SourceDetails& details)
{
    const auto source = sourceFromDescription (details.description);
    return acceptsModulationDrops && source >= 1 && source <= highestDroppableSource;
}

void Knob::itemDragEnter (const SourceDetails&)
{
    dropHover = true;
    repaint();
}

void Knob::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    repaint();
}

void Knob::itemDropped (const SourceDetails& details)
{
    dropHover = false;
    const auto source = sourceFromDescription (details.description);

    // The knob shows as modulated only when the owner's callback accepts the source by returning
    // true.
    if (onModulationDrop && source >= 1 && source <= highestDroppableSource && onModulationDrop (source))
        modulated = true;

    repaint();
}

void Knob::timerCallback()
{
    // At 30 Hz each tick adds 1/30, so the pulse completes one cycle per second before wrapping.
    pulsePhase += 1.0f / (float) timerHz;

    if (pulsePhase > 1.0f)
        pulsePhase -= 1.0f;

    if (flashing && juce::Time::getMillisecondCounter() > flashDeadline)
    {
        flashing = false;

        if (! midiLearnActive)
            stopTimer();
    }

    repaint();
}

} // namespace kivrel::widgets
