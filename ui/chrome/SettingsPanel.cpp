/*
 * Builds the settings side panel and keeps it in step with the editor. The constructor wires each
 * control to its callback, and each call is guarded so an unset callback does nothing. The setters
 * push the editor's state back with dontSendNotification, so showing a state never fires a
 * callback again. resized lays the panel out from top to bottom by cutting slices off one
 * shrinking rectangle, and it records the y of each separator line. paint draws those lines, so
 * the separators are right only after a layout.
 */
#include "ui/chrome/SettingsPanel.h"

#include "ui/style/CrossButton.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/Themes.h"

namespace orvanth::ui::widgets
{
namespace
{
// Pixel sizes of the layout. The section heights below are the sums of the rows their layOut
// lambdas take, e.g. appearance is 22 + 44 + 8 + 44 = 118.
constexpr int padding = 16;
constexpr int titleRowHeight = 44;
constexpr int lineHeight = 22;
constexpr int controlHeight = 44;
constexpr int sectionGap = 16;
constexpr int headerGap = 8;
constexpr int separatorOffset = 8;
constexpr int tabGap = 4;
constexpr int aboutGap = 8;
constexpr int displayContentHeight = 148;
constexpr int appearanceContentHeight = 118;
constexpr int presetsContentHeight = 66;
constexpr FontRole labelFontRole = FontRole::smallBody;
constexpr int edgeLineWidth = 2;
constexpr float separatorAlpha = 0.55f;
constexpr int noticeLines = 2;

// setThemeName maps the legacy name to the velvetReactor id, and treats the custom id as the one
// case that shows text with no selection.
constexpr const char* velvetReactorId = "velvetReactor";
constexpr const char* legacyVelvetName = "untitled";
constexpr const char* customThemeId = "custom";

/** The product version shown in the about section. */
const char* const productVersion = ORVANTH_VERSION_STRING;

/** Takes up to n pixels from the top of area (what is left when less). */
juce::Rectangle<int> take (juce::Rectangle<int>& area, int n)
{
    // When fewer than n pixels are left, it returns the rest and leaves area zero high, so later
    // controls get empty bounds instead of running past the bottom.
    return area.removeFromTop (juce::jmin (n, area.getHeight()));
}

/** Takes up to n pixels from the left of area. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int n)
{
    // jlimit also clamps a negative n to 0. n turns negative when a narrow panel makes a width
    // formula such as (width - 3 * tabGap) / 4 fall below zero.
    return area.removeFromLeft (juce::jlimit (0, area.getWidth(), n));
}
} // namespace

SettingsPanel::SettingsPanel()
{
    settingsHeader.setTitleText ("SETTINGS");
    addAndMakeVisible (settingsHeader);
    setUpLabel (subtitleLabel, "Editor preferences and local files.", false);

    styleCrossButton (closeButton);
    closeButton.setTitle ("Close settings");
    closeButton.setTooltip ("Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    displayHeader.setTitleText ("DISPLAY");
    addAndMakeVisible (displayHeader);
    setUpLabel (scaleLabel, "Scale", true);
    setUpLabel (tooltipsLabel, "Tooltips", true);

    // Clicking does not toggle a scale tab; only setScale lights it. Each lambda captures its own
    // value, and the text is rounded, so 0.75f gives "75% editor scale".
    for (size_t k = 0; k < scaleTabs.size(); ++k)
    {
        auto& tab = *scaleTabs[k];
        const float value = scaleValues[k];
        const auto text = juce::String (juce::roundToInt (value * 100.0f)) + "% editor scale";
        tab.setRadioGroupId (scaleRadioGroup);
        tab.setClickingTogglesState (false);
        tab.setTitle (text);
        tab.setTooltip (text);
        tab.onClick = [this, value]
        {
            if (onScaleChosen)
                onScaleChosen (value);
        };
        addAndMakeVisible (tab);
    }

    // The titles are set before the loop because each tab's tooltip copies its title.
    tooltipsOnTab.setTitle ("Show tooltips");
    tooltipsOffTab.setTitle ("Hide tooltips");
    for (auto* tab : { &tooltipsOnTab, &tooltipsOffTab })
    {
        // shown is true only for the On tab, so Off reports false.
        const bool shown = tab == &tooltipsOnTab;
        tab->setRadioGroupId (tooltipRadioGroup);
        tab->setTooltip (tab->getTitle());
        tab->onClick = [this, shown]
        {
            if (onTooltipsChanged)
                onTooltipsChanged (shown);
        };
        addAndMakeVisible (*tab);
    }

    appearanceHeader.setTitleText ("APPEARANCE");
    addAndMakeVisible (appearanceHeader);
    setUpLabel (themeLabel, "Theme", true);

    themeBox.setTitle ("Theme");
    themeBox.setTextWhenNothingSelected ("Theme");
    themeBox.setTooltip ("Editor colour theme");
    // Item ids run from 1, since a ComboBox id of 0 means nothing is selected. Theme i has id i +
    // 1, and themeSelectionChanged and setThemeName undo that offset.
    for (size_t i = 0; i < builtinThemes.size(); ++i)
        themeBox.addItem (builtinThemes[i].displayName, (int) i + 1);
    themeBox.onChange = [this] { themeSelectionChanged(); };
    addAndMakeVisible (themeBox);

    setUpTextButton (importButton, "Import theme", "Import JSON theme");
    importButton.onClick = [this]
    {
        if (onImportTheme)
            onImportTheme();
    };
    setUpTextButton (folderButton, "Folder", "Reveal themes folder");
    folderButton.onClick = [this]
    {
        if (onRevealThemes)
            onRevealThemes();
    };

    presetsHeader.setTitleText ("PRESETS");
    addAndMakeVisible (presetsHeader);
    setUpLabel (userPresetsLabel, "User presets", true);
    setUpTextButton (revealUserPresetsButton, "Reveal user preset folder", "Reveal user preset folder");
    revealUserPresetsButton.setHelpText ("Open the folder used for user presets.");
    revealUserPresetsButton.onClick = [this]
    {
        if (onRevealUserPresets)
            onRevealUserPresets();
    };

    aboutHeader.setTitleText ("ABOUT");
    addAndMakeVisible (aboutHeader);
    setUpLabel (versionLabel, juce::String ("Orvanth ") + productVersion, false);
    setUpLabel (frameworkLabel, juce::SystemStats::getJUCEVersion(), false);

    // paint fills the whole bounds with the panel colour, so the panel can be declared opaque.
    setOpaque (true);
}

SettingsPanel::~SettingsPanel() = default;

// secondary picks textSecondary, otherwise textTertiary. Labels let mouse clicks pass through to
// the panel underneath.
void SettingsPanel::setUpLabel (juce::Label& label, const juce::String& text, bool secondary)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getFont (labelFontRole));
    label.setColour (juce::Label::textColourId, Palette[secondary ? textSecondary : textTertiary]);
    label.setJustificationType (juce::Justification::topLeft);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void SettingsPanel::setUpTextButton (juce::TextButton& button, const juce::String& text, const juce::String& tooltip)
{
    button.setButtonText (text);
    button.setTitle (tooltip);
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
}

// An id outside 1..number of themes is reported as an empty theme id. That happens with 0, when
// nothing is selected.
void SettingsPanel::themeSelectionChanged()
{
    if (! onThemeChosen)
        return;

    const int id = themeBox.getSelectedId();
    onThemeChosen (id >= 1 && id <= (int) builtinThemes.size() ? juce::String (builtinThemes[(size_t) id - 1].id)
                                                               : juce::String());
}

// Tabs are compared with approximatelyEqual. 1.25f lights only the third tab, and a scale such as
// 1.1f lights none.
void SettingsPanel::setScale (float scale)
{
    for (size_t k = 0; k < scaleTabs.size(); ++k)
        scaleTabs[k]->setToggleState (juce::approximatelyEqual (scaleValues[k], scale), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsShown (bool shown)
{
    tooltipsOnTab.setToggleState (shown, juce::dontSendNotification);
    tooltipsOffTab.setToggleState (! shown, juce::dontSendNotification);
}

void SettingsPanel::setThemeName (const juce::String& themeId)
{
    const auto id = themeId == legacyVelvetName ? juce::String (velvetReactorId) : themeId;

    // The loop stops at the first match. A position of 0 (no match) clears the selection.
    int position = 0;
    for (size_t i = 0; i < builtinThemes.size() && position == 0; ++i)
        if (id == builtinThemes[i].id)
            position = (int) i + 1;

    themeBox.setSelectedId (position, juce::dontSendNotification);
    // setText comes after setSelectedId so that "Custom" is the text that remains shown.
    if (themeId == customThemeId)
        themeBox.setText ("Custom", juce::dontSendNotification);
}

// The same text returns early, so no repaint happens. A non-empty notice hides the subtitle
// because paint draws the notice over the subtitle's area.
void SettingsPanel::setNotice (const juce::String& text)
{
    if (text == notice)
        return;

    notice = text;
    subtitleLabel.setVisible (notice.isEmpty());
    repaint();
}

// Any one .json file among those dragged is enough to accept the drag.
bool SettingsPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (juce::File (path).hasFileExtension ("json"))
            return true;
    return false;
}

// Only the first .json file is reported and the rest are ignored. The drop position is not used.
void SettingsPanel::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.hasFileExtension ("json"))
        {
            if (onThemeFileDropped)
                onThemeFileDropped (file);
            return;
        }
    }
}

juce::Array<int> SettingsPanel::getSeparators() const
{
    juce::Array<int> result;
    // Only the separators recorded by the last resized are copied, not the whole fixed array.
    for (int i = 0; i < numSeparators; ++i)
        result.add (separators[(size_t) i]);
    return result;
}

void SettingsPanel::recordSeparator (int y)
{
    // Entries beyond maxSeparators (5) are dropped. resized records four: one for each of the
    // three sections and one for ABOUT.
    if (numSeparators < maxSeparators)
        separators[(size_t) numSeparators++] = y;
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    g.fillAll (Palette[bgPanel]);

    // A 2 px accent line runs down the left edge, and a 1 px hairline runs down the right edge.
    g.setColour (Palette[accentModRing]);
    g.fillRect (0, 0, edgeLineWidth, height);
    g.setColour (Palette[borderHair]);
    g.fillRect (width - 1, 0, 1, height);

    g.setColour (Palette[borderHair].withAlpha (separatorAlpha));
    for (int i = 0; i < numSeparators; ++i)
        g.fillRect (padding, separators[(size_t) i], juce::jmax (0, width - 2 * padding), 1);

    if (notice.isNotEmpty())
    {
        // The notice may take the subtitle's line and the gap under it.
        const auto area = subtitleLabel.getBorderSize().subtractedFrom (
            subtitleLabel.getBounds().withHeight (subtitleLabel.getHeight() + sectionGap));
        g.setFont (getFont (labelFontRole));
        g.setColour (Palette[semanticWarn]);
        // The notice area is the subtitle's 22 px plus the 16 px gap, which gives 38 px less the
        // label border. It wraps to at most two lines, and the minimum scale of 1.0 keeps the text
        // from being squeezed.
        g.drawFittedText (notice, area, juce::Justification::topLeft, noticeLines, 1.0f);
    }
}

void SettingsPanel::resized()
{
    // The count is reset so that repeated layouts do not keep adding separators.
    numSeparators = 0;
    auto area = juce::Rectangle<int> (padding, padding, juce::jmax (0, getWidth() - 2 * padding),
                                      juce::jmax (0, getHeight() - 2 * padding));
    const int w = area.getWidth();

    auto titleRow = take (area, titleRowHeight);
    // The close button is always 44 x 44 px. In a row narrower than that it is centred, so a 30 px
    // row puts it at x - 7. It sits in the same way vertically.
    const int closeWidth = juce::jmin (titleRowHeight, titleRow.getWidth());
    const int closeX = titleRow.getWidth() >= titleRowHeight ? titleRow.getRight() - titleRowHeight
                                                             : titleRow.getX() + (titleRow.getWidth() - titleRowHeight) / 2;
    const int closeY = titleRow.getHeight() >= titleRowHeight ? titleRow.getY()
                                                              : titleRow.getY() + (titleRow.getHeight() - titleRowHeight) / 2;
    closeButton.setBounds (closeX, closeY, titleRowHeight, titleRowHeight);
    settingsHeader.setBounds (titleRow.withTrimmedRight (closeWidth));

    subtitleLabel.setBounds (take (area, lineHeight));
    take (area, sectionGap);

    // Each section records a separator 8 px above its header, in the middle of the 16 px gap left
    // by the row before. It then takes the header (22 px), an 8 px gap, the content and a 16 px
    // gap.
    auto section = [this, &area] (kivrel::widgets::SectionHeader& header, int contentHeight,
                                  const std::function<void (juce::Rectangle<int>)>& layOut)
    {
        recordSeparator (area.getY() - separatorOffset);
        header.setBounds (take (area, lineHeight));
        take (area, headerGap);
        layOut (take (area, contentHeight));
        take (area, sectionGap);
    };

    section (displayHeader, displayContentHeight, [this] (juce::Rectangle<int> content)
    {
        scaleLabel.setBounds (take (content, lineHeight));
        auto tabs = take (content, controlHeight);
        // The first three tabs get tabWidth each and the last tab takes whatever is left. With 301
        // px, tabWidth is (301 - 12) / 4 = 72, and the last tab gets 73.
        const int tabWidth = (tabs.getWidth() - 3 * tabGap) / 4;
        for (size_t k = 0; k < scaleTabs.size(); ++k)
        {
            scaleTabs[k]->setBounds (k + 1 < scaleTabs.size() ? takeLeft (tabs, tabWidth) : tabs);
            if (k + 1 < scaleTabs.size())
                takeLeft (tabs, tabGap);
        }
        take (content, headerGap);
        tooltipsLabel.setBounds (take (content, lineHeight));
        auto onOff = take (content, controlHeight);
        // The On tab takes half the width after the gap, and Off takes the rest. With 300 px that
        // is 148 + 4 + 148.
        tooltipsOnTab.setBounds (takeLeft (onOff, (onOff.getWidth() - tabGap) / 2));
        takeLeft (onOff, tabGap);
        tooltipsOffTab.setBounds (onOff);
    });

    section (appearanceHeader, appearanceContentHeight, [this] (juce::Rectangle<int> content)
    {
        themeLabel.setBounds (take (content, lineHeight));
        themeBox.setBounds (take (content, controlHeight));
        take (content, headerGap);
        auto buttons = take (content, controlHeight);
        // Import takes about two thirds of the width. With 300 px it gets (600 - 8) / 3 = 197,
        // then comes the 4 px gap, and Folder gets 99.
        importButton.setBounds (takeLeft (buttons, (2 * buttons.getWidth() - 8) / 3));
        takeLeft (buttons, tabGap);
        folderButton.setBounds (buttons);
    });

    section (presetsHeader, presetsContentHeight, [this] (juce::Rectangle<int> content)
    {
        userPresetsLabel.setBounds (take (content, lineHeight));
        revealUserPresetsButton.setBounds (take (content, controlHeight));
    });

    // ABOUT is laid out by hand rather than with section, so it needs its own separator. It has no
    // gap after its content.
    recordSeparator (area.getY() - separatorOffset);
    aboutHeader.setBounds (take (area, lineHeight));
    take (area, aboutGap);
    auto aboutLine = take (area, lineHeight);
    // w is the padded width measured before any slicing. With w = 300, the version label gets (300
    // - 8) / 2 = 146, and the framework label gets the remaining 146 after the gap.
    versionLabel.setBounds (takeLeft (aboutLine, juce::jmin (w, (w - aboutGap) / 2)));
    takeLeft (aboutLine, aboutGap);
    frameworkLabel.setBounds (aboutLine);
}
} // namespace orvanth::ui::widgets
