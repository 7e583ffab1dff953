#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The QR onboarding window that every screen's base view carries, hidden until a screen shows it. It holds
    the children whose texts the base view sets; the onboarding itself (the request, the polling, the
    layout) builds on them. Drags on it move the window, as on every screen. Message thread. */
class QRWindowComponent : public juce::Component, public juce::ValueTree::Listener, public juce::Timer
{
public:
    explicit QRWindowComponent (const juce::String& name);
    ~QRWindowComponent() override;

    /** Keeps a reference copy of `appState`, listens to it and refreshes the contents once. */
    void setAppState (juce::ValueTree appState);

    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    juce::Label headlineLabel;
    juce::TextButton helpGeneralButton, helpSubmitButton, nextButton, webAppButton;
    juce::TextEditor infoTextEditor, statusEditor;

protected:
    juce::ValueTree appState;
};
} // namespace tessary
