#include "EditorDrive.h"

namespace editordrive
{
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

Step parseStep (const juce::StringArray& fields)
{
    Step step;
    if (fields.size() < 6)
        return step;
    if (fields[1] != "-")
        step.parameters = juce::StringArray::fromTokens (fields[1], ",", {});
    step.control = fields[2];
    step.gesture = fields[3];
    const int numberCount = step.gesture == "drag" || step.gesture == "menu" || step.gesture == "popup" ? 4 : 2;
    for (int i = 0; i < numberCount && 4 + i < fields.size(); ++i)
        step.numbers.add (fields[4 + i].getIntValue());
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
        else if (fields.size() >= 6 && fields[0] == "step")
            map.steps.push_back (parseStep (fields));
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

void perform (xdrive::XPointer& pointer, juce::Point<int> origin, const Step& step)
{
    const auto x = [&] (int i) { return origin.x + step.numbers[i]; };
    const auto y = [&] (int i) { return origin.y + step.numbers[i]; };

    if (step.gesture == "click")
        pointer.click (x (0), y (1));
    else if (step.gesture == "drag")
        pointer.drag (x (0), y (1), x (2), y (3));
    else if (step.gesture == "edit")
    {
        pointer.click (x (0), y (1), 2);
        pointer.type (step.text.toStdString());
        pointer.key ("Return");
    }
    else if (step.gesture == "menu" || step.gesture == "popup")
    {
        pointer.click (x (0), y (1), 1, step.gesture == "popup" ? 3 : 1);
        for (int i = 0; i <= step.numbers[2]; ++i)
            pointer.key ("Down");
        pointer.key ("Return");
    }
}
} // namespace editordrive
