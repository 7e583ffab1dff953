#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

namespace tessary::test
{
/** Mouse and key events delivered to a top-level component's peer as the system would deliver them: moves,
    presses and releases go through the framework's hit-testing, focus, click counting and dragging. The
    real pointer follows each event, since some components ask where it is. Positions are in the top-level
    component's coordinates. */
class PeerEvents
{
public:
    explicit PeerEvents (juce::Component& topLevelComponent) : topLevel (topLevelComponent) {}

    void move (juce::Point<int> position) { send (position, {}, 1000); }

    /** A move to `position`, a press and a release there. */
    void click (juce::Point<int> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        move (position);
        send (position, button, 1000);
        send (position, {}, 50);
        flush();
    }

    /** Two quick clicks at one place. */
    void doubleClick (juce::Point<int> position)
    {
        move (position);
        for (int i = 0; i < 2; ++i)
        {
            send (position, juce::ModifierKeys::leftButtonModifier, 50);
            send (position, {}, 50);
        }
        flush();
    }

    /** A press at `from`, a drag in steps by `distance` on the screen and a release there. The pointer moves
        on the screen, whatever the drag does to the top-level component. */
    void drag (juce::Point<int> from, juce::Point<int> distance)
    {
        move (from);
        const auto start = topLevel.localPointToGlobal (from);
        send (from, juce::ModifierKeys::leftButtonModifier, 1000);
        for (int step = 1; step <= 4; ++step)
            send (topLevel.getLocalPoint (nullptr, start + distance * step / 4), juce::ModifierKeys::leftButtonModifier, 50);
        send (topLevel.getLocalPoint (nullptr, start + distance), {}, 50);
        flush();
    }

    void wheel (juce::Point<int> position, float deltaY)
    {
        move (position);
        const juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        topLevel.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                              time += 50, details);
        flush();
    }

    void key (const juce::KeyPress& keyPress)
    {
        topLevel.getPeer()->handleKeyPress (keyPress);
        flush();
    }

    /** Delivers what the events posted. */
    static void flush() { dispatchUntil ([] { return false; }, 60); }

private:
    juce::Component& topLevel;
    juce::int64 time = juce::Time::currentTimeMillis();

    // Events `gapMs` apart: 1000 keeps presses from counting as one double click, 50 makes them one. A press
    // first takes the display's focus back, as a real click on the window would.
    void send (juce::Point<int> position, juce::ModifierKeys buttons, int gapMs)
    {
        if (buttons.isAnyMouseButtonDown() && ! topLevel.getPeer()->isFocused())
        {
            topLevel.toFront (true);
            dispatchUntil ([this] { return topLevel.getPeer()->isFocused(); }, 1000);
        }

        juce::Desktop::setMousePosition (topLevel.localPointToGlobal (position));
        topLevel.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttons,
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, time += gapMs);
    }
};

/** Puts a top-level component on the desktop at (100, 100) and waits until it has the keyboard focus. */
inline void showOnDesktop (juce::Component& topLevel, juce::Rectangle<int> bounds = { 100, 100, 720, 512 })
{
    topLevel.setBounds (bounds);
    topLevel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    topLevel.setVisible (true);
    topLevel.toFront (true);
    dispatchUntil ([&] { return topLevel.getPeer() != nullptr && topLevel.getPeer()->isFocused(); }, 2000);
}

/** A plain 720 × 512 window on the desktop that takes peer events. */
class EventWindow : public juce::Component, public PeerEvents
{
public:
    EventWindow() : PeerEvents (static_cast<juce::Component&> (*this)) { showOnDesktop (*this); }
    ~EventWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
};
} // namespace tessary::test
