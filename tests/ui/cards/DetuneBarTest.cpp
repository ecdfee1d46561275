/*
 * Exercises DetuneBar, whose detune knob is bound to either the cents or the hertz offset
 * parameter according to detuneMode, and the detuneunits conversions it uses at A4. A unit change
 * the user makes, from the CT / HZ control or from the knob's unit submenu, converts the offset of
 * the unit being left into the other parameter and rebinds the knob. A change from the host, a
 * restored state or a loaded preset only rebinds, leaving both offsets as they came. The rebinding
 * is posted to the message loop, so each check pumps messages before it reads the bar.
 */
#include "CardTestFixture.h"

#include "ui/cards/DetuneBar.h"
#include "ui/cards/DetuneUnits.h"

#include <memory>

using namespace orvanth::ui::widgets;

namespace
{
class DetuneBarTest : public CardTest
{
protected:
    std::unique_ptr<DetuneBar> makeBar()
    {
        auto bar = std::make_unique<DetuneBar> (tree);
        // The layout checks below assume this size.
        bar->setSize (204, 312);
        return bar;
    }

    /** A click on a cell of the CT / HZ control, as the user makes it. */
    void clickUnit (DetuneBar& bar, int cell)
    {
        bar.getUnitControl()->getCell (cell).triggerClick();
        // The rebinding runs from the message loop, so it has not happened until messages are
        // pumped.
        widgettest::runMessages (60);
    }

    const juce::String cents { "osc2Detune" }, hertz { "osc2DetuneHz" }, mode { "detuneMode" };
};
} // namespace

TEST (DetuneUnits, CentsAndHertzAtA4)
{
    struct Case
    {
        double cents, hertz;
    };
    // (2^(c / 1200) - 1) x 440
    for (const auto& c : { Case { 0.0, 0.0 }, Case { 12.0, 3.0604420 }, Case { -12.0, -3.0393020 }, Case { 100.0, 26.1637615 },
                           Case { 1200.0, 440.0 }, Case { -1200.0, -220.0 } })
    {
        // Worked case for 12 ct: 2^(12 / 1200) is about 1.0069555, and 0.0069555 x 440 gives
        // 3.0604 Hz. For -1200 ct the factor is 0.5, giving -220 Hz.
        EXPECT_NEAR (detuneunits::centsToHertz (c.cents), c.hertz, 1.0e-6) << c.cents;
        EXPECT_NEAR (detuneunits::hertzToCents (c.hertz), c.cents, 1.0e-5) << c.hertz;
    }

    // No frequency left below -440 Hz: a finite answer, never NaN or -inf.
    for (double h : { -440.0, -1000.0 })
        EXPECT_TRUE (std::isfinite (detuneunits::hertzToCents (h))) << h;
}

TEST_F (DetuneBarTest, AUsersUnitChangeConvertsRebindsAndRetexts)
{
    setReal (cents, 12.0f);
    setReal (hertz, 5.0f);
    auto bar = makeBar();
    ASSERT_NE (bar->getUnitControl(), nullptr);
    EXPECT_EQ (bar->getBoundDetuneId(), cents);
    // Bound to cents at start, because detuneMode is still 0. A positive cents value shows with a
    // plus.
    EXPECT_EQ (bar->getDetuneKnob().getValueText(), "+12 ct");

    // Cell 1 is hertz. The user's click writes 12 ct as 3.06 Hz over the earlier 5 Hz and sets the
    // mode to 1.
    clickUnit (*bar, 1);
    EXPECT_EQ ((int) real (mode), 1);
    EXPECT_NEAR (real (hertz), 3.06f, 0.01f) << "12 ct at A4";
    EXPECT_NEAR (real (cents), 12.0f, 1.0e-4f) << "the rebinding wrote nothing into the cents";
    EXPECT_EQ (bar->getBoundDetuneId(), hertz);
    EXPECT_NEAR (bar->getDetuneKnob().getValue(), real (hertz), 1.0e-4);
    EXPECT_EQ (bar->getDetuneKnob().getValueText(), "+3.1 Hz");

    setReal (cents, -40.0f); // moved while the knob shows hertz
    // The conversion starts from the unit being left: 3.06 Hz becomes about 12 ct, and it replaces
    // the -40 ct written while the knob showed hertz.
    clickUnit (*bar, 0);
    EXPECT_NEAR (real (cents), 12.0f, 0.05f) << "back from 3.06 Hz";
    EXPECT_NEAR (real (hertz), 3.06f, 0.01f);
    EXPECT_EQ (bar->getDetuneKnob().getValueText(), "+12 ct");

    // A knob turn now moves the cents only.
    bar->getDetuneKnob().setValue (-5.0, juce::sendNotificationSync);
    // Bound to cents again, the knob writes only the cents offset, and the hertz offset keeps its
    // 3.06.
    EXPECT_NEAR (real (cents), -5.0f, 1.0e-4f);
    EXPECT_NEAR (real (hertz), 3.06f, 0.01f);
    EXPECT_EQ (bar->getDetuneKnob().getValueText(), "-5 ct");

    // 100 ct is 26.16 Hz, more than the hertz range holds.
    setReal (cents, 100.0f);
    // The converted 26.16 Hz is clamped to the hertz range's top of 20.
    clickUnit (*bar, 1);
    EXPECT_FLOAT_EQ (real (hertz), 20.0f);
}

