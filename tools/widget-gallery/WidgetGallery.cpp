// Paints every widget of kivrel::widgets in its states into one PNG sheet per
// widget kind: OrvanthWidgetGallery <output folder> [scale]

#include "support/SilentProcessor.h"
#include "widgets/BipolarBar.h"
#include "widgets/BypassablePanel.h"
#include "widgets/ChoiceDropdown.h"
#include "widgets/FieldBox.h"
#include "widgets/HeaderChoice.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"
#include "widgets/RouteSwitch.h"
#include "widgets/SectionFrame.h"
#include "widgets/SectionHeader.h"
#include "widgets/SegmentField.h"
#include "widgets/SegmentedControl.h"
#include "widgets/Tab.h"
#include "widgets/ValueChip.h"
#include "widgets/WidgetTheme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace kivrel::widgets;

namespace
{
/** The parameters that the gallery binds to. */
juce::AudioProcessorValueTreeState::ParameterLayout createGalleryLayout()
{
    // Each widget binds to these IDs. driveMode starts on index 1 ("diode") and lfoShape on index
    // 2 ("square"), so the controls bound to them show a selection other than their first item.
    // filterModel and subRouting start on index 0.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "glide", 1 }, "glide", 0.0f, 2.0f, 0.12f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "noiseRouting", 1 }, "noise routing", 0.0f, 1.0f, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "driveMode", 1 }, "drive mode", juce::StringArray { "soft", "diode", "fold" }, 1));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "filterModel", 1 }, "filter model", juce::StringArray { "ladder", "diode", "state", "phase" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "subRouting", 1 }, "sub routing", juce::StringArray { "pre", "post" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "lfoShape", 1 }, "lfo shape", juce::StringArray { "sine", "triangle", "square" }, 2));
    return layout;
}

/** A silent processor holding the gallery's parameters. */
class GalleryProcessor : public SilentProcessor
{
public:
    // Every instance builds its own parameter tree from createGalleryLayout. Two GalleryProcessors
    // therefore never share a parameter value, even for the same ID.
    GalleryProcessor() : SilentProcessor ("Gallery", createGalleryLayout()) {}

    // The value is normalised to 0..1. For the two-item subRouting choice, 0.0f selects "pre" and
    // 1.0f selects "post"; for noiseRouting, 0.37f is 37% of its 0..1 range.
    void set (const juce::String& id, float normalised) { tree.getParameter (id)->setValueNotifyingHost (normalised); }
    // Meant only for the IDs that createGalleryLayout adds as AudioParameterChoice: driveMode,
    // filterModel, subRouting and lfoShape.
    juce::AudioParameterChoice& choice (const juce::String& id) { return *dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)); }
};

/** Stands in for the editor's look-and-feel, which draws the combo box inside each dropdown:
    theme colours, and the caption font for compact dropdowns, the value font otherwise. */
class GalleryLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The theme's colours are read once, here, into the ComboBox colour IDs. drawComboBox then
    // reads them back through box.findColour, so a colour set on one box overrides them for that
    // box.
    GalleryLookAndFeel()
    {
        const auto& theme = getTheme();
        setColour (juce::ComboBox::backgroundColourId, theme.colour (surface2));
        setColour (juce::ComboBox::outlineColourId, theme.colour (hair));
        setColour (juce::ComboBox::textColourId, theme.colour (textPrimary));
        setColour (juce::ComboBox::arrowColourId, theme.colour (textTertiary));
    }

    // The flag is a property that ChoiceDropdown puts on its combo box. A box without the property
    // counts as not compact.
    static bool isCompact (juce::ComboBox& box)
    {
        return (bool) box.getProperties().getWithDefault (ChoiceDropdown::compactProperty, false);
    }

    // drawComboBox and positionComboBoxText both use this width, so the arrow and the text label
    // cannot overlap: 18 px on compact boxes, 30 px otherwise.
    static int arrowSpace (juce::ComboBox& box) { return isCompact (box) ? 18 : 30; }

    juce::Font getComboBoxFont (juce::ComboBox& box) override
    {
        return fontForRole (isCompact (box) ? captionFont : valueFont);
    }

    // Draws a flat rounded box with a chevron centred in the arrow space. For a 120 px normal box,
    // cx = 120 − 30/2 − 2 = 103, so the chevron spans x 99..107 and y from cy−2 to cy+2. A
    // disabled box draws the chevron at 0.4 alpha.
    void drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box) override
    {
        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        // Insetting by half a pixel puts the 1 px outline fully inside the box, so its edges are
        // not clipped at the component bounds.
        g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, 1.0f);

        const auto cx = (float) (width - arrowSpace (box) / 2 - 2);
        const auto cy = (float) height / 2.0f;
        juce::Path arrow;
        arrow.startNewSubPath (cx - 4.0f, cy - 2.0f);
        arrow.lineTo (cx, cy + 2.0f);
        arrow.lineTo (cx + 4.0f, cy - 2.0f);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 1.0f : 0.4f));
        g.strokePath (arrow, juce::PathStrokeType (1.5f));
    }

    // The label gets a 1 px inset on the left, top and bottom, and stops where the arrow space
    // begins. For example, a 120 px normal box gets a 90 px wide label. The font is set here too,
    // so the label matches getComboBoxFont.
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override
    {
        label.setBounds (1, 1, box.getWidth() - arrowSpace (box), box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }
};

