/*
 * Tests the theme layer: built-in themes as records and ids, custom themes as JSON text, files and
 * stored settings, and the restyle walk that copies palette colours into components. Themes write
 * the global Palette through themeRoleSlot, one slot per role. Most checks therefore read the role
 * colours back with themeRoleColours and compare them with a reference theme applied afterwards.
 * Each test that changes colours holds a PaletteScope, and several apply another built-in theme
 * first so that an unchanged palette cannot pass by chance. Files that cannot be used must leave
 * the palette as it was.
 */
#include "support/PaintProbe.h"
#include "support/LogCapture.h"
#include "support/PaletteScope.h"
#include "support/UniqueFolder.h"
#include "ui/style/Palette.h"
#include "ui/style/ThemeStore.h"
#include "ui/style/Themes.h"
#include "widgets/SectionFrame.h"

#include <gtest/gtest.h>

using namespace orvanth::ui;

namespace
{
// Fixture names are resolved under the fixtures folder given by a compile-time macro.
juce::File fixture (const char* name)
{
    return juce::File (ORVANTH_TEST_FIXTURES).getChildFile (name);
}

// One row of the fixture table: id, display name, and the role colours as hex words in role order.
struct FixtureTheme
{
    juce::String id, name;
    juce::StringArray colours;
};

// The theme table as extracted from the design notes by tools/extract_theme_fixtures.py.
std::vector<FixtureTheme> readFixtureThemes()
{
    std::vector<FixtureTheme> themes;
    juce::StringArray lines;
    // Each non-blank line reads id|name|colours, with the colours separated by spaces; blank
    // lines, such as a trailing one, are skipped rather than turned into empty themes.
    fixture ("builtin-themes.txt").readLines (lines);

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "|", {});
        themes.push_back ({ fields[0], fields[1], juce::StringArray::fromTokens (fields[2], " ", {}) });
    }
    return themes;
}

juce::Colour opaqueHex (const juce::String& rrggbb)
{
    // The alpha byte is forced to ff, so "102030" becomes 0xff102030; eight digits would have
    // their own alpha overridden.
    return juce::Colour (0xff000000u | (juce::uint32) rrggbb.getHexValue32());
}

std::array<juce::Colour, numThemeRoles> themeRoleColours()
{
    // Reads only the themed slots, in role order, so two palettes that differ only in fixed slots
    // still compare equal.
    std::array<juce::Colour, numThemeRoles> colours;
    for (int role = 0; role < numThemeRoles; ++role)
        colours[(size_t) role] = Palette[(size_t) themeRoleSlot (role)];
    return colours;
}

const BuiltinTheme& theme (const char* id)
{
    for (const auto& t : builtinThemes)
        if (juce::String (t.id) == id)
            return t;
    // An unknown id throws, so a misspelt id fails the test loudly instead of comparing with the
    // wrong theme.
    throw std::runtime_error ("no such theme");
}

juce::Colour darkColour (PaletteSlot slot)
{
    PaletteScope scope;
    // builtinThemes[0] is the dark theme. The checks in PartialFileAppliesWhatItCan still expect
    // the file's colours after calls here, so this relies on the scope putting the palette back
    // when it ends.
    applyThemeRecord (builtinThemes[0]);
    return Palette[(size_t) slot];
}

/** A fresh folder under the temporary directory, removed at the end of the test. */
struct TempFolder
{
    juce::File path = makeUniqueFolder ("orvanth-theme-test");
    // The folder and everything in it are removed even when an assertion ends the test early.
    ~TempFolder() { path.deleteRecursively(); }
};

juce::var parse (const char* json)
{
    // Parses the text as UTF-8; text that does not parse gives a void var.
    return juce::JSON::parse (juce::String::fromUTF8 (json));
}
} // namespace

