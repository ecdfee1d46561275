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
    /** Where `catchUp` opens its menu while the header shows. */
    juce::Point<int> syncPoint;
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

/** Waits until a program in another process has handled every event sent so far: a
    secondary click at `syncPoint` (window pixels) opens a menu that Escape dismisses
    unused; the program handles events in order, so once that menu has come and gone,
    so has everything before it. False when the menu did not come and go in time. */
bool catchUp (xdrive::XPointer& pointer, juce::Point<int> origin, juce::Point<int> syncPoint);

/** Where `catchUp` clicks in one view of the editor. */
struct SyncPoint
{
    juce::String view; // "main" (also matrix and settings) or "browse"
    juce::Point<int> point;
};

/** The map tool's "sync" line, if `fields` is one. */
std::optional<SyncPoint> parseSyncPoint (const juce::StringArray& fields);
} // namespace editordrive
