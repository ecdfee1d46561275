/*
 * Keeps the theme choice across sessions and loads themes from the user's folder. The name, and
 * for an imported theme its JSON text, live in the settings file. applyStoredTheme reads them back
 * at start, trying a built-in id first, then the stored custom JSON, and falling back to dark.
 * Theme files pass the untrusted text and JSON readers before they reach applyThemeJson, and their
 * raw text is what the caller can then hand to storeTheme.
 */
#include "ui/style/ThemeStore.h"

#include "core/settings/SettingsFile.h"
#include "core/state/UntrustedJson.h"
#include "core/state/UntrustedText.h"
#include "ui/style/Themes.h"

namespace orvanth::ui
{
namespace
{
constexpr const char* darkThemeId = "dark";
constexpr const char* legacyVelvetName = "untitled";
constexpr const char* velvetReactorId = "velvetReactor";
} // namespace

juce::var parseThemeJson (const juce::String& text)
{
    auto reading = orvanth::state::readUntrustedJson (text);
    if (reading.refusal.isNotEmpty())
        juce::Logger::writeToLog ("theme: not applied: " + reading.refusal);

    return reading.value;
}

juce::File themesFolder()
{
    return orvanth::getUserDataFolder().getChildFile ("Themes");
}

const juce::String& customThemeTemplateText()
{
    // Built once on first use; the returned reference stays valid for the rest of the process.
    static const juce::String text = juce::StringArray {
        "{",
        "  \"name\": \"Custom\",",
        "  \"bg\": { \"ground\": \"#0b0b0a\", \"surface\": \"#131617\", \"surface2\": \"#1c2122\", \"panel\": \"#070808\" },",
        "  \"border\": { \"hair\": \"#556266\", \"focus\": \"#d7ff37\" },",
        "  \"text\": { \"primary\": \"#f2f4e8\", \"secondary\": \"#c5cdd3\", \"tertiary\": \"#97a4ad\", \"disabled\": \"#586264\" },",
        "  \"accent\": { \"primary\": \"#c8f500\", \"primaryText\": \"#edff77\", \"hero\": \"#d7ff37\", \"selection\": \"#1a2700\", \"modRing\": \"#55b9ff\", \"ember\": \"#ff7a1a\", \"live\": \"#ff3c77\" },",
        "  \"semantic\": { \"warn\": \"#ffb23e\", \"error\": \"#ff5e6c\" },",
        "  \"source\": { \"velocity\": \"#f2f4e8\", \"key\": \"#a8b2be\", \"modwheel\": \"#39d4ff\", \"aftertouch\": \"#ff6ac1\", \"lfo1\": \"#c8f500\", \"dcw1\": \"#7ab8ff\", \"dcw2\": \"#b98cff\" },",
        "  \"control\": { \"fill\": \"#1c2122\", \"fillActive\": \"#263032\", \"border\": \"#7a898e\", \"borderHover\": \"#c8f500\", \"text\": \"#f2f4e8\", \"value\": \"#c8f500\" }",
        "}",
    }.joinIntoString ("\n");
    return text;
}

bool ensureThemesFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // The template is written only into a folder made here, so files in an existing folder are
    // never replaced; the write's own result is not checked, and true is returned either way.
    if (! folder.createDirectory().wasOk())
        return false;

    const auto crlf = customThemeTemplateText().replace ("\n", "\r\n");
    folder.getChildFile (customThemeTemplateFileName)
        .replaceWithText (crlf, false, false, nullptr);
    return true;
}

juce::String applyStoredTheme (const juce::PropertiesFile* settings)
{
    const auto name = settings != nullptr ? settings->getValue (themeNameKey, darkThemeId)
                                          : juce::String (darkThemeId);

    // Built-in ids are tried before the custom name; a stored "untitled" applies Velvet Reactor
    // and comes back under its new id, so the next store writes that id.
    if (applyBuiltinTheme (name))
        return name == legacyVelvetName ? juce::String (velvetReactorId) : name;

    if (name == customThemeName)
    {
        const auto json = settings != nullptr ? settings->getValue (themeJsonKey, {}) : juce::String();
        // Any JSON object is applied here, even one with no colour group; a stored text that does
        // not parse to an object falls through to dark.
        if (applyThemeJson (parseThemeJson (json)))
            return name;
    }

    applyThemeRecord (builtinThemes[0]);
    return darkThemeId;
}

juce::String chooseBuiltinTheme (const juce::String& id)
{
    // The id is returned as given, so "untitled" comes back unchanged while Velvet Reactor is
    // applied.
    if (applyBuiltinTheme (id))
        return id;

    applyThemeRecord (builtinThemes[0]);
    return darkThemeId;
}

void storeTheme (juce::PropertiesFile* settings, const juce::String& name, const juce::String& json)
{
    if (settings == nullptr)
        return;

    settings->setValue (themeNameKey, name);
    // An empty json leaves the last stored custom text in place, so switching to a built-in theme
    // keeps the earlier import in the settings.
    if (json.isNotEmpty())
        settings->setValue (themeJsonKey, json);
    settings->saveIfNeeded();
}

bool isThemeJson (const juce::var& json)
{
    // A JSON object proper: JUCE's var also calls arrays objects.
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return false;

    // Stops at the first role whose group is an object, so {"bg": {}} counts as a theme although
    // it sets no colour.
    for (int role = 0; role < numThemeRoles; ++role)
        if (object->getProperty (themeRoleKey (role).group).getDynamicObject() != nullptr)
            return true;
    return false;
}

std::optional<juce::String> loadThemeFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::String refusal;
    auto text = orvanth::state::textFromUntrustedFile (file, refusal);
    if (refusal.isNotEmpty())
    {
        juce::Logger::writeToLog ("theme: " + file.getFullPathName() + " not applied: " + refusal);
        return std::nullopt;
    }

    const auto json = parseThemeJson (text);
    // The shape check comes before applying, so a file that is not a theme leaves the palette
    // untouched.
    if (! isThemeJson (json) || ! applyThemeJson (json))
        return std::nullopt;

    return text;
}
} // namespace orvanth::ui
