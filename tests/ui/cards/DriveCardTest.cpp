/*
 * Checks the drive card. DriveThumbnail's curve is compared with DriveUnit's own transfer for each
 * mode and gain, and typed drive amounts are parsed and clamped. The thumbnail's value editor must
 * commit exactly once and write nothing on Escape, and a vertical drag on the thumbnail is one
 * gesture. The card's knobs, mode dropdown and layout are checked, and the drawn curve is found by
 * its pixels. The fixture holds a PaletteScope for each test's lifetime and builds the card on the
 * shared processor's tree and modulation context.
 */
#include "CardTestFixture.h"

#include "core/dsp/DriveUnit.h"
#include "support/PaletteScope.h"
#include "ui/cards/DriveCard.h"
#include "ui/style/Palette.h"

#include <cmath>
#include <memory>

using namespace orvanth::dsp;
using namespace orvanth::ui::widgets;

namespace
{
class DriveCardTest : public CardTest
{
protected:
    std::unique_ptr<DriveCard> makeCard()
    {
        auto card = std::make_unique<DriveCard> (tree, modulation);
        // The bounds expected below assume this size.
        card->setSize (204, 420);
        return card;
    }

    PaletteScope palette;
};
} // namespace

TEST (DriveThumbnailCurve, EachModeIsTheDriveUnitsOwnCurve)
{
    for (int mode : { 0, 1, 2 })
        for (float db : { 0.0f, 3.0f, 12.0f, 24.0f })
        {
            // The gain is 10^(dB / 20): 12 dB gives about 3.981, and 24 dB gives about 15.85.
            const float gain = DriveUnit::gainForDecibels (db);
            EXPECT_NEAR (gain, std::pow (10.0, db / 20.0), 1.0e-5 * gain);
            // What the sound does: a unit at this gain, fed a steady input.
            DriveUnit unit;
            unit.prepare (1);
            unit.setMode (mode, false);
            unit.setGain (gain);
            const float softFullScale = unit.shape (DriveUnit::soft, 1.0f);

            for (float u : { -1.0f, -0.6f, -0.05f, 0.0f, 0.02f, 0.3f, 0.9f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << "mode " << mode << " " << db << " dB u " << u);
                // The first call sets the unit's previous input to u, so the next output is the
                // steady value.
                unit.process (u);
                const float sound = unit.process (u); // previous input = u: the steady curve
                // In mode 0 above 0 dB, the thumbnail divides the sound by the soft shape's output
                // at full scale, so the drawn curve reaches 1 at u = 1. The other modes, and 0 dB,
                // are drawn as the sound itself.
                const float expected = (mode == 0 && db > 0.0f) ? sound / softFullScale : sound;
                EXPECT_NEAR (DriveThumbnail::displayCurve (mode, db, u), expected, 2.0e-6f);
                EXPECT_EQ (DriveUnit::transferCurve (mode, gain, u), sound) << "the sound's own curve, to the bit";
            }
        }

    // At 0 dB every mode is the diagonal, as the sound passes unchanged; at 24 dB soft is
    // tanh(15.85 u) / tanh(15.85), nearly a step, and fold turns many times.
    for (int mode : { 0, 1, 2 })
        EXPECT_FLOAT_EQ (DriveThumbnail::displayCurve (mode, 0.0f, 0.37f), 0.37f);
    EXPECT_NEAR (DriveThumbnail::displayCurve (0, 24.0f, 0.2f), std::tanh (15.8489 * 0.2) / std::tanh (15.8489), 1.0e-4);
    // With a gain of 15.8489, the fold argument at u = 0.5 is (6 x 14.8489 + 1) x 0.5, about 45.05
    // radians, well past many turns.
    EXPECT_NEAR (DriveThumbnail::displayCurve (2, 24.0f, 0.5f), 0.7 * std::sin ((6.0 * (15.8489 - 1.0) + 1.0) * 0.5), 2.0e-3);

    struct ModeCase
    {
        float value;
        int mode;
    };
    // A mode value maps to a mode number held within 0 to 2: -3 gives 0, 1.49 gives 1, and 7 gives
    // 2.
    for (auto c : { ModeCase { -3.0f, 0 }, ModeCase { 0.5f, 1 }, ModeCase { 1.49f, 1 }, ModeCase { 2.5f, 2 }, ModeCase { 7.0f, 2 } })
        EXPECT_EQ (DriveThumbnail::displayMode (c.value), c.mode) << c.value;
}

