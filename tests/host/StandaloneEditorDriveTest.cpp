// The built standalone program driven as a user drives it: real pointer and key events
// on its window under the X display, at the positions OrvanthControlMap measures on the
// same editor: the parameter walk and the preset road. The program is another process
// and shows its values only through the files it writes: the user presets it saves, and
// the state it saves when it quits.
#include "EditorDrive.h"
#include "EditorRoad.h"
#include "StandaloneSession.h"

#include <gtest/gtest.h>

#include <cmath>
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
constexpr int fileTimeoutMs = 30000;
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

/** Two stored values the same, as a float parameter holds them. */
bool sameValue (double a, double b)
{
    return std::abs (a - b) <= 1.0e-6 + 1.0e-5 * std::abs (b);
}

/** The parameters whose values in `actual` differ from those `expected` names, for messages;
    empty when they agree. */
juce::String differences (const std::map<juce::String, double>& actual, const std::map<juce::String, double>& expected)
{
    juce::StringArray found;
    for (auto& [id, value] : expected)
        if (actual.count (id) == 0)
            found.add (id + " missing");
        else if (! sameValue (actual.at (id), value))
            found.add (id + " " + juce::String (actual.at (id)) + " (expected " + juce::String (value) + ")");
    return found.joinIntoString (", ");
}

/** The stored values of a preset or state file, empty when it does not read as one. */
std::map<juce::String, double> valuesOfFile (const juce::File& file)
{
    auto xml = juce::parseXML (file);
    return xml != nullptr && xml->hasTagName ("PARAMS") ? valuesOf (*xml) : std::map<juce::String, double> {};
}

class StandaloneEditorDrive : public ::testing::Test
{
protected:
    /** Starts the program and waits for its window and for the program to handle events
        there; the editor's top-left corner on the screen. `syncPoint` is the map's. */
    std::optional<juce::Point<int>> startAndFindEditor (Session& program, int editorWidth, int editorHeight, juce::Point<int> syncPoint)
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
            return box && box->width >= editorWidth && box->height > editorHeight;
        }, windowTimeoutMs);
        if (! shown)
        {
            ADD_FAILURE() << "no window \"" << windowTitle << "\" of the editor's size " << editorWidth << "x" << editorHeight;
            return std::nullopt;
        }
        window = *box;
        const int frame = (box->width - editorWidth) / 2;
        EXPECT_LE (frame, maximumFrame) << "the window is wider than the editor at this scale: " << box->width;
        EXPECT_EQ (box->width - editorWidth, 2 * frame);
        const int titleBar = box->height - editorHeight - frame;
        EXPECT_TRUE (titleBar >= frame && titleBar <= maximumTitleBar) << "title bar " << titleBar;
        origin = { box->x + frame, box->y + titleBar };
        sync = syncPoint;

        // A window on the screen may still be on its way: events sent before the program
        // handles them would be lost. Once a menu opens and closes there, it handles them.
        if (! catchUp())
            return std::nullopt;
        return origin;
    }

    /** Waits until the program has handled every event sent to it so far, by a menu at
        `where` (window pixels; the map's point for the start-up view by default). */
    bool catchUp (std::optional<juce::Point<int>> where = std::nullopt)
    {
        const bool caughtUp = editordrive::catchUp (pointer, origin, where.value_or (sync));
        EXPECT_TRUE (caughtUp) << "the program did not answer a menu click; the window: "
                               << saveScreenshot (pointer, window, "sync").getFullPathName();
        return caughtUp;
    }

    /** Asks the program to quit as a session manager does and reads the state it saved.
        First the program catches up with the events sent to it: a signal is not queued
        behind them and would overtake events not yet handled. */
    std::unique_ptr<juce::XmlElement> quitAndReadState (Session& program)
    {
        catchUp();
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
    juce::Point<int> origin, sync;
    ProgramHome home;
};

/** The map's steps cut into runs of one card or bar each (named by the control's first
    part: "OSC 1", "header", "matrix row 2"), with the steps that only open a view (the
    matrix) taken again before each later run. */
