#include "app/MainWindow.h"

#include "app/UsableArea.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <TessaryAppData.h>

#include <utility>

namespace tessary
{
MainWindow::MainWindow (const juce::String& name, juce::ValueTree tree)
    : DocumentWindow (name, juce::Colour (0x00000000), DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      appState (std::move (tree)),
      windowIcon (juce::ImageCache::getFromMemory (TessaryAppData::TrayIcon_png, TessaryAppData::TrayIcon_pngSize))
{
    showWindowIcon();
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (false);

    auto content = std::make_unique<MainComponent> (appState);
    auto* mainComponent = content.get();
    {
        const ScopedStateLock lock;
        appState.addListener (this);
        appState.addListener (mainComponent);
    }
    setContentOwned (content.release(), true);

    setResizable (false, false);
    placeInTheMiddle();
    growsFromTheMiddle = true;
    valueTreePropertyChanged (appState, AppStateKeys::Visible);
}

MainWindow::~MainWindow()
{
    {
        // Workers may still write the tree; once this returns none of them reaches this window.
        const ScopedStateLock lock;
        appState.removeListener (this);

        if (auto* mainComponent = getMainComponent())
            appState.removeListener (mainComponent);
    }

    if (auto* peer = getPeer())
        peer->removeVBlankListener (this);

    setLookAndFeel (nullptr);
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void MainWindow::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == AppStateKeys::Visible)
    {
        bool visible = false;
        {
            const ScopedStateLock lock;
            visible = appState[AppStateKeys::Visible];
        }
        showOnScreen (visible);
    }
    else if (key == AppStateKeys::ViewState)
    {
        // A worker may have changed the screen while holding the state lock: the message thread's lock must
        // not be waited for here, so the colour changes in a posted call instead.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            showOpaqueBackground();
            return;
        }

        juce::MessageManager::callAsync ([safeThis = self]
        {
            if (safeThis != nullptr)
                safeThis->showOpaqueBackground();
        });
    }
}

void MainWindow::parentHierarchyChanged()
{
    DocumentWindow::parentHierarchyChanged();
    showWindowIcon();
    describeToTheWindowManager();

    // Each native window tells its own listeners; a removed one takes them with it.
    if (auto* peer = getPeer())
        peer->addVBlankListener (this);
}

void MainWindow::onVBlank()
{
    // Nothing is painted unless something waits to be; the framework counts its picture used all the same.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

void MainWindow::showWindowIcon()
{
    // A native window is made whenever the window is shown again, and the framework gives none an icon by
    // itself.
    if (auto* peer = getPeer())
        peer->setIcon (windowIcon);
}

juce::BorderSize<int> MainWindow::getBorderThickness()
{
    return {};
}

void MainWindow::showOnScreen (bool visible)
{
    if (visible)
        showTheWindow();
    else
        hideTheWindow();

    if (auto* mainComponent = getMainComponent())
        mainComponent->setShownOnScreen (visible);
}

void MainWindow::showTheWindow()
{
    // While hidden the window keeps no native window: the framework refreshes every native window on a timer
    // at the display's rate, hidden or not. The new one asks for the place where the frame stood, within the
    // work area as it is now.
    if (! isOnDesktop())
    {
        keepOnScreen();
        addToDesktop();
    }

    prepareToBeShown();
    setVisible (true);
    askForThePlaceAgain();
}

void MainWindow::hideTheWindow()
{
    // Read at each move only, the frame can still be unknown: a window manager may publish it after its last move
    // of the window (awesome does when the window moves nowhere after it is framed).
    readFrame();
    const auto framePosition = getFramePositionOnTheScreen();
    setVisible (false);

    if (isOnDesktop())
    {
        removeFromDesktop();
        askedFramePosition = framePosition;
        setTopLeftPosition (framePosition);
    }
}

void MainWindow::prepareToBeShown()
{
    // When the framework first paints a native window, it asks again for the place where it counts the window to
    // be, and writes the size hints anew. Painted before it is shown, that place is still the one asked for (not
    // the window's own place inside the frame, once the window manager has put it there), and the window
    // manager reads the hints told after the paint when it takes the window.
    if (auto* peer = getPeer())
    {
        peer->repaint (getLocalBounds());
        peer->performAnyPendingRepaintsNow();
    }

    describeToTheWindowManager();
}

void MainWindow::askForThePlaceAgain()
{
    // Answered once the window manager has taken the window, framed it and put it in place: the framework reads
    // the window's place afresh from that answer.
    if (auto* peer = getPeer())
    {
        const auto place = juce::Desktop::getInstance().getDisplays().logicalToPhysical (getFrameBounds().getPosition());
        windowManagerHints.askForThePlaceAgain (peer->getNativeHandle(), place.x, place.y);
    }
}

void MainWindow::bringToTheFront()
{
    if (auto* peer = getPeer(); peer != nullptr && isVisible())
        windowManagerHints.askToBeBroughtToTheFront (peer->getNativeHandle());
}

void MainWindow::placeInTheMiddle()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return;

    const auto frameBounds = getFrameBounds();
    placeFrame (getUsableArea (*display).withSizeKeepingCentre (frameBounds.getWidth(), frameBounds.getHeight()));
}

