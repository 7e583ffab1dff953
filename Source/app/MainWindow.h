#pragma once

#include "app/MainComponent.h"
#include "platform/x11/WindowManagerHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tessary
{
/** The application's one window, titled with the application name. It draws no title bar of its own (the
    screens draw theirs), cannot be resized by the user, and takes the size of the screen it shows. It shows
    or hides itself as "Visible" says; closing it quits the application. Message thread, except
    valueTreePropertyChanged, which may come from any thread.

    Window managers frame it all the same (some with a title bar of theirs), and place a frame, not the area
    inside it, where the window asks to be. The window keeps its frame on the screen, asks for its frame's place
    when it moves or is shown again, and tells the window manager that it is an ordinary window of one fixed
    size, which a tiling window manager floats rather than stretches. */
class MainWindow : public juce::DocumentWindow,
                   public juce::ValueTree::Listener,
                   private juce::ComponentPeer::VBlankListener
{
public:
    MainWindow (const juce::String& name, juce::ValueTree appState);
    ~MainWindow() override;

    /** Asks the application to quit (which saves the user data first). */
    void closeButtonPressed() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** Gives every new native window of this one the application's icon, which taskbars show. */
    void parentHierarchyChanged() override;

    /** None: the window is exactly as large as the screen it shows. */
    juce::BorderSize<int> getBorderThickness() override;

    /** Takes the content's new size, the frame staying where it stands. */
    void childBoundsChanged (juce::Component* child) override;

    /** Notices the window manager's answer to a move, and a frame put round the window since it was placed,
        which it then keeps on the screen. */
    void moved() override;

    /** A drag of the window by its body (or of what passes its drags on to the window) moves the frame with the
        pointer, up to where the pointer is at the release, and there the frame is kept on the screen as
        keepOnScreen keeps it. The framework would ask for the window's own new place, which window managers take
        as the frame's. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Moves the window, and shrinks it when larger, so that it lies whole, frame and all, within the usable
        area (off the panels) of the display it overlaps most; nothing when it does already. */
    void keepOnScreen();

    /** Asks the window manager to bring the shown window onto the user's desktop, in front of the others and with
        the focus; nothing while it is hidden. */
    void bringToTheFront();

    /** Rebuilds the skin, the tray icon and the screens, and shows the current screen again. */
    void rebuildContent();

    /** Re-labels every screen in the current language. */
    void refreshContentTexts();

    MainComponent* getMainComponent() const;

private:
    juce::ValueTree appState;
    const juce::Image windowIcon;
    const platform::WindowManagerHints windowManagerHints;

    /** The frame round the window in logical pixels, as the window manager last published it; kept while the
        window is hidden, for the place of its next native window. */
    juce::BorderSize<int> frame;

    /** Where the window has asked for its frame to go, until the window manager answers by moving the window,
        and while the window is hidden, where its frame stood. Meanwhile the framework counts the window itself
        to be there. */
    std::optional<juce::Point<int>> askedFramePosition;

    /** The window stands in the middle at the framework's first size until its content is first given a size of
        its own (its first screen): it grows from the middle then, not from its top-left corner. */
    bool growsFromTheMiddle = false;

    /** Keeps the native window's picture in use at every frame of the display. The framework drops a picture
        unused for three seconds, and when it paints into a new one it asks once more for the window's place as
        it counts it: the window's own corner, which a window manager that frames the window takes as the
        frame's: a window left alone would move by its frame at its next paint. */
    void onVBlank() override;

    /** Where the frame and the pointer stood when the drag under way began, and whether the pointer has moved
        the frame since (else the release ends a click, which leaves the window where it is). */
    struct DragStart
    {
        juce::Point<int> frame, pointer;
        bool moved = false;
    };
    std::optional<DragStart> dragStart;

    /** Asks for the frame as far from where the drag began as the pointer has gone since. */
    void followThePointer (const DragStart& drag);

    /** Made once, on the message thread while the window is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<MainWindow> self { this };

    /** Centres the window in the usable area (off the panels) of the main display. */
    void placeInTheMiddle();
    void showWindowIcon();
    void showOnScreen (bool visible);
    void showTheWindow();
    void hideTheWindow();
    void prepareToBeShown();
    void askForThePlaceAgain();
    void showOpaqueBackground();

    /** Where the frame stands, or will once the window manager has answered: the window with its frame. */
    juce::Rectangle<int> getFrameBounds() const;

    /** Where the frame's top-left corner is on the screen, as the display has it while the window is shown. */
    juce::Point<int> getFramePositionOnTheScreen() const;

    /** Asks for the frame at `frameBounds`: the position is the frame's, as window managers take it. */
    void placeFrame (juce::Rectangle<int> frameBounds);

    /** Where the pointer is on the screen, in the framework's logical pixels. */
    juce::Point<int> getPointerOnTheScreen() const;

    /** Reads the frame that the window manager publishes; whether it differs from the one counted so far. */
    bool readFrame();

    /** Names the native window, its type and its one size to the window manager. */
    void describeToTheWindowManager();

    /** Tells the window manager the window's one size again: the framework drops it whenever it moves or
        resizes the window. */
    void keepTheSizeFixed();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace tessary
