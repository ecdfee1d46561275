#pragma once

#include "core/parameters/ParameterFacts.h"
#include "widgets/Knob.h"
#include "widgets/KnobRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace orvanth::ui::widgets
{
/** Four envelope parameters (attack, decay, sustain, release) as a graph with draggable
    corners, a row of four knobs, or a graph band above the knobs. The graph follows the
    parameters through a 20 Hz poll; its drags write without change gestures. */
class AdsrRow : public juce::Component,
                public juce::Timer
{
public:
    static constexpr int numStages = 4;
    static constexpr int pollHz = 20;
    static constexpr float grabDistance = 12.0f;
    static constexpr float handleDiameter = 8.0f;
    static constexpr float curveThickness = 1.5f;
    /** Rows at least this high keep a graph band above their knobs only when asked to. */
    static constexpr int smallRowHeight = 52;

    /** Handle being dragged. */
    enum DragMode : int { noDrag = 0, attackDrag, decayDrag, sustainDrag, releaseDrag };

    AdsrRow (juce::AudioProcessorValueTreeState& tree, const EnvelopeFacts& envelope);
    ~AdsrRow() override;

    void setLabels (const juce::String& attack, const juce::String& decay, const juce::String& sustain,
                    const juce::String& release);
    /** Smallest and largest graph band above the knobs (the smallest never below 16). */
    void setGraphHeightRange (int minHeight, int maxHeight);
    void setGraphOnly (bool on);
    void setShowGraph (bool on);

    bool isGraphOnly() const noexcept { return graphOnly; }
    bool isShowingGraph() const noexcept { return showGraph; }
    int getGraphMinHeight() const noexcept { return graphMinHeight; }
    int getGraphMaxHeight() const noexcept { return graphMaxHeight; }
    int getDragMode() const noexcept { return dragMode; }
    kivrel::widgets::Knob& getKnob (int stage) { return *knobs[(size_t) stage]; }
    kivrel::widgets::KnobRow& getKnobRow() noexcept { return *knobRow; }

    /** The rectangle the envelope is drawn in; empty when the row has no graph. */
    juce::Rectangle<float> envelopeArea() const;
    /** Attack peak, decay end, sustain end and release end for the values last polled
        (unread stages take 0.1, 0.1, 0.7 and 0.2); all (0, 0) without a graph. */
    std::array<juce::Point<float>, numStages> handlePoints() const;
    /** The part of the row the poll repaints when a value moved: the whole graph with its handles. */
    juce::Rectangle<int> graphRepaintArea() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One poll of the four parameters (public so that tests can run it). */
    void timerCallback() override;

private:
    bool hasGraphBand() const noexcept;
    bool drawsEnvelope() const noexcept;
    float startValue (int stage) const;
    void writeStage (int stage, float normalised);

    std::array<juce::RangedAudioParameter*, numStages> params {};
    std::array<std::unique_ptr<kivrel::widgets::Knob>, numStages> knobs;
    std::unique_ptr<kivrel::widgets::KnobRow> knobRow;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numStages> attachments;
    std::array<juce::String, numStages> labels { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, numStages> shownValues { -1.0f, -1.0f, -1.0f, -1.0f };
    bool showGraph = true;
    bool graphOnly = false;
    int graphMinHeight = 48;
    int graphMaxHeight = 72;
    int dragMode = noDrag;
    juce::Point<float> dragStart;
    std::array<float, numStages> dragStartValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};
} // namespace orvanth::ui::widgets
