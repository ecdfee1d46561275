/*
 * Builds the SUB and NOISE columns: labelled fields around a sub wave dropdown, segmented
 * controls, value chips and a route switch, each bound to a parameter. The dropdown folds two
 * parameters, sub mode and sub wave, into one list: sineItem stands for sine mode and the other
 * items for PD mode with one wave. subWaveChosen writes both parameters from the chosen item and
 * syncSubWaveDropdown reads them back, with syncingSubWave keeping that read from triggering
 * writes. Changes from the tree reach the dropdown through a call posted to the message thread,
 * and resized stacks each column's fields top down within a fixed height budget.
 */
#include "ui/cards/SourceUtilityStrip.h"

#include "core/parameters/ParameterFacts.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "ui/cards/CardValues.h"
#include "ui/style/ChoiceWriter.h"
#include "ui/style/StyleKit.h"

#include <iterator>
#include <vector>

namespace orvanth::ui::widgets
{
namespace
{
// Held as juce::String so parameterChanged can compare ids directly.
const juce::String subModeId (ParameterFacts::subMode.id);
const juce::String subWaveId (ParameterFacts::subWave.id);

constexpr int sineModeIndex = 0;
constexpr int pdModeIndex = 1;
// Sub levels at or below -120 dB and noise levels at or below -90 dB show the silent text.
constexpr float subLevelFloorDb = -120.0f;
constexpr float noiseLevelFloorDb = -90.0f;
constexpr int segmentGap = 4;

// Column geometry.
constexpr int columnWidth = 96;
// 96-pixel columns 108 apart leave 12 pixels between them.
constexpr int columnStep = 108;
constexpr int columnHeight = 312;
constexpr int titleInset = 20;
constexpr int titleWidth = 56;
constexpr int titleTop = 8;
constexpr int titleHeight = 22;
constexpr int fieldInset = 8;
constexpr int fieldWidth = 80;
constexpr int fieldsTop = 38;
// Four 52-pixel fields with 8-pixel gaps use 4 * 52 + 4 * 8 = 240 of the 274, so every field gets
// its full height.
constexpr int fieldsBudget = 274;
constexpr int fieldHeight = 52;
constexpr int fieldGap = 8;

// Text i labels item id sineItem + i; the static_assert below ties the count to numItems.
const char* const waveItemTexts[] { "SINE", "SAW", "SQR", "PLS", "SPLS", "HALF", "RSAW", "RTRI", "RTRP", "PWM" };
static_assert (std::size (waveItemTexts) == SourceUtilityStrip::numItems);

std::unique_ptr<kivrel::widgets::FieldBox> compactField (const juce::String& caption, juce::Component* child)
{
    auto field = std::make_unique<kivrel::widgets::FieldBox> (caption);
    field->setChild (child);
    field->setCompact (true);
    return field;
}

std::unique_ptr<kivrel::widgets::SegmentedControl> segments (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                             const juce::StringArray& labels, const juce::StringArray& tooltips)
{
    auto* choice = findChoiceParameter (tree, id);
    // Without a choice parameter no control is made, and the caller skips its field.
    if (choice == nullptr)
        return {};

    auto control = std::make_unique<kivrel::widgets::SegmentedControl> (*choice, labels);
    control->setGap (segmentGap);
    // Tooltips go to the first min(cells, texts) cells; any surplus on either side is ignored.
    for (int i = 0; i < control->getNumCells() && i < tooltips.size(); ++i)
        control->getCell (i).setTooltip (tooltips[i]);
    return control;
}

std::unique_ptr<kivrel::widgets::ValueChip> chip (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                                                  std::function<juce::String (double)> text, const juce::String& tooltip)
{
    // No caption of its own; the FieldBox around it supplies one.
    auto c = std::make_unique<kivrel::widgets::ValueChip> (tree, id, juce::String());
    c->setShowArrows (false);
    c->setValueToText (std::move (text));
    c->setTooltip (tooltip);
    return c;
}
} // namespace

int SourceUtilityStrip::itemForSub (int modeIndex, int waveIndex) noexcept
{
    // Sine mode ignores the wave; any other mode maps wave w to item firstWaveItem + w, so mode 1
    // with wave 2 gives firstWaveItem + 2.
    return modeIndex == sineModeIndex ? sineItem : waveIndex + firstWaveItem;
}

juce::String SourceUtilityStrip::levelText (double db, double floorDb)
{
    // At or below the floor the silent text shows instead of a number, e.g. -120 dB for the sub.
    if (db <= floorDb)
        return juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return formatSigned (db, 1, false, true, false) + " dB";
}

SourceUtilityStrip::SourceUtilityStrip (OrvanthAudioProcessor& processor) : tree (processor.parameterTree)
{
    subFrame = std::make_unique<kivrel::widgets::SectionFrame>();
    noiseFrame = std::make_unique<kivrel::widgets::SectionFrame>();
    addAndMakeVisible (*subFrame);
    addAndMakeVisible (*noiseFrame);

    subTitle = std::make_unique<kivrel::widgets::SectionTitle> ("SUB");
    noiseTitle = std::make_unique<kivrel::widgets::SectionTitle> ("NOISE");
    addAndMakeVisible (*subTitle);
    addAndMakeVisible (*noiseTitle);

    subWaveDropdown = std::make_unique<kivrel::widgets::ChoiceDropdown> ("Sub wave");
    subWaveDropdown->setJustification (juce::Justification::centredLeft);
    for (int i = 0; i < numItems; ++i)
        subWaveDropdown->addItem (waveItemTexts[i], sineItem + i);
    // Fires on the user's choice; syncSubWaveDropdown sets the box without notification, and the
    // guard in subWaveChosen covers the rest.
    subWaveDropdown->getComboBox().onChange = [this] { subWaveChosen(); };
    waveField = compactField ("WAVE", subWaveDropdown.get());
    addAndMakeVisible (*waveField);

    subRoutingControl = segments (tree, ParameterFacts::subRouting.id, { "DRV", "CLN" },
                                  { "Before drive and filter.", "After drive and filter." });
    // With no routing parameter the field is never made; resized skips null fields, so no gap is
    // left.
    if (subRoutingControl != nullptr)
    {
        subRoutingField = std::make_unique<kivrel::widgets::SegmentField> ("ROUTE", subRoutingControl.get());
        subRoutingField->setCompact (true);
        addAndMakeVisible (*subRoutingField);
    }

    subLevelChip = chip (tree, ParameterFacts::subLevel.id, [] (double v) { return levelText (v, subLevelFloorDb); },
                         "Sub oscillator level into the bass path.");
    subLevelField = compactField ("LEVEL", subLevelChip.get());
    addAndMakeVisible (*subLevelField);

    subDriveSendChip = chip (tree, ParameterFacts::subDriveSend.id, [] (double v) { return formatPercent (v, true); },
                             "Sub amount sent into drive; the remainder stays clean.");
    dirtField = compactField ("DIRT", subDriveSendChip.get());
    addAndMakeVisible (*dirtField);

    noiseColourControl = segments (tree, ParameterFacts::noiseColour.id, { "W", "P", "B" },
                                   { "White noise.", "Pink noise.", "Brown noise." });
    if (noiseColourControl != nullptr)
    {
        noiseColourField = std::make_unique<kivrel::widgets::SegmentField> ("COLOUR", noiseColourControl.get());
        noiseColourField->setCompact (true);
        addAndMakeVisible (*noiseColourField);
    }

    noiseRoutingSwitch = std::make_unique<kivrel::widgets::RouteSwitch> (
        tree, ParameterFacts::noiseRouting.id, kivrel::widgets::RouteSwitch::continuous,
        kivrel::widgets::RouteSwitch::End { "PRE", "Noise before the filter." },
        kivrel::widgets::RouteSwitch::End { "POST", "Noise after the filter." });
    noiseRoutingField = compactField ("ROUTE", noiseRoutingSwitch.get());
    addAndMakeVisible (*noiseRoutingField);

    noiseLevelChip = chip (tree, ParameterFacts::noiseLevel.id, [] (double v) { return levelText (v, noiseLevelFloorDb); },
                           "Noise source level into the filter and amp envelope.");
    noiseLevelField = compactField ("LEVEL", noiseLevelChip.get());
    addAndMakeVisible (*noiseLevelField);

    // Listeners go on before the first sync, so no later change is missed.
    tree.addParameterListener (subModeId, this);
    tree.addParameterListener (subWaveId, this);
    syncSubWaveDropdown();
}

SourceUtilityStrip::~SourceUtilityStrip()
{
    tree.removeParameterListener (subModeId, this);
    tree.removeParameterListener (subWaveId, this);
    // Cleared so the box can no longer call subWaveChosen while the strip is being torn down.
    subWaveDropdown->getComboBox().onChange = nullptr;
}

void SourceUtilityStrip::setChoiceIfChanged (juce::AudioProcessorValueTreeState& t, const juce::String& id, int index)
{
    auto* choice = findChoiceParameter (t, id);
    // No write when the parameter is missing or already at this index.
    if (choice == nullptr || choice->getIndex() == index)
        return;

    widgets::writeChoiceIndex (*choice, index);
}

void SourceUtilityStrip::subWaveChosen()
{
    // Ignores changes made while the dropdown is being synced from the parameters.
    if (syncingSubWave || subWaveDropdown == nullptr)
        return;

    const int id = subWaveDropdown->getSelectedId();
    // Ids below sineItem, such as the 0 a box reports with nothing selected, write nothing.
    if (id < sineItem)
        return;

    if (id == sineItem)
    {
        setChoiceIfChanged (tree, subModeId, sineModeIndex);
    }
    else
    {
        // Choosing a wave item sets PD mode first, then the wave, e.g. id firstWaveItem + 3 writes
        // wave 3.
        setChoiceIfChanged (tree, subModeId, pdModeIndex);
        setChoiceIfChanged (tree, subWaveId, id - firstWaveItem);
    }

    // Rereads the parameters so the box shows what they actually hold after the writes.
    syncSubWaveDropdown();
}

void SourceUtilityStrip::syncSubWaveDropdown()
{
    auto* mode = findChoiceParameter (tree, subModeId);
    auto* wave = findChoiceParameter (tree, subWaveId);
    // A missing mode parameter counts as PD mode and a missing wave as wave 0.
    const int id = itemForSub (mode != nullptr ? mode->getIndex() : pdModeIndex, wave != nullptr ? wave->getIndex() : 0);

    // The previous flag is restored rather than cleared, so a sync nested inside another keeps the
    // guard up.
    const auto wasSyncing = syncingSubWave;
    syncingSubWave = true;
    // An identifier without an item (the respulse wave) leaves the box without a selection.
    subWaveDropdown->setSelectedId (id, juce::dontSendNotification);
    repaint();
    syncingSubWave = wasSyncing;
}

void SourceUtilityStrip::parameterChanged (const juce::String& parameterID, float)
{
    // Only the two sub parameters move the dropdown.
    if (parameterID != subModeId && parameterID != subWaveId)
        return;

    // Posted even from the message thread; the SafePointer drops the call if the strip was deleted
    // before it runs.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<SourceUtilityStrip> (this)]
    {
        if (auto* strip = safeThis.getComponent())
            strip->syncSubWaveDropdown();
    });
}

