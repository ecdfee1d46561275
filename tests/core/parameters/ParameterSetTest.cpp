// The parameter set checked row by row against the designed table: host
// order, identifiers, display names, kinds, ranges, skews, defaults and the
// texts of every choice list. The table is kept here as text, exactly as it
// was drawn up, and parsed at run time, so that the test does not share a
// single line with the layout code it checks.
#include "core/parameters/ChoiceLists.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "core/parameters/ParameterFacts.h"
#include "core/parameters/ParameterLayout.h"
#include "support/EngineAccess.h"
#include "support/SilentProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace orvanth::dsp;

namespace
{
// Position | identifier | display name | kind | range | default | unit.
const char* const parameterTable = R"rows(
| 0 | "osc1Wave" | "osc 1 wave" | choice | `waveChoices` | 0 (saw) | index |
| 1 | "osc1DcwDepth" | "osc 1 dcw" | float | 0 .. 1 | 0 | fraction |
| 2 | "osc1DcwAttack" | "osc 1 dcw attack" | float | 0.001 .. 4, geometric centre | 0.005 | s |
| 3 | "osc1DcwDecay" | "osc 1 dcw decay" | float | 0.001 .. 4, geometric centre | 0.5 | s |
| 4 | "osc1DcwSustain" | "osc 1 dcw sustain" | float | 0 .. 1 | 0.8 | fraction |
| 5 | "osc1DcwRelease" | "osc 1 dcw release" | float | 0.001 .. 4, geometric centre | 0.3 | s |
| 6 | "osc1Level" | "osc 1 level" | float | -60 .. 6 | 0 | dB |
| 7 | "osc1PulseWidth" | "osc 1 pw" | float | 0.05 .. 0.95 | 0.5 | fraction |
| 8 | "osc1Semitone" | "osc 1 semitone" | float | -12 .. 12, step 1 | 0 | semitones |
| 9 | "osc1Fine" | "osc 1 fine" | float | -50 .. 50, step 1 | 0 | cents |
| 10 | "syncOsc1" | "osc 1 sync" | bool | | false | |
| 11 | "osc2Wave" | "osc 2 wave" | choice | `waveChoices` | 0 (saw) | index |
| 12 | "osc2DcwDepth" | "osc 2 dcw" | float | 0 .. 1 | 0 | fraction |
| 13 | "osc2DcwAttack" | "osc 2 dcw attack" | float | 0.001 .. 4, geometric centre | 0.005 | s |
| 14 | "osc2DcwDecay" | "osc 2 dcw decay" | float | 0.001 .. 4, geometric centre | 0.5 | s |
| 15 | "osc2DcwSustain" | "osc 2 dcw sustain" | float | 0 .. 1 | 0.8 | fraction |
| 16 | "osc2DcwRelease" | "osc 2 dcw release" | float | 0.001 .. 4, geometric centre | 0.3 | s |
| 17 | "osc2Level" | "osc 2 level" | float | -60 .. 6 | -60 | dB |
| 18 | "osc2Detune" | "osc 2 detune" | float | -100 .. 100 | 0 | cents |
| 19 | "osc2DetuneHz" | "osc 2 detune hz" | float | -20 .. 20 | 0 | Hz |
| 20 | "detuneMode" | "detune mode" | choice | `detuneModeChoices` | 0 (cents) | index |
| 21 | "osc2PhaseOffset" | "osc 2 phase" | float | -180 .. 180 | 0 | degrees |
| 22 | "osc2PulseWidth" | "osc 2 pw" | float | 0.05 .. 0.95 | 0.5 | fraction |
| 23 | "osc2Semitone" | "osc 2 semitone" | float | -12 .. 12, step 1 | 0 | semitones |
| 24 | "osc2Fine" | "osc 2 fine" | float | -50 .. 50, step 1 | 0 | cents |
| 25 | "syncOsc2" | "osc 2 sync" | bool | | false | |
| 26 | "oscDrift" | "drift" | float | 0 .. 1 | 0 | fraction |
| 27 | "subMode" | "sub mode" | choice | `subModeChoices` | 0 (sine) | index |
| 28 | "subWave" | "sub wave" | choice | `waveChoices` | 0 (saw) | index |
| 29 | "subOctave" | "sub octave" | choice | `octaveChoices` | 1 (-1) | index |
| 30 | "subSemitone" | "sub semitone" | float | -12 .. 12, step 1 | 0 | semitones |
| 31 | "subFine" | "sub fine" | float | -50 .. 50, step 1 | 0 | cents |
| 32 | "subDcwDepth" | "sub dcw" | float | 0 .. 1 | 0 | fraction |
| 33 | "subLevel" | "sub" | float | -120 .. 0 | -90 | dB |
| 34 | "subDriveSend" | "sub drive send" | float | 0 .. 1 | 1 | fraction |
| 35 | "subRouting" | "sub routing" | choice | `routingChoices` | 0 (pre drive) | index |
| 36 | "noiseLevel" | "noise level" | float | -90 .. 0 | -90 | dB |
| 37 | "noiseColour" | "noise colour" | choice | `noiseColourChoices` | 0 (white) | index |
| 38 | "noiseRouting" | "noise routing" | float | 0 .. 1 | 0 | fraction |
| 39 | "mode" | "mode" | choice | `mixModeChoices` | 0 (mix) | index |
| 40 | "driveMix" | "drive mix" | float | 0 .. 1 | 1 | fraction |
| 41 | "drive" | "drive" | float | 0 .. 24 | 0 | dB |
| 42 | "velToDrive" | "vel→drive" | float | 0 .. 1 | 0 | fraction |
| 43 | "driveGain" | "drive makeup" | float | -12 .. 24 | 0 | dB |
| 44 | "driveAutoMakeup" | "auto makeup" | bool | | false | |
| 45 | "driveMode" | "drive mode" | choice | `driveModeChoices` | 0 (soft) | index |
| 46 | "drivePosition" | "drive position" | choice | `drivePositionChoices` | 0 (pre filter) | index |
| 47 | "feedbackAmount" | "feedback" | float | 0 .. 1 | 0 | fraction |
| 48 | "feedbackTone" | "feedback tone" | float | 80 .. 12000, geometric centre (skew 0.268266, centre 979.8) | 2500 | Hz |
| 49 | "feedbackPosition" | "feedback position" | choice | `routingChoices` | 0 (pre drive) | index |
| 50 | "filterEnabled" | "filter enabled" | bool | | true | |
| 51 | "filterCutoff" | "cutoff" | float | 20 .. 20000, geometric centre (skew 0.198894, centre 632.5) | 20000 | Hz |
| 52 | "filterReso" | "resonance" | float | 0 .. 1 | 0 | fraction |
| 53 | "filterEnvAmount" | "env amount" | float | -48 .. 48 | 0 | semitones |
| 54 | "velToFilterEnv" | "vel→filter" | float | 0 .. 1 | 0 | fraction |
| 55 | "filterModel" | "filter model" | choice | `filterModelChoices` | 0 (ladder) | index |
| 56 | "phaseMix" | "phase mix" | float | 0 .. 1 | 0.5 | fraction |
| 57 | "phaseStereo" | "phase stereo" | float | 0 .. 1 | 0 | fraction |
| 58 | "phaseNotch" | "phase notch" | float | 0 .. 1 | 1 | fraction |
| 59 | "filterAttack" | "filter attack" | float | 0.001 .. 4, geometric centre | 0.005 | s |
| 60 | "filterDecay" | "filter decay" | float | 0.001 .. 4, geometric centre | 0.5 | s |
| 61 | "filterSustain" | "filter sustain" | float | 0 .. 1 | 0.6 | fraction |
| 62 | "filterRelease" | "filter release" | float | 0.001 .. 4, geometric centre | 0.3 | s |
| 63 | "ampAttack" | "amp attack" | float | 0.001 .. 4, geometric centre | 0.005 | s |
| 64 | "ampDecay" | "amp decay" | float | 0.001 .. 4, geometric centre | 0.1 | s |
| 65 | "ampSustain" | "amp sustain" | float | 0 .. 1 | 1 | fraction |
| 66 | "ampRelease" | "amp release" | float | 0.001 .. 4, geometric centre | 0.2 | s |
| 67 | "glideTime" | "glide" | float | 0 .. 2, skew 0.4 | 0 | s |
| 68 | "legato" | "legato" | bool | | false | |
| 69 | "phaseMode" | "phase" | choice | `phaseModeChoices` | 2 (per) | index |
| 70 | "stereoMode" | "stereo" | choice | `stereoModeChoices` | 1 (mono) | index |
| 71 | "stereoWidth" | "stereo width" | float | 0 .. 1 | 0 | fraction |
| 72 | "octave" | "octave" | choice | `octaveChoices` | 2 (0) | index |
| 73 | "reeseBeat" | "beat" | float | 0 .. 20 | 0 | Hz |
| 74 | "reeseSpread" | "spread" | float | 0 .. 1 | 0 | fraction |
| 75 | "reeseLock" | "lock" | bool | | false | |
| 76 | "pdMorphAmount" | "pd morph" | float | 0 .. 1 | 0 | fraction |
| 77 | "monoLowEnabled" | "mono low" | bool | | true | |
| 78 | "monoLowFreq" | "mono low freq" | float | 40 .. 300, geometric centre (skew 0.525623, centre 109.5) | 120 | Hz |
| 79 | "outputGain" | "output" | float | -60 .. 6 | -6 | dB |
| 80 | "lfo1Rate" | "lfo 1 rate" | float | 0.05 .. 20, geometric centre (skew 0.227670, centre 1.0) | 1 | Hz |
| 81 | "lfo1Depth" | "lfo 1 depth" | float | 0 .. 1 | 0 | fraction |
| 82 | "lfo1Shape" | "lfo 1 shape" | choice | `lfoShapeChoices` | 0 (sine) | index |
| 83 | "lfo1Sync" | "lfo 1 sync" | choice | `lfoSyncChoices` | 0 (free) | index |
| 84 | "lfoSyncBpm" | "sync bpm" | float | 40 .. 240 | 120 | beats per minute |
| 85 | "lfo1Phase" | "lfo 1 phase" | float | -180 .. 180 | 0 | degrees |
| 86 | "lfo1Retrig" | "lfo 1 retrig" | choice | `lfoRetrigChoices` | 0 (free) | index |
| 87 | "mod1Source" | "mod 1 src" | choice | `modSourceChoices` | 1 (velocity) | index |
| 88 | "mod1Dest" | "mod 1 dst" | choice | `modDestinationChoices` | 3 (amp) | index |
| 89 | "mod1Amount" | "mod 1 amt" | float | -1 .. 1 | 0.5 | fraction |
| 90 | "matrix1Curve" | "mod 1 curve" | choice | `curveChoices` | 0 (lin) | index |
| 91 | "mod2Source" | "mod 2 src" | choice | `modSourceChoices` | 0 (off) | index |
| 92 | "mod2Dest" | "mod 2 dst" | choice | `modDestinationChoices` | 0 (off) | index |
| 93 | "mod2Amount" | "mod 2 amt" | float | -1 .. 1 | 0 | fraction |
| 94 | "matrix2Curve" | "mod 2 curve" | choice | `curveChoices` | 0 (lin) | index |
| 95 | "mod3Source" | "mod 3 src" | choice | `modSourceChoices` | 0 (off) | index |
| 96 | "mod3Dest" | "mod 3 dst" | choice | `modDestinationChoices` | 0 (off) | index |
| 97 | "mod3Amount" | "mod 3 amt" | float | -1 .. 1 | 0 | fraction |
| 98 | "matrix3Curve" | "mod 3 curve" | choice | `curveChoices` | 0 (lin) | index |
| 99 | "mod4Source" | "mod 4 src" | choice | `modSourceChoices` | 0 (off) | index |
| 100 | "mod4Dest" | "mod 4 dst" | choice | `modDestinationChoices` | 0 (off) | index |
| 101 | "mod4Amount" | "mod 4 amt" | float | -1 .. 1 | 0 | fraction |
| 102 | "matrix4Curve" | "mod 4 curve" | choice | `curveChoices` | 0 (lin) | index |
)rows";