void MainWindow::mouseDown (const juce::MouseEvent& event)
{
    auto* peer = getPeer();

    if (! isDraggable() || isFullScreen() || peer == nullptr)
        return;

    // As when the window hides: the drag moves the frame, which must be known by now.
    readFrame();

    // Where the pointer was pressed: the event is read when the framework comes to it, the pointer may have
    // moved on since, the window not.
    if (const auto place = windowManagerHints.getPlaceOnTheScreen (peer->getNativeHandle()))
    {
        const auto window = juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (place->x, place->y));
        dragStart = DragStart { window - juce::Point<int> (frame.getLeft(), frame.getTop()),
                                window + event.getEventRelativeTo (this).getPosition() };
    }
}

void MainWindow::mouseDrag (const juce::MouseEvent&)
{
    if (dragStart.has_value())
    {
        dragStart->moved = true;
        followThePointer (*dragStart);
    }
}

void MainWindow::mouseUp (const juce::MouseEvent&)
{
    const auto drag = std::exchange (dragStart, std::nullopt);

    if (! drag.has_value())
        return;

    // The release is the drag's last step. Where the framework counts the window to be may be a step behind by
    // now: the window manager's answer to an earlier step can arrive after the last one was asked for, and the
    // framework may then not pass the last move on at all, as it reckons the pointer from that place too.
    if (drag->moved)
        followThePointer (*drag);

    // The frame may leave the usable area while the drag lasts, but comes to rest within it, as at a show.
    keepOnScreen();
}

void MainWindow::followThePointer (const DragStart& drag)
{
    placeFrame (getFrameBounds().withPosition (drag.frame + getPointerOnTheScreen() - drag.pointer));
}

void MainWindow::keepOnScreen()
{
    const auto frameBounds = getFrameBounds();
    const auto* display = findDisplayOverlappingMost (frameBounds);

    if (display == nullptr)
        return;

    // Off the panels too: a window under a bottom panel has its footer hidden and no title bar to move it by.
    const auto usable = getUsableArea (*display);

    if (! usable.contains (frameBounds))
        placeFrame (frameBounds.constrainedWithin (usable));
}

void MainWindow::childBoundsChanged (juce::Component* child)
{
    if (child == nullptr || child != getContentComponent())
    {
        DocumentWindow::childBoundsChanged (child);
        return;
    }

    const auto size = getContentComponentBorder().addedTo (child->getLocalBounds());

    if (size.getWidth() == getWidth() && size.getHeight() == getHeight())
        return;

    placeFrame (getFrameBounds().withSize (size.getWidth() + frame.getLeftAndRight(),
                                           size.getHeight() + frame.getTopAndBottom()));

    if (std::exchange (growsFromTheMiddle, false))
        placeInTheMiddle();
}

