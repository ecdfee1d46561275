/*
 * Shows one preset in detail. It draws the category caption, the title, a description of up to
 * three lines, a preview image from the entry's preview file and a two-column table of signature
 * values, with LOAD and star buttons beneath. All positions are fixed in the panel's own
 * coordinates. setPreset replaces the entry, reloads the preview and sets the buttons' visibility
 * and enabled state. The owner answers the button callbacks and pushes the favourite state back
 * through setFavourite.
 */
#include "ui/browser/DetailPanel.h"

#include "ui/browser/PreviewLookup.h"
#include "ui/style/Palette.h"
#include "ui/style/PanelBox.h"
#include "ui/style/StyleKit.h"

namespace orvanth::ui::views
{
namespace
{
constexpr auto captionFontRole = FontRole::caption;
constexpr auto titleFontRole = FontRole::detailTitle;
constexpr auto descriptionFontRole = FontRole::body;
constexpr auto valueFontRole = FontRole::readout;

const juce::Rectangle<int> loadBounds { 24, 436, 320, 44 };
const juce::Rectangle<int> starBounds { 352, 436, 44, 44 };
const juce::Rectangle<int> captionArea { 24, 24, 232, 22 };
const juce::Rectangle<int> titleArea { 24, 62, 232, 44 };
const juce::Rectangle<int> descriptionArea { 24, 122, 372, 66 };
constexpr int descriptionMaxLines = 3;
const juce::Rectangle<int> previewBox { 24, 204, 372, 96 };
const juce::Rectangle<int> previewCaptionArea { 36, 212, 200, 22 };
const juce::Rectangle<int> previewImageArea { 36, 228, 348, 88 };

constexpr int signatureTop = 316;
constexpr int signatureLeft = 24;
constexpr int signatureColumnWidth = 186;
constexpr int signatureLabelHeight = 22;
constexpr int signatureMinimumPitch = 44;
constexpr int signatureBlockHeight = 96;
} // namespace

DetailPanel::DetailPanel()
{
    // The button clicks are forwarded only when the owner has set a handler, so an unwired panel
    // just ignores them.
    loadButton.onClick = [this]
    {
        if (onLoad)
            onLoad();
    };
    star.onClick = [this]
    {
        if (onFavourite)
            onFavourite();
    };
    // The buttons start hidden. Calling setPreset with no entry sets up the empty state the same
    // way every later clear does.
    addChildComponent (loadButton);
    addChildComponent (star);
    setPreset (nullptr, {});
}

void DetailPanel::setPreset (EntryPointer newEntry, const juce::String& label)
{
    entry = newEntry;
    categoryLabel = label;
    // The old image is dropped first, so an entry without a preview, or one whose file fails to
    // load, never shows the previous entry's image.
    preview = {};

    if (entry != nullptr)
        if (const auto file = findPreviewFile (entry->previewSrc))
            preview = juce::ImageFileFormat::loadFrom (*file);

    // Without an entry the buttons would cover "NO SELECTION"; the star is then off
    // and takes no clicks.
    loadButton.setVisible (entry != nullptr);
    star.setVisible (entry != nullptr);
    // LOAD is disabled for unavailable entries, but the star stays usable, so such entries can
    // still be made favourites.
    loadButton.setEnabled (entry != nullptr && entry->available);
    star.setEnabled (entry != nullptr);
    if (entry == nullptr)
        setFavourite (false);

    repaint();
}

void DetailPanel::setFavourite (bool isFavourite)
{
    star.setToggleState (isFavourite, juce::dontSendNotification);
}

juce::String DetailPanel::getCaptionText() const
{
    if (entry == nullptr)
        return {};
    // Flagship entries get a prefix before the category label; the whole caption is uppercased.
    const auto text = entry->flagship ? juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryLabel : categoryLabel;
    return text.toUpperCase();
}

void DetailPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette[bgGround]);

    if (entry == nullptr)
    {
        g.setColour (Palette[textTertiary]);
        g.setFont (getFont (captionFontRole));
        g.drawText ("NO SELECTION", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // A flagship's caption is drawn in the accent colour, and others in secondary text.
    g.setColour (Palette[entry->flagship ? accentPrimary : textSecondary]);
    g.setFont (getFont (captionFontRole));
    g.drawText (getCaptionText(), captionArea, juce::Justification::centredLeft, true);

    g.setColour (Palette[textPrimary]);
    g.setFont (getFont (titleFontRole));
    g.drawText (entry->displayName, titleArea, juce::Justification::centredLeft, true);

    g.setColour (Palette[textSecondary]);
    g.setFont (getFont (descriptionFontRole));
    g.drawFittedText (entry->description, descriptionArea, juce::Justification::topLeft, descriptionMaxLines, 0.0f);

    paintPreview (g);
    // Entries with no signature pairs leave the area below the preview empty.
    if (! entry->signature.empty())
        paintSignature (g);
}

void DetailPanel::paintPreview (juce::Graphics& g)
{
    drawPanelBox (g, previewBox);

    g.setColour (Palette[textTertiary]);
    g.setFont (getFont (captionFontRole));
    g.drawText ("SIGNAL PREVIEW", previewCaptionArea, juce::Justification::centredLeft, true);

    if (preview.isValid())
    {
        // The image is centred and shrunk to fit but never enlarged. An image that failed to load
        // is invalid and falls through to "NO PREVIEW".
        g.drawImage (preview, previewImageArea.toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        return;
    }

    g.drawText ("NO PREVIEW", previewImageArea, juce::Justification::centred, true);
}

void DetailPanel::paintSignature (juce::Graphics& g)
{
    const int n = (int) entry->signature.size();
    // Pairs fill two columns, left then right, and rows is the count rounded up. The pitch shares
    // 96 pixels among the rows, but never drops below 44. For example, 3 pairs make 2 rows with a
    // pitch of 48 (y 316 and 364), while 5 pairs make 3 rows with a pitch of 44.
    const int rows = (n + 1) / 2;
    const int pitch = juce::jmax (signatureMinimumPitch, signatureBlockHeight / juce::jmax (1, rows));

    for (int k = 0; k < n; ++k)
    {
        const int x = signatureLeft + signatureColumnWidth * (k % 2);
        const int y = signatureTop + pitch * (k / 2);
        const auto& [label, value] = entry->signature[(size_t) k];

        g.setColour (Palette[textTertiary]);
        g.setFont (getFont (captionFontRole));
        g.drawText (label.toUpperCase(), juce::Rectangle<int> (x, y, signatureColumnWidth, signatureLabelHeight),
                    juce::Justification::topLeft, true);

        g.setColour (Palette[textPrimary]);
        g.setFont (getFont (valueFontRole));
        // The value sits under its 22-pixel label and takes the rest of the pitch. The jmax keeps
        // its height from going negative.
        g.drawText (value, juce::Rectangle<int> (x, y + signatureLabelHeight, signatureColumnWidth, juce::jmax (0, pitch - signatureLabelHeight)),
                    juce::Justification::topLeft, true);
    }
}

void DetailPanel::resized()
{
    // The button positions are fixed and do not follow the panel's size.
    loadButton.setBounds (loadBounds);
    star.setBounds (starBounds);
}
} // namespace orvanth::ui::views