// List | texts, index 0 first | parameters using it.
const char* const choiceListTable = R"rows(
| `waveChoices` | "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" | "osc1Wave", "osc2Wave", "subWave" |
| `detuneModeChoices` | "cents", "hz" | "detuneMode" |
| `subModeChoices` | "sine", "pd" | "subMode" |
| `octaveChoices` | "-2", "-1", "0", "+1", "+2" | "subOctave", "octave" |
| `routingChoices` | "pre drive", "post filter" | "subRouting", "feedbackPosition" |
| `noiseColourChoices` | "white", "pink", "brown" | "noiseColour" |
| `mixModeChoices` | "mix", "ring" | "mode" |
| `driveModeChoices` | "soft", "diode", "fold" | "driveMode" |
| `drivePositionChoices` | "pre filter", "post filter" | "drivePosition" |
| `filterModelChoices` | "ladder", "diode", "state", "phase" | "filterModel" |
| `phaseModeChoices` | "free", "first", "per" | "phaseMode" |
| `stereoModeChoices` | "wide", "mono" | "stereoMode" |
| `lfoShapeChoices` | "sine", "tri", "sqr", "s&h" | "lfo1Shape" |
| `lfoSyncChoices` | "free", "sync" | "lfo1Sync" |
| `lfoRetrigChoices` | "free", "retrig" | "lfo1Retrig" |
| `curveChoices` | "lin", "exp" | "matrix1Curve" .. "matrix4Curve" |
| `modSourceChoices` | "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2", "filter env", "amp env", "note random", "smooth random", "beat phase" | "mod1Source" .. "mod4Source" |
| `modDestinationChoices` | "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch", "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw", "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level", "osc1 pw", "osc2 pw", "pd morph", "reese beat", "reese spread", "phase mix", "phase notch", "feedback" | "mod1Dest" .. "mod4Dest" |
)rows";