TEST (DriveThumbnailCurve, TypedTextsAcceptedAndRefused)
{
    const juce::NormalisableRange<float> range (0.0f, 24.0f);
    struct Case
    {
        const char* text;
        double drive;
    };
    // A leading number is read and any unit after it is ignored. The number is clamped to the
    // range, so 30 gives 24 and -3 gives 0. Text that gives no finite number, including nan and
    // both infinities, gives 0 rather than a clamped end.
    for (const auto& c : { Case { "12", 12.0 }, Case { "7.5 dB", 7.5 }, Case { " 3", 3.0 }, Case { "30", 24.0 }, Case { "-3", 0.0 },
                           Case { "abc", 0.0 }, Case { "", 0.0 }, Case { "nan", 0.0 }, Case { "NaN", 0.0 }, Case { "inf", 0.0 },
                           Case { "-inf", 0.0 } })
    {
        const auto drive = DriveThumbnail::driveForText (c.text, range);
        EXPECT_TRUE (std::isfinite (drive)) << c.text;
        EXPECT_DOUBLE_EQ (drive, c.drive) << c.text;
    }
}

TEST_F (DriveCardTest, TheValueEditorCommitsOnceAndEscapeWritesNothing)
{
    setReal ("drive", 12.0f);
    auto card = makeCard();
    auto& thumb = card->getThumbnail();
    ParameterRecorder writes (param ("drive"));

    thumb.showValueEditor();
    auto* editor = thumb.getValueEditor();
    ASSERT_NE (editor, nullptr);
    // The editor opens on the current drive with one decimal.
    EXPECT_EQ (editor->getText(), "12.0");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 6, 164, 22));

    editor->setText ("nan");
    ASSERT_TRUE (editor->onReturnKey != nullptr);
    editor->onReturnKey(); // Return
    EXPECT_EQ (thumb.getValueEditor(), nullptr);
    editor->onFocusLost(); // the focus the closed editor then loses
    // Return has already committed and closed the editor, so the later focus loss adds no second
    // gesture. The unparseable "nan" commits 0.
    EXPECT_EQ (writes.begins(), 1) << "committed once";
    EXPECT_EQ (writes.ends(), 1);
    EXPECT_FLOAT_EQ (real ("drive"), 0.0f);
    EXPECT_TRUE (std::isfinite (param ("drive").getValue()));

    thumb.showValueEditor();
    thumb.getValueEditor()->setText ("30");
    // Losing focus alone commits the text, and 30 is clamped to 24.
    thumb.getValueEditor()->onFocusLost();
    EXPECT_FLOAT_EQ (real ("drive"), 24.0f);

    writes.reset();
    thumb.showValueEditor();
    thumb.getValueEditor()->setText ("5");
    // Escape closes the editor without any write.
    thumb.getValueEditor()->onEscapeKey();
    EXPECT_EQ (thumb.getValueEditor(), nullptr);
    EXPECT_EQ (writes.changes() + writes.begins(), 0);
    EXPECT_FLOAT_EQ (real ("drive"), 24.0f);

    // An editor open when the card goes is closed without writing, and a repaint posted
    // for the gone thumbnail does nothing.
    thumb.showValueEditor();
    thumb.getValueEditor()->setText ("3");
    // The mode change posts the repaint that runs after the card is gone.
    setReal ("driveMode", 1.0f);
    writes.reset();
    card.reset();
    widgettest::runMessages (30);
    EXPECT_EQ (writes.changes(), 0);
}

TEST_F (DriveCardTest, DraggingTheThumbnailSetsTheDriveInOneGesture)
{
    auto card = makeCard();
    auto& thumb = card->getThumbnail();
    EXPECT_EQ (thumb.getBounds(), juce::Rectangle<int> (16, 46, 172, 34));
    ParameterRecorder writes (param ("drive"));

    // 24 dB over 200 pixels is 0.12 dB per pixel. The drag rises 430 pixels in all, so the drive
    // ends at the top, all within one gesture.
    widgettest::dragThrough (thumb, { 80.0f, 30.0f }, { { 80.0f, -70.0f }, { 80.0f, -170.0f }, { 80.0f, -400.0f } });
    EXPECT_FLOAT_EQ (real ("drive"), 24.0f) << "200 px cover the range; further stays at the top";
    EXPECT_EQ (writes.begins(), 1);
    EXPECT_EQ (writes.ends(), 1);

    // A 50-pixel drag down from 24 dB takes off 50 x 0.12 = 6 dB, leaving 18.
    widgettest::dragThrough (thumb, { 80.0f, 0.0f }, { { 80.0f, 50.0f } });
    EXPECT_NEAR (real ("drive"), 18.0f, 1.0e-3f);
}

