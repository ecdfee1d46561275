// A user's road through the presets of the built plug-in, in its editor hosted in a
// window and driven by real pointer and key events: find, audition, load, step, rename,
// save, edit and load the saved preset back. At every stage the hosted plug-in's
// values agree with the shipped preset files and its state names the preset.
#include "EditorRoad.h"
#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using editordrive::RoadStage;

/** How close two normalised values must be to count as the same. */
constexpr float sameValue = 1.0e-5f;

/** A second instance of the bundle that loads the shipped preset files the road
    reaches, in the same order, so that it holds what the driven instance must hold. */
class ReferenceInstance
{
public:
    ReferenceInstance()
    {
        juce::String error;
        plugin = hosted::createInstance (48000.0, 512, error);
    }

    bool isOpen() const noexcept { return plugin != nullptr; }

    /** Loads a preset file's XML as the plug-in's state; false when it is not XML. */
    bool load (const juce::File& file)
    {
        auto xml = juce::parseXML (file);
        if (xml == nullptr)
            return false;
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto replaced = hosted::withPluginState (state, *xml);
        plugin->setStateInformation (replaced.getData(), (int) replaced.getSize());
        return true;
    }

    bool loadFactory (const juce::String& xmlFileName) { return load (juce::File (ORVANTH_PRESET_FOLDER).getChildFile (xmlFileName)); }

    std::vector<float> values() const
    {
        std::vector<float> result;
        for (auto* p : plugin->getParameters())
            result.push_back (p->getValue());
        return result;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> result;
    for (auto* p : instance.getParameters())
        result.push_back (p->getValue());
    return result;
}

bool sameValues (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > sameValue)
            return false;
    return true;
}

/** The parameters whose values differ, by name, for messages. */
juce::String differences (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
{
    juce::StringArray names;
    const auto& params = instance.getParameters();
    for (int i = 0; i < params.size() && i < (int) expected.size(); ++i)
        if (std::abs (params[i]->getValue() - expected[(size_t) i]) > sameValue)
            names.add (params[i]->getName (64) + " " + juce::String (params[i]->getValue()) + " (expected "
                       + juce::String (expected[(size_t) i]) + ")");
    return names.joinIntoString (", ");
}

/** The preset bookkeeping of the plug-in's state. */
struct PresetState
{
    juce::String name, source;
    bool dirty = false;
};

class HostedPresetRoad : public ::testing::Test
{
protected:
    PresetState presetState()
    {
        PresetState result;
        if (auto state = host->pluginState())
            if (auto* ui = state->getChildByName ("UISTATE"))
                result = { ui->getStringAttribute ("presetName"), ui->getStringAttribute ("presetSource"),
                           ui->getIntAttribute ("presetDirty") != 0 };
        return result;
    }

    /** Waits until the driven plug-in holds these values, then checks them. */
    bool expectValues (const std::vector<float>& expected)
    {
        const bool same = host->waitFor ([&] { return sameValues (valuesOf (host->instance()), expected); });
        EXPECT_TRUE (same) << differences (host->instance(), expected).toStdString();
        return same;
    }

    /** Waits until the state names this preset, then checks it. */
    bool expectPreset (const juce::String& name, bool dirty, const juce::String& source = {})
    {
        host->waitFor ([&]
                       {
                           const auto s = presetState();
                           return s.name == name && s.dirty == dirty && (source.isEmpty() || s.source == source);
                       });
        const auto s = presetState();
        EXPECT_EQ (s.name, name);
        EXPECT_EQ (s.dirty, dirty);
        if (source.isNotEmpty())
        {
            EXPECT_EQ (s.source, source);
        }
        return s.name == name && s.dirty == dirty && (source.isEmpty() || s.source == source);
    }

    // The plug-in writes its settings and user presets under HOME: a fresh one, set
    // before the plug-in is loaded and removed afterwards.
    TemporaryHome home;
    std::unique_ptr<hosted::HostedEditor> host;
};
} // namespace