// Envelope times run from 0.001 to 4 s with their normalised centre on 0.0632 s.
constexpr float envelopeTimeSkew = 0.166513f;
// The skew follows from this centre: ln 0.5 / ln((0.0632 - 0.001) / 3.999) is about 0.6931 /
// 4.1635, about 0.1665.
constexpr float envelopeTimeCentre = 0.0632f;
// The skew the glideTime row states, and the one a range with a bound at or below zero must fall
// back to in the ParameterRanges test.
constexpr float glideTimeSkew = 0.4f;

// One parsed row of the parameter table; the unit cell is dropped, and kind, range and default
// stay as raw text for the tests to read by kind.
struct Row
{
    int position = 0;
    juce::String id, name, kind, range, defaultText;
};

// Splits a line at its bars. A row such as | 0 | "osc1Wave" | ... | index | yields an empty token
// before the first bar and after the last; removing those leaves seven cells. Empty tokens between
// bars are kept, so a bool row's blank range cell still holds index 4 and its default stays at
// index 5.
juce::StringArray cells (const juce::String& line)
{
    auto parts = juce::StringArray::fromTokens (line, "|", "");
    parts.trim();
    parts.remove (0);                  // before the first bar
    parts.remove (parts.size() - 1);   // after the last bar
    return parts;
}