/** One PNG sheet: cells of labelled components, laid out left to right in rows. */
class Sheet
{
public:
    // Components are held by raw pointer, so each one added must stay alive until write has run.
    // Every write function keeps them as locals or in vectors for that reason.
    Sheet (juce::String fileName, float scaleToUse) : name (std::move (fileName)), scale (scaleToUse) {}

    void add (const juce::String& state, juce::Component& component)
    {
        cells.push_back ({ state, &component });
    }

    // A cell with a null component is the row break that write splits on. It carries no label and
    // is never painted.
    void newRow() { cells.push_back ({ {}, nullptr }); }

    // The cell width is the widest of three values: the component, its caption measured in upper
    // case, and 80 px. A 44 px bar with the caption "0" is therefore 80 px wide.
    static int cellWidth (const juce::String& state, const juce::Component& c)
    {
        const auto labelWidth = (int) std::ceil (measureTextWidth (fontForRole (captionFont), state.toUpperCase()));
        return juce::jmax (c.getWidth(), labelWidth, 80);
    }

    // Lays the sheet out twice with the same arithmetic: once to size the image, once to paint.
    // Both loops must stay in step, or cells would fall outside the image.
    bool write (const juce::File& folder) const
    {
        constexpr int pad = 16, labelHeight = 22;
        // Starts with one row, so cells added before any newRow go into it. A newRow called last
        // leaves an empty row, which still adds one pad of height.
        std::vector<std::vector<const Cell*>> rows (1);

        for (const auto& cell : cells)
        {
            if (cell.component == nullptr)
                rows.emplace_back();
            else
                rows.back().push_back (&cell);
        }

        // Each cell advances x by its width plus one pad, so the right margin equals the left one.
        int width = pad, height = pad;

        for (const auto& row : rows)
        {
            int x = pad, rowHeight = 0;

            for (const auto* cell : row)
            {
                x += cellWidth (cell->state, *cell->component) + pad;
                // A row is as tall as its tallest component plus the 22 px caption band above it.
                rowHeight = juce::jmax (rowHeight, cell->component->getHeight() + labelHeight);
            }

            width = juce::jmax (width, x);
            height += rowHeight + pad;
        }

        // The image is sized in logical pixels times the scale. A 400×200 layout at scale 2 gives
        // an 800×400 PNG, and the transform below lets all painting keep using logical
        // coordinates.
        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (getTheme().colour (ground));

        int y = pad;

        for (const auto& row : rows)
        {
            int x = pad, rowHeight = 0;

            for (const auto* cell : row)
            {
                auto& c = *cell->component;
                // The caption box is 18 px high and bottom-aligned, leaving a 4 px gap above the
                // component, which is painted at y + 22.
                drawText (g, captionFont, cell->state, { x, y, cellWidth (cell->state, c), labelHeight - 4 },
                          juce::Colours::white.withAlpha (0.55f), juce::Justification::bottomLeft);
                // saveState and restoreState bracket setOrigin, so the origin shift for one cell
                // does not add up across the following cells. The components have no window;
                // paintEntireComponent paints them straight into the image.
                g.saveState();
                g.setOrigin (x, y + labelHeight);
                c.paintEntireComponent (g, false);
                g.restoreState();
                x += cellWidth (cell->state, c) + pad;
                rowHeight = juce::jmax (rowHeight, c.getHeight() + labelHeight);
            }

            y += rowHeight + pad;
        }

        const auto file = folder.getChildFile (name + ".png");
        // FileOutputStream writes at the end of an existing file, so an old sheet is deleted first
        // to keep the PNG from being appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        const auto written = out.openedOk() && png.writeImageToStream (image, out);
        std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << std::endl;
        return written;
    }

private:
    // One labelled picture, or a row break when component is null.
    struct Cell
    {
        juce::String state;
        juce::Component* component;
    };

