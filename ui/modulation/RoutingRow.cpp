/*
 * Builds one modulation-matrix slot as a row of controls and keeps it in step with the slot's
 * parameters on the value tree state. The pill, bar and clear button write the source and amount
 * parameters directly; the destination dropdown and the curve control are bound to their own
 * parameters. Changes to source and amount, from any thread, reach `refreshSource` and
 * `refreshAmount` through `ParamListener`s whose callbacks `postedRefresh` moves to the message
 * thread. The constructor wires every callback and then refreshes once, and `resized` lays the
 * controls out from the left before packing the clear button, curve and bar from the right.
 */
#include "ui/modulation/RoutingRow.h"

#include "ui/style/ChoiceWriter.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationSourceNames.h"
#include "ui/style/CrossButton.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr int rowWidth = 704;
constexpr int rowHeight = 88;
constexpr int inset = 16;
constexpr int controlHeight = 44;
constexpr int slotColumnWidth = 44;
constexpr int slotColumnGap = 12;
constexpr int pillWidth = 132;
constexpr int dropdownWidth = 176;
constexpr int controlGap = 8;
constexpr int clearButtonSize = 44;
constexpr int curveWidth = 88;
// The bar never gets narrower than this; when less room is left it is centred on that room and
// spills past it on both sides.
constexpr int minimumBarWidth = 272;
/** The room the bar keeps right of its track for the value text. */
constexpr int barTextRoom = 96;
constexpr float cornerRadius = 2.0f;
constexpr FontRole slotNumberFontRole = FontRole::caption;
constexpr FontRole pillLabelFontRole = FontRole::pill;
constexpr float pillDotSize = 10.0f;
constexpr float pillOffDotAlpha = 0.4f;
constexpr int pillDotColumn = 18;

} // namespace

RoutingRow::SourcePill::SourcePill() : juce::Button ({})
{
}

juce::Colour RoutingRow::SourcePill::colour() const
{
    return sourceColourForIndex (source);
}

void RoutingRow::SourcePill::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    drawControlBox (g, bounds, highlighted, down, false, hasKeyboardFocus (false), isEnabled());

    // The pill's inner area leaves 8 px on each side and 4 px above and below; `ty` centres the 10
    // px dot in it, so a 56 px tall pill gives ih = 48 and ty = y + 23.
    const float x = bounds.getX(), y = bounds.getY();
    const float iw = juce::jmax (bounds.getWidth() - 16.0f, 0.0f);
    const float ih = juce::jmax (bounds.getHeight() - 8.0f, 0.0f);
    const float ty = y + 4.0f + ih / 2.0f - pillDotSize / 2.0f;

    // The off ring is inset by half a pixel so that its 1 px stroke fills the same 10 px box as
    // the filled dot.
    if (isOff)
    {
        g.setColour (Palette[textTertiary].withAlpha (pillOffDotAlpha));
        g.drawEllipse (x + 8.5f, ty + 0.5f, pillDotSize - 1.0f, pillDotSize - 1.0f, 1.0f);
    }
    else
    {
        g.setColour (colour());
        g.fillEllipse (x + 8.0f, ty, pillDotSize, pillDotSize);
    }

    // The label starts after an 18 px dot column, clamped to the inner width so a very narrow pill
    // cannot give the label a negative width; a 132 px pill puts the text at x + 26, 98 px wide.
    const float dotColumn = juce::jmin (iw, (float) pillDotColumn);
    g.setFont (getFont (pillLabelFontRole));
    g.setColour (Palette[isOff ? textTertiary : textPrimary]);
    g.drawText (label.toUpperCase(),
                juce::Rectangle<float> (x + 8.0f + dotColumn, y + 4.0f, iw - dotColumn, ih).toNearestInt(),
                juce::Justification::centredLeft, true);
}

// The listener lives exactly as long as its registration, so destroying it is what stops further
// callbacks.
RoutingRow::ParamListener::ParamListener (juce::AudioProcessorParameter& p, std::function<void()> c)
    : parameter (p), callback (std::move (c))
{
    parameter.addListener (this);
}

RoutingRow::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void RoutingRow::ParamListener::parameterValueChanged (int, float)
{
    callback();
}

