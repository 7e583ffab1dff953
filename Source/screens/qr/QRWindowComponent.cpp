#include "screens/qr/QRWindowComponent.h"

#include "state/StateLock.h"
#include "ui/widgets/TopLevelMouseForwarding.h"

namespace tessary
{
QRWindowComponent::QRWindowComponent (const juce::String& name) : juce::Component (name)
{
    headlineLabel.setName ("headlineLabel");
    helpGeneralButton.setName ("helpGeneralButton");
    helpSubmitButton.setName ("helpSubmitButton");
    nextButton.setName ("nextButton");
    webAppButton.setName ("webAppButton");
    infoTextEditor.setName ("infoTextEditor");
    statusEditor.setName ("statusEditor");

    for (auto* child : std::initializer_list<juce::Component*> { &headlineLabel, &helpGeneralButton, &helpSubmitButton,
                                                                 &nextButton, &infoTextEditor, &statusEditor })
        addAndMakeVisible (child);

    addChildComponent (webAppButton);
}

QRWindowComponent::~QRWindowComponent()
{
    stopTimer();
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void QRWindowComponent::setAppState (juce::ValueTree tree)
{
    const ScopedStateLock lock;
    appState.removeListener (this);
    appState = std::move (tree);
    appState.addListener (this);
}

void QRWindowComponent::resized() {}

void QRWindowComponent::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void QRWindowComponent::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void QRWindowComponent::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}

void QRWindowComponent::timerCallback() {}

void QRWindowComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) {}
} // namespace tessary