TEST (ThemeTest, BuiltinTableMatchesTheDesignTable)
{
    PaletteScope scope;
    const auto expected = readFixtureThemes();
    // Entries are paired by index, so the fixture must list exactly as many themes as the built-in
    // table, in the same order.
    ASSERT_EQ (expected.size(), (size_t) numBuiltinThemes);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& want = expected[i];
        SCOPED_TRACE (want.id.toStdString());
        EXPECT_EQ (juce::String (builtinThemes[i].id), want.id);
        EXPECT_EQ (juce::String (builtinThemes[i].displayName), want.name);
        ASSERT_EQ (want.colours.size(), numThemeRoles);

        // Resetting to start-up values before each theme means a role the theme fails to set shows
        // a start-up colour, not the previous theme's.
        Palette = makeStartupPalette();
        ASSERT_TRUE (applyBuiltinTheme (want.id));
        for (int role = 0; role < numThemeRoles; ++role)
            EXPECT_EQ (Palette[(size_t) themeRoleSlot (role)], opaqueHex (want.colours[role])) << "role " << role;
    }
}

TEST (ThemeTest, ThemeRolesCoverEveryThemedSlotOnce)
{
    // With every theme role set to a colour of its own, only the eight fixed slots keep start-up values.
    PaletteScope scope;
    const auto startup = makeStartupPalette();
    for (int role = 0; role < numThemeRoles; ++role)
        Palette[(size_t) themeRoleSlot (role)] = juce::Colour ((juce::uint32) (0x01000000 + role));

    int untouched = 0;
    for (int slot = 0; slot < paletteSize; ++slot)
        untouched += Palette[(size_t) slot] == startup[(size_t) slot] ? 1 : 0;
    EXPECT_EQ (untouched, paletteSize - numThemeRoles);
}

TEST (ThemeTest, BuiltinIdsAreExactAndUntitledMeansVelvetReactor)
{
    PaletteScope scope;
    // "untitled" is an alias and must give exactly velvetReactor's role colours.
    ASSERT_TRUE (applyBuiltinTheme ("untitled"));
    const auto untitled = themeRoleColours();
    ASSERT_TRUE (applyBuiltinTheme ("velvetReactor"));
    EXPECT_EQ (themeRoleColours(), untitled);

    const auto before = Palette;
    // Ids match case-sensitively; each refusal returns false and leaves every slot unchanged,
    // fixed ones included.
    EXPECT_FALSE (applyBuiltinTheme ("Dark"));
    EXPECT_FALSE (applyBuiltinTheme ("noSuchTheme"));
    EXPECT_FALSE (applyBuiltinTheme (""));
    EXPECT_EQ (Palette, before);
}

TEST (ThemeTest, JsonKeysFollowTheTemplateInRoleOrder)
{
    // The template's keys in document order are the role order: filling them with the
    // colours of another theme must reproduce that theme exactly.
    PaletteScope scope;
    const auto templateJson = juce::JSON::parse (fixture ("custom-theme-template.json").loadFileAsString());
    auto* root = templateJson.getDynamicObject();
    ASSERT_NE (root, nullptr);

    const auto& source = theme ("saveIconSticker");
    int role = 0;
    // Top-level properties that are not objects are skipped. Inside each group the keys are
    // gathered first, so the set being iterated is not the one being written.
    for (const auto& group : root->getProperties())
    {
        if (auto* members = group.value.getDynamicObject())
        {
            juce::Array<juce::Identifier> keys;
            for (const auto& member : members->getProperties())
                keys.add (member.name);
            // toHexString drops leading zeros and padding restores six digits, so 0x00ff00 prints
            // as ff00 and is written as #00ff00.
            for (const auto& key : keys)
                members->setProperty (key, "#" + juce::String::toHexString ((int) source.colours[(size_t) role++]).paddedLeft ('0', 6));
        }
    }
    // Every role must be used exactly once, so the template holds as many colour keys as there are
    // roles.
    ASSERT_EQ (role, numThemeRoles);

    ASSERT_TRUE (applyThemeJson (templateJson));
    const auto fromJson = themeRoleColours();
    applyThemeRecord (source);
    EXPECT_EQ (fromJson, themeRoleColours());
}

