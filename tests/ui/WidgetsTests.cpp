/*
 * Drives the fading animation, the throttled button, the haze overlay and the copying text editor,
 * and checks what each does to its state, its pixels or the clipboard. Timers are stepped by
 * calling timerCallback directly, so the fade and throttle cycles advance by exact ticks and no
 * test waits for real time. Mouse input is sent through a window, while painting goes into a blank
 * in-memory image whose pixels are then read back.
 */
#include "ui/widgets/DoubleClickCopyEditor.h"
#include "ui/widgets/FadeAnimation.h"
#include "ui/widgets/HazeOverlayComponent.h"
#include "ui/widgets/ThrottledTextButton.h"

#include "GuiTestSupport.h"
#include "PeerEvents.h"

#include <cmath>

using namespace tessary;
using tessary::test::EventWindow;
using tessary::test::PeerEvents;

namespace
{
class Widgets : public tessary::test::GuiTest
{
};

/** The opacity after `ticks` fade-out ticks from full, in double precision. */
double fadeOutReference (int ticks)
{
    double alpha = 1.0;
    // The limit is tested before the step. Tick 14 leaves 0.1028, so tick 15 still multiplies and
    // gives 0.0874; tick 16 finds that below 0.1 and returns to 1.0.
    for (int i = 0; i < ticks; ++i)
        alpha = alpha >= 0.1 ? alpha * 0.85 : 1.0;
    return alpha;
}
} // namespace

TEST_F (Widgets, FadeOutRunsASixteenTickCycleAndRestartsWhenShown)
{
    FadeAnimation animation ("refreshAnimation");
    EXPECT_EQ (animation.getName(), "refreshAnimation");
    EXPECT_EQ (animation.getInterval(), 150);
    EXPECT_FALSE (animation.isTimerRunning());

    animation.setVisible (true);
    EXPECT_TRUE (animation.isTimerRunning());
    EXPECT_EQ (animation.getAlpha(), 1.0f);

    // The tolerance is much finer than 1/255, so the opacity has to be kept as a floating-point
    // value; JUCE's own 8-bit component alpha would be too coarse to pass.
    for (int tick = 1; tick <= 15; ++tick)
    {
        animation.timerCallback();
        EXPECT_NEAR (animation.getAlpha(), std::pow (0.85, tick), 1.0e-5) << tick;
    }
    EXPECT_NEAR (animation.getAlpha(), 0.0874, 1.0e-4);

    animation.timerCallback(); // the 16th tick: 2.4 seconds at 150 ms
    EXPECT_EQ (animation.getAlpha(), 1.0f);
    // The same cycle in double precision: the restart at tick 16 is no accident of float rounding
    // near the 0.1 limit.
    EXPECT_NEAR (fadeOutReference (16), 1.0, 1.0e-12);

    // Seven ticks bring the opacity to about 0.32, far from both ends of the cycle, so a fade that
    // merely resumed could not read 1.0 below.
    for (int tick = 0; tick < 7; ++tick)
        animation.timerCallback();
    animation.setVisible (false);
    EXPECT_FALSE (animation.isTimerRunning());
    animation.setVisible (true);
    EXPECT_EQ (animation.getAlpha(), 1.0f) << "halfway through a cycle, showing starts again at full";
}

TEST_F (Widgets, FadeRestsWhileItsScreenIsHiddenAndGoesOnWhenPaintedAgain)
{
    juce::Component screen;
    FadeAnimation animation ({});
    screen.addAndMakeVisible (animation);
    animation.setBounds (0, 0, 20, 20);
    // Becoming visible is enough to start the timer, even with no window. Whether anything can be
    // seen is only found out at the next tick.
    ASSERT_TRUE (animation.isTimerRunning());
    ASSERT_FALSE (animation.isShowing()) << "the screen is on no window";

    animation.timerCallback();
    EXPECT_NEAR (animation.getAlpha(), 0.85f, 1.0e-6f) << "the tick still counts";
    EXPECT_FALSE (animation.isTimerRunning()) << "nothing to draw: the timer rests";

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    // Painting alone wakes the timer, without another setVisible call. It does not count as a
    // tick, so the opacity stays at 0.85.
    animation.paintEntireComponent (g, false);
    EXPECT_TRUE (animation.isTimerRunning()) << "drawn again: it goes on";
    EXPECT_NEAR (animation.getAlpha(), 0.85f, 1.0e-6f) << "from where it rested";
}