// Trims, then strips one pair of quotes, turning a quoted id cell into the bare id.
juce::String unquote (const juce::String& s) { return s.trim().unquoted(); }
// Removes every backtick, turning a list cell such as `waveChoices` into the key of the
// choice-list map.
juce::String unbacktick (const juce::String& s) { return s.trim().removeCharacters ("`"); }

// The raw text begins with a line break, so its first line is empty; that line and any other not
// starting with a bar are skipped, and rows come back in table order.
std::vector<Row> parseParameterTable()
{
    std::vector<Row> rows;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (parameterTable)))
    {
        if (! line.startsWith ("|"))
            continue;

        const auto c = cells (line);
        rows.push_back ({ c[0].getIntValue(), unquote (c[1]), unquote (c[2]), c[3], c[4], c[5] });
    }
    return rows;
}

// Maps each list name to its texts in index order; the last column, naming the parameters that use
// a list, is not read.
std::map<juce::String, juce::StringArray> parseChoiceLists()
{
    std::map<juce::String, juce::StringArray> lists;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (choiceListTable)))
    {
        if (! line.startsWith ("|"))
            continue;

        const auto c = cells (line);
        // Commas split the texts, but the double quote is given as a quote character, so a comma
        // inside quotes stays within one text; each text is then trimmed and unquoted.
        auto texts = juce::StringArray::fromTokens (c[1], ",", "\"");
        for (auto& t : texts)
            t = unquote (t);
        lists[unbacktick (c[0])] = texts;
    }
    return lists;
}

/** The numeric part of a range cell: "min .. max[, notes]". */
struct RangeCell
{
    // Read from either side of the .. in the part before the first comma.
    float min = 0.0f, max = 0.0f;
    // Set when the notes after the comma contain "step 1" or "geometric centre".
    bool stepped = false, geometric = false;
    float skew = 1.0f;            // expected skew
    float centre = -1.0f;         // expected value at normalised 0.5, or -1 when not stated
};

// Splits at the first comma: "-12 .. 12, step 1" gives min -12, max 12, stepped, skew 1; "0 .. 2,
// skew 0.4" gives skew 0.4 and centre -1.
RangeCell parseRange (const juce::String& text)
{
    RangeCell r;
    const auto bounds = text.upToFirstOccurrenceOf (",", false, false);
    const auto notes = text.fromFirstOccurrenceOf (",", false, false);
    r.min = bounds.upToFirstOccurrenceOf ("..", false, false).trim().getFloatValue();
    r.max = bounds.fromFirstOccurrenceOf ("..", false, false).trim().getFloatValue();
    r.stepped = notes.contains ("step 1");
    r.geometric = notes.contains ("geometric centre");

    // A stated skew wins: for feedbackTone the text after "skew " begins 0.268266, and
    // getFloatValue stops at the comma.
    if (notes.contains ("skew "))
        r.skew = notes.fromFirstOccurrenceOf ("skew ", false, false).getFloatValue();
    else if (r.geometric)
        r.skew = envelopeTimeSkew;   // the envelope-time rows state no numbers of their own

    // A geometric row with no "centre " in its notes, as the envelope times, expects 0.0632 s at
    // the midpoint; a non-geometric row keeps -1.
    if (notes.contains ("centre "))
        r.centre = notes.fromFirstOccurrenceOf ("centre ", false, false).getFloatValue();
    else if (r.geometric)
        r.centre = envelopeTimeCentre;

    return r;
}

