#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace orvanth::ui
{
/** Settings keys that remember the applied theme. */
inline constexpr const char* themeNameKey = "themeName";
inline constexpr const char* themeJsonKey = "themeJson";
/** The theme name stored for an imported theme. */
inline constexpr const char* customThemeName = "custom";
/** The file written into a newly created theme folder. */
inline constexpr const char* customThemeTemplateFileName = "custom-theme-template.json";

/** The user's theme folder: Themes in the Orvanth application-data folder. */
juce::File themesFolder();

/** The template's text: the "dark" colours, LF line ends, no final line end. */
const juce::String& customThemeTemplateText();

/** Makes sure the folder exists. Only when it was missing is it created and the
    template written into it (UTF-8, CR LF). Failures are silent. True when the
    folder exists afterwards. */
bool ensureThemesFolder (const juce::File& folder);

/** Applies the theme the settings remember and returns the name the window keeps
    ("untitled" becomes "velvetReactor"; an unknown name or broken custom theme
    gives "dark"). Writes nothing. A null settings object reads every default. */
juce::String applyStoredTheme (const juce::PropertiesFile* settings);

/** Applies a built-in theme chosen by the user ("dark" for an unknown or empty id)
    and returns the name to record. */
juce::String chooseBuiltinTheme (const juce::String& id);

/** Stores the applied theme: "themeName" always, "themeJson" only when json is not
    empty, then saves the file. Does nothing without a settings object. */
void storeTheme (juce::PropertiesFile* settings, const juce::String& name, const juce::String& json);

/** The JSON value of a theme text, read through the untrusted-JSON check (nesting no deeper
    than any theme, numbers the framework's parser reads safely), or void when the text is
    refused or is not JSON; a refusal is logged with its reason. */
juce::var parseThemeJson (const juce::String& text);

/** True when a JSON value is a theme: an object holding at least one of the seven
    colour groups as an object. */
bool isThemeJson (const juce::var& json);

/** Reads and applies a theme file; the file's whole text when it was applied,
    nothing (and no change) when the file is missing, not UTF-8 text or not a theme
    (`isThemeJson`). */
std::optional<juce::String> loadThemeFile (const juce::File& file);
} // namespace orvanth::ui
