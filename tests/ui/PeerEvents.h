#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageLoop.h"

namespace tessary::test
{
/** A plain 720 × 512 window on the desktop whose peer receives mouse and key events as the system would
    deliver them: moves, presses and releases go through the framework's hit-testing, focus and drag
    handling. The real pointer follows each event, since some components ask where it is. */
class EventWindow : public juce::Component
{
public:
    EventWindow()
    {
        setBounds (100, 100, 720, 512);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
        toFront (true);
        dispatchUntil ([this] { return getPeer() != nullptr && getPeer()->isFocused(); }, 2000);
    }

    ~EventWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }

    void move (juce::Point<int> position) { send (position, {}); }

    /** A move to `position`, a press and a release there. */
    void click (juce::Point<int> position, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        move (position);
        send (position, button);
        send (position, {});
        flush();
    }

    void wheel (juce::Point<int> position, float deltaY)
    {
        move (position);
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), nextTime(), details);
        flush();
    }

    void key (const juce::KeyPress& keyPress)
    {
        getPeer()->handleKeyPress (keyPress);
        flush();
    }

    /** Delivers what the events posted. */
    static void flush() { dispatchUntil ([] { return false; }, 60); }

private:
    juce::int64 time = juce::Time::currentTimeMillis();

    // Far enough apart that no two presses count as a double click.
    juce::int64 nextTime() { return time += 1000; }

    void send (juce::Point<int> position, juce::ModifierKeys buttons)
    {
        juce::Desktop::setMousePosition (localPointToGlobal (position));
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), buttons,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     nextTime());
    }
};
} // namespace tessary::test