TEST_F (HostedPresetRoad, FindAuditionLoadStepRenameSaveEditAndLoadBack)
{
    const auto map = editordrive::readRoadMap (1.0f);
    ASSERT_TRUE (map.isComplete()) << "OrvanthControlMap 1.0 road gave an incomplete map";
    const auto parameters = editordrive::readParameterList();
    const int cutoff = parameters.ids.indexOf ("filterCutoff"), master = parameters.ids.indexOf ("outputGain");
    ASSERT_GE (cutoff, 0);
    ASSERT_GE (master, 0);

    host = std::make_unique<hosted::HostedEditor>();
    ASSERT_TRUE (host->error().isEmpty()) << host->error();
    ASSERT_EQ (host->window().getWidth(), map.width) << "the editor opens at scale 1";
    ASSERT_EQ (host->window().getHeight(), map.height);
    ASSERT_EQ (host->instance().getParameters()[cutoff]->getName (64), parameters.names[cutoff]);

    ReferenceInstance reference;
    ASSERT_TRUE (reference.isOpen());
    const auto initName = presetState().name;
    ASSERT_TRUE (expectValues (reference.values()));

    const auto userFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (".config/Orvanth/User")
                              .getChildFile (map.userPresetFileName);
    const auto userSource = "user:" + userFile.getFullPathName();
    std::vector<float> saved;

    const auto check = [&] (RoadStage stage)
    {
        SCOPED_TRACE (editordrive::nameOf (stage));
        switch (stage)
        {
            case RoadStage::browserOpened:
            case RoadStage::searched:
                return true; // nothing the plug-in keeps changes; the audition shows the rows

            case RoadStage::auditioned:
                // It sounds; the current preset keeps its name and is marked changed.
                return reference.loadFactory (map.auditioned.xml) && expectValues (reference.values())
                    && expectPreset (initName, true);

            case RoadStage::loaded:
                return reference.loadFactory (map.loaded.xml) && expectValues (reference.values())
                    && expectPreset (map.loaded.name, false, "factory:" + map.loaded.xml);

            case RoadStage::stepped:
                return reference.loadFactory (map.next.xml) && expectValues (reference.values())
                    && expectPreset (map.next.name, false, "factory:" + map.next.xml);

            case RoadStage::renamed:
                return expectPreset (map.userPresetName, false, "factory:" + map.next.xml) && expectValues (reference.values());

            case RoadStage::saved:
            {
                if (! expectPreset (map.userPresetName, false, userSource))
                    return false;
                EXPECT_TRUE (userFile.existsAsFile());
                auto xml = juce::parseXML (userFile);
                EXPECT_TRUE (xml != nullptr && xml->hasTagName ("PARAMS"));
                EXPECT_EQ (xml != nullptr ? xml->getStringAttribute ("displayName") : juce::String(), map.userPresetName);
                saved = valuesOf (host->instance());
                return expectValues (reference.values()) && xml != nullptr;
            }

            case RoadStage::edited:
            {
                // The knob and the master level moved, nothing else did.
                auto expected = saved;
                const bool moved = host->waitFor ([&]
                                                  {
                                                      const auto now = valuesOf (host->instance());
                                                      return std::abs (now[(size_t) cutoff] - saved[(size_t) cutoff]) > sameValue
                                                          && std::abs (now[(size_t) master] - saved[(size_t) master]) > sameValue;
                                                  });
                EXPECT_TRUE (moved) << "cutoff and master level";
                const auto now = valuesOf (host->instance());
                expected[(size_t) cutoff] = now[(size_t) cutoff];
                expected[(size_t) master] = now[(size_t) master];
                return moved && expectValues (expected) && expectPreset (map.userPresetName, true, userSource);
            }

            case RoadStage::loadedBack:
                // The file holds what was saved, and loads back as the current preset.
                return reference.load (userFile) && sameValues (reference.values(), saved) && expectValues (saved)
                    && expectPreset (map.userPresetName, false, userSource);
        }
        return false;
    };

    EXPECT_TRUE (editordrive::driveRoad (host->pointer(), host->origin(), map, check));
}

TEST_F (HostedPresetRoad, TheFileDialogClosesWithTheWindowAndThePluginCanBeRemoved)
{
    // A dialog left open after its window closed would outlive the plug-in removed
    // from the host, and bring the host down with it.
    const auto map = editordrive::readRoadMap (1.0f);
    ASSERT_TRUE (map.isComplete()) << "OrvanthControlMap 1.0 road gave an incomplete map";
    host = std::make_unique<hosted::HostedEditor>();
    ASSERT_TRUE (host->error().isEmpty()) << host->error();

    ASSERT_TRUE (editordrive::perform (host->pointer(), host->origin(), map.points.at ("load file")));
    ASSERT_TRUE (host->pointer().waitForWindow (map.dialogTitle.toStdString(), 5000).has_value());

    host->closeWindow();
    EXPECT_TRUE (host->pointer().waitUntil ([&] { return ! host->pointer().findWindow (map.dialogTitle.toStdString()); }, 2000))
        << "the dialog outlived its window";
    host.reset();
    hosted::pumpMessages (100);
}