    juce::String name;
    float scale;
    std::vector<Cell> cells;
};

// Builds a left-button, single-click mouse event at p, with c as both the event component and its
// originator. This lets the gallery put hover and pressed states on widgets without a real
// pointer.
juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, p, now, 1, false);
}

// Shows a 0..1 value as a whole percentage, e.g. 0.35 becomes "35%".
juce::String percentText (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; }

// Maps 0..1 onto −100..+100. For example, 0.85 gives p = 70 and the text "+70"; 0.2 gives p = −60,
// shown as the fromUTF8 sign followed by "60"; 0.5 gives a bare "0" with no sign.
juce::String signedText (double v)
{
    const auto p = juce::roundToInt (v * 200.0 - 100.0);
    return p == 0 ? juce::String ("0") : (p > 0 ? "+" : juce::String::fromUTF8 ("\xe2\x88\x92")) + juce::String (std::abs (p));
}

// The value is set without notification, and the text formatter follows the bipolar flag:
// signedText for bipolar knobs, percentText otherwise.
std::unique_ptr<Knob> makeKnob (int variant, bool bipolar, bool modulated, double value, const juce::String& label)
{
    auto knob = std::make_unique<Knob> (variant, bipolar, modulated);
    knob->setValue (value, juce::dontSendNotification);
    knob->setLabel (label);
    knob->setValueToText (bipolar ? signedText : percentText);
    return knob;
}

bool writeKnobs (const juce::File& folder, float scale)
{
    Sheet sheet ("knob", scale);
    std::vector<std::unique_ptr<Knob>> knobs;
    // keep moves each knob into the vector and returns a reference to it. The knobs therefore
    // outlive sheet.write, which paints them through stored pointers.
    const auto keep = [&knobs] (std::unique_ptr<Knob> k) -> Knob& { knobs.push_back (std::move (k)); return *knobs.back(); };

    for (int variant = 0; variant < 4; ++variant)
        sheet.add ("variant " + juce::String (variant), keep (makeKnob (variant, false, false, 0.62, "cutoff")));

    sheet.newRow();
    sheet.add ("normal", keep (makeKnob (1, false, false, 0.35, "level")));
    sheet.add ("bipolar -", keep (makeKnob (1, true, false, 0.2, "detune")));
    sheet.add ("bipolar centre", keep (makeKnob (1, true, false, 0.5, "detune")));
    sheet.add ("bipolar +", keep (makeKnob (1, true, false, 0.85, "detune")));

    auto& disabled = keep (makeKnob (1, false, false, 0.35, "level"));
    disabled.setEnabled (false);
    sheet.add ("disabled", disabled);

    sheet.newRow();
    // The depth callbacks are captureless lambdas, so they read these statics. Static storage
    // keeps the values valid for as long as the knobs might call the callbacks.
    static float depthPositive = 0.5f, depthNegative = -0.35f;
    auto& modulated = keep (makeKnob (1, false, true, 0.45, "cutoff"));
    // Only the first callback returns something, the depth. The other three do nothing, so nothing
    // in the gallery can change the depth.
    modulated.setModulationDepthCallbacks ([] { return depthPositive; }, [] {}, [] (float) {}, [] {});
    modulated.setLiveModulation (0.7);
    sheet.add ("modulated +", modulated);

    auto& modulatedNegative = keep (makeKnob (1, false, true, 0.45, "cutoff"));
    modulatedNegative.setModulationDepthCallbacks ([] { return depthNegative; }, [] {}, [] (float) {}, [] {});
    modulatedNegative.setLiveModulation (0.3);
    sheet.add ("modulated -", modulatedNegative);

    auto& pressed = keep (makeKnob (1, false, true, 0.45, "cutoff"));
    pressed.setModulationDepthCallbacks ([] { return depthPositive; }, [] {}, [] (float) {}, [] {});
    // Presses at the top of the modulation ring, which is the dial centre moved up by the ring
    // radius, so the knob shows its pressed-on-depth state.
    pressed.mouseDown (eventAt (pressed, pressed.getDialCentre().translated (0.0f, -pressed.getRingRadius())));
    sheet.add ("pressed (depth)", pressed);

    auto& hover = keep (makeKnob (1, false, false, 0.45, "cutoff"));
    hover.setAcceptsModulationDrops (true);
    // A drag carrying the description "lfo1" enters the knob, which accepts modulation drops after
    // setAcceptsModulationDrops (true), so the hover-for-drop look is shown.
    hover.itemDragEnter (juce::DragAndDropTarget::SourceDetails ("lfo1", nullptr, {}));
    sheet.add ("hover (drop)", hover);

    auto& flashing = keep (makeKnob (1, false, false, 0.45, "cutoff"));
    flashing.flash();
    sheet.add ("flash", flashing);

    auto& learning = keep (makeKnob (1, false, false, 0.45, "cutoff"));
    learning.setMidiLearnActive (true);
    // No message loop runs in this program, so the timer is stepped by hand to advance the
    // MIDI-learn display before painting.
    for (int i = 0; i < 22; ++i)
        learning.timerCallback();
    sheet.add ("midi learn", learning);

    const auto ok = sheet.write (folder);
    // The press is released only after the sheet is written, so the picture keeps the pressed
    // state.
    pressed.mouseUp (eventAt (pressed, {}));
    return ok;
}

