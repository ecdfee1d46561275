/*
 * Tests the preview-image lookup: which names may be looked up at all, and where findPreviewFile
 * searches for them. The search walks up from the working directory looking for presets/previews,
 * then tries that folder beside the module file, and refuses any name that is not plain.
 */
#include "support/TemporaryHome.h"
#include "ui/browser/PreviewLookup.h"

#include <gtest/gtest.h>

using orvanth::ui::views::findPreviewFile;
using orvanth::ui::views::isPlainPreviewName;

TEST (PreviewLookup, OnlyPlainNamesAreLookedUp)
{
    // Plain means non-empty, with no separator of either kind, no leading ~ and no .. anywhere, so
    // even a..b.png fails.
    for (auto [name, plain] : { std::pair { "one.png", true }, { "wave 2.png", true }, { "", false }, { "../x.png", false },
                                { "..", false }, { "/etc/passwd", false }, { "~", false }, { "~/x.png", false },
                                { "sub/x.png", false }, { "sub\\x.png", false }, { "a..b.png", false } })
        EXPECT_EQ (isPlainPreviewName (name), plain) << name;
}

TEST (PreviewLookup, SearchesUpwardsFromTheWorkingDirectoryThenTheModule)
{
    TemporaryHome home;
    const auto root = home.folder();
    const auto deep = root.getChildFile ("a/b/c");
    ASSERT_TRUE (deep.createDirectory());
    const auto previews = root.getChildFile ("a/presets/previews");
    ASSERT_TRUE (previews.createDirectory());
    ASSERT_TRUE (previews.getChildFile ("one.png").replaceWithText ("png"));
    ASSERT_TRUE (root.getChildFile ("secret.png").replaceWithText ("secret"));

    const auto module = root.getChildFile ("elsewhere/plugin.so");
    ASSERT_TRUE (module.create());

    // Starting from a/b/c, the walk finds a/presets/previews two levels up.
    auto found = findPreviewFile ("one.png", deep, module);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (*found, previews.getChildFile ("one.png"));

    // Relative traversal and absolute paths are refused even though secret.png exists.
    EXPECT_FALSE (findPreviewFile ("../../secret.png", deep, module).has_value());
    EXPECT_FALSE (findPreviewFile (root.getChildFile ("secret.png").getFullPathName(), deep, module).has_value());
    EXPECT_FALSE (findPreviewFile ("missing.png", deep, module).has_value());

    // Beside the module when the working directory has none.
    const auto moduleFolder = root.getChildFile ("elsewhere/presets/previews");
    ASSERT_TRUE (moduleFolder.createDirectory());
    ASSERT_TRUE (moduleFolder.getChildFile ("two.png").replaceWithText ("png"));
    found = findPreviewFile ("two.png", deep, module);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (*found, moduleFolder.getChildFile ("two.png"));

    // A folder of that name is no preview.
    ASSERT_TRUE (previews.getChildFile ("folder.png").createDirectory());
    // A directory with a preview's name is not returned.
    EXPECT_FALSE (findPreviewFile ("folder.png", deep, module).has_value());
}
