#include "app/MainWindow.h"

#include "app/UsableArea.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
MainWindow::MainWindow (const juce::String& name, juce::ValueTree tree)
    : DocumentWindow (name, juce::Colour (0x00000000), DocumentWindow::minimiseButton | DocumentWindow::closeButton),
      appState (std::move (tree))
{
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

juce::BorderSize<int> MainWindow::getBorderThickness()
{
    return {};
}

void MainWindow::showOnScreen (bool visible)
{
    // While hidden the window keeps no native window: the framework refreshes every native window on a timer
    // at the display's rate, hidden or not.
    if (visible && ! isOnDesktop())
        addToDesktop();

    setVisible (visible);

    if (! visible && isOnDesktop())
        removeFromDesktop();

    if (auto* mainComponent = getMainComponent())
        mainComponent->setShownOnScreen (visible);
}

void MainWindow::placeInTheMiddle()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return;

    setBounds (getUsableArea (*display).withSizeKeepingCentre (getWidth(), getHeight()));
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
