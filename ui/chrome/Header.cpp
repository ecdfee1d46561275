/*
 * Builds the top bar and the helpers behind its readouts. Free functions format the master level,
 * the tempo and the octave caption, and turn typed tempo text into a clamped value. The Header
 * places fixed-position children: preset navigation, octave step chips, glide and master chips, a
 * legato switch, a settings gear and an editable tempo readout. Two parameter listeners hand their
 * notifications to the message thread through post, where the octave caption is repainted and the
 * tempo readout refreshed. The readout shows the tempo the audio thread last used, falling back to
 * the sync BPM parameter, and writes a typed tempo back to that parameter.
 */
#include "ui/chrome/Header.h"

#include "core/parameters/ParameterFacts.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/resources/EmbeddedResources.h"
#include "core/state/TextNumbers.h"
#include "ui/style/ChoiceWriter.h"
#include "ui/style/Palette.h"
#include "ui/style/StyleKit.h"

#include <cmath>

namespace orvanth::ui
{
namespace
{
constexpr int buttonSize = 44;
constexpr auto wordmarkFontRole = FontRole::wordmark;
constexpr auto readoutFontRole = FontRole::readout;
constexpr auto chipFontRole = FontRole::caption;
constexpr auto captionFontRole = FontRole::smallCaption;

// Typed and shown tempos are kept within the LFO sync BPM parameter's range.
constexpr double minimumTempo = ParameterFacts::lfoSyncBpm.min;
constexpr double maximumTempo = ParameterFacts::lfoSyncBpm.max;
// Used only when neither the audio thread's tempo nor the sync BPM parameter is available.
constexpr double fallbackTempo = 120.0;
constexpr double oneDecimalBelow = 100.0;
// Master levels at or below this floor show the floor text instead of a number.
constexpr double masterFloorDb = -59.5;
// The octave choice index that reads as OCT 0; other indices are shown relative to it.
constexpr int octaveCentreIndex = 2;

constexpr float readoutCorner = 2.0f;
constexpr int readoutTextInset = 8;
constexpr int editorInsetX = 8;
constexpr int editorInsetY = 4;
constexpr float editorHighlightAlpha = 0.35f;

constexpr float gearRingRadius = 5.0f;
constexpr float gearRingThickness = 1.4f;
constexpr float gearHubRadius = 1.5f;
constexpr float gearSpokeInner = 8.0f;
constexpr float gearSpokeOuter = 10.4f;
constexpr float gearSpokeThickness = 1.3f;
constexpr int gearSpokes = 8;

constexpr float logoCorner = 12.0f;
// Fixed pixel layout: each child and drawing is placed at these positions whatever the header's
// size.
const juce::Rectangle<int> logoBounds { 8, 26, 44, 44 };
const juce::Rectangle<int> wordmarkBounds { 60, 8, 136, 80 };

const juce::Rectangle<int> navStripBounds { 216, 0, 312, 96 };
const juce::Rectangle<int> octaveDownBounds { 540, 22, 44, 44 };
const juce::Rectangle<int> octaveUpBounds { 592, 22, 44, 44 };
const juce::Rectangle<int> glideBounds { 648, 22, 96, 44 };
const juce::Rectangle<int> legatoBounds { 756, 22, 96, 44 };
const juce::Rectangle<int> tempoBounds { 972, 22, 96, 44 };
const juce::Rectangle<int> settingsBounds { 1106, 22, 44, 44 };
const juce::Rectangle<int> masterBounds { 1188, 22, 96, 44 };

const juce::Rectangle<int> octaveCaptionArea { 540, 0, 96, 96 };
constexpr int captionWidth = 96;
constexpr int captionHeight = 22;
// Left edges of the 96 x 22 caption boxes drawn above the controls; the octave caption uses a 96 x
// 96 area over both step chips instead.
constexpr int glideCaptionX = 648, legatoCaptionX = 756, tempoCaptionX = 972, menuCaptionX = 1080,
              masterCaptionX = 1188;

const char* const octaveId = ParameterFacts::octave.id;
const char* const syncBpmId = ParameterFacts::lfoSyncBpm.id;
const char* const lfoSyncId = ParameterFacts::lfo1Sync.id;

/** The embedded icon, decoded once per process; invalid when it cannot be read. */
const juce::Image& logoImage()
{
    // The lambda runs once, on first use; a missing resource gives an invalid image, which paint
    // skips.
    static const juce::Image image = []
    {
        const auto icon = resources::getNamed ("icon_1024_png");
        if (icon.isEmpty())
            return juce::Image();
        return juce::ImageFileFormat::loadFrom (icon.data, (size_t) icon.size);
    }();
    return image;
}

juce::Colour chipTextColour (const juce::Button& button, bool highlighted)
{
    // Disabled chips use the disabled text colour, hovered ones the primary colour and the rest
    // the secondary colour.
    if (! button.isEnabled())
        return Palette[textDisabled];
    return Palette[highlighted ? textPrimary : textSecondary];
}

void drawChipBox (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    drawControlBox (g, button.getLocalBounds().toFloat(), highlighted, down, false, button.hasKeyboardFocus (false),
                    button.isEnabled());
}

/** Runs work on the message thread later, when the header still exists then. */
void post (Header& target, std::function<void (Header&)> work)
{
    // The SafePointer becomes null if the header is deleted before the call runs, and the work is
    // then skipped.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Header> (&target), work = std::move (work)]
                                     {
                                         if (auto* header = safe.getComponent())
                                             work (*header);
                                     });
}
} // namespace

