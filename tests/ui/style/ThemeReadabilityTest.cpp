#include "ui/EditorWindow.h"
#include "support/ComponentTree.h"
#include "support/PaintProbe.h"
#include "support/ModalDialogs.h"
#include "support/PaletteScope.h"
#include "support/TemporaryHome.h"
#include "ui/EditorFactory.h"
#include "ui/page/SingleCanvasView.h"
#include "ui/style/Palette.h"
#include "ui/style/Themes.h"
#include "widgets/FieldBox.h"
#include "widgets/Knob.h"
#include "widgets/SectionHeader.h"
#include "widgets/WidgetTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace orvanth::ui;

namespace
{
/** Pictures are taken at twice the size, so that the strokes of small text have solid cores. */
constexpr int pictureScale = 2;
/** A dropdown's text against its face: at least what body text needs to be read at a glance. */
constexpr double minimumDropdownContrast = 3.0;

/** One text row of a widget on the synth page, in page coordinates. */
struct TextRow
{
    juce::String what;
    juce::Rectangle<int> area;
    PaletteSlot slot;
    bool isPrimary;
};

/** The card titles, the knobs' label and value rows and the field captions of the page. */
void collectTextRows (juce::Component& page, juce::Component& component, std::vector<TextRow>& rows)
{
    const auto toPage = [&page, &component] (juce::Rectangle<int> local) { return page.getLocalArea (&component, local); };

    if (! componenttree::shownWithin (component, page))
        return;

    if (auto* title = dynamic_cast<kivrel::widgets::SectionTitle*> (&component))
    {
        juce::Rectangle<int> badge;
        rows.push_back ({ "title " + title->getTitleText(), toPage (title->computeTitleArea (badge)), textPrimary, true });
    }
    else if (auto* knob = dynamic_cast<kivrel::widgets::Knob*> (&component))
    {
        const auto dial = juce::jmin (knob->getWidth(), knob->getHeight(), (int) kivrel::widgets::Knob::sizeForVariant (knob->getSizeVariant()).box);
        constexpr int rowHeight = 22;
        rows.push_back ({ "label of " + knob->getLabel(), toPage ({ 0, dial, knob->getWidth(), rowHeight }), textTertiary, false });
        rows.push_back ({ "value of " + knob->getLabel(), toPage ({ 0, dial + rowHeight, knob->getWidth(), rowHeight }), textPrimary, true });
    }
    else if (auto* field = dynamic_cast<kivrel::widgets::FieldBox*> (&component))
    {
        rows.push_back ({ "caption " + field->getCaption(), toPage (field->getCaptionArea()), textTertiary, false });
    }

    for (auto* child : component.getChildren())
        collectTextRows (page, *child, rows);
}
} // namespace

TEST (ThemeReadability, CardTitlesAndKnobTextsAreDrawnInThePalettesTextColours)
{
    TemporaryHome home;
    PaletteScope palette;
    OrvanthAudioProcessor processor { &createEditor };
    auto editor = editorwindow::make (processor);
    ASSERT_NE (editor, nullptr);

    auto& page = editor->getCanvas();
    std::vector<TextRow> rows;
    collectTextRows (page, page, rows);
    ASSERT_FALSE (rows.empty());

    for (const auto& theme : builtinThemes)
    {
        editor->chooseTheme (theme.id);
        ASSERT_EQ (editor->getThemeName(), theme.id);

        const auto picture = paint::render (page.getWidth() * pictureScale, page.getHeight() * pictureScale, [&page] (juce::Graphics& g)
                                            {
                                                g.addTransform (juce::AffineTransform::scale ((float) pictureScale));
                                                page.paintEntireComponent (g, true);
                                            });
        const auto ownContrast = paint::contrastRatio (Palette[textPrimary], Palette[bgSurface]);

        for (const auto& row : rows)
        {
            const auto area = row.area * pictureScale;
            const auto ground = paint::commonestPixel (picture, area);
            const auto ink = paint::inkPixel (picture, area, ground);
            EXPECT_TRUE (paint::near (ink, Palette[row.slot]))
                << theme.id << ", " << row.what << ": drawn in " << ink.toDisplayString (false) << ", not "
                << Palette[row.slot].toDisplayString (false);

            if (row.isPrimary)
            {
                EXPECT_GE (paint::contrastRatio (ink, ground), ownContrast - 0.01)
                    << theme.id << ", " << row.what << " on " << ground.toDisplayString (false);
            }
        }
    }

    // The dark theme's text roles are the widget theme's own, so it looks as it always did.
    editor->chooseTheme ("dark");
    EXPECT_EQ (Palette[textPrimary], kivrel::widgets::getTheme().colour (kivrel::widgets::textPrimary));
    EXPECT_EQ (Palette[textTertiary], kivrel::widgets::getTheme().colour (kivrel::widgets::textTertiary));
}

