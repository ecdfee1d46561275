/*
 * Lays out up to maxKnobs owner-held knobs side by side, each centred in its own equal column of
 * the row's width. setKnobs detaches the previous knobs, adopts the new ones and lays them out
 * again. resized splits the width with columnsFor and places each knob at its variant's size,
 * shrunk to fit its column and the row height. Slots are SafePointers, so a knob deleted elsewhere
 * leaves its column empty.
 */
#include "KnobRow.h"

namespace kivrel::widgets
{

KnobRow::KnobRow (int variant) : sizeVariant (variant) {}

KnobRow::~KnobRow() = default;

void KnobRow::setKnobs (std::initializer_list<Knob*> newKnobs)
{
    // Previous knobs are detached first, so one left out of the new list is no longer a child.
    for (auto& slot : knobs)
    {
        if (slot != nullptr)
            removeChildComponent (slot.getComponent());

        slot = nullptr;
    }

    knobCount = juce::jmin ((int) newKnobs.size(), maxKnobs);
    auto entry = newKnobs.begin();

    for (int i = 0; i < knobCount; ++i, ++entry)
    {
        knobs[(size_t) i] = *entry;

        if (*entry != nullptr)
            addAndMakeVisible (*entry);
    }

    resized();
}

void KnobRow::setGap (int newGap)
{
    gap = juce::jmax (newGap, 0);
    resized();
}

Knob* KnobRow::getKnob (int index) const
{
    return juce::isPositiveAndBelow (index, knobCount) ? knobs[(size_t) index].getComponent() : nullptr;
}

std::vector<juce::Range<int>> KnobRow::columnsFor (int rowWidth, int count, int columnGap)
{
    std::vector<juce::Range<int>> columns;

    if (count <= 0)
        return columns;

    // Example: width 300, four columns, gap 12 gives column width (300 - 36) / 4 = 66 at x 0, 78,
    // 156 and 234. The last column takes the rounding remainder, so at width 301 it is 67 wide.
    const auto columnWidth = (rowWidth - columnGap * (count - 1)) / count;

    for (int i = 0; i < count; ++i)
    {
        const auto x = i * (columnWidth + columnGap);
        const auto width = i == count - 1 ? rowWidth - (count - 1) * (columnWidth + columnGap) : columnWidth;
        columns.push_back (juce::Range<int>::withStartAndLength (x, width));
    }

    return columns;
}

void KnobRow::resized()
{
    if (knobCount <= 0)
        return;

    const auto cell = Knob::sizeForVariant (sizeVariant);
    const auto columns = columnsFor (getWidth(), knobCount, gap);

    for (int i = 0; i < knobCount; ++i)
    {
        auto* knob = knobs[(size_t) i].getComponent();

        if (knob == nullptr)
            continue;

        const auto column = columns[(size_t) i];
        const auto width = juce::jmin (cell.width, column.getLength());
        const auto height = juce::jmin (cell.height, getHeight());
        // Each knob is centred horizontally in its column and vertically in the row.
        knob->setBounds (column.getStart() + (column.getLength() - width) / 2, (getHeight() - height) / 2, width, height);
    }
}

} // namespace kivrel::widgets