juce::String formatMasterLevel (double decibels)
{
    // At exactly -59.5 dB the floor text is shown, while -59.4 dB still prints a number.
    if (decibels <= masterFloorDb)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return formatSigned (decibels, 1, false, false, false) + " dB";
}

juce::String formatTempo (double bpm)
{
    // Below 100 BPM one decimal is shown (87.26 gives 87.3); from 100 up the plain number form is
    // used.
    if (bpm < oneDecimalBelow)
        return juce::String (bpm, 1);
    return juce::String (bpm);
}

std::optional<double> tempoFromEntry (const juce::String& text)
{
    // Blank or whitespace-only text leaves the tempo unchanged.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Text without a number ("." or "..") reads as 0, the lowest tempo after the limit.
    const double typed = text::parseNumber (trimmed);
    if (! std::isfinite (typed))
    {
        // Only the first 32 characters of the typed text go into the log line.
        juce::Logger::writeToLog ("header: the typed tempo \"" + trimmed.substring (0, 32)
                                  + "\" is no finite number; the tempo stays as it was");
        return std::nullopt;
    }
    // A finite number is clamped into the parameter range, so a tempo typed past either limit
    // becomes that limit.
    return juce::jlimit (minimumTempo, maximumTempo, typed);
}

juce::String octaveCaption (int index)
{
    // Example: index 0 gives OCT -2 and index 3 gives OCT +1.
    if (index == octaveCentreIndex)
        return "OCT 0";
    if (index < octaveCentreIndex)
        return "OCT -" + juce::String (octaveCentreIndex - index);
    return "OCT +" + juce::String (index - octaveCentreIndex);
}

//==============================================================================
Header::StepChip::StepChip (const juce::String& buttonText) : juce::Button (buttonText)
{
    setButtonText (buttonText);
    setSize (buttonSize, buttonSize);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The accessible title follows the text: +1 names the up chip, and any other text the down
    // chip.
    setTitle (buttonText == "+1" ? "Octave up" : "Octave down");
}

void Header::StepChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    drawChipBox (g, *this, highlighted, down);
    g.setColour (chipTextColour (*this, highlighted));
    g.setFont (getFont (chipFontRole));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

Header::SettingsButton::SettingsButton() : juce::Button ("settings")
{
    setSize (buttonSize, buttonSize);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Settings");
    setTooltip ("Settings");
}

void Header::SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    drawChipBox (g, *this, highlighted, down);
    g.setColour (chipTextColour (*this, highlighted));

    const auto centre = getLocalBounds().toFloat().getCentre();
    const float cx = centre.x, cy = centre.y;
    g.drawEllipse (cx - gearRingRadius, cy - gearRingRadius, gearRingRadius * 2.0f, gearRingRadius * 2.0f,
                   gearRingThickness);
    g.fillEllipse (cx - gearHubRadius, cy - gearHubRadius, gearHubRadius * 2.0f, gearHubRadius * 2.0f);

    for (int k = 0; k < gearSpokes; ++k)
    {
        // Eight spokes 45 degrees apart, each running from radius 8 to 10.4, so they stand clear
        // of the ring at radius 5.
        const float a = (float) k * juce::MathConstants<float>::twoPi / (float) gearSpokes;
        g.drawLine (cx + gearSpokeInner * std::cos (a), cy + gearSpokeInner * std::sin (a),
                    cx + gearSpokeOuter * std::cos (a), cy + gearSpokeOuter * std::sin (a), gearSpokeThickness);
    }
}

