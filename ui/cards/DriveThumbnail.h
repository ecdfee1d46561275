#pragma once

#include "ui/window/FocusReturn.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace orvanth::ui::widgets
{
/** A small picture of the drive stage's transfer curve for the current mode and amount,
    drawn from the drive unit's own curves. A vertical drag sets the drive (200 px cover the
    range, one change gesture); a double-click opens a field for typing the value in dB. */
class DriveThumbnail : public juce::Component
{
public:
    static constexpr int numPoints = 96;
    static constexpr double dragPixelsForRange = 200.0;

    explicit DriveThumbnail (juce::AudioProcessorValueTreeState& tree);
    ~DriveThumbnail() override;

    /** The drawn curve at input u (-1..1) for a drive mode and amount in dB, before the picture's
        clamp to -1..1: the drive unit's steady curve; the soft curve, which saturates at
        1 / gain, is scaled to reach 1 at full input so that it fills the picture. */
    static float displayCurve (int mode, float driveDb, float u) noexcept;

    /** The mode drawn for a real `driveMode` value: rounded, limited to the three modes. */
    static int displayMode (float realModeValue) noexcept;

    /** Opens the value editor (what a double-click does). */
    void showValueEditor();
    /** Writes the typed value in one change gesture and closes the editor; once only. */
    void commitValueEditor();
    /** Closes the editor without writing. */
    void closeValueEditor();
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    /** The drive value that a typed text gives: a number limited to 0..24 dB; text without a
        number, or with a number that is not finite ("nan", "inf"), gives 0 dB. */
    static double driveForText (const juce::String& text, const juce::NormalisableRange<float>& range);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    class ParamListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParamListener (DriveThumbnail& owner);
        void parameterChanged (const juce::String&, float) override;

    private:
        juce::Component::SafePointer<DriveThumbnail> owner;
    };

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter* drive = nullptr;
    juce::RangedAudioParameter* driveMode = nullptr;
    std::unique_ptr<ParamListener> listener;
    bool dragging = false;
    int dragStartY = 0;
    double dragStartValue = 0.0;
    std::unique_ptr<juce::TextEditor> valueEditor;
    // A closed editor is kept until the next one opens or the thumbnail goes: it may be
    // closing from inside its own Return or Escape callback.
    std::unique_ptr<juce::TextEditor> closedEditor;
    FocusReturn editorFocus;

    /** Closes the editor; one closed with the thumbnail gives no focus back. */
    void retireValueEditor (bool giveFocusBack);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveThumbnail)
};
} // namespace orvanth::ui::widgets
