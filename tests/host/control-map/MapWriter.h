#pragma once

// Writes the maps of OrvanthControlMap: where a user's pointer goes on the editor, as
// lines of tab-separated fields in the window's pixels from its top-left corner.
#include "ui/Editor.h"
#include "widgets/SegmentedControl.h"

#include <iostream>
#include <vector>

namespace controlmap
{
/** How far a knob is dragged, in logical pixels. */
constexpr float knobDragDistance = 40.0f;
/** Wheel notches that turn a chip: each moves it by at least one step of its parameter. */
constexpr int chipWheelNotches = 3;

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

    /** A popup menu opened on `c`, its top-level item at `index` picked with the keyboard.
        The menu opens with the item of `initialId` highlighted (none for 0); Down moves to
        the next item that can be picked, wrapping at the end, as the menu window does. */
    void menu (const juce::String& parameters, const juce::String& control, juce::Component& c,
               const juce::PopupMenu& popup, int index, int initialId)
    {
        std::vector<bool> pickable;
        int start = -1;
        for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
        {
            const auto& item = it.getItem();
            if (initialId != 0 && item.itemID == initialId)
                start = (int) pickable.size();
            pickable.push_back (item.isEnabled && ((item.itemID != 0 && ! item.isSectionHeader && item.customComponent == nullptr)
                                                   || (item.subMenu != nullptr && item.subMenu->getNumItems() > 0)));
        }

        const int count = (int) pickable.size();
        const int span = start < 0 ? index + 1 : (index - start + count) % count;
        int downs = 0;
        for (int k = 1; k <= span; ++k)
            if (pickable[(size_t) ((start + k + count) % count)])
                ++downs;

        step (parameters, control, "menu\t" + xy (centre (c)) + "\t" + juce::String (index) + "\t"
                                       + juce::String ((int) pickable.size()) + "\t" + juce::String (downs));
    }

    /** A knob dragged up, or down when it already sits in the upper half. A chip moves by
        the speed of a drag, so a slow one can stay within a step: it is turned by the wheel. */
    void dragSlider (const juce::String& parameters, const juce::String& control, juce::Slider& slider)
    {
        const auto middle = slider.getLocalBounds().toFloat().getCentre();
        const bool upper = slider.valueToProportionOfLength (slider.getValue()) > 0.5;
        if (slider.getVelocityBasedMode())
            step (parameters, control, "wheel\t" + xy (centre (slider)) + "\t" + juce::String (upper ? -chipWheelNotches : chipWheelNotches));
        else
            drag (parameters, control, slider, middle, middle.translated (0.0f, upper ? knobDragDistance : -knobDragDistance));
    }

    /** The last item of a combo box that is not the one selected, or the given item. */
    void pickInCombo (const juce::String& parameters, const juce::String& control, juce::ComboBox& combo, int item = -1)
    {
        if (item < 0)
            for (int i = combo.getNumItems(); --i >= 0;)
                if (combo.getItemId (i) != combo.getSelectedId())
                {
                    item = i;
                    break;
                }

        // The item's place among the menu's entries, which may hold headings and separators.
        auto& popup = *combo.getRootMenu();
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it (popup); it.next(); ++index)
            if (it.getItem().itemID == combo.getItemId (item))
                break;
        menu (parameters, control, combo, popup, index, combo.getSelectedId());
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