TEST (ThemeTest, ColourTextRules)
{
    PaletteScope scope;
    // Rejected values fall back to the dark colour even though the slot is set to blue before each
    // case, so applyThemeJson starts from dark rather than from the current palette.
    const auto dark = darkColour (accentPrimary);

    struct Case { const char* value; juce::uint32 expected; };
    const Case cases[] {
        { "\"ff0000\"", 0xffff0000 },     { "\"#ff0000\"", 0xffff0000 },
        { "\"80ff0000\"", 0x80ff0000 },   { "\"#80FF0000\"", 0x80ff0000 },
        { "\"  #00ff00\\t\"", 0xff00ff00 }, { "123456", 0xff123456 },
        { "\"zzzzzz\"", 0xff000000 },     // not hexadecimal: read as 0
        { "\"#fff\"", dark.getARGB() },   { "\"##ff0000\"", dark.getARGB() },
        { "\"ff00000\"", dark.getARGB() }, { "\"\"", dark.getARGB() },
        { "null", dark.getARGB() },       { "{}", dark.getARGB() },
    };

    for (const auto& c : cases)
    {
        // Accepted forms are six or eight hex digits, one optional '#', either case, and
        // surrounding whitespace; a JSON number has its digits read as hex, so 123456 gives
        // 0xff123456. Refused forms are three or seven digits, a doubled '#', an empty string,
        // null and an object.
        const auto json = "{ \"accent\": { \"primary\": " + juce::String (c.value) + " } }";
        Palette[accentPrimary] = juce::Colours::blue;
        ASSERT_TRUE (applyThemeJson (juce::JSON::parse (json))) << c.value;
        EXPECT_EQ (Palette[accentPrimary], juce::Colour (c.expected)) << c.value;
    }
}