TEST_F (DriveCardTest, KnobsDropdownTextsAndLayout)
{
    EXPECT_EQ (DriveCard::amountText (12.0), "12.0 dB");
    EXPECT_EQ (DriveCard::amountText (0.0), "0.0 dB");

    // The setup gives the card its title, its amount parameter and its modulation destination
    // number.
    const auto setup = driveCardSetup();
    EXPECT_EQ (setup.title, "DRIVE");
    EXPECT_EQ (setup.amountParameterId, "drive");
    EXPECT_EQ (setup.amountDestination, 2);

    auto card = makeCard();
    struct Case
    {
        kivrel::widgets::Knob& knob;
        const char* parameter;
        double value;
        const char* text;
        juce::Rectangle<int> bounds;
    };
    // The three knobs are 52 pixels wide at x 12, 76 and 140, a step of 64. Mix and feedback read
    // as percent with a space before the sign.
    for (const auto& c : { Case { card->getAmountKnob(), "drive", 12.0, "12.0 dB", { 12, 108, 52, 96 } },
                           Case { card->getMixKnob(), "driveMix", 1.0, "100 %", { 76, 108, 52, 96 } },
                           Case { card->getFeedbackKnob(), "feedbackAmount", 0.3, "30 %", { 140, 108, 52, 96 } } })
    {
        c.knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (real (c.parameter), c.value, 1.0e-4) << c.parameter;
        EXPECT_EQ (c.knob.getValueText(), c.text);
        EXPECT_EQ (c.knob.getBounds(), c.bounds);
    }

    auto& dropdown = card->getModeDropdown();
    EXPECT_EQ (dropdown.getParentComponent()->getBounds(), juce::Rectangle<int> (16, 216, 172, 96));
    EXPECT_EQ (dropdown.getComboBox().getItemText (2), "FOLD");
    // Item id 3 is the third entry, which writes mode 2.
    dropdown.getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ ((int) real ("driveMode"), 2);
    EXPECT_TRUE (card->isActive());
}

TEST_F (DriveCardTest, TheThumbnailDrawsTheCurveOfTheModeAndAmount)
{
    auto card = makeCard();
    auto& thumb = card->getThumbnail();
    const auto ember = orvanth::ui::Palette[orvanth::ui::accentEmber];

    // Inner area (4, 4, 164, 26): the curve at t sits at y = 4 + 13 - 0.45 x 26 x c.
    auto curveNear = [&] (const juce::Image& image, float t, float c)
    {
        const int x = juce::roundToInt (4.0f + 164.0f * t);
        // Worked case: t = 0.75 gives x = 4 + 123 = 127, and c = 0.5 gives y = 17 - 5.85, about
        // 11. Values outside -1 to 1 are clamped first, matching the drawn band.
        const int y = juce::roundToInt (17.0f - 0.45f * 26.0f * juce::jlimit (-1.0f, 1.0f, c));
        // Looks for ember pixels, within a colour tolerance of 40, in the 3 by 3 square centred on
        // that point.
        return widgettest::countPixels (image, ember, 40, { x - 1, y - 1, 3, 3 }, 100) > 0;
    };

    setReal ("drive", 0.0f);
    auto image = widgettest::render (thumb);
    EXPECT_TRUE (curveNear (image, 0.75f, 0.5f)) << "the diagonal at 0 dB";

    setReal ("drive", 24.0f);
    setReal ("driveMode", 0.0f);
    widgettest::runMessages (30);
    image = widgettest::render (thumb);
    // At 24 dB the soft curve at u = 0.5 is about tanh(7.92) / tanh(15.85), close to 1, so the
    // point moves near the top of the band and the diagonal's point is left empty.
    EXPECT_TRUE (curveNear (image, 0.75f, DriveThumbnail::displayCurve (0, 24.0f, 0.5f)));
    EXPECT_FALSE (curveNear (image, 0.75f, 0.5f));
}
