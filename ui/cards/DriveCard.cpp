/*
 * Builds the DRIVE card from the texts and parameter identifiers driveCardSetup gives: a
 * DriveThumbnail, a mode dropdown inside a field box, and AMOUNT, MIX and FDBK knobs, each tied to
 * its parameter by a slider attachment. AMOUNT and FDBK are also wired to the modulation context
 * with their destinations; MIX is not. resized places every child at fixed offsets from the card's
 * origin, and the destructor ends any drag before dropping the attachments.
 */
#include "ui/cards/DriveCard.h"

#include "core/parameters/ParameterFacts.h"
#include "ui/cards/CardValues.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/StyleKit.h"
#include "widgets/SliderDrag.h"

namespace orvanth::ui::widgets
{
namespace
{
constexpr int titleLeft = 20;
constexpr int titleTop = 8;
constexpr int titleHeight = 22;
constexpr int titleSideMargins = 40;
// Fixed offsets from the card's origin, translated in resized.
const juce::Rectangle<int> thumbnailBounds { 16, 46, 172, 34 };
constexpr int knobTop = 108;
constexpr int knobWidth = 52;
constexpr int knobHeight = 96;
// Each left edge is 64 px after the one before, so 52 px knobs leave 12 px gaps.
constexpr int knobLefts[] { 12, 76, 140 };
constexpr int modeTop = 216;
constexpr int modeCellWidth = 204;
constexpr int modeCellHeight = 96;
constexpr int modeInset = 16;

std::unique_ptr<kivrel::widgets::Knob> makeKnob (const juce::String& label, std::function<juce::String (double)> text)
{
    auto knob = std::make_unique<kivrel::widgets::Knob> (0, false, false);
    knob->setLabel (label);
    knob->setValueToText (std::move (text));
    return knob;
}
} // namespace

DriveCardSetup driveCardSetup()
{
    // The AMOUNT knob's modulation destination is destDrive.
    return { "DRIVE", "MODE", "AMOUNT", "MIX", ParameterFacts::driveMode.id, ParameterFacts::drive.id, ParameterFacts::driveMix.id,
             destDrive };
}

juce::String DriveCard::amountText (double db)
{
    return formatSigned (db, 1, false, false, false) + " dB";
}

// The base class is built before the setup member, so its title comes from a separate
// driveCardSetup call.
DriveCard::DriveCard (juce::AudioProcessorValueTreeState& t, ModulationContext& modulation)
    : kivrel::widgets::BypassablePanel (driveCardSetup().title), tree (t), setup (driveCardSetup())
{
    thumbnail = std::make_unique<DriveThumbnail> (tree);
    addAndMakeVisible (*thumbnail);

    modeDropdown = std::make_unique<kivrel::widgets::ChoiceDropdown> (tree, setup.modeParameterId, "Drive mode");
    modeDropdown->setJustification (juce::Justification::centredLeft);
    modeField = std::make_unique<kivrel::widgets::FieldBox> (setup.modeCaption);
    modeField->setChild (modeDropdown.get());
    addAndMakeVisible (*modeField);

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // With a space: 0.5 shows as "50 %".
    const auto percent = [] (double v) { return formatPercent (v, true); };

    amountKnob = makeKnob (setup.amountLabel, amountText);
    amountAttachment = std::make_unique<Attachment> (tree, setup.amountParameterId, *amountKnob);
    // Only AMOUNT and FDBK get modulation wiring.
    modulation.wireKnob (*amountKnob, setup.amountParameterId, setup.amountDestination);
    addAndMakeVisible (*amountKnob);

    mixKnob = makeKnob (setup.mixLabel, percent);
    mixAttachment = std::make_unique<Attachment> (tree, setup.mixParameterId, *mixKnob);
    addAndMakeVisible (*mixKnob);

    feedbackKnob = makeKnob ("FDBK", percent);
    feedbackAttachment = std::make_unique<Attachment> (tree, ParameterFacts::feedbackAmount.id, *feedbackKnob);
    modulation.wireKnob (*feedbackKnob, ParameterFacts::feedbackAmount.id, destFeedback);
    addAndMakeVisible (*feedbackKnob);
}

DriveCard::~DriveCard()
{
    // A drag under way ends while its attachment still listens, so that its gesture closes.
    kivrel::widgets::finishSliderDragsWithin (*this);
    // Attachments are dropped only after the drags above have ended.
    amountAttachment.reset();
    mixAttachment.reset();
    feedbackAttachment.reset();
}

void DriveCard::resized()
{
    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

    // The title's top is clamped to the card's height, its width falls to 0 when the card is 40 px
    // wide or less, and its height stays between 0 and 22: a card 10 px high gets a 2 px title at
    // y + 8.
    getTitle().setBounds (x + titleLeft, y + juce::jmin (h, titleTop), w > titleSideMargins ? w - titleSideMargins : 0,
                          juce::jmax (0, juce::jmin (h - titleTop, titleHeight)));

    thumbnail->setBounds (thumbnailBounds.translated (x, y));

    kivrel::widgets::Knob* knobs[] { amountKnob.get(), mixKnob.get(), feedbackKnob.get() };
    for (size_t i = 0; i < std::size (knobs); ++i)
        knobs[i]->setBounds (x + knobLefts[i], y + knobTop, knobWidth, knobHeight);

    // The mode cell loses 16 px on the left, and on the right and bottom where it meets the card's edge.
    const juce::Rectangle<int> cell { x, y + modeTop, modeCellWidth, modeCellHeight };
    // The top edge is never inset. With a card 204 px wide and 312 px high, the field spans x + 16
    // to x + 188 and y + 216 to y + 296.
    int left = cell.getX() + modeInset, right = cell.getRight(), bottom = cell.getBottom();
    if (right >= b.getRight())
        right -= modeInset;
    if (bottom >= b.getBottom())
        bottom -= modeInset;
    // jmax keeps the field from turning inside out when the insets exceed the cell.
    modeField->setBounds (juce::Rectangle<int>::leftTopRightBottom (left, cell.getY(), juce::jmax (left, right), juce::jmax (cell.getY(), bottom)));
}
} // namespace orvanth::ui::widgets
