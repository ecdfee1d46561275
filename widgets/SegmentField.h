#pragma once

#include "FieldBox.h"
#include "SegmentedControl.h"

namespace kivrel::widgets
{

/** A field box whose control is a segmented control. */
class SegmentField : public FieldBox
{
public:
    SegmentField (const juce::String& caption, SegmentedControl* control);
};

} // namespace kivrel::widgets
