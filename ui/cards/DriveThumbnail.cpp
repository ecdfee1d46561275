/*
 * Draws the drive stage's transfer curve for the current drive and mode, and lets the user set the
 * drive by dragging vertically or by typing after a double-click. A ParamListener on both
 * parameters posts repaints to the message thread through a SafePointer. Each press opens one
 * change gesture, and the drag writes normalised values relative to where the press began. The
 * text editor commits on Return or focus loss and closes on Escape; a closed editor is parked in
 * closedEditor instead of being destroyed, so the editor whose callback closes it stays alive
 * until the next editor opens or the thumbnail goes.
 */
#include "ui/cards/DriveThumbnail.h"

#include "core/dsp/DriveUnit.h"
#include "core/parameters/ParameterFacts.h"
#include "ui/style/Palette.h"
#include "ui/style/PanelBox.h"
#include "ui/style/StyleKit.h"
#include "widgets/Knob.h"

#include <cmath>

namespace orvanth::ui::widgets
{
namespace
{
const juce::String driveId (ParameterFacts::drive.id);
const juce::String driveModeId (ParameterFacts::driveMode.id);

constexpr int initialWidth = 160;
constexpr int initialHeight = 36;
constexpr int innerInset = 4;
constexpr float curveHeightShare = 0.45f;
constexpr float curveThickness = 1.5f;
constexpr float centreLineHeight = 0.5f;
constexpr float centreLineAlpha = 0.4f;

constexpr auto editorFontRole = FontRole::readout;
constexpr int editorInsetX = 4;
constexpr int editorInsetY = 6;
constexpr float highlightAlpha = 0.3f;
} // namespace

DriveThumbnail::ParamListener::ParamListener (DriveThumbnail& o) : owner (&o) {}

// Tree listeners may run on any thread, so the repaint is posted; it is skipped when the thumbnail
// is already gone.
void DriveThumbnail::ParamListener::parameterChanged (const juce::String&, float)
{
    juce::MessageManager::callAsync ([safe = owner]
    {
        if (auto* thumbnail = safe.getComponent())
            thumbnail->repaint();
    });
}

DriveThumbnail::DriveThumbnail (juce::AudioProcessorValueTreeState& t)
    : tree (t), drive (t.getParameter (driveId)), driveMode (t.getParameter (driveModeId))
{
    listener = std::make_unique<ParamListener> (*this);
    tree.addParameterListener (driveId, listener.get());
    tree.addParameterListener (driveModeId, listener.get());
    setSize (initialWidth, initialHeight);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

DriveThumbnail::~DriveThumbnail()
{
    tree.removeParameterListener (driveId, listener.get());
    tree.removeParameterListener (driveModeId, listener.get());
    // Closes any open editor without handing focus back, since the component is going away.
    retireValueEditor (false);

    // A drag still under way ends its gesture, so none is left open.
    if (dragging && drive != nullptr)
        drive->endChangeGesture();
}

float DriveThumbnail::displayCurve (int mode, float driveDb, float u) noexcept
{
    const float gain = dsp::DriveUnit::gainForDecibels (driveDb);
    const float c = dsp::DriveUnit::transferCurve (mode, gain, u);

    // Above the threshold, the soft curve is divided by its own value at u = 1, so the display
    // reaches full height at the right edge.
    if (mode == dsp::DriveUnit::soft && gain > dsp::DriveUnit::unityGainThreshold)
        return c / dsp::DriveUnit::transferCurve (dsp::DriveUnit::soft, gain, 1.0f);

    return c;
}

int DriveThumbnail::displayMode (float realModeValue) noexcept
{
    // 1.5 becomes 2 and 2.5 becomes 3; a non-finite value falls back to mode 0, and the result is
    // clamped to the last mode.
    const auto rounded = std::round (realModeValue); // halves away from zero
    return (int) juce::jlimit (0.0f, (float) (dsp::DriveUnit::numModes - 1), std::isfinite (rounded) ? rounded : 0.0f);
}

double DriveThumbnail::driveForText (const juce::String& text, const juce::NormalisableRange<float>& range)
{
    // Parsed with the range's own start and end.
    return kivrel::widgets::Knob::valueFromPastedText (text, range.start, range.end);
}

void DriveThumbnail::mouseDown (const juce::MouseEvent& e)
{
    if (drive == nullptr)
        return;

    if (dragging) // a press while a drag is under way (a second button) keeps the one gesture
        return;

    dragging = true;
    dragStartY = e.getPosition().y;
    // The start value is normalised, like every value written during the drag.
    dragStartValue = drive->getValue();
    drive->beginChangeGesture();
}

void DriveThumbnail::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || drive == nullptr)
        return;

    // Moving up raises the value: an upward move of dragPixelsForRange pixels covers the whole 0–1
    // range, and the result is clamped at both ends.
    const double value = juce::jlimit (0.0, 1.0, dragStartValue + (dragStartY - e.getPosition().y) / dragPixelsForRange);
    drive->setValueNotifyingHost ((float) value);
}

void DriveThumbnail::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;
    if (drive != nullptr)
        drive->endChangeGesture();
}

void DriveThumbnail::mouseDoubleClick (const juce::MouseEvent&)
{
    showValueEditor();
}