//==============================================================================
Header::TransportBpmDisplay::TransportBpmDisplay (juce::AudioProcessorValueTreeState& t) : tree (t)
{
    // The readout takes every click itself, so clicks never move the editor's caret. Tab
    // reaches it (Return then opens the editor) but a click does not take the focus, so a
    // click inside the open editor leaves the focus, and the edit, with the editor.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

Header::TransportBpmDisplay::~TransportBpmDisplay() = default;

void Header::TransportBpmDisplay::setBpm (double newBpm)
{
    // Repaints only when the value really changes; refreshSyncBpm repaints the readout separately.
    if (juce::approximatelyEqual (newBpm, bpm))
        return;
    bpm = newBpm;
    repaint();
}

void Header::TransportBpmDisplay::beginEdit()
{
    // A second double-click or Return while the editor is open does nothing.
    if (editorSlot.isOpen())
        return;

    auto& editor = editorSlot.open();
    editor.setInterceptsMouseClicks (false, false); // the readout takes the clicks
    editor.setFont (getFont (readoutFontRole));
    // Background, outlines and caret are made transparent so the open editor looks like the
    // readout's own text.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        editor.setColour (id, juce::Colours::transparentBlack);
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, Palette[textPrimary]);
    editor.setColour (juce::TextEditor::highlightedTextColourId, Palette[textPrimary]);
    editor.setColour (juce::TextEditor::highlightColourId, Palette[accentPrimary].withAlpha (editorHighlightAlpha));
    // Only digits and dots can be typed, with no length limit; text such as a lone dot still goes
    // to tempoFromEntry.
    editor.setInputRestrictions (0, "0123456789.");
    // The current tempo with one decimal, fully selected, so typing replaces it.
    editor.setText (juce::String (bpm, 1), juce::dontSendNotification);
    editor.selectAll();

    // Return and loss of focus both commit, and Escape closes without writing; endEdit returns at
    // once when no editor is open.
    editor.onReturnKey = [this] { endEdit (true); };
    editor.onFocusLost = [this] { endEdit (true); };
    editor.onEscapeKey = [this] { cancelEdit(); };

    // The editor gets its bounds before it takes the focus.
    resized();
    editor.grabKeyboardFocus();
}

void Header::TransportBpmDisplay::endEdit (bool commit)
{
    auto* editor = editorSlot.get();
    if (editor == nullptr)
        return;

    if (commit)
    {
        // Text that yields no tempo writes nothing, but the editor still closes below.
        if (const auto entered = tempoFromEntry (editor->getText()))
        {
            if (auto* parameter = tree.getParameter (syncBpmId))
            {
                // The gesture brackets the host notification, and the tempo is mapped into the
                // parameter's 0 to 1 range.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) *entered));
                parameter->endChangeGesture();
            }
            // The readout takes the new value at once, before the listener's posted refresh
            // arrives.
            bpm = *entered;
        }
    }

    editorSlot.close();
    repaint();
}

void Header::TransportBpmDisplay::cancelEdit()
{
    if (! editorSlot.isOpen())
        return;
    editorSlot.close();
    repaint();
}

void Header::TransportBpmDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette[controlFill]);
    g.fillRoundedRectangle (bounds, readoutCorner);

    // The rectangle is inset by half a pixel so the one-pixel outline falls on whole pixels.
    const juce::Rectangle<float> outline (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                          juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    const bool focused = hasKeyboardFocus (false);
    g.setColour (Palette[focused ? borderFocus : controlBorder]);
    g.drawRoundedRectangle (outline, readoutCorner, focused ? 2.0f : 1.0f);

    // While the editor is open it shows the text itself, so the readout draws only its box.
    if (isEditing())
        return;

    g.setColour (Palette[textSecondary]);
    g.setFont (getFont (readoutFontRole));
    g.drawText (getText(), juce::Rectangle<int> (readoutTextInset, 0, juce::jmax (0, getWidth() - 2 * readoutTextInset), getHeight()),
                juce::Justification::centredLeft, true);
}

