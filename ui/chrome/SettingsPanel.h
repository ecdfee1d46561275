#pragma once

#include "widgets/SectionHeader.h"
#include "widgets/Tab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace orvanth::ui::widgets
{
/** The editor's settings side panel: display scale, tooltips, colour theme (choice,
    import, theme folder, and a theme file dropped on the panel), the user preset
    folder and the version. It only reports the user's choices through its callbacks;
    the editor applies them and shows the state through the setters. */
class SettingsPanel : public juce::Component,
                      public juce::FileDragAndDropTarget
{
public:
    /** The scales of the four scale tabs, in order. */
    static constexpr std::array<float, 4> scaleValues { 0.75f, 1.0f, 1.25f, 1.5f };
    static constexpr int scaleRadioGroup = 7331;
    static constexpr int tooltipRadioGroup = 7332;
    static constexpr int maxSeparators = 5;

    std::function<void (float scale)> onScaleChosen;
    std::function<void (bool shown)> onTooltipsChanged;
    std::function<void()> onRevealUserPresets;
    std::function<void (const juce::String& themeId)> onThemeChosen;
    std::function<void()> onImportTheme;
    std::function<void()> onRevealThemes;
    std::function<void (const juce::File& file)> onThemeFileDropped;
    std::function<void()> onClose;

    SettingsPanel();
    ~SettingsPanel() override;

    /** Lights the scale tab whose value approximately equals scale (none otherwise). */
    void setScale (float scale);
    void setTooltipsShown (bool shown);
    /** Selects the built-in theme of that id ("untitled" means "velvetReactor");
        "custom" shows "Custom" with nothing selected; anything else selects nothing. */
    void setThemeName (const juce::String& themeId);

    /** Shows a message in place of the subtitle (a problem the user should know of);
        an empty text brings the subtitle back. */
    void setNotice (const juce::String& text);
    const juce::String& getNotice() const noexcept { return notice; }

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    kivrel::widgets::Tab& getScaleTab (int index) noexcept { return *scaleTabs[(size_t) index]; }
    kivrel::widgets::Tab& getTooltipTab (bool on) noexcept { return on ? tooltipsOnTab : tooltipsOffTab; }
    juce::ComboBox& getThemeBox() noexcept { return themeBox; }
    juce::TextButton& getImportButton() noexcept { return importButton; }
    juce::TextButton& getFolderButton() noexcept { return folderButton; }
    juce::TextButton& getRevealUserPresetsButton() noexcept { return revealUserPresetsButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    kivrel::widgets::SectionHeader& getSectionHeader (int index) noexcept { return *headers[(size_t) index]; }
    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::Label& getFrameworkLabel() noexcept { return frameworkLabel; }
    /** The separator lines of the last layout, as y coordinates. */
    juce::Array<int> getSeparators() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpLabel (juce::Label& label, const juce::String& text, bool secondary);
    void setUpTextButton (juce::TextButton& button, const juce::String& text, const juce::String& tooltip);
    void recordSeparator (int y);
    void themeSelectionChanged();

    kivrel::widgets::SectionHeader settingsHeader, displayHeader, appearanceHeader, presetsHeader, aboutHeader;
    std::array<kivrel::widgets::SectionHeader*, 5> headers { &settingsHeader, &displayHeader, &appearanceHeader,
                                                            &presetsHeader, &aboutHeader };
    juce::Label subtitleLabel;
    juce::TextButton closeButton;
    juce::Label scaleLabel, tooltipsLabel;
    kivrel::widgets::Tab scale75Tab { "75%" }, scale100Tab { "100%" }, scale125Tab { "125%" }, scale150Tab { "150%" };
    std::array<kivrel::widgets::Tab*, 4> scaleTabs { &scale75Tab, &scale100Tab, &scale125Tab, &scale150Tab };
    kivrel::widgets::Tab tooltipsOnTab { "On" }, tooltipsOffTab { "Off" };
    juce::Label themeLabel;
    juce::ComboBox themeBox;
    juce::TextButton importButton, folderButton;
    juce::Label userPresetsLabel;
    juce::TextButton revealUserPresetsButton;
    juce::Label versionLabel, frameworkLabel;
    std::array<int, maxSeparators> separators {};
    int numSeparators = 0;
    juce::String notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace orvanth::ui::widgets
