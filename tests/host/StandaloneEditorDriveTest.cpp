// The built standalone program driven as a user drives it: real pointer and key events
// on its window under the X display, at the positions OrvanthControlMap measures on the
// same editor. The program is another process and shows its values only through the
// state it saves when it quits, so the checks read that state.
#include "EditorDrive.h"
#include "StandaloneSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>

namespace
{
using namespace standalone;

constexpr int startTimeoutMs = 30000;
constexpr int windowTimeoutMs = 30000;
constexpr int quitTimeoutMs = 30000;
const char* const windowTitle = "Orvanth";

/** The screen area as a picture, for looking at what the test saw when a check fails. */
juce::File saveScreenshot (xdrive::XPointer& pointer, const xdrive::WindowBox& box, const juce::String& name)
{
    const auto pixels = pointer.capture (box.x, box.y, box.width, box.height);
    if (pixels.empty())
        return {};

    juce::Image image (juce::Image::RGB, box.width, box.height, false);
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | pixels[(size_t) (y * box.width + x)]));

    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvanth-" + name, ".png");
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

/** The stored parameters of a state by identifier. */
std::map<juce::String, double> valuesOf (juce::XmlElement& state)
{
    std::map<juce::String, double> values;
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

class StandaloneEditorDrive : public ::testing::Test
{
protected:
    /** Starts the program and waits for its window; the editor's top-left corner on the screen. */
    std::optional<juce::Point<int>> startAndFindEditor (Session& program, const editordrive::ControlMap& map)
    {
        EXPECT_TRUE (program.started()) << "could not start " << ORVANTH_STANDALONE_PROGRAM;
        if (! program.waitUntilReady (startTimeoutMs))
        {
            ADD_FAILURE() << "the program did not start; its output:\n" << program.output();
            return std::nullopt;
        }

        // The window holds JUCE's title bar with the Options button above the editor, and a
        // thin frame around both: the editor is its bottom part, centred across.
        std::optional<xdrive::WindowBox> box;
        const bool shown = pointer.waitUntil ([&]
        {
            box = pointer.findWindow (windowTitle);
            return box && box->width >= map.width && box->height > map.height;
        }, windowTimeoutMs);
        if (! shown)
        {
            ADD_FAILURE() << "no window \"" << windowTitle << "\" of the editor's size " << map.width << "x" << map.height;
            return std::nullopt;
        }
        window = *box;
        const int frame = (box->width - map.width) / 2;
        EXPECT_LE (frame, maximumFrame) << "the window is wider than the editor at this scale: " << box->width;
        EXPECT_EQ (box->width - map.width, 2 * frame);
        const int titleBar = box->height - map.height - frame;
        EXPECT_TRUE (titleBar >= frame && titleBar <= maximumTitleBar) << "title bar " << titleBar;
        return juce::Point<int> { box->x + frame, box->y + titleBar };
    }

    /** Asks the program to quit as a session manager does and reads the state it saved. */
    std::unique_ptr<juce::XmlElement> quitAndReadState (Session& program)
    {
        const int status = program.quit (SIGTERM, quitTimeoutMs);
        const bool inOrder = status != -1 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        EXPECT_TRUE (inOrder) << "the program did not quit in order; its output:\n" << program.output();
        auto state = readSavedState (home.settingsFile());
        EXPECT_NE (state, nullptr) << "no saved state";
        return state;
    }

    static constexpr int maximumFrame = 8;
    static constexpr int maximumTitleBar = 60;

    xdrive::XPointer pointer { [] (int milliseconds) { juce::Thread::sleep (milliseconds); } };
    xdrive::WindowBox window;
    ProgramHome home;
};

// Every step of the map, on the program's window. The values are checked once, at the
// end: the program shows them only in the state it saves when it quits, and a quit and
// a start after each of some eighty steps would take minutes.
TEST_F (StandaloneEditorDrive, EveryControlTurnedInTheWindowMovesItsParameters)
{
    ASSERT_TRUE (pointer.isOpen()) << "no X display with the test extension";
    const auto map = editordrive::readControlMap (1.0f);
    ASSERT_FALSE (map.steps.empty()) << "no control map from " << ORVANTH_CONTROL_MAP_PROGRAM;

    // The values at the start: what a first run of the program saves untouched.
    std::map<juce::String, double> before;
    {
        Session first (home);
        ASSERT_TRUE (startAndFindEditor (first, map).has_value());
        auto state = quitAndReadState (first);
        ASSERT_NE (state, nullptr);
        before = valuesOf (*state);
        ASSERT_FALSE (before.empty());
    }

    std::set<juce::String> turned;
    {
        Session program (home);
        const auto origin = startAndFindEditor (program, map);
        ASSERT_TRUE (origin.has_value());
        for (auto& step : map.steps)
        {
            SCOPED_TRACE (step.control.toStdString());
            for (auto& id : step.parameters)
                turned.insert (id);
            ASSERT_TRUE (editordrive::perform (pointer, *origin, step))
                << step.control << ": " << saveScreenshot (pointer, window, "drive").getFullPathName();
        }

        auto state = quitAndReadState (program);
        ASSERT_NE (state, nullptr);
        const auto after = valuesOf (*state);
        for (auto& [id, value] : before)
        {
            ASSERT_EQ (after.count (id), 1u) << id << " saved";
            if (turned.count (id) > 0)
                EXPECT_NE (after.at (id), value) << id << " is turned by a control and did not move";
            else
                EXPECT_EQ (after.at (id), value) << id << " has no step and moved";
        }
        for (auto& id : turned)
            EXPECT_EQ (before.count (id), 1u) << id << " is not a saved parameter";
    }
}
} // namespace