struct StepRun
{
    juce::String card;
    std::vector<const editordrive::Step*> steps;
};

std::vector<StepRun> runsOf (const editordrive::ControlMap& map)
{
    std::vector<StepRun> runs;
    std::vector<const editordrive::Step*> viewOpeners;
    for (auto& step : map.steps)
    {
        if (step.parameters.isEmpty())
        {
            viewOpeners.push_back (&step);
            continue;
        }
        const auto card = step.control.upToFirstOccurrenceOf (" / ", false, false);
        if (runs.empty() || runs.back().card != card)
            runs.push_back ({ card, viewOpeners });
        runs.back().steps.push_back (&step);
    }
    return runs;
}

// Every step of the map, on the program's window. The program shows its values only in
// the state it saves when it quits, so the steps run card by card, each card in a run of
// the program of its own that starts from the state the one before kept: the parameters a
// card's steps name move, and no other does. (A run per step would take about a minute.)
TEST_F (StandaloneEditorDrive, EveryControlTurnedInTheWindowMovesItsParameters)
{
    ASSERT_TRUE (pointer.isOpen()) << "no X display with the test extension";
    const auto map = editordrive::readControlMap (1.0f);
    ASSERT_FALSE (map.steps.empty()) << "no control map from " << ORVANTH_CONTROL_MAP_PROGRAM;

    // The values at the start: what a first run of the program saves untouched.
    std::map<juce::String, double> before;
    {
        Session first (home);
        ASSERT_TRUE (startAndFindEditor (first, map.width, map.height, map.syncPoint).has_value());
        auto state = quitAndReadState (first);
        ASSERT_NE (state, nullptr);
        before = valuesOf (*state);
        ASSERT_FALSE (before.empty());
    }

    for (auto& run : runsOf (map))
    {
        SCOPED_TRACE (run.card.toStdString());
        Session program (home);
        const auto editorOrigin = startAndFindEditor (program, map.width, map.height, map.syncPoint);
        ASSERT_TRUE (editorOrigin.has_value());

        std::set<juce::String> named;
        for (auto* step : run.steps)
        {
            for (auto& id : step->parameters)
                named.insert (id);
            ASSERT_TRUE (editordrive::perform (pointer, *editorOrigin, *step))
                << step->control << ": " << saveScreenshot (pointer, window, "drive").getFullPathName();
        }

        auto state = quitAndReadState (program);
        ASSERT_NE (state, nullptr);
        const auto after = valuesOf (*state);
        for (auto& [id, value] : before)
        {
            ASSERT_EQ (after.count (id), 1u) << id << " saved";
            if (named.count (id) > 0)
                EXPECT_NE (after.at (id), value) << id << " is turned by a control of " << run.card << " and did not move";
            else
                EXPECT_EQ (after.at (id), value) << id << " moved, and no control of " << run.card << " names it";
        }
        for (auto& id : named)
            EXPECT_EQ (before.count (id), 1u) << id << " is not a saved parameter";
        before = after;
    }
}

/** The preset road in the program's window, up to a stage: the files the program writes
    on the way are what can be checked from outside. */