// Tolerance grows with the expected value but never falls below the bare relative figure: 1e-4
// allows 2.0 at 20000 Hz and 1e-4 at 0.005.
void expectNear (float actual, float expected, float relative)
{
    EXPECT_NEAR (actual, expected, relative * std::max (1.0f, std::abs (expected)));
}

// Each test gets a new processor and freshly parsed tables, so parameter changes made in one test
// never reach the next.
class ParameterSet : public ::testing::Test
{
protected:
    OrvanthAudioProcessor processor;
    std::vector<Row> rows = parseParameterTable();
    std::map<juce::String, juce::StringArray> lists = parseChoiceLists();

    // Throws rather than return null, so a missing id fails the current test with its name in the
    // message.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    // The real, unnormalised value the tree holds for the id.
    float raw (const juce::String& id) { return processor.parameterTree.getRawParameterValue (id)->load(); }

    // Converts a real value to normalised before setting it; convertTo0to1 limits the proportion
    // to 0 .. 1, so a value beyond the range arrives as 0 or 1.
    void setReal (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }
};
} // namespace

// 65 + 31 + 7 = 103 rows. Positions must run 0, 1, 2 with no gap or repeat, the choice table must
// hold 18 lists, and both the host's list and the processor's own list must have the same count.
TEST_F (ParameterSet, TableHas103RowsIn65Float31Choice7Bool)
{
    ASSERT_EQ ((int) rows.size(), numOrvanthParameters);
    std::map<juce::String, int> kinds;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].position, (int) i);
        ++kinds[rows[i].kind];
    }
    EXPECT_EQ (kinds["float"], 65);
    EXPECT_EQ (kinds["choice"], 31);
    EXPECT_EQ (kinds["bool"], 7);
    EXPECT_EQ (lists.size(), 18u);

    EXPECT_EQ (processor.getParameters().size(), numOrvanthParameters);
    EXPECT_EQ ((int) processor.getParameterList().size(), numOrvanthParameters);
}

TEST_F (ParameterSet, EveryParameterMatchesItsRowInHostOrder)
{
    // Walks host order against table order, so a parameter inserted, dropped or swapped shows at
    // its position.
    const auto& hostOrder = processor.getParameters();
    ASSERT_EQ (hostOrder.size(), (int) rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE ((juce::String ((int) i) + " " + row.id).toStdString());

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (hostOrder[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getName (1024), row.name);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        // The same object must sit at position i of the processor's list and be what the tree
        // returns for the id, so host order, list and tree agree.
        EXPECT_EQ (processor.getParameterList()[i], ranged);
        EXPECT_EQ (processor.parameterTree.getParameter (row.id), ranged);

        if (row.kind == "float")
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (p, nullptr);
            const auto expected = parseRange (row.range);
            const auto& range = p->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, expected.min);
            EXPECT_FLOAT_EQ (range.end, expected.max);
            // A stepped row must have interval 1; any other must be continuous, interval 0.
            EXPECT_EQ (range.interval, expected.stepped ? 1.0f : 0.0f);
            EXPECT_FALSE (range.symmetricSkew);
            EXPECT_NEAR (range.skew, expected.skew, 1.0e-6f);

            // No conversion functions of its own: the plain skew formula maps the range.
            for (float x : { 0.0f, 0.25f, 0.5f, 0.9f, 1.0f })
            {
                // Plain skew mapping, rounded for stepped rows: for glideTime, 0 .. 2 with skew
                // 0.4, x = 0.5 gives 2 * 0.5^2.5, about 0.354 s; for osc1Semitone at x = 0.9 it
                // gives 9.6, rounded to 10.
                float value = expected.min + (expected.max - expected.min) * std::pow (x, 1.0f / expected.skew);
                if (expected.stepped)
                    value = std::round (value);
                expectNear (p->convertFrom0to1 (x), value, 1.0e-4f);
            }

            // Checked only when the parsed centre is positive, as for the envelope times; -1 skips
            // it.
            if (expected.centre > 0.0f)
                expectNear (p->convertFrom0to1 (0.5f), expected.centre, 1.0e-3f);

            // The default, stored normalised, must map back to the cell's number: "0.005" must
            // give 0.005 within 1e-5.
            expectNear (p->convertFrom0to1 (ranged->getDefaultValue()), row.defaultText.getFloatValue(), 1.0e-5f);
        }
        else if (row.kind == "choice")
        {
            auto* p = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (p, nullptr);
            // The range cell of a choice row names its list; exactly one parsed list must carry
            // that name before the texts are compared in order.
            const auto listName = unbacktick (row.range);
            ASSERT_EQ (lists.count (listName), 1u) << listName;
            EXPECT_EQ (p->choices, lists[listName]);
            // Converting the normalised default gives the index as a float; the cast drops it to
            // the integer the cell begins with.
            EXPECT_EQ ((int) p->convertFrom0to1 (ranged->getDefaultValue()), row.defaultText.getIntValue());
            // The default cell names the text too: "1 (-1)", "2 (per)".
            EXPECT_EQ ("(" + p->choices[row.defaultText.getIntValue()] + ")",
                       row.defaultText.fromFirstOccurrenceOf (" ", false, false));
        }
        else
        {
            // Any kind other than float or choice must be bool, so a misspelled kind in the table
            // stops this row here.
            ASSERT_EQ (row.kind, "bool");
            auto* p = dynamic_cast<juce::AudioParameterBool*> (ranged);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (ranged->getDefaultValue(), row.defaultText == "true" ? 1.0f : 0.0f);
        }
    }
}

