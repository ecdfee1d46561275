/*
 * Binds a choice parameter to a row of radio-grouped cells. A click on a cell writes the parameter
 * as one gesture. Each parameter change posts a relight to the message thread, where a SafePointer
 * drops it if the control is gone. The constructor sizes the row to the sum of the cells' ideal
 * widths plus gaps, while resized splits the actual width evenly.
 */
#include "SegmentedControl.h"

namespace kivrel::widgets
{

namespace
{
// The counter persists across controls, so each control gets its own group (the first gets 2001)
// and cells of different controls never switch each other off.
int nextRadioGroupId()
{
    static int counter = SegmentedControl::firstRadioGroupBase;
    return ++counter;
}
} // namespace

SegmentedControl::ParamListener::ParamListener (juce::AudioProcessorParameter& p, std::function<void()> r)
    : parameter (p), refresh (std::move (r))
{
    parameter.addListener (this);
}

SegmentedControl::ParamListener::~ParamListener()
{
    parameter.removeListener (this);
}

void SegmentedControl::ParamListener::parameterValueChanged (int, float)
{
    refresh();
}

SegmentedControl::SegmentedControl (juce::AudioParameterChoice& p, const juce::StringArray& labels)
    : parameter (p), radioGroupId (nextRadioGroupId())
{
    for (int i = 0; i < labels.size(); ++i)
    {
        auto cell = std::make_unique<SegmentCell> (labels[i]);
        cell->setRadioGroupId (radioGroupId);
        cell->setClickingTogglesState (true);
        // The index is captured by value, so each cell reports its own position.
        cell->onClick = [this, i] { cellClicked (i); };
        addAndMakeVisible (*cell);
        cellWidths.push_back (cell->getWidth());
        cells.push_back (std::move (cell));
    }

    juce::Component::SafePointer<SegmentedControl> safeThis (this);
    // The callback only posts the refresh, so the cells are touched on the message thread
    // whichever thread changed the parameter.
    listener = std::make_unique<ParamListener> (parameter, [safeThis]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* control = safeThis.getComponent())
                control->refreshFromParameter();
        });
    });

    refreshFromParameter();
    recomputeTotalWidth();
    setSize (totalWidth, height);
}

SegmentedControl::~SegmentedControl()
{
    // The listener is removed from the parameter before the cells it would relight are destroyed.
    listener.reset();
}

void SegmentedControl::recomputeTotalWidth()
{
    totalWidth = 0;

    for (auto w : cellWidths)
        totalWidth += w;

    // n cells have n-1 gaps. For example, widths 62, 44 and 70 with gap 2 total 176+4=180.
    if (! cellWidths.empty())
        totalWidth += gap * ((int) cellWidths.size() - 1);
}

void SegmentedControl::setGap (int newGap)
{
    if (gap == newGap)
        return;

    gap = newGap;
    recomputeTotalWidth();
    setSize (totalWidth, height);
    // Called directly because setSize does not call resized when the size is unchanged, and the
    // cells still need moving for the new gap.
    resized();
}

void SegmentedControl::refreshFromParameter()
{
    const auto index = parameter.getIndex();

    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setToggleState ((int) i == index, juce::dontSendNotification);
}

void SegmentedControl::cellClicked (int index)
{
    // Cells switched off by the radio group report a click too: only the lit one acts.
    if (! cells[(size_t) index]->getToggleState() || index == parameter.getIndex())
        return;

    parameter.beginChangeGesture();
    // The index is mapped to the parameter's normalised value before being written.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));
    parameter.endChangeGesture();
}

std::vector<int> SegmentedControl::cellWidthsFor (int rowWidth, int count, int cellGap)
{
    std::vector<int> widths;

    if (count <= 0)
        return widths;

    // The remainder goes one pixel each to the first cells. For example, a row of 200 with 3 cells
    // and gap 2 leaves 196: the cells are 66, 65 and 65.
    const auto available = juce::jmax (rowWidth - (count - 1) * cellGap, 0);
    const auto base = available / count;
    const auto rest = available % count;

    for (int i = 0; i < count; ++i)
        widths.push_back (i < rest ? base + 1 : base);

    return widths;
}

void SegmentedControl::resized()
{
    const auto widths = cellWidthsFor (getWidth(), (int) cells.size(), gap);
    int x = 0;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        cells[i]->setBounds (x, 0, widths[i], getHeight());
        x += widths[i] + gap;
    }
}

} // namespace kivrel::widgets