class StandaloneRoad : public StandaloneEditorDrive
{
protected:
    /** Starts the program on a fresh home, drives the road up to and including `last`,
        and quits; the state the program saved then. */
    std::unique_ptr<juce::XmlElement> driveRoadTo (editordrive::RoadStage last)
    {
        using editordrive::RoadStage;
        EXPECT_TRUE (pointer.isOpen()) << "no X display with the test extension";
        map = editordrive::readRoadMap (1.0f);
        EXPECT_TRUE (map.isComplete()) << "OrvanthControlMap 1.0 road gave an incomplete map";
        if (! pointer.isOpen() || ! map.isComplete())
            return nullptr;
        userFile = home.userPresetFolder().getChildFile (map.userPresetFileName);

        // The values the saved preset must hold: the stepped-to factory preset's.
        const auto stepped = valuesOfFile (juce::File (ORVANTH_PRESET_FOLDER).getChildFile (map.next.xml));
        EXPECT_FALSE (stepped.empty()) << map.next.xml;

        Session program (home);
        const auto editorOrigin = startAndFindEditor (program, map.width, map.height, map.syncPoints.at ("main"));
        if (! editorOrigin)
            return nullptr;

        bool stopped = false;
        const auto check = [&] (RoadStage stage)
        {
            SCOPED_TRACE (editordrive::nameOf (stage));
            if (! catchUp (map.syncPoints.at (editordrive::showsBrowser (stage) ? "browse" : "main")))
                return false;
            switch (stage)
            {
                case RoadStage::browserOpened:
                case RoadStage::searched:
                case RoadStage::auditioned:
                case RoadStage::loaded:
                case RoadStage::stepped:
                case RoadStage::renamed:
                    EXPECT_FALSE (userFile.exists()) << "a user preset before it was saved";
                    break;

                case RoadStage::saved:
                {
                    // Written whole, with the new name, holding the sound it was saved from.
                    pointer.waitUntil ([this] { return ! valuesOfFile (userFile).empty(); }, fileTimeoutMs);
                    savedText = userFile.loadFileAsString();
                    saved = valuesOfFile (userFile);
                    auto xml = juce::parseXML (savedText);
                    EXPECT_TRUE (xml != nullptr && xml->hasTagName ("PARAMS")) << userFile.getFullPathName() << ":\n" << savedText;
                    EXPECT_EQ (xml != nullptr ? xml->getStringAttribute ("displayName") : juce::String(), map.userPresetName);
                    EXPECT_EQ (differences (saved, stepped), "") << "the saved preset against " << map.next.xml;
                    if (saved.empty())
                        return false;
                    break;
                }

                case RoadStage::edited:
                case RoadStage::loadedBack:
                    EXPECT_EQ (userFile.loadFileAsString(), savedText) << "the saved preset is left as it was";
                    break;
            }
            stopped = stage == last;
            return ! stopped;
        };

        const bool ended = editordrive::driveRoad (pointer, *editorOrigin, map, check);
        EXPECT_TRUE (ended || stopped) << "the road broke off; the window: " << saveScreenshot (pointer, window, "road").getFullPathName();
        return quitAndReadState (program);
    }

    editordrive::RoadMap map;
    juce::File userFile;
    juce::String savedText;
    std::map<juce::String, double> saved;
};

TEST_F (StandaloneRoad, FindAuditionLoadStepRenameSaveEditAndLoadBack)
{
    const auto state = driveRoadTo (editordrive::RoadStage::loadedBack);
    ASSERT_NE (state, nullptr);
    ASSERT_FALSE (saved.empty());

    // What the program kept at the quit is the saved preset, by its new name, unchanged.
    EXPECT_EQ (differences (valuesOf (*state), saved), "");
    EXPECT_EQ (presetNameOf (*state), map.userPresetName);
    auto* ui = state->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetSource"), "user:" + userFile.getFullPathName());
    EXPECT_EQ (ui->getIntAttribute ("presetDirty"), 0);
}

// The same road left after the edit: the program keeps the edited sound, marked changed,
// and the edit moved the knob and the master level only.
TEST_F (StandaloneRoad, AnEditAfterTheSaveIsKeptAsAChangeToThePreset)
{
    const auto state = driveRoadTo (editordrive::RoadStage::edited);
    ASSERT_NE (state, nullptr);
    ASSERT_FALSE (saved.empty());

    auto expected = saved;
    const auto kept = valuesOf (*state);
    for (const char* id : { "filterCutoff", "outputGain" })
    {
        ASSERT_EQ (kept.count (id), 1u) << id;
        EXPECT_FALSE (sameValue (kept.at (id), saved.at (id))) << id << " moved";
        expected[id] = kept.at (id);
    }
    EXPECT_EQ (differences (kept, expected), "");
    EXPECT_EQ (presetNameOf (*state), map.userPresetName);
    auto* ui = state->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getIntAttribute ("presetDirty"), 1);
}
} // namespace
