#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace orvanth::ui::widgets
{
/** The strip along the bottom of the editor: five labelled cells (the matrix toggle,
    the routing summary, the voice count, CPU load with the sample rate, and a status
    word). The editor feeds it from its timer; it reads nothing from the processor. */
class StatusFooter : public juce::Component
{
public:
    /** The MATRIX button: a click does not toggle it; the footer mirrors its state. */
    class FooterButton : public juce::Button
    {
    public:
        FooterButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** Called after each click of the MATRIX button. */
    std::function<void()> onMatrixToggled;

    /** The parameter tree is taken for symmetry with the other panels and not used. */
    explicit StatusFooter (juce::AudioProcessorValueTreeState& parameterTree);

    void setCpuPercent (float percent);
    void setSampleRate (double rate);
    void setVoiceCount (int count);
    void setRoutingText (const juce::String& text);
    /** Mirrors whether the matrix slide-out is open; does nothing when unchanged. */
    void setMatrixOpen (bool open);

    float getCpuPercent() const noexcept { return cpuPercent; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getVoiceCount() const noexcept { return voiceCount; }
    const juce::String& getRoutingText() const noexcept { return routingText; }
    bool isMatrixOpen() const noexcept { return matrixOpen; }
    FooterButton& getMatrixButton() noexcept { return matrixButton; }

    /** The SYSTEM cell's text: "CPU 3.2%". */
    static juce::String formatCpu (float percent);
    /** The sample-rate line: "48 kHz", "44.1 kHz". */
    static juce::String formatSampleRate (double rate);
    /** The load at which the CPU text turns to the warning colour. */
    static constexpr float cpuWarnPercent = 20.0f;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void matrixClicked();

    double sampleRate = 48000.0;
    int voiceCount = 1;
    float cpuPercent = 0.0f;
    bool matrixOpen = false;
    juce::String routingText { "LFO ready" };
    FooterButton matrixButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusFooter)
};
} // namespace orvanth::ui::widgets
