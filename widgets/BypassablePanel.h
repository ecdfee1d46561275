#pragma once

#include "SectionFrame.h"
#include "SectionHeader.h"

namespace kivrel::widgets
{

/** A section frame with a title that dims its body components and shows "BYPASSED" while
    its section is switched off. The body components belong to the owner. */
class BypassablePanel : public SectionFrame
{
public:
    static constexpr float dimmedAlpha = 0.4f;
    static constexpr int titleX = 20;
    static constexpr int titleY = 8;
    static constexpr int titleHeight = 22;
    static constexpr int defaultRightReserve = 48;

    explicit BypassablePanel (const juce::String& title);
    ~BypassablePanel() override;

    /** Registers a component that the owner added as a child: it is dimmed with the body. */
    void addBodyComponent (juce::Component* component);
    SectionTitle& getTitle() noexcept { return title; }
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void resized() override;

private:
    SectionTitle title;
    juce::Array<juce::Component::SafePointer<juce::Component>> bodyComponents;
    bool active = true;
    int rightReserve = defaultRightReserve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassablePanel)
};

} // namespace kivrel::widgets