// The four knobs are declared before the row, so they are destroyed after it.
bool writeKnobRow (const juce::File& folder, float scale)
{
    Sheet sheet ("knob-row", scale);
    auto a = makeKnob (0, false, false, 0.2, "attack");
    auto d = makeKnob (0, false, false, 0.5, "decay");
    auto s = makeKnob (0, false, false, 0.8, "sustain");
    auto r = makeKnob (0, false, false, 0.3, "release");
    KnobRow row (0);
    row.setGap (4);
    row.setSize (260, 96);
    row.setKnobs ({ a.get(), d.get(), s.get(), r.get() });
    sheet.add ("four knobs, gap 4", row);

    KnobRow sparse (1);
    sparse.setSize (300, 100);
    auto x = makeKnob (1, false, false, 0.6, "mix");
    auto y = makeKnob (1, false, false, 0.4, "fdbk");
    // A null slot leaves that position empty, and the two other knobs keep their places on either
    // side of it.
    sparse.setKnobs ({ x.get(), nullptr, y.get() });
    sheet.add ("empty middle slot", sparse);
    return sheet.write (folder);
}

bool writeValueChips (const juce::File& folder, float scale)
{
    GalleryProcessor proc;
    Sheet sheet ("value-chip", scale);
    ValueChip glide (proc.tree, "glide", "glide");
    glide.setValueToText ([] (double v) { return juce::String (juce::roundToInt (v * 1000.0)) + " ms"; });
    sheet.add ("normal", glide);

    // Unbound chip. With range −12..12 and step 1, the value −7 is shown by the lambda as the
    // fromUTF8 sign, then "7 st".
    ValueChip semi;
    semi.setRange (-12.0, 12.0, 1.0);
    semi.setValue (-7.0, juce::dontSendNotification);
    semi.setValueToText ([] (double v) { return (v < 0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("+")) + juce::String (std::abs ((int) v)) + " st"; });
    sheet.add ("no caption", semi);

    ValueChip noArrows (proc.tree, "glide", "glide");
    noArrows.setShowArrows (false);
    sheet.add ("no arrows", noArrows);

    ValueChip narrow (proc.tree, "glide", "x");
    narrow.setSize (28, 44);
    sheet.add ("28 px", narrow);

    ValueChip disabled (proc.tree, "glide", "glide");
    disabled.setEnabled (false);
    sheet.add ("disabled", disabled);
    return sheet.write (folder);
}

