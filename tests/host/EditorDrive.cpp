#include "EditorDrive.h"

#include <set>

namespace editordrive
{
namespace
{
/** How long a menu may take to open or close: a program on a loaded machine can lag far
    behind the events sent to it. The wait ends as soon as the menu is there. */
constexpr int menuTimeoutMs = 30000;

/** Opens a menu by a click of `button` at `at` (root pixels), waits for its window, lets
    `choose` pick or dismiss, and waits for the window to go. A popup menu is a window of
    its own, placed by the program without a window manager: a new override-redirect
    window (tooltips are such windows too, so the one that opens is told apart by its id). */
bool openMenu (xdrive::XPointer& pointer, juce::Point<int> at, int button, const std::function<void()>& choose)
{
    const auto popups = [&pointer]
    {
        std::set<unsigned long> ids;
        for (auto& box : pointer.topLevelWindows())
            if (box.overrideRedirect)
                ids.insert (box.id);
        return ids;
    };
    const auto before = popups();
    unsigned long menu = 0;
    pointer.click (at.x, at.y, 1, button);
    const bool opened = pointer.waitUntil ([&]
    {
        for (auto id : popups())
            if (before.count (id) == 0)
                menu = id;
        return menu != 0;
    }, menuTimeoutMs);
    if (! opened)
        return false;
    choose();
    return pointer.waitUntil ([&] { return popups().count (menu) == 0; }, menuTimeoutMs);
}
} // namespace

std::vector<juce::StringArray> runControlMap (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { ORVANTH_CONTROL_MAP_PROGRAM };
    command.addArray (arguments);
    if (! tool.start (command))
        return {};

    const auto output = tool.readAllProcessOutput();
    if (! tool.waitForProcessToFinish (60000) || tool.getExitCode() != 0)
        return {};

    std::vector<juce::StringArray> lines;
    for (auto& line : juce::StringArray::fromLines (output))
        if (line.isNotEmpty())
            lines.push_back (juce::StringArray::fromTokens (line, "\t", {}));
    return lines;
}

std::optional<Step> parseStep (const juce::StringArray& fields)
{
    if (fields.size() < 6)
        return std::nullopt;

    Step step;
    if (fields[1] != "-")
        step.parameters = juce::StringArray::fromTokens (fields[1], ",", {});
    step.control = fields[2];
    step.gesture = fields[3];
    const int numberCount = step.gesture == "drag" ? 4
                          : step.gesture == "menu" || step.gesture == "popup" ? 5
                          : step.gesture == "wheel" ? 3
                                                    : 2;
    for (int i = 0; i < numberCount && 4 + i < fields.size(); ++i)
        step.numbers.add (fields[4 + i].getIntValue());
    if (step.numbers.size() != numberCount)
        return std::nullopt; // a line this reader does not understand
    if (step.gesture == "edit" && fields.size() > 6)
        step.text = fields[6];
    return step;
}

ControlMap readControlMap (float scale)
{
    ControlMap map;
    for (auto& fields : runControlMap ({ juce::String (scale) }))
    {
        if (fields.size() >= 3 && fields[0] == "size")
        {
            map.width = fields[1].getIntValue();
            map.height = fields[2].getIntValue();
        }
        else if (const auto sync = parseSyncPoint (fields))
        {
            if (sync->view == "main")
                map.syncPoint = sync->point;
        }
        else if (fields.size() >= 6 && fields[0] == "step")
        {
            const auto step = parseStep (fields);
            if (! step)
                return {}; // no map rather than a wrong one
            map.steps.push_back (*step);
        }
    }
    return map;
}

ParameterList readParameterList()
{
    ParameterList list;
    for (auto& fields : runControlMap ({ "1", "parameters" }))
        if (fields.size() >= 4 && fields[0] == "parameter")
        {
            list.ids.add (fields[2]);
            list.names.add (fields[3]);
        }
    return list;
}

bool perform (xdrive::XPointer& pointer, juce::Point<int> origin, const Step& step)
{
    const auto x = [&] (int i) { return origin.x + step.numbers[i]; };
    const auto y = [&] (int i) { return origin.y + step.numbers[i]; };

    if (step.gesture == "click")
        pointer.click (x (0), y (1));
    else if (step.gesture == "drag")
        pointer.drag (x (0), y (1), x (2), y (3));
    else if (step.gesture == "wheel")
        pointer.wheel (x (0), y (1), step.numbers[2]);
    else if (step.gesture == "edit")
    {
        pointer.click (x (0), y (1), 2);
        pointer.type (step.text.toStdString());
        pointer.key ("Return");
    }
    else if (step.gesture == "menu" || step.gesture == "popup")
    {
        return openMenu (pointer, { x (0), y (1) }, step.gesture == "popup" ? 3 : 1, [&]
        {
            for (int i = 0; i < step.numbers[4]; ++i)
                pointer.key ("Down");
            pointer.key ("Return");
        });
    }
    return true;
}

bool catchUp (xdrive::XPointer& pointer, juce::Point<int> origin, juce::Point<int> syncPoint)
{
    return openMenu (pointer, origin + syncPoint, 3, [&pointer] { pointer.key ("Escape"); });
}

std::optional<SyncPoint> parseSyncPoint (const juce::StringArray& fields)
{
    if (fields.size() < 4 || fields[0] != "sync")
        return std::nullopt;
    return SyncPoint { fields[1], { fields[2].getIntValue(), fields[3].getIntValue() } };
}
} // namespace editordrive
