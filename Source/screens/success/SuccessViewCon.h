#pragma once

#include "screens/success/SuccessView.h"

namespace tessary
{
/** The confirmation screen's controller: follows "ProfileArray". A list of at most one profile (or none)
    asks for the first-profile texts, two or more for the update texts, and the screen is re-texted at once,
    even while hidden. The list is often written by a worker: then the re-texting is posted to the message
    thread, in the order of the writes. */
class SuccessViewCon : public SuccessView, public juce::ValueTree::Listener
{
public:
    explicit SuccessViewCon (const juce::ValueTree& appState);
    ~SuccessViewCon() override;

    /** Reacts to "ProfileArray" only. Any thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

private:
    /** Made once, on the message thread while the screen is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<SuccessViewCon> self { this };

    void showTextsFor (bool firstProfile);
};
} // namespace tessary