bool writeBipolarBars (const juce::File& folder, float scale)
{
    Sheet sheet ("bipolar-bar", scale);
    std::vector<std::unique_ptr<BipolarBar>> bars;

    // Each bar gets its own row, and its caption is BipolarBar's own text for the value, covering
    // both ends, the centre and one value on each side.
    for (auto v : { -1.0f, -0.35f, 0.0f, 0.35f, 1.0f })
    {
        bars.push_back (std::make_unique<BipolarBar>());
        bars.back()->setValue (v);
        sheet.add (BipolarBar::formatValue (v), *bars.back());
        sheet.newRow();
    }

    bars.push_back (std::make_unique<BipolarBar>());
    bars.back()->setBarWidth (120);
    bars.back()->setSize (200, 44);
    bars.back()->setValue (0.6f);
    sheet.add ("bar 120 px", *bars.back());
    return sheet.write (folder);
}

// The hover, pressed and disabled controls all bind to subRouting. Their looks come from the
// states forced on cell 1, not from the parameter value.
bool writeSegments (const juce::File& folder, float scale)
{
    GalleryProcessor proc;
    Sheet sheet ("segmented-control", scale);
    SegmentedControl normal (proc.choice ("driveMode"), { "soft", "diode", "fold" });
    sheet.add ("normal", normal);

    SegmentedControl gapped (proc.choice ("filterModel"),
                             { "ladder", "diode", "state", "phase" });
    gapped.setGap (4);
    sheet.add ("gap 4", gapped);

    SegmentedControl hover (proc.choice ("subRouting"), { "pre", "post" });
    hover.getCell (1).setState (juce::Button::buttonOver);
    sheet.add ("hover (post)", hover);

    SegmentedControl pressed (proc.choice ("subRouting"), { "pre", "post" });
    pressed.getCell (1).setState (juce::Button::buttonDown);
    sheet.add ("pressed (post)", pressed);

    SegmentedControl disabled (proc.choice ("subRouting"), { "pre", "post" });
    disabled.getCell (1).setEnabled (false);
    sheet.add ("disabled (post)", disabled);

    sheet.newRow();
    SegmentedControl icons (proc.choice ("lfoShape"), { "sine", "triangle", "square" });
    // Each icon is drawn inside the same 20×10 view box. The sine takes 40 steps of 0.5 across x
    // 0..20, with y = 5 ± 5 filling 0..10. The triangle goes from mid-height up to the top, down
    // to the bottom, and back to mid-height.
    juce::Path sine, triangle, square;
    sine.startNewSubPath (0.0f, 5.0f);
    for (int i = 1; i <= 40; ++i)
        sine.lineTo ((float) i * 0.5f, 5.0f - 5.0f * std::sin ((float) i / 40.0f * juce::MathConstants<float>::twoPi));
    triangle.startNewSubPath (0.0f, 5.0f);
    triangle.lineTo (5.0f, 0.0f);
    triangle.lineTo (15.0f, 10.0f);
    triangle.lineTo (20.0f, 5.0f);
    square.startNewSubPath (0.0f, 10.0f);
    square.lineTo (0.0f, 0.0f);
    square.lineTo (10.0f, 0.0f);
    square.lineTo (10.0f, 10.0f);
    square.lineTo (20.0f, 10.0f);
    square.lineTo (20.0f, 0.0f);
    const juce::Rectangle<float> viewBox (0.0f, 0.0f, 20.0f, 10.0f);
    icons.getCell (0).setIcon (sine, viewBox);
    icons.getCell (1).setIcon (triangle, viewBox);
    icons.getCell (2).setIcon (square, viewBox);
    icons.setSize (180, 44);
    sheet.add ("icons", icons);

    // routing is declared before field, so the field that points at it is destroyed first.
    SegmentedControl routing (proc.choice ("subRouting"), { "pre", "post" });
    SegmentField field ("route", &routing);
    field.setSize (160, 100);
    sheet.add ("segment field", field);

    return sheet.write (folder);
}

bool writeTabs (const juce::File& folder, float scale)
{
    Sheet sheet ("tab", scale);
    Tab off ("100%"), offHover ("125%"), on ("legato"), onHover ("legato"), onPressed ("legato"), disabled ("off");
    offHover.setState (juce::Button::buttonOver);
    // The three "on" tabs get their toggle state first. Hover and pressed are then forced on two
    // of them, so every on/off and interaction combination appears once.
    for (auto* t : { &on, &onHover, &onPressed })
        t->setToggleState (true, juce::dontSendNotification);
    onHover.setState (juce::Button::buttonOver);
    onPressed.setState (juce::Button::buttonDown);
    disabled.setEnabled (false);
    sheet.add ("off", off);
    sheet.add ("off, hover", offHover);
    sheet.add ("on", on);
    sheet.add ("on, hover", onHover);
    sheet.add ("on, pressed", onPressed);
    sheet.add ("disabled", disabled);
    return sheet.write (folder);
}

