/*
 * Builds the OSC LINK card: a DETUNE knob whose slider attachment moves between the cents and the
 * hertz detune parameter as detuneMode says, PHASE, Z-DRIFT and STEREO knobs with fixed
 * attachments, a CT/HZ segmented control and a phase-mode dropdown. A tree listener on detuneMode
 * sets conversionRequested when the GestureWatch on the same parameter reports an open gesture,
 * then posts syncDetuneBinding to the message thread. That call rebinds the knob and, when asked,
 * first writes the converted offset into the newly selected parameter. The destructor ends drags
 * and removes listeners before resetting attachments.
 */
#include "ui/cards/DetuneBar.h"

#include "core/parameters/ParameterFacts.h"
#include "ui/cards/CardValues.h"
#include "ui/cards/DetuneUnits.h"
#include "ui/style/StyleKit.h"
#include "widgets/SliderDrag.h"

namespace orvanth::ui::widgets
{
namespace
{
// Held as juce::String so they compare directly with the identifier parameterChanged receives and
// with boundDetuneId.
const juce::String detuneModeId (ParameterFacts::detuneMode.id);
const juce::String centsId (ParameterFacts::osc2Detune.id);
const juce::String hertzId (ParameterFacts::osc2DetuneHz.id);

constexpr int cellSize = 96;
constexpr int columnStep = 108;
constexpr int rowStep = 108;
constexpr int fieldInset = 8;
constexpr int unitCellGap = 4;
// Relative to the card's origin; resized translates it.
const juce::Rectangle<int> titleBounds { 20, 8, 164, 22 };

// Null for an unknown identifier or for a parameter of another type.
juce::AudioParameterChoice* choiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
}

std::unique_ptr<kivrel::widgets::Knob> makeKnob (const juce::String& label, bool bipolar, const juce::String& tooltip)
{
    auto knob = std::make_unique<kivrel::widgets::Knob> (0, bipolar, false);
    knob->setLabel (label);
    knob->setTooltip (tooltip);
    return knob;
}
} // namespace

// With a null parameter nothing listens, isGestureOpen stays false, and no mode change ever
// converts.
DetuneBar::GestureWatch::GestureWatch (juce::AudioProcessorParameter* p) : parameter (p)
{
    if (parameter != nullptr)
        parameter->addListener (this);
}

DetuneBar::GestureWatch::~GestureWatch()
{
    if (parameter != nullptr)
        parameter->removeListener (this);
}

juce::String DetuneBar::centsText (double cents)
{
    // Rounded first: 12.6 gives "+13 ct", and 0 gives "0 ct".
    return formatSignedInt (juce::roundToInt (cents), true, false) + " ct";
}

juce::String DetuneBar::hertzText (double hertz)
{
    return formatSigned (hertz, 1, true, false, false) + " Hz";
}

juce::String DetuneBar::phaseText (double degrees)
{
    return formatSignedInt (juce::roundToInt (degrees), true, false) + juce::String::fromUTF8 ("\xc2\xb0");
}

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& t) : tree (t)
{
    title = std::make_unique<kivrel::widgets::SectionTitle> ("OSC LINK");
    addAndMakeVisible (*title);

    detuneKnob = makeKnob ("DETUNE", true, "Oscillator 2 pitch offset relative to oscillator 1.");
    // The knob gets no attachment here; syncDetuneBinding attaches it at the end of the
    // constructor.
    detuneKnob->setExtraMenuItems ([&tree = tree] (juce::PopupMenu& menu)
                                   { hidden::addChoiceSubmenu (menu, tree, detuneModeId, "Detune mode"); });
    addAndMakeVisible (*detuneKnob);

    phaseKnob = makeKnob ("PHASE", true, "Oscillator 2 phase offset relative to oscillator 1.");
    phaseKnob->setValueToText ([] (double v) { return phaseText (v); });
    phaseKnob->setExtraMenuItems ([&tree = tree] (juce::PopupMenu& menu)
                                  { hidden::addChoiceSubmenu (menu, tree, ParameterFacts::phaseMode.id, "Phase mode"); });
    addAndMakeVisible (*phaseKnob);
    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterFacts::osc2PhaseOffset.id,
                                                                                              *phaseKnob);

    driftKnob = makeKnob ("Z-DRIFT", false, "Shared experimental oscillator drift for unstable beating.");
    driftKnob->setValueToText ([] (double v) { return formatPercent (v, false); });
    addAndMakeVisible (*driftKnob);
    driftAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterFacts::oscDrift.id, *driftKnob);

    stereoKnob = makeKnob ("STEREO", false, "Detune width from mono-safe to full opposing stereo.");
    stereoKnob->setValueToText ([] (double v) { return formatPercent (v, false); });
    addAndMakeVisible (*stereoKnob);
    stereoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, ParameterFacts::stereoWidth.id,
                                                                                               *stereoKnob);

    // The unit control exists only for a choice parameter; resized and getUnitControl allow for
    // its absence.
    if (auto* mode = choiceParameter (tree, detuneModeId))
    {
        unitControl = std::make_unique<kivrel::widgets::SegmentedControl> (*mode, juce::StringArray { "CT", "HZ" });
        unitControl->setGap (unitCellGap);
        unitControl->getCell (0).setTooltip ("Cents detune unit.");
        unitControl->getCell (1).setTooltip ("Hertz detune unit (relative to A4).");
        unitField = std::make_unique<kivrel::widgets::SegmentField> ("DETUNE", unitControl.get());
        addAndMakeVisible (*unitField);
    }

    phaseModeDropdown = std::make_unique<kivrel::widgets::ChoiceDropdown> (tree, ParameterFacts::phaseMode.id, "Phase mode");
    phaseModeDropdown->setCompact (true);
    phaseModeDropdown->setJustification (juce::Justification::centred);
    phaseField = std::make_unique<kivrel::widgets::FieldBox> ("PHASE");
    phaseField->setChild (phaseModeDropdown.get());
    addAndMakeVisible (*phaseField);

    // Watches gestures on the same parameter the tree listener reports, so parameterChanged can
    // tell a user's switch from any other change.
    gestureWatch = std::make_unique<GestureWatch> (tree.getParameter (detuneModeId));
    tree.addParameterListener (detuneModeId, this);

    // No conversion on the first binding, and boundDetuneId is still empty, so nothing would be
    // written anyway.
    syncDetuneBinding (false);
}

