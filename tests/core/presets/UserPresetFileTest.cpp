/*
 * Checks that readUserPresetFile accepts a preset an editor saved with a byte-order mark and CR LF
 * line ends, which then loads into a processor without any log line. It also checks that the
 * reader returns null for text followed by a processing instruction and for a missing file,
 * logging one line per refusal that names the file and the reason.
 */
#include "core/presets/UserPresetFile.h"
#include "core/processor/OrvanthAudioProcessor.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using orvanth::presets::readUserPresetFile;

TEST (UserPresetFile, ReadsAFileAnEditorSavedAndRefusesOneThatWouldFreezeTheEditor)
{
    // Captures the log, so each refusal can be checked as exactly one line in order; the good file
    // must leave it empty.
    LogCapture log;

    // A byte-order mark and CR LF, as a text editor may leave them.
    const auto saved = readUserPresetFile (fixtureFile ("untrusted/preset/user_preset_crlf_bom.xml"));
    ASSERT_NE (saved, nullptr);
    OrvanthAudioProcessor p;
    p.loadStateFromXml (*saved);
    EXPECT_FLOAT_EQ (p.parameterTree.getRawParameterValue ("drive")->load(), 6.0f);
    EXPECT_EQ (log.lines.size(), 0);

    // Text after a processing instruction: the framework's reader never returns.
    const auto frozen = fixtureFile ("untrusted/preset/pi_after_text.xml");
    EXPECT_EQ (readUserPresetFile (frozen), nullptr);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_EQ (log.lines[0], "preset file: " + frozen.getFullPathName()
                                 + " not loaded: a processing instruction after the XML declaration (at offset 97)");

    EXPECT_EQ (readUserPresetFile (fixtureFile ("untrusted/preset/absent.xml")), nullptr);
    EXPECT_TRUE (log.lines[1].endsWith ("not loaded: no such file"));
}