TEST (ThemeTest, MissingOrMalformedGroupsKeepDarkValues)
{
    PaletteScope scope;
    applyThemeRecord (builtinThemes[0]);
    const auto dark = themeRoleColours();

    // vaporDaydream is applied first, so matching dark afterwards shows the JSON was applied on
    // top of dark, with its string and array groups ignored.
    applyBuiltinTheme ("vaporDaydream");
    ASSERT_TRUE (applyThemeJson (parse (R"({ "bg": "#ff0000", "text": [ "ff0000" ], "name": "x" })")));
    EXPECT_EQ (themeRoleColours(), dark);
}

TEST (ThemeTest, PartialFileAppliesWhatItCan)
{
    PaletteScope scope;
    // loadThemeFile both applies the file and returns its text.
    const auto text = loadThemeFile (fixture ("themes/partial.json"));
    ASSERT_TRUE (text.has_value());
    EXPECT_TRUE (text->contains ("\"Partial\""));

    EXPECT_EQ (Palette[bgGround], juce::Colour (0xff102030u));
    EXPECT_EQ (Palette[bgSurface], juce::Colour (0xff405060u));
    EXPECT_EQ (Palette[bgSurface2], darkColour (bgSurface2)); // missing key
    EXPECT_EQ (Palette[bgPanel], darkColour (bgPanel));       // three digits
    EXPECT_EQ (Palette[borderHair], darkColour (borderHair)); // group is a string
    // Eight digits keep their own alpha, here 0x80.
    EXPECT_EQ (Palette[textPrimary], juce::Colour (0x80a0b0c0u));
    EXPECT_EQ (Palette[textSecondary], juce::Colour (0xffc0ffeeu));
    EXPECT_EQ (Palette[textTertiary], juce::Colour (0xff123456u));
    EXPECT_EQ (Palette[textDisabled], darkColour (textDisabled)); // "##": seven characters
    EXPECT_EQ (Palette[accentPrimary], juce::Colour (0xff000000u));
    EXPECT_EQ (Palette[accentLive], darkColour (accentLive));
    EXPECT_EQ (Palette[controlValue], darkColour (controlValue));
}

TEST (ThemeTest, UnusableFilesChangeNothing)
{
    PaletteScope scope;
    applyBuiltinTheme ("halogenMint");
    const auto before = Palette;

    // Text that is not JSON, a top-level array, a path with no file and a folder all give no text.
    EXPECT_FALSE (loadThemeFile (fixture ("themes/broken.json")).has_value());
    EXPECT_FALSE (loadThemeFile (fixture ("themes/array.json")).has_value());
    EXPECT_FALSE (loadThemeFile (fixture ("themes/missing.json")).has_value());
    EXPECT_FALSE (loadThemeFile (fixture ("themes")).has_value()); // a folder
    // JSON values that are not objects are refused outright.
    EXPECT_FALSE (applyThemeJson (juce::var ("#ff0000")));
    EXPECT_FALSE (applyThemeJson (juce::var()));
    EXPECT_EQ (Palette, before);
}

TEST (ThemeTest, AFileIsAThemeOnlyWhenItHoldsAColourGroup)
{
    struct Case
    {
        const char* text;
        bool theme;
    };
    // An object counts as a theme once any top-level member is an object, even an empty one. Plain
    // keys, string or array groups, an empty object, a top-level array and empty text do not
    // count.
    for (const auto& c : { Case { R"({ "bg": { "ground": "#102030" } })", true },
                           Case { R"({ "name": "x", "control": {} })", true },
                           Case { R"({ "name": "a package", "version": "1.0" })", false },
                           Case { R"({ "bg": "#ff0000", "text": [ "ff0000" ] })", false },
                           Case { "{}", false }, Case { "[ { \"bg\": {} } ]", false }, Case { "", false } })
        EXPECT_EQ (isThemeJson (parseThemeJson (c.text)), c.theme) << c.text;
}

TEST (ThemeTest, DeeplyNestedTextIsRefusedWithoutOverflowingTheStack)
{
    // JUCE's JSON parser recurses once per level: a file of brackets would take the editor down.
    PaletteScope scope;
    TempFolder temp;
    applyBuiltinTheme ("halogenMint");
    const auto before = Palette;

    const auto deep = "{ \"bg\": " + juce::String::repeatedString ("[", 200000) + " }";
    const auto file = temp.path.getChildFile ("deep.json");
    ASSERT_TRUE (temp.path.createDirectory());
    ASSERT_TRUE (file.replaceWithText (deep));
    EXPECT_FALSE (loadThemeFile (file).has_value());
    EXPECT_EQ (Palette, before);

    // The same deep text stored as a custom theme must be refused on the settings path too, where
    // applyStoredTheme falls back to dark.
    juce::PropertiesFile settings (temp.path.getChildFile ("Orvanth.settings"), {});
    settings.setValue (themeNameKey, customThemeName);
    settings.setValue (themeJsonKey, deep);
    EXPECT_EQ (applyStoredTheme (&settings), "dark");

    // Brackets inside strings are text, not nesting; a theme's own depth is always accepted.
    EXPECT_TRUE (parseThemeJson ("{ \"name\": \"" + juce::String::repeatedString ("[{", 5000) + "\", \"bg\": { \"ground\": \"ff0000\" } }").isObject());
    // The escaped quote does not end the string, so the bracket after it is text; the real nesting
    // is four levels, well under the limit.
    EXPECT_TRUE (parseThemeJson ("{ \"a\": \"\\\"[\", \"b\": [ [ { } ] ] }").isObject());
}

TEST (ThemeTest, TheNestingGuardReadsStringsAsTheParserDoes)
{
    // A double quote inside a single-quoted string used to open a "string" for the guard
    // alone, so the brackets after it went uncounted into the parser's recursion.
    PaletteScope scope;
    TempFolder temp;
    ASSERT_TRUE (temp.path.createDirectory());
    applyBuiltinTheme ("halogenMint");
    const auto before = Palette;

    LogCapture log;
    EXPECT_FALSE (loadThemeFile (fixture ("untrusted/theme/single_quote_walkaround.json")).has_value());
    // The log names the limit as 32 levels and must show it exactly once.
    EXPECT_EQ (log.count ("theme: not applied: objects and arrays nested deeper than 32 levels"), 1)
        << log.lines.joinIntoString ("\n");

    // A double quote inside a single-quoted string is text to JUCE's parser, so the guard must not
    // open a string there; the 30000 brackets that follow must be counted.
    const auto crashing = "{ \"name\": '\"', \"bg\": " + juce::String::repeatedString ("[", 30000) + " }";
    const auto file = temp.path.getChildFile ("walkaround.json");
    ASSERT_TRUE (file.replaceWithText (crashing));
    EXPECT_FALSE (loadThemeFile (file).has_value());
    EXPECT_EQ (Palette, before);

    // Strings of both kinds with escaped quotes and brackets are read as text.
    ASSERT_TRUE (loadThemeFile (fixture ("untrusted/theme/escapes_and_single_quotes.json")).has_value());
    EXPECT_EQ (Palette[bgGround], juce::Colour (0xff00ff00));
}

TEST (ThemeTest, LongNumbersNeitherOverflowNorSpoilTheRestOfTheTheme)
{
    PaletteScope scope;
    applyBuiltinTheme ("halogenMint");

    // 24 digits, an exponent of ten digits and 23 digits after a minus sign.
    ASSERT_TRUE (loadThemeFile (fixture ("untrusted/theme/long_numbers.json")).has_value());
    // Only bgPanel carries a usable colour. The long numbers leave their slots at dark values, not
    // halogenMint's, because the JSON is applied on top of dark.
    EXPECT_EQ (Palette[bgPanel], juce::Colour (0xffff0000));
    EXPECT_EQ (Palette[bgGround], darkColour (bgGround));
    EXPECT_EQ (Palette[bgSurface], darkColour (bgSurface));
    EXPECT_EQ (Palette[bgSurface2], darkColour (bgSurface2));
}

TEST (ThemeTest, AThemeFileThatIsNotUtf8IsRefused)
{
    PaletteScope scope;
    TempFolder temp;
    ASSERT_TRUE (temp.path.createDirectory());
    applyBuiltinTheme ("halogenMint");
    const auto before = Palette;

    const auto file = temp.path.getChildFile ("broken.json");
    // Offsets count from zero, and the sixteen bytes before the first high byte are ASCII, which
    // puts the reported offset at 16.
    const char bytes[] { '{', '"', 'b', 'g', '"', ':', '{', '"', 'p', 'a', 'n', 'e', 'l', '"', ':', '"', (char) 0xe2, (char) 0x82 };
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes)));

    LogCapture log;
    EXPECT_FALSE (loadThemeFile (file).has_value());
    EXPECT_EQ (log.count ("theme: " + file.getFullPathName() + " not applied: ill-formed UTF-8 at offset 16"), 1)
        << log.lines.joinIntoString ("\n");
    EXPECT_EQ (Palette, before);
}

TEST (ThemeTest, TemplateWrittenOnlyWhenTheFolderIsCreated)
{
    TempFolder temp;
    const auto folder = temp.path.getChildFile ("Orvanth").getChildFile ("Themes");
    const auto templateFile = folder.getChildFile ("custom-theme-template.json");

    const auto expectedText = fixture ("custom-theme-template.json").loadFileAsString();
    // The length of 815 characters pins the template text, so any change to it shows both here and
    // against the fixture.
    EXPECT_EQ (expectedText.length(), 815);
    EXPECT_EQ (customThemeTemplateText(), expectedText);

    ASSERT_TRUE (ensureThemesFolder (folder));
    juce::MemoryBlock written;
    ASSERT_TRUE (templateFile.loadFileAsData (written));
    // The written file uses CRLF line endings, so the expected text is converted before comparing.
    const auto crlf = expectedText.replace ("\n", "\r\n");
    EXPECT_EQ (written.toString(), crlf);
    EXPECT_EQ (written.getSize(), crlf.getNumBytesAsUTF8()); // no byte-order mark
    EXPECT_EQ ((unsigned char) written[0], '{');

    // The user's edits and deletions stand: an existing folder is left alone.
    templateFile.replaceWithText ("mine");
    // An existing folder counts as success, and neither an edited nor a deleted template is
    // written again.
    EXPECT_TRUE (ensureThemesFolder (folder));
    EXPECT_EQ (templateFile.loadFileAsString(), "mine");
    templateFile.deleteFile();
    EXPECT_TRUE (ensureThemesFolder (folder));
    EXPECT_FALSE (templateFile.exists());

    // The template itself is a valid theme: the "dark" colours.
    PaletteScope scope;
    // oxbloodTape is applied first, so the template must overwrite every role to match dark.
    applyBuiltinTheme ("oxbloodTape");
    ASSERT_TRUE (applyThemeJson (juce::JSON::parse (expectedText)));
    const auto fromTemplate = themeRoleColours();
    applyThemeRecord (builtinThemes[0]);
    EXPECT_EQ (fromTemplate, themeRoleColours());
}

TEST (ThemeTest, ThemesFolderLivesInTheUserDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Orvanth").getChildFile ("Themes");
    EXPECT_EQ (themesFolder(), expected);
}

TEST (ThemeTest, StoredThemeIsAppliedAtOpening)
{
    PaletteScope scope;
    TempFolder temp;
    juce::PropertiesFile settings (temp.path.getChildFile ("Orvanth.settings"), {});

    struct Case { const char* name; const char* json; const char* expectedName; const char* expectedTheme; };
    // Each case gives the stored name, the stored JSON, the name applyStoredTheme should return
    // and the built-in theme whose role colours should show; a null theme means the custom JSON is
    // checked directly.
    const Case cases[] {
        { nullptr, nullptr, "dark", "dark" },
        { "forestCassette", nullptr, "forestCassette", "forestCassette" },
        { "untitled", nullptr, "velvetReactor", "velvetReactor" },
        { "retiredTheme", nullptr, "dark", "dark" },
        { "custom", "{ \"bg\": { \"ground\": \"#ff0000\" } }", "custom", nullptr },
        { "custom", "{ broken", "dark", "dark" },
        { "custom", "[ 1 ]", "dark", "dark" },
        { "custom", nullptr, "dark", "dark" },
    };

    for (const auto& c : cases)
    {
        // Cleared each time so that an earlier case's JSON cannot leak into the next.
        settings.clear();
        if (c.name != nullptr) settings.setValue (themeNameKey, c.name);
        if (c.json != nullptr) settings.setValue (themeJsonKey, c.json);
        // bunkerBloom is applied first, so a case that applied nothing would still show it instead
        // of the expected theme.
        applyBuiltinTheme ("bunkerBloom");

        EXPECT_EQ (applyStoredTheme (&settings), c.expectedName) << (c.name ? c.name : "(none)");
        if (c.expectedTheme != nullptr)
        {
            const auto shown = themeRoleColours();
            applyThemeRecord (theme (c.expectedTheme));
            EXPECT_EQ (shown, themeRoleColours()) << (c.name ? c.name : "(none)");
        }
        else
        {
            // The custom JSON sets only bg.ground to red; every other role comes from dark.
            EXPECT_EQ (Palette[bgGround], juce::Colours::red);
            EXPECT_EQ (Palette[bgSurface], darkColour (bgSurface));
        }
        // Opening a window writes nothing.
        EXPECT_EQ (settings.getValue (themeNameKey, "(none)"), c.name ? c.name : "(none)");
    }

    // No settings object at all also yields dark.
    EXPECT_EQ (applyStoredTheme (nullptr), "dark");
}

TEST (ThemeTest, ImportThenBuiltinKeepsTheImportedText)
{
    PaletteScope scope;
    TempFolder temp;
    const auto file = temp.path.getChildFile ("Orvanth.settings");
    juce::PropertiesFile::Options options;
    // XML storage, and the reread below goes through a second object on the same file, so the
    // stored values must have reached the file.
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);

    const auto text = loadThemeFile (fixture ("themes/partial.json"));
    ASSERT_TRUE (text.has_value());
    storeTheme (&settings, customThemeName, *text);

    const auto chosen = chooseBuiltinTheme ("dark");
    // Storing a built-in name with empty text replaces the name but keeps the JSON imported
    // before, as the reread shows.
    storeTheme (&settings, chosen, {});
    // Unknown and empty names fall back to dark.
    EXPECT_EQ (chooseBuiltinTheme ("gone"), "dark");
    EXPECT_EQ (chooseBuiltinTheme (""), "dark");

    juce::PropertiesFile reread (file, options);
    EXPECT_EQ (reread.getValue (themeNameKey), "dark");
    EXPECT_EQ (reread.getValue (themeJsonKey), *text);

    storeTheme (nullptr, "dark", "ignored"); // no settings object: nothing happens
}

TEST (ThemeTest, RestyleWalkColoursLabelsByCase)
{
    PaletteScope scope;
    applyBuiltinTheme ("cobaltCathedral");

    // Labels sit both at the root and inside panel, so the walk must reach nested children.
    juce::Component root, panel;
    kivrel::widgets::SectionFrame frame;
    panel.addAndMakeVisible (frame);
    // "LFO 1" equals its upper case, and so does the blank "   ", so both take textSecondary;
    // "Rate" and "Depth" do not, so they take textTertiary.
    juce::Label upper ({}, "LFO 1"), mixed ({}, "Rate"), empty ({}, "   "), nested ({}, "Depth");
    root.addAndMakeVisible (upper);
    root.addAndMakeVisible (panel);
    root.addAndMakeVisible (empty);
    panel.addAndMakeVisible (mixed);
    panel.addAndMakeVisible (nested);

    restyleComponentTree (root);
    EXPECT_EQ (upper.findColour (juce::Label::textColourId), Palette[textSecondary]);
    EXPECT_EQ (empty.findColour (juce::Label::textColourId), Palette[textSecondary]);
    EXPECT_EQ (mixed.findColour (juce::Label::textColourId), Palette[textTertiary]);
    EXPECT_EQ (nested.findColour (juce::Label::textColourId), Palette[textTertiary]);
    EXPECT_EQ (frame.getFillColour(), Palette[bgSurface]);
    EXPECT_EQ (frame.getBorderColour(), Palette[borderHair]);

    // A later theme reaches them only through the next walk.
    applyBuiltinTheme ("vaporDaydream");
    // The frame keeps the colour it was given, so after a theme change alone it stays stale until
    // restyleComponentTree runs again.
    EXPECT_NE (frame.getFillColour(), Palette[bgSurface]);
    restyleComponentTree (root);
    EXPECT_EQ (frame.getFillColour(), Palette[bgSurface]);
}

TEST (ThemeTest, ARestyledComboBoxKeepsItsTextColourWhenItMovesToAnotherWindow)
{
    PaletteScope scope;
    applyBuiltinTheme ("dunmothEraDay");

    juce::Component root, window;
    juce::ComboBox upper, mixed;
    upper.addItem ("LADDER", 1);
    upper.setSelectedId (1);
    mixed.addItem ("Dunmoth Era Day", 1);
    mixed.setSelectedId (1);
    root.addAndMakeVisible (upper);
    root.addAndMakeVisible (mixed);
    // Text case decides the slot here too: "LADDER" takes textSecondary and "Dunmoth Era Day"
    // takes textTertiary.
    restyleComponentTree (root);

    // Moved, a combo box makes its text label anew, from its own text colour.
    window.addAndMakeVisible (root);
    for (const auto& [box, slot] : { std::pair<juce::ComboBox*, PaletteSlot> { &upper, textSecondary }, { &mixed, textTertiary } })
    {
        // The first child is taken as the text label; the check below fails the test if it is
        // anything else.
        auto* label = dynamic_cast<juce::Label*> (box->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), Palette[slot]) << box->getText();
    }
}