DetuneBar::~DetuneBar()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    // Removed first so that no further rebinding is posted; one already queued finds a null
    // SafePointer once the card is gone.
    tree.removeParameterListener (detuneModeId, this);
    // Resetting the watch removes its parameter listener.
    gestureWatch.reset();
    detuneAttachment.reset();
    phaseAttachment.reset();
    driftAttachment.reset();
    stereoAttachment.reset();
}

// Tree listeners may be called on any thread, hence the atomic flag and the hop to the message
// thread.
void DetuneBar::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID != detuneModeId)
        return;

    // Only a change the user makes from the editor (inside its change gesture) converts.
    if (gestureWatch != nullptr && gestureWatch->isGestureOpen())
        conversionRequested = true;

    // SafePointer skips the call when the card has been deleted before it runs.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DetuneBar> (this)]
    {
        if (auto* bar = safeThis.getComponent())
            bar->syncDetuneBinding (bar->conversionRequested.exchange (false));
    });
}

void DetuneBar::syncDetuneBinding (bool convert)
{
    juce::String target = centsId;
    // Without a choice parameter the knob stays on cents; index 0 means cents and any other index
    // hertz.
    if (auto* mode = choiceParameter (tree, detuneModeId))
        target = mode->getIndex() == 0 ? centsId : hertzId;

    // Posts that find the knob already on its target do nothing, unless an earlier call stopped
    // before attaching.
    if (target == boundDetuneId && detuneAttachment != nullptr)
        return;

    // Converts only from an earlier, different binding. Example: 100 ct gives (2^(100/1200) − 1) ×
    // 440 ≈ 26.16 Hz, which writeRealValue then snaps to the hertz parameter's range.
    if (convert && boundDetuneId.isNotEmpty() && boundDetuneId != target)
    {
        if (target == hertzId)
            writeRealValue (tree, hertzId, (float) detuneunits::centsToHertz (readRealValue (tree, centsId)));
        else
            writeRealValue (tree, centsId, (float) detuneunits::hertzToCents (readRealValue (tree, hertzId)));
    }

    boundDetuneId = target;

    if (detuneKnob == nullptr)
        return;

    // The value text is set before attaching, so the first text shown already uses the new unit.
    if (boundDetuneId == centsId)
        detuneKnob->setValueToText ([] (double v) { return centsText (v); });
    else
        detuneKnob->setValueToText ([] (double v) { return hertzText (v); });

    // The old attachment goes first: while it listens, the knob's move to the new parameter's
    // value would be written into the old parameter. A drag under way ends on the old one.
    kivrel::widgets::finishSliderDragsWithin (*detuneKnob);
    detuneAttachment.reset();
    // Creating the attachment moves the knob to the new parameter's value.
    detuneAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, boundDetuneId, *detuneKnob);
    detuneKnob->repaint();
}

void DetuneBar::resized()
{
    const auto area = getLocalBounds();
    const int x = area.getX(), y = area.getY();

    title->setBounds (titleBounds.translated (x, y));

    // A two-column, three-row grid with a 108 px pitch and 96 px cells, leaving 12 px gaps: column
    // 1, row 2 starts at (x + 108, y + 216).
    auto cell = [&] (int column, int row) { return juce::Rectangle<int> (x + column * columnStep, y + row * rowStep, cellSize, cellSize); };

    // A field's cell loses 8 px on each side that lies on or beyond the card's own edge.
    auto inset = [&] (juce::Rectangle<int> r)
    {
        int left = r.getX(), top = r.getY(), right = r.getRight(), bottom = r.getBottom();
        if (left <= area.getX()) left += fieldInset;
        if (top <= area.getY()) top += fieldInset;
        if (right >= area.getRight()) right -= fieldInset;
        if (bottom >= area.getBottom()) bottom -= fieldInset;
        // jmax keeps a cell narrower than both insets from turning inside out.
        return juce::Rectangle<int>::leftTopRightBottom (left, top, juce::jmax (left, right), juce::jmax (top, bottom));
    };

    if (unitField != nullptr)
        unitField->setBounds (inset (cell (0, 0)));
    phaseField->setBounds (inset (cell (1, 0)));

    // Knobs take their whole cells, without the field inset.
    detuneKnob->setBounds (cell (0, 1));
    phaseKnob->setBounds (cell (1, 1));
    driftKnob->setBounds (cell (0, 2));
    stereoKnob->setBounds (cell (1, 2));
}
} // namespace orvanth::ui::widgets
