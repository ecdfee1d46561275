/*
 * Checks the filter card: its layout, the phase-only knobs that appear with one filter model, the
 * enable dot with its dimming and keys, and the texts its knobs show. The panel reads parameters
 * in refreshFromParameters, which the tests call directly in place of its timer tick. Because of
 * that, every parameter change is followed by one call before visibility, alpha or layout is
 * checked. Static formatters are checked on their own before a panel is built.
 */
#include "CardTestFixture.h"

#include "core/dsp/FilterUnit.h"
#include "support/PaintProbe.h"
#include "support/PaletteScope.h"
#include "ui/cards/AdsrEnvelopeEditor.h"
#include "ui/cards/VoiceFilterPanel.h"
#include "ui/style/Palette.h"

#include <memory>

using namespace orvanth::ui::widgets;
using orvanth::dsp::FilterUnit;

namespace
{
class FilterPanelTest : public CardTest
{
protected:
    // The knob, strip, editor and dot bounds checked below depend on this 528 by 312 size.
    std::unique_ptr<VoiceFilterPanel> makePanel()
    {
        auto panel = std::make_unique<VoiceFilterPanel> (tree, modulation);
        panel->setSize (528, 312);
        return panel;
    }

    PaletteScope palette;
};
} // namespace

TEST_F (FilterPanelTest, ThePhaseModelShowsPhaseAndNotch)
{
    auto panel = makePanel();
    // At construction the model is not the phase model, so only cutoff and resonance sit in the
    // knob row, at x 48 and 104.
    EXPECT_FALSE (panel->arePhaseControlsShown());
    EXPECT_FALSE (panel->getPhaseKnob().isVisible());
    EXPECT_EQ (panel->getCutoffKnob().getBounds(), juce::Rectangle<int> (48, 216, 52, 96));
    EXPECT_EQ (panel->getResonanceKnob().getBounds(), juce::Rectangle<int> (104, 216, 52, 96));
    EXPECT_EQ (panel->getResponseStrip().getBounds(), juce::Rectangle<int> (16, 62, 172, 126));
    EXPECT_EQ (panel->getEnvelopeEditor().getBounds(), juce::Rectangle<int> (232, 62, 280, 234));
    EXPECT_EQ (panel->getEnableDot().getBounds(), juce::Rectangle<int> (480, 8, 28, 22));

    setReal ("filterModel", (float) FilterUnit::phaseModel);
    // Visibility follows the model only after this call; setReal alone does not change the panel.
    panel->refreshFromParameters(); // one tick of its timer
    EXPECT_TRUE (panel->getPhaseKnob().isVisible());
    EXPECT_TRUE (panel->getNotchKnob().isVisible());

    // Four knobs in the left 224 px, clear of the envelope editor and its ENV knob.
    const int lefts[] { 2, 58, 114, 170 };
    kivrel::widgets::Knob* row[] { &panel->getCutoffKnob(), &panel->getResonanceKnob(), &panel->getPhaseKnob(), &panel->getNotchKnob() };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (row[i]->getBounds(), juce::Rectangle<int> (lefts[i], 216, 52, 96)) << i;
    // Screen bounds are compared because the ENV knob lives inside the envelope editor, so its
    // local bounds are in another parent's coordinates.
    const auto envKnob = panel->getEnvelopeKnob().getScreenBounds();
    EXPECT_FALSE (panel->getNotchKnob().getScreenBounds().intersects (envKnob));

    setReal ("filterModel", (float) FilterUnit::diodeModel);
    panel->refreshFromParameters();
    EXPECT_FALSE (panel->getNotchKnob().isVisible());
    // Leaving the phase model restores the two-knob row, starting at x 48.
    EXPECT_EQ (panel->getCutoffKnob().getX(), 48);
}

TEST_F (FilterPanelTest, ThePhaseControlsFollowThePhaseModelAlone)
{
    auto panel = makePanel();
    // Every model index from 0 to numModels minus 1 is tried, so only the phase model may show the
    // phase and notch knobs.
    for (int model = 0; model < FilterUnit::numModels; ++model)
    {
        setReal ("filterModel", (float) model);
        panel->refreshFromParameters();
        const bool phase = model == FilterUnit::phaseModel;
        EXPECT_EQ (panel->arePhaseControlsShown(), phase) << model;
        EXPECT_EQ (panel->getPhaseKnob().isVisible(), phase) << model;
        EXPECT_EQ (panel->getNotchKnob().isVisible(), phase) << model;
    }
}

