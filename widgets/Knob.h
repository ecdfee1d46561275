#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kivrel::widgets
{

/** The value text used when an owner sets none: the value with two decimals. */
juce::String defaultValueToText (double value);

/** Rotary control with label and value rows, a context menu, MIDI-learn and flash feedback,
    and the modulation display: glow ring, draggable depth arc, live dot and source drops.
    The owner binds it to a parameter with a slider attachment and wires the function objects. */
class Knob : public juce::Slider,
             public juce::DragAndDropTarget,
             public juce::Timer
{
public:
    /** Component size and the four dial diameters of a size variant. */
    struct Size
    {
        int width, height;
        float box, arc, face, ring;
    };

    /** The size of a variant 0..3; any other value gives variant 1. */
    static Size sizeForVariant (int sizeVariant);

    /** Context menu item ids. */
    enum MenuId : int
    {
        midiLearnItem = 2,
        resetItem = 3,
        copyItem = 4,
        pasteItem = 5,
        revealItem = 7,
        removeModulationItem = 8,
        modulateFromBase = 100
    };

    static constexpr int highestDroppableSource = 7;
    static constexpr int timerHz = 30;
    static constexpr juce::uint32 flashMilliseconds = 1000;
    static constexpr float depthGrabDistance = 5.0f;
    static constexpr float depthStepPerPixel = 0.01f;
    static constexpr float fineDepthStepPerPixel = 0.0025f;

    Knob (int sizeVariant, bool bipolar, bool modulated);
    ~Knob() override;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    void setValueToText (std::function<juce::String (double)> function);
    juce::String getValueText() const { return valueToText (getValue()); }
    void setCentreSnap (bool enabled, double width);
    void setAcceptsModulationDrops (bool accepts);
    void setModulated (bool shouldBeModulated);
    void setLiveModulation (double position);
    void setMidiLearnActive (bool active);
    /** Lights the glow ring for one second. */
    void flash();

    void setModulationSources (juce::StringArray names, std::function<void (int)> onModulateFrom);
    void setModulationMenuCallbacks (std::function<juce::String()> describeModulation,
                                     std::function<void()> removeModulation);
    void setModulationDepthCallbacks (std::function<float()> getDepth, std::function<void()> beginDepthDrag,
                                      std::function<void (float)> setDepth, std::function<void()> endDepthDrag);
    void setModulationDropCallback (std::function<bool (int)> onModulationDrop);
    void setMidiLearnCallback (std::function<void()> onMidiLearn);
    void setRevealInMatrixCallback (std::function<void()> onRevealInMatrix);
    void setExtraMenuItems (std::function<void (juce::PopupMenu&)> extraMenuItems);

    int getSizeVariant() const noexcept { return sizeVariant; }
    bool isBipolar() const noexcept { return bipolar; }
    bool isModulated() const noexcept { return modulated; }
    bool isMidiLearnActive() const noexcept { return midiLearnActive; }
    bool isFlashing() const noexcept { return flashing; }
    bool isDropHover() const noexcept { return dropHover; }
    bool isDepthDragging() const noexcept { return depthDragging; }
    bool isFineDrag() const noexcept { return fineDrag; }
    float getPulsePhase() const noexcept { return pulsePhase; }
    double getLiveModulation() const noexcept { return liveModulation; }

    /** The context menu as a right-click shows it. */
    juce::PopupMenu createContextMenu();
    /** Acts on a context menu result; ids that are not the knob's own are ignored. */
    void handleMenuResult (int result);
    /** "Paste value" with the given text: sets `valueFromPastedText` outside any change gesture. */
    void pasteValue (const juce::String& text);
    /** The value that "Paste value" sets for the text: no number, or a non-finite one, reads
        as 0; the result is limited to the range. */
    static double valueFromPastedText (const juce::String& text, double minimum, double maximum);
    /** The modulation source that a drag description names: an integer is the index, the
        seven names map to 1..7, anything else is 0. */
    static int sourceFromDescription (const juce::var& description);

    /** Centre of the dial and the ring radius for the current size. */
    juce::Point<float> getDialCentre() const;
    float getRingRadius() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void timerCallback() override;

protected:
    /** Opens the context menu asynchronously, its result handled by `handleMenuResult`. */
    virtual void showContextMenu();
    void startedDragging() override { valueDragActive = true; }
    void stoppedDragging() override { valueDragActive = false; }

private:
    struct Geometry
    {
        float s, k, cx, cy, arc, face, ring;
    };

    Geometry geometry() const;
    void applyVelocitySettings();
    bool pressIsOnRing (juce::Point<float> position) const;

    int sizeVariant;
    bool bipolar;
    bool modulated;
    bool midiLearnActive = false;
    bool fineDrag = false;
    bool centreSnapEnabled = false;
    bool acceptsModulationDrops = false;
    bool dropHover = false;
    bool depthDragging = false;
    bool flashing = false;
    juce::uint32 flashDeadline = 0;
    float pulsePhase = 0.0f;
    float depthAtDragStart = 0.0f;
    int dragStartY = 0;
    double liveModulation = 0.0;
    double centreSnapWidth = 0.5;
    juce::String label;
    std::function<juce::String (double)> valueToText = defaultValueToText;
    std::function<bool (int)> onModulationDrop;
    std::function<void (juce::PopupMenu&)> extraMenuItems;
    juce::StringArray modulationSourceNames;
    std::function<void (int)> onModulateFrom;
    std::function<juce::String()> describeModulation;
    std::function<void()> removeModulation;
    std::function<float()> getDepth;
    std::function<void()> beginDepthDrag;
    std::function<void (float)> setDepth;
    std::function<void()> endDepthDrag;
    std::function<void()> onMidiLearn;
    std::function<void()> onRevealInMatrix;
    bool valueDragActive = false;
    bool pressTakenByKnob = false; // a menu or reset press: its drag and release never reach the slider

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace kivrel::widgets