void MainWindow::moved()
{
    DocumentWindow::moved();
    const auto frameChanged = readFrame();

    // The answer to the window's last request has come, unless the window is still being taken by the window
    // manager, which may keep it anywhere meanwhile (and the framework reads its place from there).
    auto* peer = getPeer();
    if (askedFramePosition.has_value() && getPosition() != *askedFramePosition && peer != nullptr
        && windowManagerHints.getPlaceOnTheScreen (peer->getNativeHandle()).has_value())
        askedFramePosition.reset();

    if (frameChanged)
        keepOnScreen();
}

juce::Point<int> MainWindow::getFramePositionOnTheScreen() const
{
    // Read from the display: the framework's notion of it may still be one that the window manager gave while it
    // took the window.
    if (auto* peer = getPeer())
        if (const auto place = windowManagerHints.getPlaceOnTheScreen (peer->getNativeHandle()))
            return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (place->x, place->y))
                   - juce::Point<int> (frame.getLeft(), frame.getTop());

    return getFrameBounds().getPosition();
}

juce::Point<int> MainWindow::getPointerOnTheScreen() const
{
    // From the display: what the framework reckons from the window's place would move with the window itself
    // while the window manager answers each step.
    const auto pointer = windowManagerHints.getPointerOnTheScreen().value_or (platform::ScreenPoint {});
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (pointer.x, pointer.y));
}

juce::Rectangle<int> MainWindow::getFrameBounds() const
{
    const auto framed = frame.addedTo (getBounds());
    return askedFramePosition.has_value() ? framed.withPosition (*askedFramePosition) : framed;
}

void MainWindow::placeFrame (juce::Rectangle<int> frameBounds)
{
    // A window manager puts the frame's top-left corner where a window asks to be (ICCCM's default NorthWest
    // gravity), and the window as far inside it as the frame is wide. The framework counts the window itself to
    // be at the corner until the window manager's answer comes.
    askedFramePosition = frameBounds.getPosition();
    setBounds (frame.subtractedFrom (frameBounds).withPosition (frameBounds.getPosition()));
    keepTheSizeFixed();
}

bool MainWindow::readFrame()
{
    auto* peer = getPeer();

    if (peer == nullptr)
        return false;

    // A new native window has none until the window manager frames it; the last one counts meanwhile.
    const auto published = windowManagerHints.getFrameExtents (peer->getNativeHandle());

    if (! published.has_value())
        return false;

    const auto scale = peer->getPlatformScaleFactor();
    const auto logical = [scale] (int side) { return juce::roundToInt (side / scale); };
    const juce::BorderSize<int> latest { logical (published->top), logical (published->left),
                                         logical (published->bottom), logical (published->right) };

    if (latest == frame)
        return false;

    frame = latest;
    return true;
}

void MainWindow::describeToTheWindowManager()
{
    if (auto* peer = getPeer())
        windowManagerHints.describeAsNormalWindow (peer->getNativeHandle(), getName().toStdString());

    keepTheSizeFixed();
}

void MainWindow::keepTheSizeFixed()
{
    if (auto* peer = getPeer())
    {
        // Where the framework has asked the window to be, as it writes it into the hints itself.
        const auto asked = juce::Desktop::getInstance().getDisplays().logicalToPhysical (getBounds());
        windowManagerHints.setFixedSize (peer->getNativeHandle(), asked.getX(), asked.getY(), asked.getWidth(),
                                         asked.getHeight());
    }
}

void MainWindow::showOpaqueBackground()
{
    if (getBackgroundColour() != juce::Colours::black)
        setBackgroundColour (juce::Colours::black);
}

void MainWindow::rebuildContent()
{
    if (auto* mainComponent = getMainComponent())
    {
        mainComponent->createViews();
        mainComponent->switchViewAsync();
    }
}

void MainWindow::refreshContentTexts()
{
    if (auto* mainComponent = getMainComponent())
        mainComponent->refreshTexts();
}

MainComponent* MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}
} // namespace tessary