TEST_F (Widgets, FadeInRunsANineTickCycle)
{
    FadeAnimation animation ({});
    // Fading in also starts from 1.0 when shown, so the first tick gives 1.35 and the second,
    // finding a value above 1, drops to 0.1.
    animation.setFadeOut (false);
    animation.setVisible (true);

    std::vector<float> seen;
    for (int tick = 0; tick < 11; ++tick)
    {
        animation.timerCallback();
        seen.push_back (animation.getAlpha());
    }

    EXPECT_NEAR (seen[0], 1.35f, 1.0e-6f);
    EXPECT_NEAR (seen[1], 0.1f, 1.0e-6f);
    // Seven steps up from 0.1 give 0.817, still below 1, so an eighth follows and overshoots. The
    // reported value is not clamped to 1.
    EXPECT_NEAR (seen[9], 0.1 * std::pow (1.35, 8), 1.0e-5) << "the largest, 1.1032";
    EXPECT_NEAR (seen[10], 0.1f, 1.0e-6f) << "nine ticks after the first 0.1";
}

TEST_F (Widgets, FadePaintsACircleAtItsOpacity)
{
    FadeAnimation animation ({});
    animation.setFillColour (juce::Colours::black);
    animation.setBounds (0, 0, 20, 20);
    animation.setVisible (true);
    // One tick moves the opacity off full, so a circle painted without regard to the fade would
    // fail the check on the centre pixel.
    animation.timerCallback();

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    // Passing false lets JUCE apply the component's own alpha as well. The fade must still count
    // only once: applied twice, it would give 0.72 instead of 0.85.
    animation.paintEntireComponent (g, false);

    EXPECT_NEAR (image.getPixelAt (10, 10).getFloatAlpha(), 0.85f, 0.01f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "a circle, not a square";
}

TEST_F (Widgets, ThrottledButtonBlocksOneTickAfterItsFirstPressAndFourAfterLaterOnes)
{
    EventWindow window;
    ThrottledTextButton button ("nextButton");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    window.addAndMakeVisible (button);
    button.setBounds (100, 100, 80, 20);
    const auto centre = button.getBounds().getCentre();

    // Time in seconds after the first press; the one-second timer is stepped by hand.
    window.click (centre); // 0
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.isTimerRunning());
    window.click (centre); // 0.5: ignored
    EXPECT_EQ (clicks, 1);
    button.timerCallback(); // 1.0: never greyed, the block ends
    EXPECT_TRUE (button.isEnabled());
    EXPECT_FALSE (button.isTimerRunning());
    // This press comes after the first block has ended and starts the longer one, which greys the
    // button for three ticks and frees it on the fourth.
    window.click (centre); // 1.1: accepted
    EXPECT_EQ (clicks, 2);

    struct Step { bool enabledAfterTick; int ticks; };
    // `ticks` is the button's own counter after each timer step; it is back at 0 once the button
    // is free.
    const Step steps[] = { { false, 1 }, { false, 2 }, { false, 3 }, { true, 0 } }; // 2.1 to 5.1 s
    for (const auto& step : steps)
    {
        button.timerCallback();
        EXPECT_EQ (button.isEnabled(), step.enabledAfterTick) << step.ticks;
        EXPECT_EQ (button.getThrottleTicks(), step.ticks);
        // Clicking at every step shows that the greyed button refuses each press. The click after
        // the fourth tick is accepted and brings the total to 3.
        window.click (centre);
        EXPECT_EQ (clicks, step.enabledAfterTick ? 3 : 2) << "no click inside the four seconds";
    }
}

