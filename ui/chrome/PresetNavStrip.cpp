/*
 * Draws and lays out the preset strip: a caption row with the preset's position, then a band
 * holding the previous arrow, the preset name, the next arrow and the browse button. Clicking the
 * name opens a rename box through an InlineEditorSlot, and a right-click there opens a menu whose
 * items route to the save, load and reveal callbacks. Return or a focus loss commits the rename
 * and Escape cancels it, and a commit closes the box before calling `onRename`. The name is cut
 * with an ellipsis to fit its area, keeping the changed mark.
 */
#include "ui/chrome/PresetNavStrip.h"

#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr int arrowWidth = 44;
constexpr int gap = 8;
constexpr int browseWidth = 96;
constexpr int captionRowHeight = 22;
constexpr int bandHeight = 44;
constexpr int nameLeft = arrowWidth + gap;                         // 52
// At the initial width of 312 the name spans 52..164, the next arrow 164..208, a gap follows, and
// browse takes 216..312.
constexpr int nameWidthCut = nameLeft + arrowWidth + gap + browseWidth; // 200: what the name leaves of the width
constexpr int nextFromRight = arrowWidth + gap + browseWidth;      // 148
constexpr int initialWidth = 312;
constexpr int initialHeight = 44;

constexpr auto captionFontRole = FontRole::smallCaption;
constexpr auto nameFontRole = FontRole::strongLabel;
constexpr auto editorFontRole = FontRole::body;
constexpr auto browseFontRole = FontRole::caption;

constexpr float arrowCorner = 2.0f;
constexpr float arrowIdleFillAlpha = 0.1f;
constexpr float arrowIdleOutlineAlpha = 0.35f;
constexpr float chevronWidth = 18.0f;
constexpr float chevronHeight = 22.0f;
constexpr float chevronStrokeHighlighted = 1.5f;
constexpr float chevronStroke = 1.25f;
constexpr float browseCorner = 4.0f;
constexpr float selectionAlpha = 0.3f;

const char* const changedMark = " *";
const char* const ellipsis = "\xe2\x80\xa6";

// A half-pixel inset puts a 1-pixel stroke inside the bounds rather than straddling them; the jmax
// keeps the size from going negative on bounds under one pixel.
juce::Rectangle<float> insetOutline (juce::Rectangle<float> b)
{
    return { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 1.0f) };
}
} // namespace

//==============================================================================
PresetNavStrip::ArrowButton::ArrowButton (bool isNext, const juce::String& name) : juce::Button (name), next (isNext)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (next ? "Next preset" : "Previous preset");
}

