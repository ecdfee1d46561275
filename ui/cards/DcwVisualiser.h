#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace orvanth::ui::widgets
{
/** One cycle of an oscillator's wave drawn twice with the engine's waveform function:
    undistorted, and at the current DCW depth. */
class DcwVisualiser : public juce::Component,
                      public juce::Timer
{
public:
    static constexpr int tableSize = 128;
    static constexpr int frameHz = 30;
    /** Depth changes smaller than this do not redraw the display. */
    static constexpr float depthStep = 0.005f;

    DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillator);
    ~DcwVisualiser() override;

    /** Recomputes both tables when the wave changed or the depth moved by a step or more. */
    void refreshTables();

    const std::array<float, tableSize>& getFlatTable() const noexcept { return flatTable; }
    const std::array<float, tableSize>& getShapedTable() const noexcept { return shapedTable; }
    int getLastWave() const noexcept { return lastWave; }
    /** How many times the tables were computed. */
    int getRefreshCount() const noexcept { return refreshCount; }

    /** The path of a table across x0..x1 around the centre line cy with half height a. */
    static juce::Path makeWavePath (const std::array<float, tableSize>& table, float x0, float x1, float cy, float a);

    void paint (juce::Graphics& g) override;
    void timerCallback() override { refreshTables(); }

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    int oscIndex;
    int lastWave = -1;
    float lastDepth = -1.0f;
    int refreshCount = 0;
    std::array<float, tableSize> flatTable {};
    std::array<float, tableSize> shapedTable {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};
} // namespace orvanth::ui::widgets