RoutingRow::RoutingRow (juce::AudioProcessorValueTreeState& state, int slotNumber)
    : valueTreeState (state), slot (slotNumber), slotText (juce::String (slotNumber))
{
    sourcePill = std::make_unique<SourcePill>();
    sourcePill->setWantsKeyboardFocus (true);
    sourcePill->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sourcePill->setTitle ("Modulation source");
    sourcePill->setTooltip ("Modulation source");
    sourcePill->setHelpText ("Choose the source for this modulation slot.");
    sourcePill->onClick = [this] { showSourceMenu(); };
    addAndMakeVisible (*sourcePill);

    destinationDropdown = std::make_unique<kivrel::widgets::ChoiceDropdown> (valueTreeState, slotParameterId (slot, SlotField::destination),
                                                                             "Modulation destination");
    addAndMakeVisible (*destinationDropdown);

    amountBar.setInteractive (true);
    // The begin/end pair brackets each drag so the host records one gesture; the amount parameter
    // is looked up on every call, so a slot without one makes all three callbacks do nothing.
    amountBar.onGestureStart = [this]
    {
        if (auto* amount = amountParameter())
            amount->beginChangeGesture();
    };
    // The bar works in the parameter's own range; `convertTo0to1` turns that into the normalised
    // value the host expects.
    amountBar.onValueChange = [this] (float value)
    {
        if (auto* amount = amountParameter())
            amount->setValueNotifyingHost (amount->convertTo0to1 (value));
    };
    amountBar.onGestureEnd = [this]
    {
        if (auto* amount = amountParameter())
            amount->endChangeGesture();
    };
    addAndMakeVisible (amountBar);

    // The curve control exists only when the slot has a curve choice parameter, which is why
    // `resized` and `getCurveControl` check for null.
    if (auto* curve = findChoiceParameter (valueTreeState, slotParameterId (slot, SlotField::curve)))
    {
        curveControl = std::make_unique<kivrel::widgets::SegmentedControl> (*curve, juce::StringArray { "LIN", "EXP" });
        addAndMakeVisible (*curveControl);
    }

    styleCrossButton (clearButton);
    clearButton.setTitle ("Clear modulation slot");
    clearButton.setTooltip ("Clear modulation slot");
    clearButton.setHelpText ("Remove the source, destination, and amount from this slot.");
    clearButton.onClick = [this] { clearSlot(); };
    addAndMakeVisible (clearButton);

    // A slot missing either parameter simply gets no listener, and that part of the row never
    // follows later changes.
    if (auto* source = valueTreeState.getParameter (slotParameterId (slot, SlotField::source)))
        sourceListener = std::make_unique<ParamListener> (*source, postedRefresh (&RoutingRow::refreshSource));
    if (auto* amount = amountParameter())
        amountListener = std::make_unique<ParamListener> (*amount, postedRefresh (&RoutingRow::refreshAmount));

    // Registered for all nested children, so moves over the pill, dropdown or bar also report the
    // hover.
    hoverRelay = std::make_unique<HoverRelay> (*this);
    addMouseListener (hoverRelay.get(), true);

    // The listeners fire only on later changes, so these calls show the values the slot has now.
    setSize (rowWidth, rowHeight);
    refreshSource();
    refreshAmount();
}

RoutingRow::~RoutingRow()
{
    // Nothing may reach the row once it starts going: the listeners stop first, and the
    // relay leaves the row's mouse listeners before it is destroyed.
    sourceListener.reset();
    amountListener.reset();
    removeMouseListener (hoverRelay.get());
    hoverRelay.reset();
}

std::function<void()> RoutingRow::postedRefresh (void (RoutingRow::*refresh)())
{
    // Parameter listeners may run on the audio thread; the refresh runs later on the
    // message thread and does nothing once the row is gone.
    return [safeRow = juce::Component::SafePointer<RoutingRow> (this), refresh]
    {
        // Every value change posts its own call, and each one reads the latest parameter value
        // when it runs.
        juce::MessageManager::callAsync ([safeRow, refresh]
                                         {
                                             if (auto* row = safeRow.getComponent())
                                                 (row->*refresh)();
                                         });
    };
}

juce::RangedAudioParameter* RoutingRow::amountParameter() const
{
    return valueTreeState.getParameter (slotParameterId (slot, SlotField::amount));
}

juce::PopupMenu RoutingRow::createSourceMenu()
{
    juce::PopupMenu menu;
    if (findChoiceParameter (valueTreeState, slotParameterId (slot, SlotField::source)) == nullptr)
        return menu;

    const int current = getChoiceIndex (valueTreeState, slotParameterId (slot, SlotField::source));
    const auto& labels = modSourceShortLabels();
    // Item actions run after the menu closes, by which time the row may have been deleted.
    juce::Component::SafePointer<RoutingRow> safeRow (this);

    // Item index and source index are the same number because the labels are in source index
    // order.
    for (int i = 0; i < labels.size(); ++i)
    {
        juce::PopupMenu::Item item (labels[i]);
        item.setTicked (i == current);
        item.setAction ([safeRow, i]
                        {
                            if (auto* row = safeRow.getComponent())
                                row->chooseSource (i);
                        });
        menu.addItem (std::move (item));
    }
    return menu;
}

void RoutingRow::showSourceMenu()
{
    auto menu = createSourceMenu();
    if (menu.getNumItems() == 0)
        return;

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sourcePill.get()));
}

void RoutingRow::chooseSource (int sourceIndex)
{
    setChoiceIndex (valueTreeState, slotParameterId (slot, SlotField::source), sourceIndex);
}