void PresetNavStrip::ArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const bool focused = showsKeyboardFocus();

    // The full control box appears only on hover, press or visible keyboard focus; otherwise a
    // faint fill and outline mark the arrow.
    if (highlighted || down || focused)
    {
        drawControlBox (g, b, highlighted, down, false, focused, isEnabled());
    }
    else
    {
        g.setColour (Palette[bgSurface2].withAlpha (arrowIdleFillAlpha));
        g.fillRoundedRectangle (b, arrowCorner);
        g.setColour (Palette[borderHair].withAlpha (arrowIdleOutlineAlpha));
        g.drawRoundedRectangle (insetOutline (b), arrowCorner, 1.0f);
    }

    g.setColour (! isEnabled() ? Palette[textDisabled] : Palette[highlighted ? textPrimary : textSecondary]);

    // The chevron is an 18 by 22 box centred in the button: at 44 by 44 it runs from x 13 to 31
    // and y 11 to 33, tipping at y 22.
    const float left = b.getX() + (b.getWidth() - chevronWidth) / 2.0f;
    const float right = left + chevronWidth;
    const float top = b.getY() + (b.getHeight() - chevronHeight) / 2.0f;
    const float middle = top + chevronHeight / 2.0f;
    const float bottom = top + chevronHeight;

    juce::Path chevron;
    if (next)
    {
        chevron.startNewSubPath (left, top);
        chevron.lineTo (right, middle);
        chevron.lineTo (left, bottom);
    }
    else
    {
        chevron.startNewSubPath (right, top);
        chevron.lineTo (left, middle);
        chevron.lineTo (right, bottom);
    }

    g.strokePath (chevron, juce::PathStrokeType (highlighted ? chevronStrokeHighlighted : chevronStroke,
                                                 juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool PresetNavStrip::ArrowButton::keyPressed (const juce::KeyPress& key)
{
    // Returning false while no focus ring shows passes the key on instead of letting the base
    // Button act on it.
    if (! showsKeyboardFocus())
        return false;
    return juce::Button::keyPressed (key);
}

void PresetNavStrip::ArrowButton::focusGained (FocusChangeType cause)
{
    // Focus given back directly (a view closed, the window came to the front) keeps the
    // way it was first brought here.
    if (cause != focusChangedDirectly)
        keyboardFocus = cause == focusChangedByTabKey;
    juce::Button::focusGained (cause);
}

void PresetNavStrip::ArrowButton::focusLost (FocusChangeType cause)
{
    // Taken away by a click or Tab, the focus is the user's elsewhere now; taken directly
    // (by a view or an editor that opens), it may come back.
    if (cause != focusChangedDirectly)
        keyboardFocus = false;
    juce::Button::focusLost (cause);
}

PresetNavStrip::BrowseButton::BrowseButton() : juce::Button ("browse")
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Browse presets");
}

void PresetNavStrip::BrowseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (Palette[bgSurface2]);
    g.fillRoundedRectangle (b, browseCorner);
    if (highlighted)
    {
        g.setColour (Palette[hoverVeil]);
        g.fillRoundedRectangle (b, browseCorner);
    }
    if (down)
    {
        g.setColour (Palette[pressedVeil]);
        g.fillRoundedRectangle (b, browseCorner);
    }

    // Passing false asks about this button alone, so the thicker focus outline shows only when the
    // button itself holds the focus.
    const bool focused = hasKeyboardFocus (false);
    g.setColour (Palette[focused ? borderFocus : borderHair]);
    g.drawRoundedRectangle (insetOutline (b), browseCorner, focused ? 2.0f : 1.0f);

    g.setColour (Palette[textPrimary]);
    g.setFont (getFont (browseFontRole));
    g.drawText ("BROWSE", getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
PresetNavStrip::PresetNavStrip()
{
    // The casts give the initializer list one element type, so the three differently typed buttons
    // can share one loop.
    for (auto* button : { static_cast<juce::Button*> (&prevButton), static_cast<juce::Button*> (&nextButton),
                          static_cast<juce::Button*> (&browseButton) })
        addAndMakeVisible (*button);

    // Each click forwards to the matching public callback, and an unset callback makes the click
    // do nothing.
    prevButton.onClick = [this] { if (onPrev) onPrev(); };
    nextButton.onClick = [this] { if (onNext) onNext(); };
    browseButton.onClick = [this] { if (onBrowse) onBrowse(); };

    // A click on the name or beside the buttons leaves the keyboard focus where it was (JUCE
    // would give it to the first arrow), so that the rename box hands it back there.
    setMouseClickGrabsKeyboardFocus (false);
    setTooltip (juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));
    setSize (initialWidth, initialHeight);
}

PresetNavStrip::~PresetNavStrip() = default;

void PresetNavStrip::setPresetName (const juce::String& name, bool changed)
{
    presetName = name;
    presetChanged = changed;
    repaint();
}

void PresetNavStrip::setPresetIndex (int index, int count)
{
    presetIndex = index;
    presetCount = count;
    repaint();
}

juce::String PresetNavStrip::getDisplayText() const
{
    // The mark is added only to a non-empty name, so a changed preset without a name shows an
    // empty string.
    return presetChanged && presetName.isNotEmpty() ? presetName + changedMark : presetName;
}

juce::String PresetNavStrip::getFittedDisplayText() const
{
    const auto text = getDisplayText();
    const auto font = getFont (nameFontRole);
    const auto width = (float) getNameArea().getWidth();
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // Cut the name, never the mark: drop characters from the name's end until the
    // shortened name, the ellipsis and the mark fit.
    const auto tail = juce::String::fromUTF8 (ellipsis) + text.substring (presetName.length());
    // The pre-decrement tries name lengths from one below the full length down to 1; trimEnd drops
    // a space left before the ellipsis, so "Warm Pad" cut to 5 characters gives "Warm…". When no
    // prefix fits, only the tail is returned.
    for (int length = presetName.length(); --length > 0;)
    {
        const auto fitted = presetName.substring (0, length).trimEnd() + tail;
        if (font.getStringWidthFloat (fitted) <= width)
            return fitted;
    }
    return tail;
}

juce::String PresetNavStrip::getCaptionText() const
{
    // The %02d fields pad to two digits, so index 3 of 12 reads "PRESET 03 / 12"; larger numbers
    // print in full.
    return juce::String::formatted ("PRESET %02d / %02d", presetIndex, presetCount).toUpperCase();
}

juce::Rectangle<int> PresetNavStrip::getNameArea() const
{
    // The caption row takes up to 22 pixels and the band up to 44 below it; at a height of 30 the
    // band is 8, and at 10 the band is 0. The width goes to 0 when the strip is narrower than 200.
    const int top = juce::jmin (getHeight(), captionRowHeight);
    const int band = juce::jmin (getHeight() - top, bandHeight);
    return { nameLeft, top, juce::jmax (0, getWidth() - nameWidthCut), band };
}

void PresetNavStrip::beginRename()
{
    // open() closes any editor still open and notes the current focus holder before
    // grabKeyboardFocus below takes the focus.
    auto& editor = renameSlot.open();
    editor.setMultiLine (false);
    editor.setText (presetName, true);

    editor.setFont (getFont (editorFontRole));
    editor.setColour (juce::TextEditor::backgroundColourId, Palette[bgSurface]);
    editor.setColour (juce::TextEditor::textColourId, Palette[textPrimary]);
    editor.setColour (juce::TextEditor::outlineColourId, Palette[accentPrimary]);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette[accentPrimary]);
    editor.setColour (juce::TextEditor::highlightColourId, Palette[accentPrimary].withAlpha (selectionAlpha));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Palette[textPrimary]);
    editor.setColour (juce::CaretComponent::caretColourId, Palette[accentPrimary]);
    editor.setIndents (2, 0);

    editor.onReturnKey = [this] { commitRename(); };
    editor.onEscapeKey = [this] { cancelRename(); };
    editor.onFocusLost = [this] { commitRename(); };

    // resized() places the new editor over the name area, the only step that gives it bounds.
    resized();
    // Selecting everything makes the first keystroke replace the old name.
    editor.selectAll();
    editor.grabKeyboardFocus();
}

