#pragma once

#include "SegmentCell.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace kivrel::widgets
{

/** The choices of one choice parameter as a row of cells of which the current one is lit.
    A click on another cell writes the parameter as one change gesture; every change of the
    parameter relights the cells on the message thread. */
class SegmentedControl : public juce::Component
{
public:
    static constexpr int height = 44;
    static constexpr int firstRadioGroupBase = 2000;

    SegmentedControl (juce::AudioParameterChoice& parameter, const juce::StringArray& labels);
    ~SegmentedControl() override;

    void setGap (int newGap);
    int getGap() const noexcept { return gap; }
    int getTotalWidth() const noexcept { return totalWidth; }
    int getRadioGroupId() const noexcept { return radioGroupId; }
    int getNumCells() const noexcept { return (int) cells.size(); }
    SegmentCell& getCell (int index) { return *cells[(size_t) index]; }
    const std::vector<int>& getCellWidths() const noexcept { return cellWidths; }
    /** Lights the cell of the parameter's current index. */
    void refreshFromParameter();

    /** Widths of n cells sharing a row of the given width with gaps between them. */
    static std::vector<int> cellWidthsFor (int rowWidth, int count, int gap);

    void resized() override;

private:
    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (juce::AudioProcessorParameter& parameter, std::function<void()> refresh);
        ~ParamListener() override;
        void parameterValueChanged (int, float) override;
        void parameterGestureChanged (int, bool) override {}

    private:
        juce::AudioProcessorParameter& parameter;
        std::function<void()> refresh;
    };

    void cellClicked (int index);
    void recomputeTotalWidth();

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegmentCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int totalWidth = 0;
    int radioGroupId;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};

} // namespace kivrel::widgets