void RoutingRow::clearSlot()
{
    // Once the source is set to off, the source listener's refresh hides the amount bar.
    setChoiceIndex (valueTreeState, slotParameterId (slot, SlotField::source), 0);

    if (auto* amount = amountParameter())
    {
        amount->beginChangeGesture();
        // 0 is converted from the parameter's own range, and the begin/set/end trio makes it a
        // single edit for the host.
        amount->setValueNotifyingHost (amount->convertTo0to1 (0.0f));
        amount->endChangeGesture();
    }
}

void RoutingRow::refreshSource()
{
    // A negative choice index is shown as off, and the label index is clamped so a source past the
    // label list shows the last label; source 5 shows "LFO 1" with the bar visible, source 0 shows
    // "OFF" with a hollow ring and no bar.
    const int source = juce::jmax (0, getChoiceIndex (valueTreeState, slotParameterId (slot, SlotField::source)));
    const auto& labels = modSourceShortLabels();

    sourcePill->label = labels[juce::jlimit (0, labels.size() - 1, source)];
    sourcePill->source = source;
    sourcePill->isOff = source == 0;
    sourcePill->repaint();

    amountBar.setVisible (source != 0);
    repaint();
}

void RoutingRow::refreshAmount()
{
    // The raw value is in the parameter's own range, the same range the bar hands back in
    // `onValueChange`; without a raw value the bar keeps what it shows.
    if (auto* raw = valueTreeState.getRawParameterValue (slotParameterId (slot, SlotField::amount)))
        amountBar.setValue (raw->load());
}

void RoutingRow::reportHoveredDestination()
{
    if (! onHoverDestination)
        return;

    const int destination = getChoiceIndex (valueTreeState, slotParameterId (slot, SlotField::destination));
    // A slot with no destination (below 1) reports nothing, so hovering over it calls no hook.
    if (destination >= 1)
        onHoverDestination (destination);
}

void RoutingRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette[bgSurface]);
    g.fillRoundedRectangle (bounds, cornerRadius);

    g.setColour (Palette[borderHair]);
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                            juce::jmax (bounds.getHeight() - 1.0f, 0.0f), cornerRadius, 1.0f);

    g.setFont (getFont (slotNumberFontRole));
    g.setColour (Palette[textSecondary]);
    // The slot number is padded to two digits (slot 3 shows "03") inside a column at most 44 px
    // wide.
    g.drawText (juce::String::formatted ("%02d", slot),
                juce::Rectangle<int> (inset, inset, juce::jmin (juce::jmax (getWidth() - 2 * inset, 0), slotColumnWidth),
                                      juce::jmax (getHeight() - 2 * inset, 0)),
                juce::Justification::centredLeft, true);
}

void RoutingRow::resized()
{
    int x = inset;
    int available = juce::jmax (getWidth() - 2 * inset, 0);
    const int height = juce::jmax (getHeight() - 2 * inset, 0);
    const int controlTop = inset + (height - controlHeight) / 2;

    // Each step is clamped to the width still left, so on a narrow row later controls shrink to
    // zero width rather than running past the right edge; the width granted is what `setBounds`
    // receives.
    auto advance = [&x, &available] (int width)
    {
        width = juce::jmin (available, width);
        x += width;
        available -= width;
        return width;
    };

    advance (slotColumnWidth);
    advance (slotColumnGap);
    const int pillX = x;
    sourcePill->setBounds (pillX, inset, advance (pillWidth), height);
    advance (controlGap);
    const int dropdownX = x;
    destinationDropdown->setBounds (dropdownX, inset, advance (dropdownWidth), height);
    advance (controlGap);

    // At the default 704 x 88 size the left part ends at c = 396 with 292 px left, and controls
    // sit at y = 22.
    const int c = x;
    const int clearWidth = juce::jmin (available, clearButtonSize);
    // The clear button keeps its full 44 px; when it is granted less, it is shifted left by half
    // the shortfall so it stays centred on its share.
    clearButton.setBounds (c + available - clearWidth + (clearWidth - clearButtonSize) / 2, controlTop, clearButtonSize,
                           controlHeight);
    int space = available - clearWidth;
    space -= juce::jmin (space, controlGap);

    if (curveControl != nullptr)
    {
        const int curveSpace = juce::jmin (space, curveWidth);
        // Same centring as the clear button: at the default size the curve sits at c + 152,
        // leaving 144 px for the bar.
        curveControl->setBounds (c + space - curveSpace + (curveSpace - curveWidth) / 2, controlTop, curveWidth, controlHeight);
        space -= curveSpace;
        space -= juce::jmin (space, controlGap);
    }

    // At the default size 144 < 272, so the bar is 272 px wide, its track 176 px, and it starts 64
    // px left of c.
    const int barWidth = juce::jmax (space, minimumBarWidth);
    amountBar.setBarWidth (barWidth - barTextRoom);
    amountBar.setBounds (c + (space - barWidth) / 2, controlTop, barWidth, controlHeight);
}
} // namespace orvanth::ui::widgets
