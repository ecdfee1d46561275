/*
 * Draws buttons and combo boxes on the style kit's shared control box and takes their fonts from
 * editor font roles. A button's toggle state becomes the box's active flag, while combo boxes are
 * never drawn active. A combo box is compact when either dropdown property is set. Compact boxes
 * move the chevron and the text nearer the edges and switch the label to a small caption font with
 * extra letter spacing.
 */
#include "ui/style/LookAndFeel.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"
#include "ui/style/SymbolGlyphs.h"
#include "widgets/ChoiceDropdown.h"

namespace orvanth::ui
{
namespace
{
constexpr float compactCaptionKerning = 0.12f;

constexpr int buttonTextInset = 8;
constexpr int captionButtonMaxHeight = 25;
constexpr int shortUpperCaseLength = 5;
constexpr int tinyTextLength = 2;
constexpr int shrinkBelowHeight = 20;
constexpr int shrinkMargin = 8;
constexpr float minimumButtonFontHeight = 8.0f;

constexpr int chevronInsetCompact = 8;
constexpr int chevronInset = 14;
constexpr float chevronHalfWidth = 4.0f;
constexpr float chevronHalfHeight = 2.0f;
constexpr float chevronStroke = 1.5f;

constexpr int comboTextXCompact = 4;
constexpr int comboTextX = 8;
constexpr int comboTextWidthCutCompact = 14;
constexpr int comboTextWidthCut = 30;

} // namespace

bool LookAndFeel::isCompactComboBox (const juce::ComboBox& box)
{
    const auto& props = box.getProperties();
    // The dropdown that sets them names both properties; a plain combo box may carry either.
    using kivrel::widgets::ChoiceDropdown;
    // A missing property reads as false, so a box with neither property gets the normal layout.
    return (bool) props.getWithDefault (ChoiceDropdown::compactProperty, false)
        || (bool) props.getWithDefault (ChoiceDropdown::hostCompactProperty, false);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The colour argument is not used: fill and border come from the palette through the control
    // box, so button colour IDs leave the background unchanged here.
    drawControlBox (g, button.getLocalBounds().toFloat(), highlighted, down, button.getToggleState(),
                    button.hasKeyboardFocus (false), button.isEnabled());
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto text = button.getButtonText();
    const int length = text.length();
    // Labels of five characters or fewer with no lower-case letters count as captions: "LFO" does,
    // "Save" does not.
    const bool allUpper = length <= shortUpperCaseLength && text == text.toUpperCase();

    // A 30-pixel button labelled "Randomise" gets the body font. The label "LFO", or any label on
    // a 24-pixel button, gets the caption font.
    const FontRole role = (buttonHeight < captionButtonMaxHeight || allUpper || length <= tinyTextLength)
                         ? FontRole::caption
                         : FontRole::body;
    auto font = getFont (role);

    // Buttons under 20 pixels tall shrink the font to their height minus 8, but never below 8. An
    // 18-pixel button gets 10 pixels and a 14-pixel button gets 8.
    if (buttonHeight < shrinkBelowHeight)
        font.setHeight (juce::jmax (minimumButtonFontHeight, (float) (buttonHeight - shrinkMargin)));

    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    if (! button.isEnabled())
        g.setColour (Palette[textDisabled]);
    else if (highlighted || button.getToggleState())
        g.setColour (Palette[controlText]);
    else
        g.setColour (Palette[textSecondary]);

    g.setFont (getTextButtonFont (button, button.getHeight()));

    // The text keeps an 8-pixel margin on each side. A button narrower than 16 pixels gets a
    // zero-width area rather than a negative one.
    const auto area = button.getLocalBounds().withTrimmedLeft (buttonTextInset)
                          .withWidth (juce::jmax (0, button.getWidth() - 2 * buttonTextInset));
    const auto text = button.getButtonText();
    // The first character that has a symbol shape hands the whole text to the symbol drawer, which
    // lays out glyphs and symbols together. The fitted-text path is then skipped.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (hasSymbolShape (p.getAndAdvance()))
        {
            drawTextWithSymbols (g, text, area.toFloat(), juce::Justification::centred);
            return;
        }
    }

    // Plain text is fitted onto a single line, squeezed or truncated as needed.
    g.drawFittedText (text, area, juce::Justification::centred, 1);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()   { return getFont (FontRole::alertTitle); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return getFont (FontRole::body); }
juce::Font LookAndFeel::getAlertWindowFont()        { return getFont (FontRole::body); }
juce::Font LookAndFeel::getPopupMenuFont()          { return getFont (FontRole::body); }

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                juce::ComboBox& box)
{
    // Hover counts only the mouse over the box itself, not over its children.
    drawControlBox (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                    box.isMouseOver (false), isButtonDown, false, box.hasKeyboardFocus (false), box.isEnabled());

    // The chevron's centre sits 8 pixels from the right edge on a compact box and 14 otherwise, at
    // half the height. On a 100 x 24 box it spans x 82..90 and y 10..14.
    const float x = (float) (width - (isCompactComboBox (box) ? chevronInsetCompact : chevronInset));
    const float y = (float) height * 0.5f;

    juce::Path chevron;
    chevron.startNewSubPath (x - chevronHalfWidth, y - chevronHalfHeight);
    chevron.lineTo (x, y + chevronHalfHeight);
    chevron.lineTo (x + chevronHalfWidth, y - chevronHalfHeight);

    g.setColour (Palette[box.isEnabled() ? controlText : textDisabled]);
    g.strokePath (chevron, juce::PathStrokeType (chevronStroke, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return getFont (FontRole::readout); }

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const bool compact = isCompactComboBox (box);
    // The label starts 1 pixel down and ends 1 pixel above the bottom. Its width loses 30 pixels,
    // or 14 when compact, so a 100-pixel box gives a label 70 wide from x 8, or 86 wide from x 4.
    label.setBounds (compact ? comboTextXCompact : comboTextX, 1,
                     box.getWidth() - (compact ? comboTextWidthCutCompact : comboTextWidthCut),
                     box.getHeight() - 2);

    if (compact)
    {
        auto font = getFont (FontRole::smallCaption);
        // The kerning factor is a fraction of the font height, so 0.12 on a 9-pixel font adds
        // about 1.08 pixels between letters.
        font.setExtraKerningFactor (compactCaptionKerning);
        label.setFont (font);
    }
    else
    {
        label.setFont (getComboBoxFont (box));
    }

    label.setJustificationType (box.getJustificationType());
}

// A label keeps whatever font its owner set on it, so font roles reach a label only through that
// owner.
juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return label.getFont(); }

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&) { return getFont (FontRole::readout); }
} // namespace orvanth::ui
