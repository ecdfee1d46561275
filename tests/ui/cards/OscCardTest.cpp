/*
 * Tests the oscillator card, which is built from the modulation context over the processor's
 * parameter tree. The wave cells act as a radio group bound to the oscillator's wave parameter in
 * both directions and across threads. Tooltips and glyphs come from waveDescription and waveGlyph,
 * and the resonant glyphs sample pdWaveform. The DCW visualiser caches a flat table and a shaped
 * table and refreshes them only on a large enough change, while the formatters set the semitone,
 * fine, level and percentage texts. Both cards share one morph parameter, so its knob and
 * modulation ring follow on either card.
 */
#include "core/dsp/PdWaveform.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/WidgetTestProcessor.h"
#include "ui/cards/LfoIcons.h"
#include "ui/cards/OscCard.h"
#include "ui/modulation/ModulationAssignment.h"
#include "ui/modulation/ModulationContext.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orvanth::dsp;
using namespace orvanth::ui::widgets;

namespace
{
// Fine and level texts expect this character, while semitone texts use a plain hyphen, as the
// ValueTexts cases show.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

void setReal (OrvanthAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Returns the index of the only toggled wave cell, -1 when none is lit and -2 when two or more
// are, so one equality check covers all three cases.
int litCell (OscCard& card)
{
    int lit = -1;
    for (int i = 0; i < OscCard::numWaves; ++i)
        if (card.getWaveCell (i).getToggleState())
            lit = lit == -1 ? i : -2;
    return lit;
}

// Keeps only the points of move-to and line-to elements and skips every other element type.
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}
} // namespace

TEST (OscCard, WaveCellsFollowTheParameterBothWays)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    OscCard card (modulation, 2);
    auto& wave = *processor.parameterTree.getParameter ("osc2Wave");
    EXPECT_EQ (litCell (card), 0);

    ParameterRecorder recorder (wave);
    // Clicking an unlit cell writes the parameter once inside one begin and end pair; the message
    // pump lets queued updates settle.
    card.getWaveCell (5).triggerClick();
    widgettest::runMessages (20);
    EXPECT_EQ (orvanth::ui::widgets::getChoiceIndex (processor.parameterTree, "osc2Wave"), 5);
    EXPECT_EQ (recorder.changes(), 1);
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_EQ (recorder.ends(), 1);
    EXPECT_EQ (litCell (card), 5);

    recorder.reset();
    // Clicking the lit cell again must write nothing.
    card.getWaveCell (5).triggerClick();
    widgettest::runMessages (20);
    EXPECT_EQ (recorder.changes() + recorder.begins(), 0) << "the lit cell writes nothing";
    EXPECT_EQ (litCell (card), 5);

    // Host automation from another thread moves the lit cell and writes nothing back.
    recorder.reset();
    // The write from the other thread is the only change recorded and opens no gesture; the lit
    // cell is checked after runMessages.
    std::thread host ([&] { wave.setValueNotifyingHost (wave.convertTo0to1 (8.0f)); });
    host.join();
    widgettest::runMessages (50);
    EXPECT_EQ (litCell (card), 8);
    EXPECT_EQ (recorder.changes(), 1);
    EXPECT_EQ (recorder.begins(), 0);

    // On the message thread the cells follow at once.
    setReal (processor, "osc2Wave", 3.0f);
    // A write on the message thread needs no pump.
    EXPECT_EQ (litCell (card), 3);

    // Oscillator 1's card is not touched by oscillator 2's wave.
    OscCard first (modulation, 1);
    // Oscillator 1's card stays at cell 0.
    EXPECT_EQ (litCell (first), 0);
    EXPECT_NE (first.getRadioGroupId(), card.getRadioGroupId());
    OscCard later (modulation, 1);
    // Radio group ids grow by one for each card built, so two cards for the same oscillator still
    // get separate groups.
    EXPECT_EQ (later.getRadioGroupId(), first.getRadioGroupId() + 1) << "each card its own group";
}