// Ties each parsed list to the shared StringArray of the same name in both directions: equal sizes
// plus every parsed name found mean neither side holds a list the other lacks.
TEST_F (ParameterSet, ChoiceListsHoldTheDesignedTextsInIndexOrder)
{
    const std::map<juce::String, const juce::StringArray*> shared {
        { "waveChoices", &waveChoices },           { "detuneModeChoices", &detuneModeChoices },
        { "subModeChoices", &subModeChoices },     { "octaveChoices", &octaveChoices },
        { "routingChoices", &routingChoices },     { "noiseColourChoices", &noiseColourChoices },
        { "mixModeChoices", &mixModeChoices },     { "driveModeChoices", &driveModeChoices },
        { "drivePositionChoices", &drivePositionChoices }, { "filterModelChoices", &filterModelChoices },
        { "phaseModeChoices", &phaseModeChoices }, { "stereoModeChoices", &stereoModeChoices },
        { "lfoShapeChoices", &lfoShapeChoices },   { "lfoSyncChoices", &lfoSyncChoices },
        { "lfoRetrigChoices", &lfoRetrigChoices }, { "curveChoices", &curveChoices },
        { "modSourceChoices", &modSourceChoices }, { "modDestinationChoices", &modDestinationChoices },
    };

    ASSERT_EQ (shared.size(), lists.size());
    for (const auto& [name, texts] : lists)
    {
        SCOPED_TRACE (name.toStdString());
        ASSERT_EQ (shared.count (name), 1u);
        EXPECT_EQ (*shared.at (name), texts);
    }

    // The table puts aftertouch at index 4 and feedback at 28, the last of 29 destinations, so the
    // counts and enumerators must match those positions.
    EXPECT_EQ (modSourceChoices.size(), (int) numModulationSources);
    EXPECT_EQ (modDestinationChoices.size(), (int) numModulationDestinations);
    EXPECT_EQ (modSourceChoices[sourceAftertouch], "aftertouch");
    EXPECT_EQ (modDestinationChoices[destFeedback], "feedback");
}

// The tree's state node must be typed PARAMS, and the processor's parameter tree must hold no
// groups, only parameters.
TEST_F (ParameterSet, TreeIsOneFlatListWithStateIdParams)
{
    EXPECT_EQ (processor.parameterTree.state.getType().toString(), "PARAMS");
    EXPECT_TRUE (processor.getParameterTree().getSubgroups (false).isEmpty());
}

