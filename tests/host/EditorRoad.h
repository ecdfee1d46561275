#pragma once

// A user's road through the presets of an editor driven from outside its module or
// process: open the browser, search, audition, load, step to the next preset, rename,
// save a user preset, change a knob and the master level, and load the saved preset
// back through the file dialog. Where to click comes from `OrvanthControlMap <scale>
// road`; what must hold after each stage is the caller's to check.
#include "EditorDrive.h"

#include <functional>
#include <map>

namespace editordrive
{
/** A factory preset the road reaches: its file, its name and its 1-based position. */
struct RoadPreset
{
    juce::String xml, name;
    int position = 0;
};

/** The road's points (window pixels; the dialog's in the dialog's pixels) and facts. */
struct RoadMap
{
    int width = 0, height = 0;
    std::map<juce::String, Step> points; // by point name: "browse", "search", "audition", ...
    std::map<juce::String, juce::Point<int>> syncPoints; // where `catchUp` opens its menu, by view
    juce::String searchText;
    juce::String userPresetName, userPresetFileName;
    juce::String dialogTitle;
    RoadPreset loaded;     // the search's first row, loaded
    RoadPreset auditioned; // its second row, auditioned before
    RoadPreset next;       // the factory preset after the loaded one

    /** True when every point and fact the road needs is there. */
    bool isComplete() const;
};

/** Runs OrvanthControlMap for the road at `scale`; incomplete on failure. */
RoadMap readRoadMap (float scale = 1.0f);

/** The stages of the road, each reached after its gestures. */
enum class RoadStage
{
    browserOpened, // BROWSE clicked
    searched,      // the search text typed: the rows match it
    auditioned,    // the second row's AUDITION box clicked: it sounds, the name stays, marked changed
    loaded,        // LOAD clicked: the first row is the current preset, the browser closed
    stepped,       // the next arrow clicked: the next factory preset is current
    renamed,       // the name clicked, the new name typed and Return
    saved,         // "Save preset" from the name's menu: the user preset file written and current
    edited,        // the cutoff knob and the master level dragged: marked changed
    loadedBack     // "Load preset from file" and the saved file picked in the dialog
};

/** True for the stages at which the browser covers the window. */
bool showsBrowser (RoadStage stage);

/** A stage's name, for messages. */
const char* nameOf (RoadStage stage);

/** Checks the state after a stage; false stops the road there. It may wait (poll with
    a deadline) for the state it expects. */
using RoadCheck = std::function<bool (RoadStage stage)>;

/** Drives the road on the editor whose top-left corner is at `origin` (root pixels),
    calling `check` after each stage. True when every stage was reached and checked. */
bool driveRoad (xdrive::XPointer& pointer, juce::Point<int> origin, const RoadMap& map, const RoadCheck& check);
} // namespace editordrive