TEST_F (Widgets, ThrottledButtonIgnoresTheRightButton)
{
    EventWindow window;
    ThrottledTextButton button ("retakeButton");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    window.addAndMakeVisible (button);
    button.setBounds (100, 100, 80, 20);

    window.click (button.getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.isTimerRunning());

    button.triggerClick(); // clicks made in code are not throttled
    // triggerClick posts its click as a message instead of calling onClick at once, so the queue
    // has to run before the count is read.
    PeerEvents::flush();
    EXPECT_EQ (clicks, 1);
}

TEST_F (Widgets, HazeSwallowsClicksAndItsDragMovesTheWindow)
{
    juce::DocumentWindow window ("haze", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    tessary::test::showOnDesktop (window);
    PeerEvents events (window);

    juce::TextButton beneath ("beneath");
    int clicks = 0;
    beneath.onClick = [&] { ++clicks; };
    HazeOverlayComponent haze ("hazeOverlay");
    // The calls name Component because ResizableWindow hides addAndMakeVisible with a version that
    // warns against adding children directly.
    window.Component::addAndMakeVisible (beneath);
    // Added last, the haze lies in front of the button and covers it, so the click below has to
    // reach the haze first.
    window.Component::addAndMakeVisible (haze);
    beneath.setBounds (100, 100, 100, 30);
    haze.setBounds (0, 0, 720, 512);

    events.click (beneath.getBounds().getCentre());
    EXPECT_EQ (clicks, 0);

    const auto before = window.getScreenPosition();
    // The drag starts well away from the button, on bare haze, and the window must follow by
    // exactly the same offset.
    events.drag ({ 300, 300 }, { 40, 20 });
    EXPECT_EQ (window.getScreenPosition(), before + juce::Point<int> (40, 20));
    window.removeFromDesktop();
}

TEST_F (Widgets, HazeIsBlackAtSixtyPercent)
{
    HazeOverlayComponent haze ({});
    ASSERT_NE (haze.getHaze(), nullptr);
    EXPECT_EQ (haze.opacity, 0.6f);
    haze.setBounds (0, 0, 64, 40);

    juce::Image image (juce::Image::ARGB, 64, 40, true);
    juce::Graphics g (image);
    haze.paintEntireComponent (g, false);

    for (const auto point : { juce::Point<int> (0, 0), { 32, 20 }, { 63, 39 } })
    {
        const auto pixel = image.getPixelAt (point.x, point.y);
        // 0.6 * 255 is 153. Two opposite corners and the centre stand for the whole area.
        EXPECT_NEAR (pixel.getAlpha(), 153, 2) << point.toString();
        EXPECT_EQ (pixel.getRed(), 0);
    }
}

TEST_F (Widgets, DoubleClickCopiesTheWordUnderThePointer)
{
    EventWindow window;
    DoubleClickCopyEditor editor ("promoCodeEditor");
    window.addAndMakeVisible (editor);
    editor.setBounds (50, 50, 300, 30);
    editor.setText ("Use SAVE10 at checkout", false);

    // A known text on the clipboard tells a real copy apart from a double click that did nothing.
    juce::SystemClipboard::copyTextToClipboard ("before");
    // A point the editor itself maps into the middle of "SAVE10" (characters 4 to 9).
    juce::Point<int> word;
    // The origin serves as "not found yet". A hit cannot be mistaken for it, because the editor's
    // position of (50, 50) is added to turn the local point into window coordinates.
    for (int x = 0; x < editor.getWidth() && word.isOrigin(); ++x)
        if (editor.getTextIndexAt ({ x, 15 }) == 7)
            word = editor.getPosition() + juce::Point<int> (x, 15);
    ASSERT_FALSE (word.isOrigin());
    window.doubleClick (word);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "SAVE10");

    editor.setText ("                    ", false); // nothing but space
    juce::SystemClipboard::copyTextToClipboard ("before");
    window.doubleClick (word);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");

    // The clipboard still holds "before" from the previous step, and this text was copied above,
    // so only the password character can make the difference.
    editor.setText ("Use SAVE10 at checkout", false);
    editor.setPasswordCharacter ('*');
    window.doubleClick (word);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before") << "a hidden text is never copied";
}
