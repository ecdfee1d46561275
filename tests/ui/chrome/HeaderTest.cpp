/*
 * Checks the header bar against a real OrvanthAudioProcessor: typed tempo entry and its limits,
 * octave stepping, value texts, child layout, owner callbacks, and parameter changes or posted
 * refreshes arriving from another thread or after the header is gone. setReal goes through
 * setValueNotifyingHost, so listeners fire as they would for host automation. ParameterRecorder
 * counts the gestures and changes that result. The tempo editor answers keys in posted calls, so
 * after a key the message loop is run before its state is read. Tests that need real focus or peer
 * input put the header on the desktop and take it off at their end.
 */
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/HeadlessDisplay.h"
#include "support/PaintProbe.h"
#include "support/PeerInput.h"
#include "support/WidgetTestProcessor.h"
#include "ui/chrome/Header.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <thread>

using orvanth::ui::Header;

namespace
{
/** A play head that reports a fixed tempo, as a host does. */
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double tempo) : bpm (tempo) {}

    // Only the tempo is set, so while this play head is attached each processed block sees a host
    // tempo and nothing else.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    double bpm;
};

class HeaderTest : public ::testing::Test
{
protected:
    // The child bounds in ChildrenSitAtTheirPlaces and the caption area are measured in this 1284
    // by 96 layout.
    HeaderTest() { header.setBounds (0, 0, 1284, 96); }

    // The returned pointer is dereferenced, so the id must exist in the processor's tree.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameterTree.getParameter (id); }

