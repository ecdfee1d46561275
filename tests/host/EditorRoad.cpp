/*
 * Reads the road's map from the lines the map tool prints, then drives the road through it.
 * readRoadMap sorts each tab-split line by its first field into the size, sync points, road steps
 * and facts, and isComplete tells whether every point and fact driveRoad needs has arrived.
 * driveRoad performs the stages in a fixed order, typing text where a stage needs it. It asks the
 * caller's check after each stage and stops at the first one that fails.
 */
#include "EditorRoad.h"

namespace editordrive
{
namespace
{
// The point names isComplete requires; driveRoad looks each one up with map.points.at, which
// throws for a missing name.
const char* const roadPoints[] { "browse", "search", "audition", "load", "next", "rename",
                                 "save", "knob", "master", "load file", "dialog file name" };

/** How long the file dialog may take to appear. */
constexpr int dialogTimeoutMs = 5000;

// A fact line reads as fact, kind, file, name, position; the caller guarantees five fields, and a
// position that is not a number becomes 0.
RoadPreset presetOf (const juce::StringArray& fields)
{
    return { fields[2], fields[3], fields[4].getIntValue() };
}
} // namespace

bool RoadMap::isComplete() const
{
    for (auto* point : roadPoints)
        if (points.count (point) == 0)
            return false;
    // Positions are 1-based, so 0 means that fact line never came; the width stays 0 when no size
    // line came.
    return width > 0 && syncPoints.count ("main") > 0 && syncPoints.count ("browse") > 0 && searchText.isNotEmpty() && userPresetName.isNotEmpty() && dialogTitle.isNotEmpty()
        && loaded.position > 0 && auditioned.position > 0 && next.position > 0;
}

RoadMap readRoadMap (float scale)
{
    RoadMap map;
    // When the tool fails, the line list is empty and the map stays incomplete.
    for (auto& fields : runControlMap ({ juce::String (scale), "road" }))
    {
        // A line with too few fields for its kind falls through every branch and is ignored.
        if (fields[0] == "size" && fields.size() >= 3)
        {
            map.width = fields[1].getIntValue();
            map.height = fields[2].getIntValue();
        }
        else if (const auto sync = parseSyncPoint (fields))
            map.syncPoints[sync->view] = sync->point;
        else if (fields[0] == "road" && fields.size() >= 6)
        {
            // A road line parseStep cannot read is dropped, so its point stays missing; a repeated
            // name overwrites the earlier step.
            if (const auto step = parseStep (fields))
                map.points[step->control] = *step;
        }
        else if (fields[0] == "fact" && fields.size() >= 3)
        {
            const auto& what = fields[1];
            if (what == "search")
                map.searchText = fields[2];
            else if (what == "rename" && fields.size() >= 4)
            {
                map.userPresetName = fields[2];
                map.userPresetFileName = fields[3];
            }
            else if (what == "dialog")
                map.dialogTitle = fields[2];
            else if (fields.size() >= 5 && (what == "loaded" || what == "auditioned" || what == "next"))
                (what == "loaded" ? map.loaded : what == "auditioned" ? map.auditioned : map.next) = presetOf (fields);
        }
    }
    return map;
}

bool showsBrowser (RoadStage stage)
{
    // LOAD closes the browser, so only the three stages before it see the browser over the window.
    return stage == RoadStage::browserOpened || stage == RoadStage::searched || stage == RoadStage::auditioned;
}

const char* nameOf (RoadStage stage)
{
    switch (stage)
    {
        case RoadStage::browserOpened: return "browser opened";
        case RoadStage::searched: return "searched";
        case RoadStage::auditioned: return "auditioned";
        case RoadStage::loaded: return "loaded";
        case RoadStage::stepped: return "stepped";
        case RoadStage::renamed: return "renamed";
        case RoadStage::saved: return "saved";
        case RoadStage::edited: return "edited";
        case RoadStage::loadedBack: return "loaded back";
    }
    // Reached only for a value that is none of the enumerators, such as one cast from an integer.
    return "?";
}

bool driveRoad (xdrive::XPointer& pointer, juce::Point<int> origin, const RoadMap& map, const RoadCheck& check)
{
    // Checked first so that none of the at() lookups below can throw on a missing point.
    if (! map.isComplete())
        return false;

    // perform is false only when a menu did not open or close, so most calls ignore it and leave
    // the stage to the check that follows.
    const auto at = [&] (const char* point) { return perform (pointer, origin, map.points.at (point)); };
    // A null check drives the whole road without checking anything.
    const auto reached = [&] (RoadStage stage) { return check == nullptr || check (stage); };

    at ("browse");
    if (! reached (RoadStage::browserOpened))
        return false;

    at ("search");
    pointer.type (map.searchText.toStdString());
    if (! reached (RoadStage::searched))
        return false;

    at ("audition");
    if (! reached (RoadStage::auditioned))
        return false;

    at ("load");
    if (! reached (RoadStage::loaded))
        return false;

    at ("next");
    if (! reached (RoadStage::stepped))
        return false;

    // A click on the name opens its editor with the whole name selected.
    at ("rename");
    // Typing replaces the selected name, and Return commits it.
    pointer.type (map.userPresetName.toStdString());
    pointer.key ("Return");
    if (! reached (RoadStage::renamed))
        return false;

    // Save picks from the name's menu, so a menu that failed stops the road before its check.
    if (! at ("save") || ! reached (RoadStage::saved))
        return false;

    at ("knob");
    // Both drags come before one check, which needs both parameters to have moved.
    at ("master");
    if (! reached (RoadStage::edited))
        return false;

    // The file dialog opens in the user preset folder: the file is picked by its name.
    if (! at ("load file"))
        return false;
    // The file name point is measured in the dialog's pixels, so the dialog's corner, found by its
    // title, becomes the origin for it.
    const auto dialog = pointer.waitForWindow (map.dialogTitle.toStdString(), dialogTimeoutMs);
    if (! dialog)
    {
        pointer.key ("Escape"); // whatever opened instead
        return false;
    }
    perform (pointer, { dialog->x, dialog->y }, map.points.at ("dialog file name"));
    pointer.type (map.userPresetFileName.toStdString());
    // Return confirms the typed file name, and the final check decides the road's result.
    pointer.key ("Return");
    return reached (RoadStage::loadedBack);
}
} // namespace editordrive
