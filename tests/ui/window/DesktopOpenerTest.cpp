/*
 * Checks that DesktopOpener reveals a folder through an xdg-open found on PATH, and that it
 * reports through the callback passed to reveal when there is no opener or the opener fails. Each
 * test points PATH at a temporary folder, either empty or holding a FakeOpener, so the lookup has
 * a known result. revealAndWait runs the message loop until the opener stops watching its child.
 * The last test instead destroys the opener while its child still runs, and checks that the
 * callback stays silent.
 */
#include "support/FakeOpener.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"
#include "support/WidgetTestProcessor.h"
#include "ui/window/DesktopOpener.h"

#include <gtest/gtest.h>

#include <optional>

using orvanth::ui::DesktopOpener;

namespace
{
/** Reveals a folder and waits until the opener has ended and been looked at. */
std::optional<juce::String> revealAndWait (DesktopOpener& opener, const juce::File& folder)
{
    // Stays empty unless the callback fires, so nullopt means the reveal succeeded without
    // complaint.
    std::optional<juce::String> problem;
    opener.reveal (folder, [&problem] (const juce::String& message) { problem = message; });
    // Polls for at most 100 rounds of 20 message runs and stops as soon as getNumWatched reaches
    // zero, so a hung opener cannot stall the test forever.
    for (int i = 0; i < 100 && opener.getNumWatched() > 0; ++i)
        widgettest::runMessages (20);
    return problem;
}
} // namespace

TEST (DesktopOpenerTest, ADesktopWithoutAnOpenerSaysSoAndNamesTheFolder)
{
    TemporaryHome home;
    const auto empty = home.folder().getChildFile ("empty-bin");
    empty.createDirectory();
    // An empty folder as the whole PATH makes the lookup fail, which findOpener signals with a
    // default-constructed File.
    ScopedEnvironment path ("PATH", empty.getFullPathName().toRawUTF8());

    EXPECT_EQ (DesktopOpener::findOpener(), juce::File());

    DesktopOpener opener;
    const auto folder = home.folder().getChildFile ("Themes");
    const auto problem = revealAndWait (opener, folder);
    ASSERT_TRUE (problem.has_value());
    EXPECT_TRUE (problem->contains ("no file opener (xdg-open)")) << *problem;
    EXPECT_TRUE (problem->contains (folder.getFullPathName())) << *problem;
    // The folder does not exist beforehand, so this shows reveal creates it even when nothing can
    // open it.
    EXPECT_TRUE (folder.isDirectory()) << "the folder is made so that the user can find it";
}

TEST (DesktopOpenerTest, TheFolderReachesTheOpenerAsOneArgumentWhateverItsName)
{
    TemporaryHome home;
    FakeOpener fake (home.folder(), 0);
    // A relative entry first: an opener in the current folder is never run.
    ScopedEnvironment path ("PATH", ("bin:" + fake.bin.getFullPathName()).toRawUTF8());
    EXPECT_EQ (DesktopOpener::findOpener(), fake.bin.getChildFile ("xdg-open"));

    DesktopOpener opener;
    // Quotes, $(...), backticks and a semicolon would run touch if the path went through a shell;
    // the test passes only if the fake receives exactly one argument and neither marker file
    // appears.
    const auto folder = home.folder().getChildFile ("odd \"$(touch pwned)\" `touch pwned2`; name");
    EXPECT_FALSE (revealAndWait (opener, folder).has_value());

    EXPECT_EQ (fake.received(), juce::StringArray (folder.getFullPathName()));
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned2").exists());
}

TEST (DesktopOpenerTest, AnOpenerThatFailsIsReported)
{
    TemporaryHome home;
    // Same as the success case except for the 3, and the opener's result is expected to come back
    // as the failure text.
    FakeOpener fake (home.folder(), 3);
    ScopedEnvironment path ("PATH", fake.bin.getFullPathName().toRawUTF8());

    DesktopOpener opener;
    const auto folder = home.folder().getChildFile ("User");
    const auto problem = revealAndWait (opener, folder);
    ASSERT_TRUE (problem.has_value());
    EXPECT_TRUE (problem->contains ("could not show the folder")) << *problem;
    EXPECT_TRUE (problem->contains (folder.getFullPathName())) << *problem;
}

TEST (DesktopOpenerTest, AnOpenerStillRunningWhenTheEditorGoesIsLeftAlone)
{
    TemporaryHome home;
    FakeOpener fake (home.folder(), 3, 1);
    ScopedEnvironment path ("PATH", fake.bin.getFullPathName().toRawUTF8());

    int problems = 0;
    {
        DesktopOpener opener;
        // The watch is counted at once, before any messages run, so the opener is known to be
        // mid-run when it goes out of scope.
        opener.reveal (home.folder(), [&problems] (const juce::String&) { ++problems; });
        EXPECT_EQ (opener.getNumWatched(), 1);
    }
    // Gives the fake opener time to finish after its DesktopOpener is gone; if a late result still
    // reached the callback, problems would rise above zero.
    widgettest::runMessages (1300);
    EXPECT_EQ (problems, 0) << "nobody is left to tell";
}
