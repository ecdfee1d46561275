#pragma once

#include "Knob.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace kivrel::widgets
{

/** Up to eight knobs, each centred in one of equal columns. The knobs belong to the owner;
    the row only lays them out and forgets any that are deleted before it. */
class KnobRow : public juce::Component
{
public:
    static constexpr int maxKnobs = 8;
    static constexpr int defaultGap = 12;

    explicit KnobRow (int sizeVariant);
    ~KnobRow() override;

    /** Replaces the knobs: the first eight entries fill the columns, a null entry leaves its column empty. */
    void setKnobs (std::initializer_list<Knob*> knobs);
    void setGap (int newGap);
    int getGap() const noexcept { return gap; }
    int getKnobCount() const noexcept { return knobCount; }
    /** The knob of a column, or null for an empty or deleted one. */
    Knob* getKnob (int index) const;

    /** Left edge and width of each of n columns in a row of the given width. */
    static std::vector<juce::Range<int>> columnsFor (int rowWidth, int count, int gap);

    void resized() override;

private:
    int sizeVariant;
    std::array<juce::Component::SafePointer<Knob>, maxKnobs> knobs;
    int knobCount = 0;
    int gap = defaultGap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobRow)
};

} // namespace kivrel::widgets
