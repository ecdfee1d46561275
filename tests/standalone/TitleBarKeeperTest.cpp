/*
 * Tests the standalone's title-bar keeper in two ways: a table of rectangles checks
 * placeOnUserArea on its own, and a fixture opens a real editor in a JUCE title-bar window to
 * check the keeper live. The fixture builds the editor, then the window, then the keeper, and
 * tears them down in the reverse order. Each live test changes the editor's display scale, which
 * resizes the window, then pumps the message loop until the keeper has moved the window or time
 * runs out. The keeper reads the mouse-button state from the fixture's own flag, so each test
 * decides when a button is held.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "standalone/TitleBarKeeper.h"
#include "support/HeadlessDisplay.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/Editor.h"
#include "ui/EditorFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using orvanth::standalone::placeOnUserArea;
using orvanth::standalone::TitleBarKeeper;

namespace
{
using Box = juce::Rectangle<int>;

TEST (TitleBarKeeper, PlacesAWindowOnTheUserArea)
{
    const Box screen (0, 0, 1920, 1200);
    const Box belowAPanel (0, 32, 1920, 1168);

    struct Case
    {
        const char* name;
        Box window, area, expected;
    };

    // The expected values worked through: the second case overflows right and bottom, so x becomes
    // 1920 - 1665 = 255 and y becomes 1200 - 1151 = 49. The last case is wider than its 1280-wide
    // area, so x goes to the area's left edge at 1920, and y goes to 1024 - 926 = 98.
    const Case cases[] {
        { "inside: stays", { 100, 80, 1332, 926 }, screen, { 100, 80, 1332, 926 } },
        { "grown past the right and the bottom: moved in", { 400, 300, 1665, 1151 }, screen, { 255, 49, 1665, 1151 } },
        { "exactly the area: at its corner", { 5, 5, 1920, 1200 }, screen, { 0, 0, 1920, 1200 } },
        { "wider and taller than the area: title bar at its top-left", { 300, 200, 1998, 1376 }, screen, { 0, 0, 1998, 1376 } },
        { "taller only: top at the area's top, x kept", { 10, 400, 1000, 1376 }, screen, { 10, 0, 1000, 1376 } },
        { "above and left of the area: moved in", { -50, -20, 800, 600 }, screen, { 0, 0, 800, 600 } },
        { "under a top panel: title bar below it", { 200, 10, 1998, 1376 }, belowAPanel, { 0, 32, 1998, 1376 } },
        { "second screen to the right", { 2500, 900, 1332, 926 }, { 1920, 0, 1280, 1024 }, { 1920, 98, 1332, 926 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (placeOnUserArea (c.window, c.area), c.expected) << c.name;
}

/** Runs the message loop until the condition holds or the time is up. */
bool runUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::currentTimeMillis() + timeoutMs;
    while (! condition() && juce::Time::currentTimeMillis() < end)
        widgettest::runMessages (10);

    // The condition is checked once more after the loop, so a condition that becomes true right at
    // the deadline still counts.
    return condition();
}

/** A window like the standalone's: JUCE's own title bar, the editor as content, sized to it. */
class EditorWindow : public juce::DocumentWindow
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("Orvanth", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        // The window sizes itself to the editor, so a scale change on the editor grows or shrinks
        // the window. The window does not own the editor; the fixture deletes it.
        setContentNonOwned (&editor, true);
    }

    // Empty, so the close button cannot take the window away during a test.
    void closeButtonPressed() override {}
};

class TitleBarKeeperWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This must run before the window is put on the desktop.
        tolerateMissingWindowManager();
        editor.reset (dynamic_cast<orvanth::ui::Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<EditorWindow> (*editor);
        window->addToDesktop();
        window->setVisible (true);
        // The button state is the test's: on a real X server, pointer events of the
        // server's own would overwrite a press made up by the test at any time.
        keeper = std::make_unique<TitleBarKeeper> (*window, [this] { return buttonHeld; });
    }

    void TearDown() override
    {
        // The keeper goes first because it holds a reference to the window. The content is cleared
        // before the window and the editor are deleted, because the window does not own it. The
        // window is null when SetUp stopped at its assertion.
        keeper = nullptr;
        if (window != nullptr)
            window->clearContentComponent();
        window = nullptr;
        editor = nullptr;
    }

    Box userArea() const
    {
        return juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
    }

    // True when the window's top-left corner lies in the user area and the full title-bar height
    // fits above the area's bottom.
    bool titleBarOnUserArea() const
    {
        const auto bounds = window->getScreenBounds();
        return userArea().contains (bounds.getTopLeft())
            && bounds.getY() + window->getTitleBarHeight() <= userArea().getBottom();
    }

    TemporaryHome home;
    OrvanthAudioProcessor processor { &orvanth::ui::createEditor };
    std::unique_ptr<orvanth::ui::Editor> editor;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<TitleBarKeeper> keeper;
    bool buttonHeld = false;
};

TEST_F (TitleBarKeeperWindow, AScaleStepKeepsTheTitleBarOnTheScreen)
{
    // Placed low and right at scale 1, as the user left it.
    const auto area = userArea();
    editor->setDisplayScale (1.0f);
    // Ten pixels in from the bottom-right corner, so the larger windows of the later steps
    // overflow the area.
    window->setTopLeftPosition (area.getRight() - window->getWidth() - 10, area.getBottom() - window->getHeight() - 10);
    widgettest::runMessages (30);
    const auto before = window->getScreenBounds();

    editor->setDisplayScale (1.25f);
    ASSERT_GT (window->getWidth(), before.getWidth());
    ASSERT_TRUE (runUntil ([&] { return area.contains (window->getScreenBounds()); }))
        << "the window at 1.25 fits the screen and is moved onto it: " << window->getScreenBounds().toString();

    editor->setDisplayScale (1.5f);
    ASSERT_TRUE (runUntil ([&] { return window->getScreenBounds().getTopLeft() == area.getTopLeft(); }))
        << "larger than the screen: its title bar at the top-left, " << window->getScreenBounds().toString();
    EXPECT_TRUE (titleBarOnUserArea());

    // Back down: a window that lies on the screen is left where it is.
    editor->setDisplayScale (1.0f);
    // The full wait runs here, because the expectation is that nothing moves.
    widgettest::runMessages (100);
    EXPECT_EQ (window->getScreenBounds().getTopLeft(), area.getTopLeft());
}

TEST_F (TitleBarKeeperWindow, WaitsWhileAMouseButtonIsHeld)
{
    const auto area = userArea();
    editor->setDisplayScale (1.0f);
    // Flush with the bottom-right corner, so any growth pushes the window off the area.
    window->setTopLeftPosition (area.getRight() - window->getWidth(), area.getBottom() - window->getHeight());
    widgettest::runMessages (30);

    buttonHeld = true;
    const auto heldAt = window->getScreenBounds().getTopLeft();
    editor->setDisplayScale (1.25f);
    widgettest::runMessages (200);
    EXPECT_EQ (window->getScreenBounds().getTopLeft(), heldAt) << "not moved while the button is down";

    buttonHeld = false;
    EXPECT_TRUE (runUntil ([&] { return area.contains (window->getScreenBounds()); }))
        << "moved onto the screen once released: " << window->getScreenBounds().toString();
}
} // namespace