void DriveThumbnail::showValueEditor()
{
    if (drive == nullptr)
        return;

    // An open editor is closed without committing, and the one parked earlier is destroyed here.
    closeValueEditor();
    closedEditor.reset();

    auto editor = std::make_unique<juce::TextEditor> ("Drive value");
    editor->setFont (getFont (editorFontRole));
    editor->setColour (juce::TextEditor::backgroundColourId, Palette[controlFill]);
    editor->setColour (juce::TextEditor::textColourId, Palette[controlText]);
    editor->setColour (juce::TextEditor::outlineColourId, Palette[controlBorderHover]);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, Palette[borderFocus]);
    editor->setColour (juce::TextEditor::highlightColourId, Palette[accentPrimary].withAlpha (highlightAlpha));
    editor->setColour (juce::TextEditor::highlightedTextColourId, Palette[controlText]);
    editor->setColour (juce::CaretComponent::caretColourId, Palette[borderFocus]);
    editor->setBorder (juce::BorderSize<int> (1, editorInsetX, 1, editorInsetX));
    // Return and Escape stay with the editor and reach its callbacks.
    editor->setEscapeAndReturnKeysConsumed (true);

    // The real value shown with one decimal, e.g. "6.0", and selected so typing replaces it.
    const float realDrive = drive->convertFrom0to1 (drive->getValue());
    editor->setText (juce::String (realDrive, 1), false);
    editor->selectAll();

    const auto b = getLocalBounds();
    editor->setBounds (b.getX() + editorInsetX, b.getY() + editorInsetY, juce::jmax (0, b.getWidth() - 2 * editorInsetX),
                       juce::jmax (0, b.getHeight() - 2 * editorInsetY));

    juce::Component::SafePointer<DriveThumbnail> safeThis (this);
    editor->onReturnKey = [safeThis]
    {
        if (auto* t = safeThis.getComponent())
            t->commitValueEditor();
    };
    // Losing focus commits, just as Return does.
    editor->onFocusLost = editor->onReturnKey;
    editor->onEscapeKey = [safeThis]
    {
        if (auto* t = safeThis.getComponent())
            t->closeValueEditor();
    };

    // Remembers which component had focus, so closing can hand it back.
    editorFocus.remember();
    valueEditor = std::move (editor);
    addAndMakeVisible (*valueEditor);
    valueEditor->grabKeyboardFocus();
}

void DriveThumbnail::commitValueEditor()
{
    if (valueEditor == nullptr)
        return;

    // Read first, because closing moves the editor out of valueEditor.
    const auto text = valueEditor->getText();
    // Closed before writing: the focus it loses on the way out must not commit a second time.
    closeValueEditor();

    if (drive == nullptr)
        return;

    const auto& range = drive->getNormalisableRange();
    const auto value = (float) driveForText (text, range);
    // The typed value is written inside its own one-write gesture, converted to the normalised
    // range and clamped to 0–1.
    drive->beginChangeGesture();
    drive->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (value)));
    drive->endChangeGesture();
    repaint();
}

void DriveThumbnail::closeValueEditor()
{
    retireValueEditor (true);
}

void DriveThumbnail::retireValueEditor (bool giveFocusBack)
{
    if (valueEditor == nullptr)
        return;

    closedEditor = std::move (valueEditor);
    // Closed first: the focus loss on the way out finds no editor to commit.
    if (giveFocusBack)
        editorFocus.giveBack (*closedEditor);
    // Removed and hidden but kept alive in closedEditor.
    removeChildComponent (closedEditor.get());
    closedEditor->setVisible (false);
    repaint();
}

void DriveThumbnail::paint (juce::Graphics& g)
{
    drawPanelBox (g, getLocalBounds());

    const auto bounds = getLocalBounds().toFloat();

    const float left = bounds.getX() + innerInset, top = bounds.getY() + innerInset;
    // At the initial 160 × 36 the plot area is 152 × 28.
    const float iw = bounds.getWidth() - 2 * innerInset, ih = bounds.getHeight() - 2 * innerInset;
    if (iw <= 0.0f || ih <= 0.0f)
        return;

    // Without a drive parameter the curve is drawn for 0 dB; without a mode parameter, for mode 0.
    const float driveDb = drive != nullptr ? drive->convertFrom0to1 (drive->getValue()) : 0.0f;
    const int mode = driveMode != nullptr ? displayMode (driveMode->convertFrom0to1 (driveMode->getValue())) : 0;

    juce::Path curve;
    for (int i = 0; i < numPoints; ++i)
    {
        // t runs from 0 to 1 across the width while u = 2t − 1 runs from −1 to 1; the clamped
        // curve value reaches 45 % of the inner height from the centre, 12.6 px when ih = 28.
        const float t = (float) i / (float) (numPoints - 1);
        const float c = juce::jlimit (-1.0f, 1.0f, displayCurve (mode, driveDb, 2.0f * t - 1.0f));
        const juce::Point<float> p { left + iw * t, top + ih / 2.0f - curveHeightShare * ih * c };
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    g.setColour (Palette[accentEmber]);
    g.strokePath (curve, juce::PathStrokeType (curveThickness));

    g.setColour (Palette[textTertiary].withAlpha (centreLineAlpha));
    // A half-pixel line at mid height, drawn over the curve.
    g.fillRect (juce::Rectangle<float> (left, top + ih / 2.0f, iw, centreLineHeight));
}
} // namespace orvanth::ui::widgets