namespace
{
/** The combo boxes the window shows, the settings panel's theme list and the matrix rows' among them. */
void collectShownDropdowns (juce::Component& component, std::vector<juce::ComboBox*>& boxes)
{
    if (! component.isShowing())
        return;
    if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
        boxes.push_back (box);
    for (auto* child : component.getChildren())
        collectShownDropdowns (*child, boxes);
}
} // namespace

TEST (ThemeReadability, EveryDropdownsTextIsReadableFromTheStart)
{
    PaletteScope palette;
    for (const auto& theme : builtinThemes)
    {
        TemporaryHome home;
        editorwindow::saveTheme (theme.id);
        OrvanthAudioProcessor processor { &createEditor };
        auto editor = editorwindow::openOnDesktop (processor);
        ASSERT_NE (editor, nullptr);

        // The settings panel and the matrix slide-out cover part of the page: each view's
        // dropdowns are those of what it puts in front.
        const std::pair<Editor::View, juce::Component*> views[] { { Editor::main, editor.get() },
                                                                 { Editor::settings, &editor->getSettingsPanel() },
                                                                 { Editor::matrix, &editor->getMatrixSlideOut() } };
        for (const auto& [view, front] : views)
        {
            editor->setView (view);
            widgettest::runMessages (30);
            const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, (float) pictureScale);

            std::vector<juce::ComboBox*> boxes;
            collectShownDropdowns (*front, boxes);
            ASSERT_FALSE (boxes.empty()) << theme.id << ", view " << (int) view;

            for (auto* box : boxes)
            {
                auto* label = dialogs::findChildOfType<juce::Label> (*box);
                ASSERT_NE (label, nullptr);
                const auto text = box->getText().trim();
                const auto expected = Palette[text == text.toUpperCase() ? textSecondary : textTertiary];
                const auto what = juce::String (theme.id) + ", " + box->getTitle() + " \"" + text + "\"";

                // The first half of the text: its end may run up to the chevron, which is drawn
                // in the control's own colour.
                const auto head = text.substring (0, (text.length() + 1) / 2);
                const auto textWidth = label->getBorderSize().getLeft() + (int) std::ceil (label->getFont().getStringWidthFloat (head));
                const auto textArea = label->getLocalBounds().withWidth (juce::jmin (label->getWidth(), textWidth));
                const auto area = editor->getLocalArea (label, textArea) * pictureScale;
                const auto ground = paint::commonestPixel (picture, area);
                const auto ink = paint::inkPixel (picture, area, ground);
                EXPECT_TRUE (paint::near (ink, expected)) << what << ": drawn in " << ink.toDisplayString (false)
                                                          << ", not " << expected.toDisplayString (false);
                EXPECT_GE (paint::contrastRatio (ink, ground), minimumDropdownContrast)
                    << what << ": " << ink.toDisplayString (false) << " on " << ground.toDisplayString (false);
            }
        }
    }
}