bool writeDropdowns (const juce::File& folder, float scale)
{
    GalleryProcessor proc;
    Sheet sheet ("choice-dropdown", scale);
    ChoiceDropdown normal (proc.tree, "driveMode", "Drive mode");
    // The dropdown is sized from its own ideal width; the normal height is 32 px, against 24 px
    // for the compact header choice below.
    normal.setSize (normal.getIdealWidth(), 32);
    sheet.add ("normal", normal);

    HeaderChoice compact (proc.tree, "filterModel", "Filter model");
    compact.setSize (compact.getIdealWidth(), 24);
    sheet.add ("header choice (compact)", compact);

    // Unbound dropdown, with items added by hand. ID 2 ("PD SAW") is selected without
    // notification, so no listener runs.
    ChoiceDropdown unbound ("Sub wave");
    unbound.addItem ("SINE", 1);
    unbound.addItem ("PD SAW", 2);
    unbound.setSelectedId (2, juce::dontSendNotification);
    unbound.setSize (unbound.getIdealWidth(), 32);
    sheet.add ("unbound", unbound);

    ChoiceDropdown disabled (proc.tree, "driveMode", "Drive mode");
    disabled.setEnabled (false);
    disabled.setSize (disabled.getIdealWidth(), 32);
    sheet.add ("disabled", disabled);
    return sheet.write (folder);
}

bool writeRouteSwitches (const juce::File& folder, float scale)
{
    Sheet sheet ("route-switch", scale);
    // Each switch gets its own GalleryProcessor. Switches sharing an ID, such as the three
    // continuous noiseRouting ones at 0, 0.37 and 1, can then each keep a different value.
    const RouteSwitch::End pre { "pre", "Noise before the drive" }, post { "post", "Noise after the drive" };
    std::vector<std::unique_ptr<GalleryProcessor>> processors;
    // switches is declared after processors, so every switch is destroyed before the parameter
    // tree it was built on.
    std::vector<std::unique_ptr<RouteSwitch>> switches;

    const auto make = [&] (const juce::String& id, int mode, float normalised) -> RouteSwitch&
    {
        processors.push_back (std::make_unique<GalleryProcessor>());
        // The parameter is moved before its switch is built.
        processors.back()->set (id, normalised);
        switches.push_back (std::make_unique<RouteSwitch> (processors.back()->tree, id, mode, pre, post));
        return *switches.back();
    };

    sheet.add ("two-position 0", make ("subRouting", RouteSwitch::twoPosition, 0.0f));
    sheet.add ("two-position 1", make ("subRouting", RouteSwitch::twoPosition, 1.0f));
    sheet.add ("continuous 0", make ("noiseRouting", RouteSwitch::continuous, 0.0f));
    sheet.add ("continuous 37%", make ("noiseRouting", RouteSwitch::continuous, 0.37f));
    sheet.add ("continuous 1", make ("noiseRouting", RouteSwitch::continuous, 1.0f));
    sheet.newRow();

    auto& hover = make ("noiseRouting", RouteSwitch::continuous, 0.5f);
    // Enters at (10, 10), inside the switch, to show the hover look; no mouseExit follows.
    hover.mouseEnter (eventAt (hover, { 10.0f, 10.0f }));
    sheet.add ("hover", hover);

    auto& pressed = make ("subRouting", RouteSwitch::twoPosition, 0.0f);
    pressed.mouseDown (eventAt (pressed, { 10.0f, 10.0f }));
    sheet.add ("pressed", pressed);

    auto& disabled = make ("subRouting", RouteSwitch::twoPosition, 1.0f);
    disabled.setEnabled (false);
    sheet.add ("disabled", disabled);

    const auto ok = sheet.write (folder);
    // Releases the press only after the sheet is written, as writeKnobs does.
    pressed.mouseUp (eventAt (pressed, { 10.0f, 10.0f }));
    return ok;
}

