#include "app/MainComponent.h"

#include "app/DesktopPointerWatch.h"
#include "app/MainWindow.h"
#include "app/views/ZORVASkin.h"
#include "state/AppState.h"
#include "state/StateLock.h"

namespace tessary
{
MainComponent::MainComponent (juce::ValueTree tree) : appState (std::move (tree))
{
    createViews();
    setSize (initialSize, initialSize);
    valueTreePropertyChanged (appState, AppStateKeys::ViewState);
}

MainComponent::~MainComponent()
{
    setShownOnScreen (false);

    // The default look-and-feel belongs to the skin; the framework must not keep pointing at it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    skin = nullptr;
    views.clear();
}

void MainComponent::createViews()
{
    removeAllChildren();
    views.clear();

    // The skin images are process-wide and a skin empties them when it goes: the old skin goes first, so
    // that the new one keeps the images it loads.
    skin = nullptr;

    std::unique_ptr<AppSkin> newSkin;

    if (skinNumber == ZORVASkin::skinNumber)
        newSkin = std::make_unique<ZORVASkin> (appState);

    skin = std::move (newSkin);

    if (skin != nullptr)
    {
        skin->createViews (views, appState);
        juce::LookAndFeel::setDefaultLookAndFeel (skin->getAlertWindowLookAndFeel (appState));
    }
    else
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    for (auto& [viewId, view] : views)
        if (view != nullptr)
            addChildComponent (*view);
}

void MainComponent::refreshTexts()
{
    if (skin != nullptr)
        skin->refreshViews (views);
}

void MainComponent::switchViewAsync()
{
    juce::MessageManager::callAsync ([safeThis = self]
    {
        if (safeThis != nullptr)
            safeThis->showCurrentView();
    });
}

void MainComponent::showCurrentView()
{
    JUCE_ASSERT_MESSAGE_THREAD

    int current = 0;
    {
        const ScopedStateLock lock;
        current = appState[AppStateKeys::ViewState];
    }

    // The screens left go first: hiding the whole content to resize it must not show them again on the way,
    // which the page screen would pass on to its engine as one more hide and show.
    for (auto& [viewId, view] : views)
    {
        if (view != nullptr && viewId != current)
        {
            view->setVisible (false);
            view->setEnabled (false);
        }
    }

    if (const auto found = views.find (current); found != views.end() && found->second != nullptr)
    {
        auto& view = *found->second;
        const auto preferred = view.getPreferredSize();

        if (preferred.getWidth() > 0 && preferred.getHeight() > 0)
        {
            setVisible (false);
            setSize (preferred.getWidth(), preferred.getHeight());
            keepWindowOnScreen();
            resized();
            setVisible (true);
        }

        view.setVisible (true);
        view.setEnabled (true);
    }

    releaseHiddenImages (shownOnScreen ? current : noView);
}

void MainComponent::setShownOnScreen (bool shown)
{
    shownOnScreen = shown;

    // The tooltip window watches the pointer on a timer for as long as it exists, wherever the pointer is.
    if (shown && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, tooltipDelayMs);
    }
    else if (! shown && tooltipWindow != nullptr)
    {
        tooltipWindow->setLookAndFeel (nullptr);
        tooltipWindow = nullptr;
    }

    if (! shown)
    {
        releaseHiddenImages (noView);
        stopDesktopPointerWatchWhileNothingIsShown();
    }
}

void MainComponent::releaseHiddenImages (int shownViewId)
{
    if (skin != nullptr)
        skin->releaseImagesNotShownBy (shownViewId);
}

void MainComponent::keepWindowOnScreen()
{
    if (auto* window = dynamic_cast<MainWindow*> (getTopLevelComponent()))
        window->keepOnScreen();
}

void MainComponent::resized()
{
    for (auto& [viewId, view] : views)
        if (view != nullptr)
            view->setBounds (getLocalBounds());
}

void MainComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == AppStateKeys::ViewState)
        switchViewAsync();
}

ViewBase* MainComponent::getView (int viewId) const
{
    const auto found = views.find (viewId);
    return found != views.end() ? found->second.get() : nullptr;
}
} // namespace tessary
