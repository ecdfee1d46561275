/*
 * Wraps a segmented control in a captioned field box as its child.
 */
#include "SegmentField.h"

namespace kivrel::widgets
{

SegmentField::SegmentField (const juce::String& captionText, SegmentedControl* control) : FieldBox (captionText)
{
    setChild (control);
}

} // namespace kivrel::widgets
