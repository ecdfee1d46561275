#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanth::ui::widgets
{
/** The glyph of a wave (a `dsp::PdWave`) in a 28 x 9 unit box, built once per process; the
    resonant waves are drawn by the engine's own waveform function. An index that names no
    wave gives the saw. */
const juce::Path& waveGlyph (int wave);

/** The tooltip of a wave cell ("Sawtooth — bright, classic", ...); empty for an index that
    names no wave. */
juce::String waveDescription (int wave);

/** One of an oscillator card's wave buttons: a control box with its wave's glyph. */
class WaveCell : public juce::Button
{
public:
    explicit WaveCell (int wave);

    int getWave() const noexcept { return wave; }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int wave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};
} // namespace orvanth::ui::widgets