bool writeFrames (const juce::File& folder, float scale)
{
    GalleryProcessor proc;
    Sheet sheet ("frames", scale);

    SectionFrame frame;
    frame.setSize (200, 120);
    sheet.add ("section frame", frame);

    SectionHeader header;
    header.setSize (300, 44);
    header.setTitleText ("appearance");
    header.setBadgeText ("18 themes");
    sheet.add ("section header + badge", header);

    SectionTitle title ("OSC 1");
    title.setSize (200, 44);
    sheet.add ("section title", title);
    sheet.newRow();

    // The dropdowns are declared before their FieldBoxes, which hold them by pointer through
    // setChild, so the boxes go first.
    ChoiceDropdown waveChoice (proc.tree, "driveMode", "Drive mode");
    FieldBox field ("mode");
    field.setSize (160, 100);
    field.setChild (&waveChoice);
    sheet.add ("field box", field);

    ChoiceDropdown compactChoice (proc.tree, "driveMode", "Drive mode");
    FieldBox compactField ("mode");
    compactField.setCompact (true);
    compactField.setSize (120, 66);
    compactField.setChild (&compactChoice);
    sheet.add ("field box (compact)", compactField);
    sheet.newRow();

    // Fills a 300×170 panel with a row of three knobs and a compact filter-model choice. Both are
    // registered with addBodyComponent, so setActive (false) on the panel affects them. The
    // caller's locals own the knobs, the row and the choice.
    const auto makePanel = [&proc] (BypassablePanel& panel, std::vector<std::unique_ptr<Knob>>& knobs, KnobRow& row,
                                    std::unique_ptr<HeaderChoice>& model)
    {
        panel.setSize (300, 170);
        knobs.push_back (makeKnob (1, false, false, 0.7, "cutoff"));
        knobs.push_back (makeKnob (1, false, false, 0.3, "reso"));
        knobs.push_back (makeKnob (1, true, false, 0.65, "env"));
        row.setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get() });
        row.setBounds (10, 50, 280, 110);
        panel.addAndMakeVisible (row);
        panel.addBodyComponent (&row);
        model = std::make_unique<HeaderChoice> (proc.tree, "filterModel", "Filter model");
        model->setBounds (80, 10, model->getIdealWidth(), 22);
        panel.addAndMakeVisible (*model);
        panel.addBodyComponent (model.get());
    };

    // The panels are declared before their knobs, rows and choices, so those children are
    // destroyed before the panel that contains them.
    BypassablePanel active ("FILTER"), bypassed ("FILTER");
    std::vector<std::unique_ptr<Knob>> activeKnobs, bypassedKnobs;
    KnobRow activeRow (1), bypassedRow (1);
    std::unique_ptr<HeaderChoice> activeModel, bypassedModel;
    makePanel (active, activeKnobs, activeRow, activeModel);
    makePanel (bypassed, bypassedKnobs, bypassedRow, bypassedModel);
    bypassed.setActive (false);
    sheet.add ("bypassable panel", active);
    sheet.add ("bypassed", bypassed);
    return sheet.write (folder);
}
} // namespace

// The look-and-feel becomes the default before any widget is built, so every dropdown's combo box
// uses it. It is declared after the JUCE initialiser and is destroyed before it.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    GalleryLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    if (argc < 2)
    {
        std::cerr << "usage: OrvanthWidgetGallery <output folder> [scale]" << std::endl;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // The scale is clamped to 0.5..4 and defaults to 2. A non-numeric argument makes atof return
    // 0, which the clamp turns into 0.5.
    const auto scale = argc > 2 ? juce::jlimit (0.5f, 4.0f, (float) std::atof (argv[2])) : 2.0f;

    // createDirectory also succeeds when the folder already exists, so rerunning into the same
    // folder overwrites the sheets.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    // Each call comes before "&& ok", so every sheet is still attempted after an earlier one has
    // failed; the exit code is 1 if any sheet failed.
    bool ok = true;
    ok = writeKnobs (folder, scale) && ok;
    ok = writeKnobRow (folder, scale) && ok;
    ok = writeValueChips (folder, scale) && ok;
    ok = writeBipolarBars (folder, scale) && ok;
    ok = writeSegments (folder, scale) && ok;
    ok = writeTabs (folder, scale) && ok;
    ok = writeDropdowns (folder, scale) && ok;
    ok = writeRouteSwitches (folder, scale) && ok;
    ok = writeFrames (folder, scale) && ok;
    // The default is cleared while lookAndFeel still exists, so no component is left holding a
    // pointer to a look-and-feel that is about to be destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return ok ? 0 : 1;
}