// makeLogRange must put the geometric mean of its bounds at normalised 0.5. For 0.05 .. 20 the
// mean is 1, and the skew is ln 0.5 / ln((1 - 0.05) / 19.95), about 0.6931 / 3.0445, about 0.2277.
TEST (ParameterRanges, GeometricCentreSkewsAndTheZeroBoundedGlideRange)
{
    struct Case { float min, max, skew, centre; };
    // Each centre is the square root of min times max: 80 and 12000 give about 979.8, 20 and 20000
    // about 632.5, 40 and 300 about 109.5.
    const Case cases[] = {
        { 0.001f, 4.0f, 0.166513f, 0.0632f },
        { 80.0f, 12000.0f, 0.268266f, 979.8f },
        { 20.0f, 20000.0f, 0.198894f, 632.5f },
        { 40.0f, 300.0f, 0.525623f, 109.5f },
        { 0.05f, 20.0f, 0.227670f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto range = makeLogRange (c.min, c.max);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-6f) << c.min << " .. " << c.max;
        EXPECT_EQ (range.interval, 0.0f);
        // The allowance is one part in a thousand of the centre itself.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-3f);
    }

    // A bound at or below zero has no geometric mean: the fixed skew applies.
    for (auto [min, max] : { std::pair { 0.0f, 2.0f }, std::pair { -1.0f, 1.0f } })
    {
        const auto range = makeLogRange (min, max);
        EXPECT_FLOAT_EQ (range.skew, glideTimeSkew);
        EXPECT_FLOAT_EQ (range.start, min);
        EXPECT_FLOAT_EQ (range.end, max);
    }
}

TEST_F (ParameterSet, ValuesOutsideTheRangeAreClamped)
{
    // -90 dB lies below osc2Level's -60 .. 6, so setReal passes normalised 0 and the tree reads
    // -60.
    setReal ("osc2Level", -90.0f);
    EXPECT_FLOAT_EQ (raw ("osc2Level"), -60.0f);

    setReal ("osc2Level", 40.0f);
    EXPECT_FLOAT_EQ (raw ("osc2Level"), 6.0f);

    // A stored state carrying an out-of-range value reads back clamped as well.
    auto xml = processor.createStateXml();
    ASSERT_NE (xml, nullptr);
    // The child whose id is osc2Level gets -90 and the one for filterCutoff gets 5, both under
    // their range minimums.
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute ("id") == "osc2Level")
            param->setAttribute ("value", -90.0);
        else if (param->getStringAttribute ("id") == "filterCutoff")
            param->setAttribute ("value", 5.0);

    processor.loadStateFromXml (*xml);
    EXPECT_FLOAT_EQ (raw ("osc2Level"), -60.0f);
    EXPECT_FLOAT_EQ (raw ("filterCutoff"), 20.0f);
}

// Stepped floats must land on whole numbers inside their range, and choices and bools only on
// their indices, whatever normalised value the host sends.
TEST_F (ParameterSet, SteppedParametersTakeWholeNumbersAndChoicesOnlyTheirIndices)
{
    for (const juce::String id : { "osc1Semitone", "osc1Fine", "osc2Semitone", "osc2Fine", "subSemitone", "subFine" })
    {
        SCOPED_TRACE (id.toStdString());
        auto& p = parameter (id);
        for (int i = 0; i <= 100; ++i)
        {
            // The added 0, 0.0037 or 0.0074 moves most positions off the exact grid: i = 1 sends
            // 0.0137, which on -12 .. 12 is -11.67 before snapping, and i = 100 sends 1.0037, just
            // past the top.
            p.setValueNotifyingHost ((float) i / 100.0f + 0.0037f * (float) (i % 3));
            const float v = raw (id);
            EXPECT_EQ (v, std::round (v));
            EXPECT_GE (v, p.getNormalisableRange().start);
            EXPECT_LE (v, p.getNormalisableRange().end);
        }
    }

    // 3.4 goes to 3 and -7.6 to -8, the nearest whole step.
    setReal ("osc1Semitone", 3.4f);
    EXPECT_EQ (raw ("osc1Semitone"), 3.0f);
    setReal ("subFine", -7.6f);
    EXPECT_EQ (raw ("subFine"), -8.0f);

    for (const auto& row : rows)
    {
        if (row.kind == "float")
            continue;

        SCOPED_TRACE (row.id.toStdString());
        auto& p = parameter (row.id);
        // A bool has two positions, 0 and 1; a choice has one per text in its list, so filterModel
        // allows 0 to 3.
        const int count = row.kind == "bool" ? 2 : lists[unbacktick (row.range)].size();
        for (int i = 0; i <= 40; ++i)
        {
            // 41 evenly spaced normalised values from 0 to 1, 0.025 apart.
            p.setValueNotifyingHost ((float) i / 40.0f);
            const float v = raw (row.id);
            EXPECT_EQ (v, std::round (v));
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, (float) (count - 1));
        }
    }
}

TEST_F (ParameterSet, ArrowNamesAreBuiltFromUtf8)
{
    // Three UTF-8 bytes forming the single arrow character the table's names show.
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    EXPECT_EQ (parameter ("velToDrive").getName (64), "vel" + arrow + "drive");
    EXPECT_EQ (parameter ("velToFilterEnv").getName (64), "vel" + arrow + "filter");
    // Length counts characters, not bytes: vel, one arrow and drive make 3 + 1 + 5 = 9.
    EXPECT_EQ (parameter ("velToDrive").getName (64).length(), 9);
}