    // Reads the raw parameter value in real units through its atomic, as the audio side sees it.
    float real (const juce::String& id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    void setReal (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        // convertTo0to1 maps the real value into the parameter's normalised range, which is what
        // setValueNotifyingHost takes.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** Types into the open tempo editor and presses a key there. */
    void typeAndPress (const juce::String& text, int keyCode)
    {
        auto& display = header.getTempoDisplay();
        display.beginEdit();
        auto* editor = display.getEditor();
        ASSERT_NE (editor, nullptr);
        // Passing true sends the editor's change notification, as typing would.
        editor->setText (text, true);
        editor->keyPressed (juce::KeyPress (keyCode)); // the editor answers the key in a posted call
        widgettest::runMessages (20);
    }

    OrvanthAudioProcessor processor;
    Header header { processor };
};
} // namespace

TEST_F (HeaderTest, TypedTempoIsLimitedStoredAndShown)
{
    const auto manyNines = juce::String::repeatedString ("9", 400); // beyond the double range
    struct Case
    {
        const char* typed;
        bool writes;
        float stored;
        const char* shown;
    };
    // Typed tempos are limited to 40 to 240: 300 stores 240, and 35.5, a lone point or two points
    // store 40. Below 100 the readout keeps one decimal (40.0); a whole tempo of 100 or more drops
    // it (240). Blank or whitespace text writes nothing.
    for (const auto& c : { Case { "300", true, 240.0f, "240" }, Case { "35.5", true, 40.0f, "40.0" },
                           Case { ".", true, 40.0f, "40.0" }, Case { "..", true, 40.0f, "40.0" },
                           Case { "128.5", true, 128.5f, "128.5" }, Case { "", false, 0.0f, nullptr },
                           Case { "   ", false, 0.0f, nullptr },
                           // No finite number: the tempo stays as it was.
                           Case { "nan", false, 0.0f, nullptr }, Case { "inf", false, 0.0f, nullptr },
                           Case { "1e9999999999", false, 0.0f, nullptr }, Case { manyNines.toRawUTF8(), false, 0.0f, nullptr } })
    {
        // Each case starts from 120 in both the parameter and the readout, so cases that write
        // nothing can be compared against 120.
        setReal ("lfoSyncBpm", 120.0f);
        header.getTempoDisplay().setBpm (120.0);
        // The recorder is made after the reset, so the reset's own write is not counted.
        ParameterRecorder recorder (parameter ("lfoSyncBpm"));

        typeAndPress (c.typed, juce::KeyPress::returnKey);

        EXPECT_FALSE (header.getTempoDisplay().isEditing()) << c.typed;
        EXPECT_EQ (recorder.changes(), c.writes ? 1 : 0) << c.typed;
        EXPECT_EQ (recorder.begins(), c.writes ? 1 : 0) << c.typed;
        // Whatever was written, every begun gesture must also have ended.
        EXPECT_EQ (recorder.ends(), recorder.begins()) << c.typed;
        if (c.writes)
        {
            EXPECT_NEAR (real ("lfoSyncBpm"), c.stored, 0.01f) << c.typed;
            EXPECT_EQ (header.getTempoDisplay().getText(), c.shown) << c.typed;
        }
        else
        {
            EXPECT_FLOAT_EQ (real ("lfoSyncBpm"), 120.0f) << c.typed;
            EXPECT_EQ (header.getTempoDisplay().getText(), "120") << c.typed;
        }
    }
}

TEST_F (HeaderTest, EscapeKeepsTheTempoAndTheEditorStartsFromTheShownValue)
{
    header.getTempoDisplay().setBpm (133.0);
    header.getTempoDisplay().beginEdit();
    // The editor opens with one decimal, 133.0, whereas the readout format drops the decimal for
    // whole tempos from 100 up.
    EXPECT_EQ (header.getTempoDisplay().getEditor()->getText(), "133.0");
    header.getTempoDisplay().getEditor()->setText ("200", true);
    header.getTempoDisplay().getEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    widgettest::runMessages (20);

    EXPECT_FALSE (header.getTempoDisplay().isEditing());
    // Escape closes the editor without a write: the readout keeps 133 and the parameter still
    // holds 120.
    EXPECT_DOUBLE_EQ (header.getTempoDisplay().getBpm(), 133.0);
    EXPECT_FLOAT_EQ (real ("lfoSyncBpm"), 120.0f);
}

TEST_F (HeaderTest, ReturnCommitsOnceAndTheFocusLossThatFollowsFindsNothing)
{
    tolerateMissingWindowManager();
    // The header is put on the desktop so the editor can really take keyboard focus and lose it.
    header.addToDesktop (0);
    header.setVisible (true);
    widgettest::runMessages (50);

    ParameterRecorder recorder (parameter ("lfoSyncBpm"));
    auto& display = header.getTempoDisplay();
    display.beginEdit();
    // A SafePointer turns null when the editor is deleted, so the test can see the deletion
    // without touching freed memory.
    juce::Component::SafePointer<juce::TextEditor> editor (display.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->hasKeyboardFocus (false));

    editor->setText ("150", true);
    // The editor answers Return in a posted call, which closes the editor from inside
    // its own callback; it is deleted only afterwards.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    widgettest::runMessages (50);
    EXPECT_FALSE (display.isEditing());
    EXPECT_EQ (editor, nullptr) << "deleted once its callback had returned";

    // Calling endEdit after the editor has been deleted must not write again, so the counts stay
    // at one change and one gesture.
    display.endEdit (true); // a late commit finds no editor
    widgettest::runMessages (20);
    EXPECT_EQ (recorder.changes(), 1);
    EXPECT_EQ (recorder.begins(), 1);
    EXPECT_NEAR (real ("lfoSyncBpm"), 150.0f, 0.01f);

    // Focus loss commits too.
    display.beginEdit();
    display.getEditor()->setText ("90", true);
    // Moving focus to the glide chip commits the typed 90, the second change counted.
    header.getGlideChip().grabKeyboardFocus();
    widgettest::runMessages (50);
    EXPECT_FALSE (display.isEditing());
    EXPECT_NEAR (real ("lfoSyncBpm"), 90.0f, 0.01f);
    EXPECT_EQ (recorder.changes(), 2);

    header.removeFromDesktop();
}

TEST_F (HeaderTest, ClicksInsideTheOpenTempoEditorStayWithTheReadout)
{
    tolerateMissingWindowManager();
    header.addToDesktop (0);
    header.setVisible (true);
    widgettest::runMessages (50);
    peerinput::PeerInput input (header);
    // Without an open peer input the key and click events below could not be sent, so the test
    // stops here.
    ASSERT_TRUE (input.isOpen());

    auto& display = header.getTempoDisplay();
    ParameterRecorder recorder (parameter ("lfoSyncBpm"));

    // Return opens the editor from the keyboard, once the readout has the focus.
    display.grabKeyboardFocus();
    ASSERT_TRUE (display.hasKeyboardFocus (false));
    // Return with the readout focused opens the editor and gives it the focus.
    input.key (juce::KeyPress::returnKey);
    ASSERT_TRUE (display.isEditing());
    juce::Component::SafePointer<juce::TextEditor> editor (display.getEditor());
    ASSERT_TRUE (editor->hasKeyboardFocus (false));
    input.type ("150");

    // Clicks inside it (to place the caret) land on the readout and write nothing.
    EXPECT_EQ (display.getComponentAt (display.getLocalBounds().getCentre()), &display);
    input.clickOn (display);
    input.clickOn (display);
    EXPECT_EQ (recorder.changes(), 0);
    ASSERT_TRUE (display.isEditing()) << "a click inside the open editor closed it";
    // The same editor is still open after the clicks, keeping the typed 150 and the focus.
    EXPECT_EQ (display.getEditor(), editor.getComponent());
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_EQ (editor->getText(), "150");
    EXPECT_FLOAT_EQ (real ("lfoSyncBpm"), 120.0f);

    // Return then writes the typed tempo and gives the focus back to the readout.
    input.key (juce::KeyPress::returnKey);
    EXPECT_FALSE (display.isEditing());
    EXPECT_NEAR (real ("lfoSyncBpm"), 150.0f, 0.01f);
    // After committing, the focus returns to the readout rather than being lost.
    EXPECT_TRUE (display.hasKeyboardFocus (false));

    header.removeFromDesktop();
}

TEST_F (HeaderTest, OctaveStepsStopAtTheEndsWithoutAGesture)
{
    // The dynamic_cast to a reference throws if the octave parameter is not a choice. The last
    // index is one less than the number of choices.
    auto& octave = dynamic_cast<juce::AudioParameterChoice&> (parameter ("octave"));
    const int last = octave.choices.size() - 1;

    struct Case
    {
        int from, delta, to;
        bool writes;
    };
    // A step past either end leaves the index unchanged and must not even begin a gesture; a step
    // that moves makes exactly one begin and end pair.
    for (const auto& c : { Case { 0, -1, 0, false }, Case { 0, 1, 1, true }, Case { 2, -1, 1, true },
                           Case { last, 1, last, false }, Case { last, -1, last - 1, true } })
    {
        // The start index is set before the recorder exists, so only the click's own gesture is
        // counted.
        octave.setValueNotifyingHost (octave.convertTo0to1 ((float) c.from));
        ParameterRecorder recorder (octave);
        (c.delta < 0 ? header.getOctaveDown() : header.getOctaveUp()).onClick();
        EXPECT_EQ (octave.getIndex(), c.to) << c.from << " by " << c.delta;
        EXPECT_EQ (recorder.begins(), c.writes ? 1 : 0) << c.from << " by " << c.delta;
        EXPECT_EQ (recorder.ends(), c.writes ? 1 : 0) << c.from << " by " << c.delta;
    }

    // Index 2 is OCT 0; each index shows its distance from 2, with a plus sign when positive.
    for (auto [index, caption] : { std::pair { 0, "OCT -2" }, { 1, "OCT -1" }, { 2, "OCT 0" }, { 3, "OCT +1" }, { 4, "OCT +2" } })
        EXPECT_EQ (orvanth::ui::octaveCaption (index), caption);
}

TEST_F (HeaderTest, ValueTexts)
{
    using orvanth::ui::formatMasterLevel;
    using orvanth::ui::formatTempo;
    const auto minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    // -59.5 already shows minusInfinity while -59.4 shows a number, so anything that rounds to
    // -59.5 or lower counts as silence.
    for (auto [db, text] : { std::pair<double, juce::String> { -60.0, minusInfinity }, { -59.5, minusInfinity },
                             { -59.4, "-59.4 dB" }, { -6.0, "-6.0 dB" }, { 0.0, "0.0 dB" }, { 3.5, "3.5 dB" } })
        EXPECT_EQ (formatMasterLevel (db), text) << db;

    // 99.96 rounds to 100.0 but keeps its decimal, because only tempos of 100 or more that are
    // whole drop it.
    for (auto [bpm, text] : { std::pair { 99.96, "100.0" }, { 80.0, "80.0" }, { 99.5, "99.5" }, { 100.0, "100" },
                              { 120.0, "120" }, { 128.5, "128.5" }, { 240.0, "240" } })
        EXPECT_EQ (formatTempo (bpm), text) << bpm;

    // The chips read their parameters at once: no message loop is run between setReal and the text
    // check.
    setReal ("outputGain", -60.0f);
    EXPECT_EQ (header.getMasterChip().getValueText(), minusInfinity);
    setReal ("outputGain", -3.0f);
    EXPECT_EQ (header.getMasterChip().getValueText(), "-3.0 dB");
    setReal ("glideTime", 0.25f);
    // A glide time of 0.25 is shown as 250 ms.
    EXPECT_EQ (header.getGlideChip().getValueText(), "250 ms");
}

TEST_F (HeaderTest, TheTempoCaptionFollowsLfoSyncAtOnce)
{
    const juce::Rectangle<int> captionArea (972, 0, 96, 22);
    EXPECT_EQ (header.tempoCaption(), "BPM");
    const auto before = paint::renderComponent (header);

    // The change may come from a host's thread; the caption follows on the message thread.
    std::thread automation ([this] { setReal ("lfo1Sync", 1.0f); });
    automation.join();
    widgettest::runMessages (50);

    EXPECT_EQ (header.tempoCaption(), "SYNC BPM");
    const auto after = paint::renderComponent (header);
    // More painted pixels in the caption area show that the header was also repainted, not only
    // that tempoCaption changed.
    EXPECT_GT (paint::countPaintedPixels (after, captionArea), paint::countPaintedPixels (before, captionArea))
        << "SYNC BPM is the longer caption";
}

TEST_F (HeaderTest, TheReadoutShowsTheTempoTheEngineUsed)
{
    // Before the first block: "lfoSyncBpm".
    setReal ("lfoSyncBpm", 90.0f);
    header.refresh();
    EXPECT_EQ (header.getTempoDisplay().getText(), "90.0");

    // The processor is prepared before processBlock is called with blocks of the same 256 samples.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    setReal ("lfoSyncBpm", 150.0f);
    processor.processBlock (buffer, midi);
    header.refresh();
    // After a block, the readout shows the tempo the engine used in that block.
    EXPECT_EQ (header.getTempoDisplay().getText(), "150");

    // A host's tempo wins, and a wild one is shown within the readout's range.
    for (auto [hostTempo, text] : { std::pair { 174.0, "174" }, { 320.0, "240" }, { 20.0, "40.0" } })
    {
        FixedTempoPlayHead playHead (hostTempo);
        // The play head is detached before it leaves scope at the end of each iteration, so the
        // processor is never left holding it.
        processor.setPlayHead (&playHead);
        processor.processBlock (buffer, midi);
        processor.setPlayHead (nullptr);
        header.refresh();
        // 320 is shown as 240 and 20 as 40.0, the same limits that apply to typed tempos.
        EXPECT_EQ (header.getTempoDisplay().getText(), text) << hostTempo;
    }
}

TEST_F (HeaderTest, ChildrenSitAtTheirPlaces)
{
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // Every child sits in the 22 to 66 row, 44 high, except the nav strip, which takes the full 96
    // px height at x 216.
    for (const auto& c : { Case { &header.getNavStrip(), { 216, 0, 312, 96 } }, Case { &header.getOctaveDown(), { 540, 22, 44, 44 } },
                           Case { &header.getOctaveUp(), { 592, 22, 44, 44 } }, Case { &header.getGlideChip(), { 648, 22, 96, 44 } },
                           Case { &header.getLegatoSwitch(), { 756, 22, 96, 44 } }, Case { &header.getTempoDisplay(), { 972, 22, 96, 44 } },
                           Case { &header.getSettingsButton(), { 1106, 22, 44, 44 } }, Case { &header.getMasterChip(), { 1188, 22, 96, 44 } } })
        EXPECT_EQ (c.child->getBounds(), c.bounds);

    EXPECT_EQ (header.getOctaveUp().getTitle(), "Octave up");
    EXPECT_EQ (header.getOctaveDown().getTitle(), "Octave down");
    EXPECT_EQ (header.getSettingsButton().getTooltip(), "Settings");
}

TEST_F (HeaderTest, CallbacksReachTheOwnerAndLegatoIsBound)
{
    int prev = 0, next = 0, browse = 0, settings = 0;
    header.onPrev = [&] { ++prev; };
    header.onNext = [&] { ++next; };
    header.onBrowse = [&] { ++browse; };
    header.onSettings = [&] { ++settings; };

    auto& strip = header.getNavStrip();
    // The nav strip's buttons are wired to the header's owner callbacks, so each click counts once
    // in the matching counter.
    strip.getPrevButton().onClick();
    strip.getNextButton().onClick();
    strip.getNextButton().onClick();
    strip.getBrowseButton().onClick();
    header.getSettingsButton().onClick();
    EXPECT_EQ (prev, 1);
    EXPECT_EQ (next, 2);
    EXPECT_EQ (browse, 1);
    EXPECT_EQ (settings, 1);

    setReal ("legato", 1.0f);
    // The legato switch follows its parameter only after the message loop has run.
    widgettest::runMessages (20);
    EXPECT_TRUE (header.getLegatoSwitch().getToggleState());
}

TEST(HeaderLifetime, APostedRefreshAfterTheHeaderIsGoneDoesNothing)
{
    OrvanthAudioProcessor processor;
    {
        // The header is destroyed right after another thread changes a parameter it listens to.
        // Running the loop afterwards must find any refresh posted for it and do nothing.
        Header header (processor);
        auto* octave = processor.parameterTree.getParameter ("octave");
        std::thread automation ([octave] { octave->setValueNotifyingHost (1.0f); });
        automation.join();
    }
    widgettest::runMessages (50);
}
