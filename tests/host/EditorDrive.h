#pragma once

// Drives the editor of another module or process through the X display, by the map
// OrvanthControlMap prints: each step says which control to turn, where, and which
// parameters must move.
#include "support/XPointer.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace editordrive
{
/** One gesture on one control, in the window's pixels from its top-left corner. */
struct Step
{
    juce::StringArray parameters; // empty for a step that only opens a view
    juce::String control;
    juce::String gesture;         // click, drag, wheel, edit, menu or popup
    juce::Array<int> numbers;     // x y, x y x2 y2 (drag), x y notches (wheel), x y item items downs (menu, popup)
    juce::String text;            // typed by an edit
};

/** The editor's size at the map's scale and its steps in order. */
struct ControlMap
{
    int width = 0, height = 0;
    std::vector<Step> steps;
};

/** Runs OrvanthControlMap with these arguments; its lines split at tabs, or nothing
    when it fails. */
std::vector<juce::StringArray> runControlMap (const juce::StringArray& arguments);

/** A gesture line of the map ("step" or "road" and its fields) as a step; nothing for
    a line this reader does not understand. */
std::optional<Step> parseStep (const juce::StringArray& fields);

/** Runs OrvanthControlMap at `scale` and reads what it prints; empty on failure. */
ControlMap readControlMap (float scale = 1.0f);

/** The processor's parameter identifiers in their order, the order a host sees them
    in; with their names, read in the same order. Empty on failure. */
struct ParameterList
{
    juce::StringArray ids, names;
};
ParameterList readParameterList();

/** Performs one step on the window whose top-left corner is at `origin` (root pixels).
    A menu is opened by a click (a popup by a secondary click) and its item picked with
    the keyboard once its window is up. False when a menu did not open or close. */
bool perform (xdrive::XPointer& pointer, juce::Point<int> origin, const Step& step);
} // namespace editordrive
