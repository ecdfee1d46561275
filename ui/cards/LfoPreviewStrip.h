#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace orvanth::ui::widgets
{
/** An animated drawing of two LFO cycles computed from the LFO's parameters (not from
    the engine). Dragging it edits the rate (sideways) and the depth (up and down), each
    as one change gesture per drag. */
class LfoPreviewStrip : public juce::Component,
                        public juce::Timer
{
public:
    static constexpr int frameHz = 30;
    /** The phase runs in [0, phaseSpan) cycles, the period of the sample-and-hold pattern. */
    static constexpr float phaseSpan = 16.0f;
    static constexpr int numPoints = 256;
    static constexpr float pixelsForFullRate = 240.0f;
    static constexpr float pixelsForFullDepth = 200.0f;
    /** Below this depth the shape is drawn faintly at a fixed size. */
    static constexpr float faintDepth = 0.02f;
    static constexpr float faintDrawnDepth = 0.22f;

    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& tree);
    ~LfoPreviewStrip() override;

    float getPhase() const noexcept { return phase; }
    void setPhase (float newPhase) noexcept { phase = newPhase; }
    bool isDragging() const noexcept { return dragging; }

    /** The phase one frame later at this many cycles per second, kept in [0, 16). */
    static float advancePhase (float phase, float cyclesPerSecond) noexcept;
    /** The preview's value (-1..1) of a shape (0 sine, 1 triangle, 2 square, 3 sample and
        hold) at t cycles. */
    static float shapeValue (int shape, double t) noexcept;
    /** The 32-bit integer hash that gives each cycle of sample and hold its level. */
    static std::uint32_t sampleHoldHash (std::uint32_t k) noexcept;
    /** The cycles per second the preview runs at now. */
    float cyclesPerSecond() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** One frame: advances the phase and repaints (public so that tests can run it). */
    void timerCallback() override;

private:
    void endDrag();

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter* rate = nullptr;
    juce::RangedAudioParameter* depth = nullptr;
    juce::RangedAudioParameter* shape = nullptr;
    juce::RangedAudioParameter* sync = nullptr;
    juce::RangedAudioParameter* bpm = nullptr;
    float phase = 0.0f;
    bool dragging = false;
    juce::Point<int> dragStart;
    float startRate = 0.0f;
    float startDepth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};
} // namespace orvanth::ui::widgets