// A prepared processor must leave no parameter unbound; an engine on a tree holding only drive
// must name all the rest.
TEST (ParameterBinding, TheVoiceFindsEveryParameterItReadsAndNamesTheOnesItCannot)
{
    OrvanthAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (EngineAccess::of (processor).getUnboundParameterIds().isEmpty())
        << EngineAccess::of (processor).getUnboundParameterIds().joinIntoString (", ").toStdString();

    // A tree holding one parameter of the synthesizer: the voice names all the others.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // The lone parameter is built from drive's own facts: its id with version hint 1, its bounds
    // and its default.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParameterFacts::drive.id, 1 }, "drive",
                                                             ParameterFacts::drive.min, ParameterFacts::drive.max,
                                                             ParameterFacts::drive.defaultValue));
    SilentProcessor host ("Partial", std::move (layout));
    SynthEngine engine (host.tree);
    engine.prepare (48000.0, 512);
    const auto& missing = engine.getUnboundParameterIds();
    EXPECT_FALSE (missing.contains (ParameterFacts::drive.id));
    for (const char* id : { "osc1Wave", "ampAttack", "filterRelease", "mod3Amount", "matrix4Curve", "lfo1Rate" })
        EXPECT_TRUE (missing.contains (id)) << id;
    // With the table's 103 rows this expects 100 missing ids.
    EXPECT_EQ (missing.size(), numOrvanthParameters - 3) << "legato, sync bpm and drive are not the voice's to read";
}

// Texts that give no finite number must leave the normalised value as it stands; usable texts,
// including ones past the range or naming a choice, must map to the stated real value.
TEST_F (ParameterSet, TypedTextThatGivesNoFiniteNumberLeavesTheValueAsItIs)
{
    // What a host passes on when the user types into its value field.
    setReal ("filterCutoff", 1234.0f);
    setReal ("filterModel", 2.0f);
    setReal ("legato", 1.0f);

    // Further texts are read at run time from the untrusted/text folder under
    // ORVANTH_TEST_FIXTURES.
    const auto fixtures = juce::File (ORVANTH_TEST_FIXTURES).getChildFile ("untrusted/text");
    const juce::StringArray unusable { "nan", "NaN", "inf", "-inf", "loud", "", "  ",
                                       fixtures.getChildFile ("nan.txt").loadFileAsString(),
                                       fixtures.getChildFile ("infinity.txt").loadFileAsString(),
                                       fixtures.getChildFile ("long_exponent.txt").loadFileAsString(),
                                       fixtures.getChildFile ("not_a_number.txt").loadFileAsString() };

    for (const juce::String id : { "filterCutoff", "filterModel", "legato" })
    {
        auto& p = parameter (id);
        for (const auto& text : unusable)
            EXPECT_EQ (p.getValueForText (text), p.getValue()) << id << " \"" << text << "\"";
    }

    struct Case
    {
        const char* id;
        juce::String text;
        float expected;
    };

    // A unit after a number is ignored, "1e9" is limited to the 20000 Hz top, and a twenty-digit
    // index to the last model, 3; for legato "On" gives 1, and the numbers 0.7 and -2 give 0 and
    // 1.
    const Case cases[] {
        { "filterCutoff", "440", 440.0f },
        { "filterCutoff", "440.5 Hz", 440.5f },
        { "filterCutoff", "1e9", 20000.0f },
        { "filterCutoff", fixtures.getChildFile ("twenty_digits.txt").loadFileAsString(), 20.0f },
        { "filterModel", "ladder", 0.0f },
        { "filterModel", fixtures.getChildFile ("choice_name.txt").loadFileAsString(), 2.0f },
        { "filterModel", "3", 3.0f },
        { "filterModel", "99999999999999999999", 3.0f },
        { "legato", "off", 0.0f },
        { "legato", "On", 1.0f },
        { "legato", "0.7", 0.0f },
        { "legato", "-2", 1.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const float normalised = p.getValueForText (c.text);
        // Compared in real units; the allowance is one part in ten thousand of the expected value
        // plus 1e-4, so 440.5 passes within about 0.044 and 0 within 1e-4.
        EXPECT_NEAR (p.convertFrom0to1 (normalised), c.expected, std::abs (c.expected) * 1e-4f + 1e-4f) << c.id << " \"" << c.text << "\"";
    }
}