TEST_F (DetuneBarTest, TheKnobsUnitSubmenuIsAUsersChangeToo)
{
    setReal (cents, 12.0f);
    auto bar = makeBar();

    auto menu = bar->getDetuneKnob().createContextMenu();
    const juce::PopupMenu::Item* hz = nullptr;
    // The second argument makes the search go into submenus, where the unit entries are.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == "hz")
            hz = &it.getItem();
    ASSERT_NE (hz, nullptr);
    ASSERT_TRUE (hz->action != nullptr);

    // The submenu entry follows the user's path, so 12 ct is converted to 3.06 Hz, as with the
    // unit control.
    hz->action();
    widgettest::runMessages (60);
    EXPECT_EQ (bar->getBoundDetuneId(), hertz);
    EXPECT_NEAR (real (hertz), 3.06f, 0.01f);
}

TEST_F (DetuneBarTest, PresetsStatesAndTheHostOnlyRebind)
{
    // Another instance's state with the unit at hertz and both offsets set.
    juce::MemoryBlock state;
    {
        // A second processor builds a state with the mode at hertz, 12 ct and 5 Hz, which the
        // preset and state sources load. Host automation sets only the mode, so there the 5 Hz
        // comes from the reset before each source.
        OrvanthAudioProcessor other;
        auto set = [&other] (const juce::String& id, float v)
        { auto* p = other.parameterTree.getParameter (id); p->setValueNotifyingHost (p->convertTo0to1 (v)); };
        set ("detuneMode", 1.0f);
        set ("osc2Detune", 12.0f);
        set ("osc2DetuneHz", 5.0f);
        other.getStateInformation (state);
    }

    const std::function<void()> sources[] {
        [this] { setReal ("detuneMode", 1.0f); }, // host automation
        [this, &state] { processor.setStateInformation (state.getData(), (int) state.getSize()); },
        [this, &state] // a preset
        {
            OrvanthAudioProcessor other;
            other.setStateInformation (state.getData(), (int) state.getSize());
            processor.setCurrentPreset ("Loaded", "user:/tmp/loaded.xml");
            processor.loadStateFromXml (*other.createStateXml());
        },
    };

    for (size_t i = 0; i < std::size (sources); ++i)
    {
        SCOPED_TRACE ("source " + std::to_string (i));
        // Reset before each source. The bar is built after the reset, so it starts bound to cents.
        setReal (mode, 0.0f);
        setReal (cents, 12.0f);
        setReal (hertz, 5.0f);
        auto bar = makeBar();
        // Gives the processor a current preset before the source runs, so the preset source's
        // later load can be checked for its dirty flag.
        processor.setCurrentPreset ("Clean", "factory:init_clean.xml");

        sources[i]();
        widgettest::runMessages (60);

        // Each source only rebinds: the hertz offset keeps the 5 Hz it had, and 12 ct is not
        // converted into it.
        EXPECT_EQ (bar->getBoundDetuneId(), hertz);
        EXPECT_FLOAT_EQ (real (hertz), 5.0f) << "the loaded hertz offset stays";
        EXPECT_FLOAT_EQ (real (cents), 12.0f) << "nothing written into the cents";
        EXPECT_EQ (bar->getDetuneKnob().getValueText(), "+5.0 Hz");
        if (i == 2)
        {
            // The rebinding that follows a preset load must not mark the loaded preset as dirty.
            EXPECT_FALSE (processor.presetDirty.load()) << "a loaded preset stays clean with the editor open";
        }
    }
}