void SourceUtilityStrip::resized()
{
    const auto area = getLocalBounds();
    // An empty strip leaves its children where they were.
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const int x = area.getX(), y = area.getY();
    subFrame->setBounds (x, y, columnWidth, columnHeight);
    noiseFrame->setBounds (x + columnStep, y, columnWidth, columnHeight);
    subTitle->setBounds (x + titleInset, y + titleTop, titleWidth, titleHeight);
    noiseTitle->setBounds (x + columnStep + titleInset, y + titleTop, titleWidth, titleHeight);

    // Each field takes up to 52 pixels and then up to an 8-pixel gap from a 274-pixel budget, so
    // once it runs out later fields get less height, down to zero.
    auto stack = [y] (int left, const std::vector<juce::Component*>& fields)
    {
        int top = y + fieldsTop, budget = fieldsBudget;
        for (auto* field : fields)
        {
            if (field == nullptr)
                continue; // an absent field leaves no gap
            // With four fields the tops fall at y + 38, 98, 158 and 218, and 34 pixels of budget
            // remain.
            const int h = juce::jmin (fieldHeight, budget);
            field->setBounds (left, top, fieldWidth, h);
            budget -= h;
            const int gap = juce::jmin (fieldGap, budget);
            budget -= gap;
            top += h + gap;
        }
    };

    // Sub column: wave, route, level, dirt; the route field may be null.
    stack (x + fieldInset, { waveField.get(), subRoutingField.get(), subLevelField.get(), dirtField.get() });
    // Noise column, one column step to the right: colour, route, level.
    stack (x + columnStep + fieldInset, { noiseColourField.get(), noiseRoutingField.get(), noiseLevelField.get() });
}
} // namespace orvanth::ui::widgets
