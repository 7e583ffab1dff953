#include "app/TrayTooltip.h"

#include "platform/x11/QueuedDisplayEvents.h"

namespace tessary
{
TrayTooltip::TrayTooltip (const juce::String& tip) : text (tip)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

TrayTooltip::~TrayTooltip() = default;

void TrayTooltip::showSoon (juce::Point<int> where)
{
    pointer = where;

    if (! isOnDesktop())
        startTimer (delayMs);
}

void TrayTooltip::hide()
{
    stopTimer();

    // While shown the tip keeps a native window, which the framework repaints on a timer: it keeps none after.
    if (isOnDesktop())
    {
        removeFromDesktop();

        // The removal waits for the display server, and so reads the expose events of the windows that the tip
        // covered into the framework's queue: a window of the application below would keep the tip's picture
        // until the server sent the framework something else.
        platform::handleQueuedDisplayEvents();
    }

    setVisible (false);
}

void TrayTooltip::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void TrayTooltip::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight());
}

void TrayTooltip::timerCallback()
{
    stopTimer();

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (pointer);

    if (display == nullptr || text.isEmpty())
        return;

    // Below the pointer, or above it where a panel at the screen's foot leaves no room below.
    setBounds (getLookAndFeel().getTooltipBounds (text, pointer, display->totalArea));
    addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                  | juce::ComponentPeer::windowIgnoresMouseClicks);
    setVisible (true);
    toFront (false);
}
} // namespace tessary