void Header::TransportBpmDisplay::resized()
{
    // The editor sits 8 px in from the sides and 4 px from top and bottom, so a 96 x 44 readout
    // gives an 80 x 36 editor.
    if (auto* editor = editorSlot.get())
        editor->setBounds (editorInsetX, editorInsetY, juce::jmax (0, getWidth() - 2 * editorInsetX),
                           juce::jmax (0, getHeight() - 2 * editorInsetY));
}

void Header::TransportBpmDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    beginEdit();
}

bool Header::TransportBpmDisplay::keyPressed (const juce::KeyPress& key)
{
    // The readout can be edited from the keyboard too once it has the focus.
    if (key == juce::KeyPress::returnKey && ! isEditing())
    {
        beginEdit();
        return true;
    }
    // Other keys return false so they pass on to other key handlers.
    return false;
}

//==============================================================================
Header::OctaveListener::OctaveListener (Header& owner, juce::AudioProcessorValueTreeState& t) : header (owner), tree (t)
{
    // Registered for the life of this object; the destructor removes the same listener.
    tree.addParameterListener (octaveId, this);
}

Header::OctaveListener::~OctaveListener()
{
    tree.removeParameterListener (octaveId, this);
}

void Header::OctaveListener::parameterChanged (const juce::String&, float)
{
    // Notifications can arrive off the message thread, so only a repaint is posted; paint then
    // reads the octave index afresh.
    post (header, [] (Header& h) { h.repaint(); });
}

Header::SyncListener::SyncListener (Header& owner, juce::AudioProcessorValueTreeState& t) : header (owner), tree (t)
{
    // The LFO sync switch changes the caption and the sync BPM changes the readout, so both need a
    // refresh.
    tree.addParameterListener (lfoSyncId, this);
    tree.addParameterListener (syncBpmId, this);
}

Header::SyncListener::~SyncListener()
{
    tree.removeParameterListener (lfoSyncId, this);
    tree.removeParameterListener (syncBpmId, this);
}

void Header::SyncListener::parameterChanged (const juce::String&, float)
{
    // Refreshes the tempo readout and repaints the caption, whose text depends on the sync switch.
    post (header, [] (Header& h)
          {
              h.refreshSyncBpm();
              h.repaint();
          });
}

//==============================================================================
Header::Header (OrvanthAudioProcessor& p) : processor (p), tree (p.parameterTree)
{
    // A click on the bar's background leaves the keyboard focus where it was, rather than
    // giving it to the first focusable child, the previous-preset arrow.
    setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (navStrip);
    // The callbacks are checked at each click, so they can be set after construction.
    navStrip.onPrev = [this] { if (onPrev) onPrev(); };
    navStrip.onNext = [this] { if (onNext) onNext(); };
    navStrip.onBrowse = [this] { if (onBrowse) onBrowse(); };

    // The chips step the octave choice by one; stepOctave ignores a step past either end.
    octaveDown.onClick = [this] { stepOctave (-1); };
    octaveUp.onClick = [this] { stepOctave (1); };
    addAndMakeVisible (octaveDown);
    addAndMakeVisible (octaveUp);

    glideChip.attach (tree, ParameterFacts::glideTime.id);
    glideChip.setAccessibleTitle ("Glide amount");
    glideChip.setValueToText ([] (double seconds) { return formatGlideTime (seconds); });
    addAndMakeVisible (glideChip);

    legatoSwitch.setTooltip ("Legato envelope retriggering");
    addAndMakeVisible (legatoSwitch);
    // The attachment keeps the legato switch and its parameter in step; it is released in the
    // destructor before the switch.
    legatoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, ParameterFacts::legato.id, legatoSwitch);

    addAndMakeVisible (tempoDisplay);

    masterChip.attach (tree, ParameterFacts::outputGain.id);
    masterChip.setAccessibleTitle ("Master volume");
    masterChip.setValueToText ([] (double decibels) { return formatMasterLevel (decibels); });
    addAndMakeVisible (masterChip);

    settingsButton.onClick = [this] { if (onSettings) onSettings(); };
    addAndMakeVisible (settingsButton);

    octaveListener = std::make_unique<OctaveListener> (*this, tree);
    syncListener = std::make_unique<SyncListener> (*this, tree);

    repaint();
    // Shows the tempo at once instead of waiting for the first parameter change.
    refreshSyncBpm();
}

