// The built plug-in's editor, hosted in a window and driven by real pointer and key
// events at the positions OrvanthControlMap measures on the same editor: every control
// turned moves its parameter as the host sees it. The header's and the matrix rows'
// controls move their own parameter and nothing else; a card control may move others
// along (a filter model brings its own settings), as in the editor's own walk.
#include "EditorDrive.h"
#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
/** How close two normalised values must be to count as the same. */
constexpr float sameValue = 1.0e-6f;
/** How long a turned control may take to reach the host. */
constexpr int moveTimeoutMs = 2000;
/** Time for late changes to arrive before nothing else is said to have moved. */
constexpr int settleMs = 40;

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> result;
    for (auto* p : instance.getParameters())
        result.push_back (p->getValue());
    return result;
}

/** The controls whose step must move nothing but the parameters it names. */
bool movesOnlyItsOwn (const editordrive::Step& step)
{
    return step.control.startsWith ("header") || step.control.startsWith ("matrix");
}

class HostedParameterWalk : public ::testing::Test
{
protected:
    // The plug-in's settings (scale, theme) from a fresh HOME: the editor opens at scale 1.
    TemporaryHome home;
};
} // namespace

TEST_F (HostedParameterWalk, EveryControlTurnedInTheHostedWindowMovesItsParameter)
{
    const auto map = editordrive::readControlMap (1.0f);
    ASSERT_FALSE (map.steps.empty()) << "no control map from " << ORVANTH_CONTROL_MAP_PROGRAM;
    const auto parameters = editordrive::readParameterList();
    ASSERT_FALSE (parameters.ids.isEmpty());

    hosted::HostedEditor host;
    ASSERT_TRUE (host.error().isEmpty()) << host.error();
    ASSERT_EQ (host.window().getWidth(), map.width) << "the editor opens at scale 1";
    ASSERT_EQ (host.window().getHeight(), map.height);

    // The host sees the processor's parameters in the processor's order.
    auto& instance = host.instance();
    const auto& hostedParameters = instance.getParameters();
    ASSERT_GE (hostedParameters.size(), parameters.ids.size());
    for (int i = 0; i < parameters.ids.size(); ++i)
        ASSERT_EQ (hostedParameters[i]->getName (256), parameters.names[i]) << parameters.ids[i];

    const auto indexOf = [&] (const juce::String& id)
    {
        const int index = parameters.ids.indexOf (id);
        EXPECT_GE (index, 0) << id << " is not a parameter";
        return index;
    };

    const auto origin = host.origin();
    std::set<juce::String> mapped, moved;
    for (const auto& step : map.steps)
    {
        SCOPED_TRACE (step.control.toStdString());
        const auto before = valuesOf (instance);
        const auto hasMoved = [&] (int index)
        {
            return index >= 0 && std::abs (hostedParameters[index]->getValue() - before[(size_t) index]) > sameValue;
        };

        ASSERT_TRUE (editordrive::perform (host.pointer(), origin, step)) << "the menu did not open or close";

        juce::Array<int> own;
        for (auto& id : step.parameters)
        {
            mapped.insert (id);
            own.add (indexOf (id));
        }
        host.waitFor ([&]
                      {
                          for (int index : own)
                              if (! hasMoved (index))
                                  return false;
                          return true;
                      },
                      moveTimeoutMs);
        hosted::pumpMessages (settleMs);

        for (auto& id : step.parameters)
            if (hasMoved (indexOf (id)))
                moved.insert (id);
            else
                ADD_FAILURE() << step.control << " did not move " << id;

        // A step that only opens a view moves nothing; the header and the matrix rows
        // move only what they name.
        if (step.parameters.isEmpty() || movesOnlyItsOwn (step))
        {
            for (int i = 0; i < parameters.ids.size(); ++i)
                if (! own.contains (i))
                {
                    EXPECT_FALSE (hasMoved (i)) << step.control << " moved " << parameters.ids[i];
                }
        }
    }

    // Every parameter with a control in the map was moved through it.
    EXPECT_GT (mapped.size(), 0u);
    for (auto& id : mapped)
        EXPECT_EQ (moved.count (id), 1u) << id << " has a control and was not moved through it";
}