TEST (OscCard, TooltipsAndGlyphs)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    OscCard card (modulation, 1);
    const auto dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    const char* tips[] { "Sawtooth", "Square", "Pulse", "Short pulse", "Half sine", "Resonant saw", "Resonant triangle",
                         "Resonant trapezoid", "Pulse-width modulation", "Resonant pulse" };
    for (int i = 0; i < OscCard::numWaves; ++i)
    {
        // Each tooltip is the wave name, a spaced dash and a description; index 10 is out of range
        // and gives an empty string.
        EXPECT_TRUE (card.getWaveCell (i).getTooltip().startsWith (juce::String (tips[i]) + dash)) << i;
        EXPECT_EQ (card.getWaveCell (i).getTooltip(), waveDescription (i));
    }
    EXPECT_EQ (waveDescription (0), "Sawtooth" + dash + "bright, classic");
    EXPECT_EQ (waveDescription (10), "");

    // The resonant glyphs are the engine's waveform at DCW 0.38 and resonance 4.
    for (int wave : { 5, 6, 7, 9 })
    {
        // Each resonant glyph has 40 points at x = 28 i / 39 and y = 4.5 - 4 × the waveform
        // clamped to ±1, which spans y 0.5 to 8.5; points 0, 13, 26 and 39 are checked.
        const auto points = pointsOf (waveGlyph (wave));
        ASSERT_EQ (points.size(), 40u) << wave;
        for (int i = 0; i < 40; i += 13)
        {
            const float p = (float) i / 39.0f;
            EXPECT_NEAR (points[(size_t) i].x, 28.0f * p, 1.0e-4f);
            EXPECT_NEAR (points[(size_t) i].y, 4.5f - 4.0f * juce::jlimit (-1.0f, 1.0f, pdWaveform (wave, p, 0.38f, 4.0f)), 1.0e-4f) << wave;
        }
    }
    // Wave 1 reuses the LFO square icon, and index 42 falls back to the saw.
    EXPECT_EQ (pointsOf (waveGlyph (1)), pointsOf (makeSquareIcon()));
    EXPECT_EQ (pointsOf (waveGlyph (42)), pointsOf (waveGlyph (0))) << "outside 0..9 the saw";
    // The saw glyph spans 28 px across and 8 px down from y 0.5.
    EXPECT_EQ (waveGlyph (0).getBounds(), juce::Rectangle<float> (0.0f, 0.5f, 28.0f, 8.0f));

    // A lit cell draws its glyph in the control text colour over the lit box.
    card.getWaveCell (0).setSize (28, 24);
    EXPECT_GT (widgettest::countPixels (widgettest::render (card.getWaveCell (0)), orvanth::ui::Palette[orvanth::ui::controlText], 40), 0);
}

TEST (OscCard, DcwDisplayDrawsTheWaveUndistortedAndAtItsDepth)
{
    OrvanthAudioProcessor processor;
    DcwVisualiser display (processor.parameterTree, 1);
    setReal (processor, "osc1Wave", 6.0f);
    setReal (processor, "osc1DcwDepth", 0.0f);
    // refreshTables reads the parameters; at depth 0 the shaped table equals the flat one.
    display.refreshTables();
    EXPECT_EQ (display.getFlatTable(), display.getShapedTable()) << "depth 0: one curve over the other";

    setReal (processor, "osc1DcwDepth", 0.6f);
    display.refreshTables();
    for (int i = 0; i < DcwVisualiser::tableSize; i += 17)
    {
        // Table index i is phase i / 128. The flat table holds the wave at DCW 0 and the shaped
        // table holds it at the current depth, both at engineResonance.
        const float phase = (float) i / 128.0f;
        EXPECT_FLOAT_EQ (display.getFlatTable()[(size_t) i], pdWaveform (6, phase, 0.0f, engineResonance));
        EXPECT_FLOAT_EQ (display.getShapedTable()[(size_t) i], pdWaveform (6, phase, 0.6f, engineResonance));
    }

    // The tables refresh only when depth moves at least 0.005 from the last refresh: 0.604 is
    // 0.004 away and keeps the count, while 0.6055 is 0.0055 away and adds one.
    const int count = display.getRefreshCount();
    setReal (processor, "osc1DcwDepth", 0.604f);
    display.refreshTables();
    EXPECT_EQ (display.getRefreshCount(), count) << "a change of 0.004 keeps the tables";
    setReal (processor, "osc1DcwDepth", 0.6055f);
    display.refreshTables();
    EXPECT_EQ (display.getRefreshCount(), count + 1) << "0.005 or more redraws";
    setReal (processor, "osc1Wave", 0.0f);
    display.refreshTables();
    // The depth has not moved, so the wave change alone refreshes the tables and records wave 0.
    EXPECT_EQ (display.getLastWave(), 0);

    // The path spans the plot and keeps inside 85 % of the half height.
    const auto path = DcwVisualiser::makeWavePath (display.getShapedTable(), 4.0f, 164.0f, 63.0f, 59.0f);
    // The path must start at x 4 and end at 164, and its top may not rise above 63 - 0.85 × 59 =
    // 12.85.
    EXPECT_NEAR (path.getBounds().getX(), 4.0f, 1.0e-4f);
    EXPECT_NEAR (path.getBounds().getRight(), 164.0f, 1.0e-4f);
    EXPECT_GE (path.getBounds().getY(), 63.0f - 59.0f * 0.85f - 1.0e-3f);
}

