#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kivrel::widgets
{

/** A caption above one control. The control belongs to the owner; a control deleted before
    the box is simply no longer laid out. */
class FieldBox : public juce::Component
{
public:
    static constexpr int captionTop = 30;
    static constexpr int captionHeight = 22;
    static constexpr int childTop = 52;
    static constexpr int childInset = 12;
    static constexpr int childHeight = 44;

    explicit FieldBox (const juce::String& caption);
    ~FieldBox() override;

    void setChild (juce::Component* newChild);
    juce::Component* getChild() const noexcept { return child.getComponent(); }
    void setCompact (bool shouldBeCompact);
    bool isCompact() const noexcept { return compact; }
    void setCaptionJustification (juce::Justification justification);
    const juce::String& getCaption() const noexcept { return caption; }

    /** The caption row for the current size and mode. */
    juce::Rectangle<int> getCaptionArea() const;
    /** Where the child goes for the current size and mode. */
    juce::Rectangle<int> getChildArea() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::String caption;
    juce::Justification captionJustification { 33 };
    juce::Component::SafePointer<juce::Component> child;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};

} // namespace kivrel::widgets
