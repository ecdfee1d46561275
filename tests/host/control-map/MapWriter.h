#pragma once

// Writes the maps of OrvanthControlMap: where a user's pointer goes on the editor, as
// lines of tab-separated fields in the window's pixels from its top-left corner.
#include "ui/Editor.h"
#include "widgets/SegmentedControl.h"

#include <iostream>

namespace controlmap
{
/** How far a knob or chip is dragged, in logical pixels. */
constexpr float knobDragDistance = 40.0f;

/** Prints the lines of a map: each gesture on a control, in the editor's pixels. */
struct MapWriter
{
    orvanth::ui::Editor& editor;
    /** The first field of every gesture line ("step" for the walk). */
    const char* kind = "step";

    juce::Point<int> at (juce::Component& c, juce::Point<float> local) const
    {
        return editor.getLocalPoint (&c, local).roundToInt();
    }

    juce::Point<int> centre (juce::Component& c) const { return at (c, c.getLocalBounds().toFloat().getCentre()); }

    void step (const juce::String& parameters, const juce::String& control, const juce::String& gesture)
    {
        std::cout << kind << "\t" << parameters << "\t" << control << "\t" << gesture << "\n";
    }

    static juce::String xy (juce::Point<int> p) { return juce::String (p.x) + "\t" + juce::String (p.y); }

    void click (const juce::String& parameters, const juce::String& control, juce::Point<int> p)
    {
        step (parameters, control, "click\t" + xy (p));
    }

    void drag (const juce::String& parameters, const juce::String& control, juce::Component& c, juce::Point<float> from, juce::Point<float> to)
    {
        step (parameters, control, "drag\t" + xy (at (c, from)) + "\t" + xy (at (c, to)));
    }

    void menu (const juce::String& parameters, const juce::String& control, juce::Component& c, int item, int items)
    {
        step (parameters, control, "menu\t" + xy (centre (c)) + "\t" + juce::String (item) + "\t" + juce::String (items));
    }

    /** A knob or chip dragged up, or down when it already sits in the upper half. */
    void dragSlider (const juce::String& parameters, const juce::String& control, juce::Slider& slider)
    {
        const auto middle = slider.getLocalBounds().toFloat().getCentre();
        const bool upper = slider.valueToProportionOfLength (slider.getValue()) > 0.5;
        drag (parameters, control, slider, middle, middle.translated (0.0f, upper ? knobDragDistance : -knobDragDistance));
    }

    /** The last item of a combo box that is not the one selected. */
    void pickInCombo (const juce::String& parameters, const juce::String& control, juce::ComboBox& combo, int item = -1)
    {
        if (item < 0)
            for (int i = combo.getNumItems(); --i >= 0;)
                if (combo.getItemId (i) != combo.getSelectedId())
                {
                    item = i;
                    break;
                }
        menu (parameters, control, combo, item, combo.getNumItems());
    }

    /** The cell a click changes to: the first one not on (the last one for `fromEnd`). */
    void clickCell (const juce::String& parameters, const juce::String& control, kivrel::widgets::SegmentedControl& segments, bool fromEnd)
    {
        for (int n = 0; n < segments.getNumCells(); ++n)
        {
            const int i = fromEnd ? segments.getNumCells() - 1 - n : n;
            if (! segments.getCell (i).getToggleState())
            {
                click (parameters, control, centre (segments.getCell (i)));
                return;
            }
        }
    }
};
} // namespace controlmap
