/*
 * Draws the bottom status strip at fixed pixel positions. A table of five cells sets the columns,
 * each with a caption band and a value band, and the MATRIX button is placed inside the first
 * cell. Each setter stores its value and repaints only when the value changed; paint formats what
 * was stored. A click flips matrixOpen locally, mirrors it onto the button and then calls
 * onMatrixToggled. setMatrixOpen lets the editor set the same state without a callback.
 */
#include "ui/chrome/StatusFooter.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
// This sits inside the matrix cell (x 0..204), at x 54..150, and in its value band, top 30 and 44
// px high.
const juce::Rectangle<int> matrixButtonBounds { 54, 30, 96, 44 };
constexpr int captionTop = 8;
constexpr int captionHeight = 22;
constexpr int valueTop = 30;
constexpr int valueHeight = 44;
constexpr int rateLineTop = 74;
constexpr FontRole captionFontRole = FontRole::smallCaption;
constexpr float captionKerning = 0.12f;
constexpr FontRole valueFontRole = FontRole::strongLabel;
constexpr float valueKerning = 0.5f / 13.0f;

// x and width are pixels from the footer's left edge. rightAligned chooses centredRight over
// centredLeft for both caption and value.
struct Cell
{
    int x, width;
    const char* caption;
    bool rightAligned;
};

// The cells are separated by 12 px gaps: 0..204, 216..636, 648..960, 972..1176 and 1188..1284.
constexpr Cell matrixCell { 0, 204, "MOD MATRIX", false };
constexpr Cell routingCell { 216, 420, "ROUTING", false };
constexpr Cell voiceCell { 648, 312, "VOICE", false };
constexpr Cell systemCell { 972, 204, "SYSTEM", true };
constexpr Cell statusCell { 1188, 96, "STATUS", true };

juce::Font withKerning (FontRole role, float kerning)
{
    auto font = getFont (role);
    font.setExtraKerningFactor (kerning);
    return font;
}

/** A band of a cell starting at top, at most `height` high, clamped to the footer's height. */
juce::Rectangle<int> band (const Cell& cell, int top, int height, int footerHeight)
{
    const int start = juce::jmin (top, footerHeight);
    return { cell.x, start, cell.width, juce::jmin (height, juce::jmax (0, footerHeight - start)) };
}

void drawCellText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool rightAligned)
{
    g.drawText (text, area, rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

/** Captions and values are shown in upper case. */
void drawUpperCaseCellText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, bool rightAligned)
{
    drawCellText (g, text.toUpperCase(), area, rightAligned);
}
} // namespace

StatusFooter::FooterButton::FooterButton() : juce::Button ("MATRIX")
{
    setButtonText ("MATRIX");
    // The footer sets the toggle state itself, in matrixClicked and setMatrixOpen, so a click must
    // not flip it a second time.
    setClickingTogglesState (false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Modulation matrix");
    setTooltip ("Open or close the modulation matrix");
}

void StatusFooter::FooterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = getToggleState();
    drawControlBox (g, getLocalBounds().toFloat(), highlighted, down, on, hasKeyboardFocus (false), isEnabled());
    g.setFont (withKerning (captionFontRole, captionKerning));
    // When on, the button's text uses the accent colour.
    g.setColour (Palette[on ? accentPrimaryText : textSecondary]);
    g.drawText (getButtonText().toUpperCase(), getLocalBounds(), juce::Justification::centred, true);
}

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
{
    matrixButton.onClick = [this] { matrixClicked(); };
    addAndMakeVisible (matrixButton);
}

void StatusFooter::matrixClicked()
{
    // The state is flipped before the callback runs, so onMatrixToggled sees the new state through
    // isMatrixOpen.
    matrixOpen = ! matrixOpen;
    matrixButton.setToggleState (matrixOpen, juce::dontSendNotification);
    repaint();

    if (onMatrixToggled)
        onMatrixToggled();
}

void StatusFooter::setCpuPercent (float percent)
{
    // Each setter returns early on an equal value so that a timer feeding the same values causes
    // no repaint.
    if (juce::approximatelyEqual (percent, cpuPercent))
        return;
    cpuPercent = percent;
    repaint();
}

void StatusFooter::setSampleRate (double rate)
{
    if (juce::approximatelyEqual (rate, sampleRate))
        return;
    sampleRate = rate;
    repaint();
}

void StatusFooter::setVoiceCount (int count)
{
    if (count == voiceCount)
        return;
    voiceCount = count;
    repaint();
}

void StatusFooter::setRoutingText (const juce::String& text)
{
    if (text == routingText)
        return;
    routingText = text;
    repaint();
}

void StatusFooter::setMatrixOpen (bool open)
{
    if (open == matrixOpen)
        return;
    matrixOpen = open;
    matrixButton.setToggleState (matrixOpen, juce::dontSendNotification);
    repaint();
}

juce::String StatusFooter::formatCpu (float percent)
{
    // %% prints a literal percent sign, so 3.24 gives "CPU 3.2%".
    return juce::String::formatted ("CPU %.1f%%", (double) percent);
}

juce::String StatusFooter::formatSampleRate (double rate)
{
    // A whole number of kilohertz drops the decimal, so 48000 gives "48 kHz". Otherwise one
    // decimal is kept, so 44100 gives "44.1 kHz".
    const double kilohertz = rate / 1000.0;
    const double whole = std::round (kilohertz);
    if (juce::approximatelyEqual (kilohertz, whole))
        return juce::String ((juce::int64) whole) + " kHz";
    return juce::String (kilohertz, 1) + " kHz";
}

void StatusFooter::paint (juce::Graphics& g)
{
    const int height = getHeight();
    g.setColour (Palette[borderHair]);
    g.fillRect (0, 0, getWidth(), 1);

    struct Value
    {
        const Cell& cell;
        juce::String text;
        PaletteSlot colour;
    };

    const auto caption = withKerning (captionFontRole, captionKerning);
    for (const auto* cell : { &matrixCell, &routingCell, &voiceCell, &systemCell, &statusCell })
    {
        g.setFont (caption);
        g.setColour (Palette[textTertiary]);
        drawUpperCaseCellText (g, cell->caption, band (*cell, captionTop, captionHeight, height), cell->rightAligned);
    }

    g.setFont (withKerning (valueFontRole, valueKerning));
    // The voice count uses the disabled colour below 1. CPU turns to the warning colour at
    // cpuWarnPercent (20) or above. STATUS always shows "READY".
    for (const auto& value : { Value { routingCell, routingText, textSecondary },
                               Value { voiceCell, juce::String (voiceCount), voiceCount < 1 ? textDisabled : accentLive },
                               Value { systemCell, formatCpu (cpuPercent), cpuPercent >= cpuWarnPercent ? semanticWarn : textSecondary },
                               Value { statusCell, "READY", textTertiary } })
    {
        g.setColour (Palette[value.colour]);
        drawUpperCaseCellText (g, value.text, band (value.cell, valueTop, valueHeight, height), value.cell.rightAligned);
    }

    // The unit keeps its case: "48 kHz", not "48 KHZ".
    g.setFont (caption);
    g.setColour (Palette[textTertiary]);
    // The rate line sits under the CPU value in the SYSTEM cell and is right aligned like it.
    drawCellText (g, formatSampleRate (sampleRate), band (systemCell, rateLineTop, captionHeight, height), true);
}

void StatusFooter::resized()
{
    // The bounds are fixed and do not depend on the footer's size.
    matrixButton.setBounds (matrixButtonBounds);
}
} // namespace orvanth::ui::widgets