Header::~Header()
{
    // The listeners go first, so no notification reaches a half-destroyed header.
    syncListener.reset();
    octaveListener.reset();
    // The attachment goes before the legato switch member it is bound to.
    legatoAttachment.reset();
}

void Header::refresh()
{
    refreshSyncBpm();
}

void Header::setPresetIndex (int index, int count)
{
    navStrip.setPresetIndex (index, count);
}

void Header::setPresetName (const juce::String& name, bool dirty)
{
    navStrip.setPresetName (name, dirty);
}

int Header::octaveIndex() const
{
    // A missing or non-choice octave parameter reads as the centre index, so the caption shows OCT
    // 0.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (octaveId)))
        return choice->getIndex();
    return octaveCentreIndex;
}

void Header::stepOctave (int delta)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (octaveId));
    if (choice == nullptr)
        return;

    const int current = choice->getIndex();
    // Clamped to the choice's range, so a step past either end gives the current index and writes
    // nothing: with five choices at index 4, +1 gives 4 and returns.
    const int target = juce::jlimit (0, choice->choices.size() - 1, current + delta);
    if (target == current)
        return;

    widgets::writeChoiceIndex (*choice, target);
}

void Header::refreshSyncBpm()
{
    // Repainted every time, since setBpm below repaints only when the value changes.
    tempoDisplay.repaint();

    // The tempo the audio thread rendered its last block with (a relaxed atomic).
    double tempo = (double) processor.editorSnapshot().tempo;
    // The negated test also catches zero, negative values and NaN, which all fall back to the
    // parameter.
    if (! (tempo > 0.0))
    {
        const auto* raw = tree.getRawParameterValue (syncBpmId);
        // With no parameter either, 120 BPM is used.
        tempo = raw != nullptr ? (double) raw->load (std::memory_order_relaxed) : fallbackTempo;
    }

    // Clamped into the sync BPM range before it is shown.
    tempoDisplay.setBpm (juce::jlimit (minimumTempo, maximumTempo, tempo));
}

bool Header::isLfoSyncOn (juce::AudioProcessorValueTreeState& state)
{
    // Index 0 counts as off; a missing or non-choice parameter also counts as off.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (lfoSyncId)))
        return choice->getIndex() != 0;
    return false;
}

juce::String Header::tempoCaption() const
{
    return isLfoSyncOn (tree) ? "SYNC BPM" : "BPM";
}

void Header::paint (juce::Graphics& g)
{
    g.setColour (Palette[borderHair]);
    // A one-pixel hairline along the bottom edge.
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    if (const auto& logo = logoImage(); logo.isValid())
    {
        // The saved state restores the clip after the rounded-corner logo, so the text drawn later
        // is not clipped.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (logoBounds.toFloat(), logoCorner);
        g.reduceClipRegion (clip);
        g.drawImage (logo, logoBounds.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (Palette[textPrimary]);
    g.setFont (getFont (wordmarkFontRole));
    g.drawText ("ORVANTH", wordmarkBounds, juce::Justification::centredLeft, true);

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (captionFontRole));
    // The octave caption is read from the parameter at paint time, which is why the octave
    // listener only repaints.
    drawHeaderCaption (g, octaveCaptionArea, octaveCaption (octaveIndex()));

    auto caption = [&g] (int x, const juce::String& text)
    { drawHeaderCaption (g, { x, 0, captionWidth, captionHeight }, text); };
    caption (glideCaptionX, "GLIDE");
    caption (legatoCaptionX, "LEGATO");
    caption (tempoCaptionX, tempoCaption());
    caption (menuCaptionX, "MENU");
    caption (masterCaptionX, "MASTER");
}

void Header::resized()
{
    // Every child gets the same fixed rectangle whatever the header's size.
    navStrip.setBounds (navStripBounds);
    octaveDown.setBounds (octaveDownBounds);
    octaveUp.setBounds (octaveUpBounds);
    glideChip.setBounds (glideBounds);
    legatoSwitch.setBounds (legatoBounds);
    tempoDisplay.setBounds (tempoBounds);
    settingsButton.setBounds (settingsBounds);
    masterChip.setBounds (masterBounds);
}
} // namespace orvanth::ui