TEST (OscCard, ValueTexts)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    OscCard card (modulation, 1);
    struct Case
    {
        const char* what;
        const char* id;
        float value;
        juce::String expected;
        juce::String (*text) (OscCard&);
    };
    // The unary plus turns each capture-free lambda into a plain function pointer so it fits
    // Case::text.
    auto semi = +[] (OscCard& c) { return c.getSemitoneChip().getValueText(); };
    auto fine = +[] (OscCard& c) { return c.getFineChip().getValueText(); };
    auto level = +[] (OscCard& c) { return c.getLevelKnob().getValueText(); };
    auto dcw = +[] (OscCard& c) { return c.getDcwKnob().getValueText(); };
    auto morph = +[] (OscCard& c) { return c.getMorphKnob().getValueText(); };
    // Semitones use a plain sign with + for positive values, while fine and level texts use the
    // minus character. Level drops its decimal once it rounds to 10 dB or more: -9.96 rounds to
    // 10.0 and shows "10 dB", but -9.94 shows "9.9 dB". Percent texts have no space before the
    // sign.
    const Case cases[] {
        { "semi +1", "osc1Semitone", 1.0f, "+1 st", semi },   { "semi 0", "osc1Semitone", 0.0f, "0 st", semi },
        { "semi -12", "osc1Semitone", -12.0f, "-12 st", semi }, { "fine -5", "osc1Fine", -5.0f, minus + "5.0 c", fine },
        { "fine 0", "osc1Fine", 0.0f, "0.0 c", fine },         { "fine 12", "osc1Fine", 12.0f, "12.0 c", fine },
        { "level -60", "osc1Level", -60.0f, minus + "60 dB", level }, { "level -10", "osc1Level", -9.96f, minus + "10 dB", level },
        { "level -9.9", "osc1Level", -9.94f, minus + "9.9 dB", level }, { "level 0", "osc1Level", 0.0f, "0.0 dB", level },
        { "dcw", "osc1DcwDepth", 0.35f, "35%", dcw },           { "morph", "pdMorphAmount", 0.5f, "50%", morph },
    };
    for (const auto& c : cases)
    {
        setReal (processor, c.id, c.value);
        EXPECT_EQ (c.text (card), c.expected) << c.what;
    }
    EXPECT_EQ (formatSemitones (-1.0), "-1 st");
    const auto silent = minus + juce::String::fromUTF8 ("\xe2\x88\x9e dB");
    // -90 dB and below read as silent, while -89.96 rounds to 90 and still shows a number.
    EXPECT_EQ (formatOscLevel (-90.0), silent);
    EXPECT_EQ (formatOscLevel (-120.0), silent);
    EXPECT_EQ (formatOscLevel (-89.96), minus + "90 dB");
}

TEST (OscCard, LayoutAndSharedMorph)
{
    OrvanthAudioProcessor processor;
    orvanth::ui::ModulationContext modulation { processor };
    OscCard one (modulation, 1), two (modulation, 2);
    // At 420 × 312 the bounds below fix the layout; the DCW knob's bounds are relative to its
    // parent column.
    one.setBounds (0, 0, 420, 312);
    EXPECT_EQ (one.getDcwVisualiser().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (one.getWaveCell (0).getBounds(), juce::Rectangle<int> (16, 232, 28, 24));
    EXPECT_EQ (one.getWaveCell (4).getBounds(), juce::Rectangle<int> (160, 232, 28, 24));
    EXPECT_EQ (one.getWaveCell (9).getBounds(), juce::Rectangle<int> (160, 264, 28, 24));
    EXPECT_EQ (one.getDcwEnvelope().getBounds(), juce::Rectangle<int> (232, 62, 172, 126));
    EXPECT_EQ (one.getDcwEnvelope().getGraphRow().envelopeArea(), juce::Rectangle<float> (8, 8, 156, 14));
    EXPECT_EQ (one.getSemitoneChip().getBounds(), juce::Rectangle<int> (333, 216, 87, 44));
    EXPECT_EQ (one.getFineChip().getBounds(), juce::Rectangle<int> (333, 268, 87, 44));
    EXPECT_EQ (one.getDcwKnob().getBounds(), juce::Rectangle<int> (0, 0, 39, 96)) << "three columns of 39 pixels";
    EXPECT_EQ (one.getMorphKnob().getParentComponent()->getBounds(), juce::Rectangle<int> (200, 216, 125, 96));

    // Both cards use the same pdMorphAmount parameter, so a synchronous set on one card's knob
    // moves the other's.
    one.getMorphKnob().setValue (0.7, juce::sendNotificationSync);
    EXPECT_NEAR (two.getMorphKnob().getValue(), 0.7, 1.0e-6);

    // Routing source 5 to destination 23 modulates morph, which lights the morph ring on both
    // cards but not the DCW ring.
    ASSERT_TRUE (assignModulation (processor.parameterTree, 5, 23));
    modulation.updateRings();
    EXPECT_TRUE (one.getMorphKnob().isModulated());
    EXPECT_TRUE (two.getMorphKnob().isModulated());
    EXPECT_FALSE (one.getDcwKnob().isModulated());
}