TEST_F (FilterPanelTest, TheEnableDotTogglesAndTheCardDims)
{
    auto panel = makePanel();
    auto& dot = panel->getEnableDot();
    ParameterRecorder writes (param ("filterEnabled"));

    // The point (14, 11) is the centre of the 28 by 22 dot. One press turns the enabled parameter
    // from 1 to 0 inside a single begin and end pair.
    dot.mouseDown (widgettest::mouseAt (dot, { 14.0f, 11.0f }));
    EXPECT_FLOAT_EQ (real ("filterEnabled"), 0.0f);
    EXPECT_EQ (writes.begins(), 1);
    EXPECT_EQ (writes.ends(), 1);

    // isActive and the dimming follow the parameter only after this refresh.
    panel->refreshFromParameters();
    EXPECT_FALSE (panel->isActive());
    EXPECT_LT (panel->getResponseStrip().getAlpha(), 1.0f);
    EXPECT_LT (panel->getEnvelopeEditor().getAlpha(), 1.0f) << "with the ENV knob inside it";
    EXPECT_LT (panel->getCutoffKnob().getAlpha(), 1.0f);
    EXPECT_LT (panel->getModelChoice().getAlpha(), 1.0f);
    // Every other child checked has alpha below 1, but the dot keeps full alpha so it stays
    // visible while the card is off.
    EXPECT_FLOAT_EQ (dot.getAlpha(), 1.0f) << "the dot never dims";

    // Off colours: the dot's centre in text.disabled.
    auto image = paint::renderComponent (dot);
    // The colour check allows a difference of up to 8, so antialiasing at the sampled pixel does
    // not fail it.
    EXPECT_TRUE (paint::near (image.getPixelAt (14, 11), orvanth::ui::Palette[orvanth::ui::textDisabled], 8));

    // Space toggles; Shift+Space passes the key on.
    EXPECT_TRUE (dot.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ (real ("filterEnabled"), 1.0f);
    EXPECT_FALSE (dot.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (dot.keyPressed (juce::KeyPress ('a')));
    EXPECT_FLOAT_EQ (real ("filterEnabled"), 1.0f);
    EXPECT_TRUE (dot.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FLOAT_EQ (real ("filterEnabled"), 0.0f);

    // A change from elsewhere (the host) reaches the card at its next tick.
    setReal ("filterEnabled", 1.0f);
    // The value set here as the host would set it reaches the card only through this refresh.
    // After it, the dot's centre is painted in the accent colour again.
    panel->refreshFromParameters();
    EXPECT_TRUE (panel->isActive());
    image = paint::renderComponent (dot);
    EXPECT_TRUE (paint::near (image.getPixelAt (14, 11), orvanth::ui::Palette[orvanth::ui::accentPrimary], 8));
}

TEST_F (FilterPanelTest, KnobTextsAndTheEnvKnobBesideTheEnvelope)
{
    // Below 1000 the cutoff is rounded to whole hertz, so 999.6 shows as 1000 Hz. From 1000 up it
    // is shown in kilohertz with one decimal.
    EXPECT_EQ (VoiceFilterPanel::cutoffText (999.4), "999 Hz");
    EXPECT_EQ (VoiceFilterPanel::cutoffText (999.6), "1000 Hz");
    EXPECT_EQ (VoiceFilterPanel::cutoffText (1000.0), "1.0 kHz");
    EXPECT_EQ (VoiceFilterPanel::cutoffText (20000.0), "20.0 kHz");
    // Positive amounts get a plus sign and zero gets none. The text has one decimal, so -7.25
    // shows as -7.3.
    EXPECT_EQ (VoiceFilterPanel::envelopeText (12.0), "+12.0 st");
    EXPECT_EQ (VoiceFilterPanel::envelopeText (0.0), "0.0 st");
    EXPECT_EQ (VoiceFilterPanel::envelopeText (-7.25), "-7.3 st");

    auto panel = makePanel();
    auto& env = panel->getEnvelopeKnob();
    // The ENV knob is a child of the envelope editor, and the editor reports it as its side
    // component.
    EXPECT_EQ (env.getParentComponent(), &panel->getEnvelopeEditor());
    EXPECT_EQ (panel->getEnvelopeEditor().getSideComponent(), &env);
    EXPECT_TRUE (env.isBipolar());

    struct Case
    {
        kivrel::widgets::Knob& knob;
        const char* parameter;
        double value;
        const char* text;
    };
    for (const auto& c : { Case { panel->getCutoffKnob(), "filterCutoff", 440.0, "440 Hz" },
                           Case { panel->getResonanceKnob(), "filterReso", 0.5, "50 %" },
                           Case { panel->getPhaseKnob(), "phaseMix", 0.25, "25 %" },
                           Case { panel->getNotchKnob(), "phaseNotch", 0.75, "75 %" },
                           Case { env, "filterEnvAmount", 12.0, "+12.0 st" } })
    {
        // The synchronous notification writes the parameter before the check, and the 0.01
        // tolerance covers the normalised round trip.
        c.knob.setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (real (c.parameter), c.value, 0.01) << c.parameter;
        EXPECT_EQ (c.knob.getValueText(), c.text);
    }

    // The panel goes first, then the knob it held: the editor let go of it on the way.
    panel.reset();
}