void PresetNavStrip::commitRename()
{
    auto* editor = renameSlot.get();
    if (editor == nullptr)
        return;

    // The text is read before close(), since closing takes the editor out of use.
    const auto text = editor->getText().trim();
    // Closed before the callback runs: whatever the callback does, this edit is over
    // and commits at most once.
    renameSlot.close();
    resized();
    repaint();

    // Blank or whitespace-only text still ends the edit but keeps the old name and skips
    // `onRename`.
    if (text.isNotEmpty())
    {
        presetName = text;
        if (onRename)
            onRename (text);
    }
}

void PresetNavStrip::cancelRename()
{
    if (! renameSlot.isOpen())
        return;
    // Nothing is read from the editor, so the name stays as it was.
    renameSlot.close();
    resized();
    repaint();
}

juce::PopupMenu PresetNavStrip::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveItem, "Save preset");
    menu.addItem (saveAsItem, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (loadItem, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"));
    menu.addSeparator();
    menu.addItem (revealItem, "Reveal user preset folder");
    return menu;
}

void PresetNavStrip::handleMenuResult (int result)
{
    // A dismissed menu reports 0, which like any other unknown id falls to the default case and
    // returns without a callback.
    const std::function<void()>* callback = nullptr;
    switch (result)
    {
        case saveItem: callback = &onSave; break;
        case saveAsItem: callback = &onSaveAs; break;
        case loadItem: callback = &onLoadFromFile; break;
        case revealItem: callback = &onRevealFolder; break;
        default: return;
    }

    // An unset std::function tests false, so an item whose callback was never set does nothing.
    if (*callback)
        (*callback)();
}

void PresetNavStrip::paint (juce::Graphics& g)
{
    const int top = juce::jmin (getHeight(), captionRowHeight);

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (captionFontRole));
    // The caption spans the same columns as the name area, but in the row above it.
    g.drawText (getCaptionText(), juce::Rectangle<int> (nameLeft, 0, juce::jmax (0, getWidth() - nameWidthCut), top),
                juce::Justification::centredLeft, true);

    // While renaming, the editor covers the name area, so the name is not drawn beneath it.
    if (! isRenaming())
    {
        g.setColour (Palette[textPrimary]);
        g.setFont (getFont (nameFontRole));
        g.drawText (getFittedDisplayText(), getNameArea(), juce::Justification::centredLeft, true);
    }
}

void PresetNavStrip::resized()
{
    const int w = getWidth();
    const int top = juce::jmin (getHeight(), captionRowHeight);
    const int band = juce::jmin (getHeight() - top, bandHeight);

    // The buttons are measured from the right edge, so widening the strip only widens the name
    // area between the arrows.
    prevButton.setBounds (0, top, arrowWidth, band);
    nextButton.setBounds (w - nextFromRight, top, arrowWidth, band);
    browseButton.setBounds (w - browseWidth, top, browseWidth, band);
    // An open editor is kept over the name area as the strip changes size.
    if (auto* editor = renameSlot.get())
        editor->setBounds (getNameArea());
}

void PresetNavStrip::mouseDown (const juce::MouseEvent& event)
{
    const int top = juce::jmin (getHeight(), captionRowHeight);
    const int band = juce::jmin (getHeight() - top, bandHeight);
    const auto p = event.getPosition();
    // The hit area runs from the name's left edge to where the next arrow starts, 164 at a width
    // of 312, and covers only the band's rows, so clicks on the caption or beside the buttons are
    // ignored.
    const bool inName = p.x >= nameLeft && p.x < getWidth() - nextFromRight && p.y >= top && p.y < top + band;
    if (! inName)
        return;

    if (event.mods.isPopupMenu())
    {
        // The menu answers later, so the SafePointer drops the result if the strip has been
        // deleted by then.
        createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [safe = juce::Component::SafePointer<PresetNavStrip> (this)] (int result)
                                    {
                                        if (auto* strip = safe.getComponent())
                                            strip->handleMenuResult (result);
                                    });
        return;
    }

    // A plain click on the name starts renaming; a rename already open is replaced by a new
    // editor.
    beginRename();
}
} // namespace orvanth::ui::widgets