TEST_F (DetuneBarTest, ChangesThatCancelOutBeforeTheRebindingConvertNothing)
{
    setReal (cents, 12.0f);
    setReal (hertz, 5.0f);
    auto bar = makeBar();

    // Both gestures happen before the posted rebinding can run, so by then the mode is back at
    // cents. The bar stays bound to cents, and neither offset is converted.
    setRealInGesture (mode, 1.0f);
    setRealInGesture (mode, 0.0f);
    widgettest::runMessages (60);

    EXPECT_EQ (bar->getBoundDetuneId(), cents);
    EXPECT_FLOAT_EQ (real (hertz), 5.0f);
    EXPECT_FLOAT_EQ (real (cents), 12.0f);
}

TEST_F (DetuneBarTest, TextsLayoutAndTheOtherControls)
{
    // Cents show as whole numbers and hertz with one decimal, so -2.04 Hz reads -2.0 Hz. Positive
    // phase gets a plus sign and a unit suffix.
    EXPECT_EQ (DetuneBar::centsText (0.0), "0 ct");
    EXPECT_EQ (DetuneBar::centsText (-5.0), "-5 ct");
    EXPECT_EQ (DetuneBar::hertzText (0.0), "0.0 Hz");
    EXPECT_EQ (DetuneBar::hertzText (-2.04), "-2.0 Hz");
    EXPECT_EQ (DetuneBar::phaseText (90.0), juce::String::fromUTF8 ("+90\xc2\xb0"));

    auto bar = makeBar();
    // Child 0 is the title. The knobs sit in two 96-pixel columns at x 0 and 108, and in rows at y
    // 108 and 216. The unit control and the phase-mode dropdown each sit in an 88-pixel square
    // frame in the top row.
    EXPECT_EQ (bar->getChildComponent (0)->getBounds(), juce::Rectangle<int> (20, 8, 164, 22)) << "title";
    EXPECT_EQ (bar->getDetuneKnob().getBounds(), juce::Rectangle<int> (0, 108, 96, 96));
    EXPECT_EQ (bar->getPhaseKnob().getBounds(), juce::Rectangle<int> (108, 108, 96, 96));
    EXPECT_EQ (bar->getDriftKnob().getBounds(), juce::Rectangle<int> (0, 216, 96, 96));
    EXPECT_EQ (bar->getStereoKnob().getBounds(), juce::Rectangle<int> (108, 216, 96, 96));
    EXPECT_EQ (bar->getUnitControl()->getParentComponent()->getBounds(), juce::Rectangle<int> (8, 8, 88, 88));
    EXPECT_EQ (bar->getPhaseModeDropdown().getParentComponent()->getBounds(), juce::Rectangle<int> (108, 8, 88, 88));

    struct Case
    {
        kivrel::widgets::Knob& knob;
        const char* parameter;
        double value;
        const char* text;
    };
    // Each knob writes its own parameter in real units. Drift and stereo width read as percent,
    // with no space before the sign.
    for (const auto& c : { Case { bar->getPhaseKnob(), "osc2PhaseOffset", 90.0, "+90\xc2\xb0" },
                           Case { bar->getDriftKnob(), "oscDrift", 0.5, "50%" },
                           Case { bar->getStereoKnob(), "stereoWidth", 0.25, "25%" } })
    {
        c.knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (real (c.parameter), c.value, 1.0e-4) << c.parameter;
        EXPECT_EQ (c.knob.getValueText(), juce::String::fromUTF8 (c.text));
    }

    // The phase-mode dropdown lists the choices upper-cased and writes the parameter.
    auto& combo = bar->getPhaseModeDropdown().getComboBox();
    EXPECT_EQ (combo.getItemText (0), "FREE");
    // Item id 2 is the second entry, which writes choice index 1.
    combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) real ("phaseMode"), 1);
}

TEST_F (DetuneBarTest, ARebindingPostedForABarThatIsGoneDoesNothing)
{
    setReal (cents, 12.0f);
    setReal (hertz, 5.0f);
    auto bar = makeBar();
    setRealInGesture (mode, 1.0f); // a user's change, its rebinding posted
    // The bar is destroyed while its rebinding is still posted. When the message runs, it must not
    // convert or write either offset.
    bar.reset();
    widgettest::runMessages (60);
    EXPECT_FLOAT_EQ (real (hertz), 5.0f);
    EXPECT_FLOAT_EQ (real (cents), 12.0f);
}
