#include "app/TrayComponent.h"

#include "core/AppInfo.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <TessaryAppData.h>

#include <utility>

namespace tessary
{
TrayComponent::TrayComponent (juce::ValueTree tree, juce::LookAndFeel* menuStyle)
    : appState (std::move (tree)),
      menuLookAndFeel (menuStyle),
      dock (getWindowHandle(), [this] { if (std::exchange (showOnceDocked, false)) setVisible (true); })
{
    setIconImage (juce::ImageCache::getFromMemory (TessaryAppData::TrayIcon_png, TessaryAppData::TrayIcon_pngSize),
                  {});
    setIconTooltip (applicationName);
}

TrayComponent::~TrayComponent() = default;

void TrayComponent::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && dock.isAwaitingAHost())
    {
        showOnceDocked = true;
        return;
    }

    showOnceDocked = false;
    SystemTrayIconComponent::setVisible (shouldBeVisible);
}

void TrayComponent::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
    {
        toggleVisible();
        return;
    }

    auto menu = createMenu();
    menu.setLookAndFeel (menuLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ event.getScreenX(), event.getScreenY(), 1, 1 }),
                        [safeThis = juce::Component::SafePointer<TrayComponent> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void TrayComponent::toggleVisible()
{
    const ScopedStateLock lock;
    appState.setProperty (AppStateKeys::Visible, ! (bool) appState[AppStateKeys::Visible], nullptr);
}

void TrayComponent::handleMenuResult (int result)
{
    if (result == showHideItem)
        toggleVisible();
    else if (result == exitItem)
        juce::JUCEApplicationBase::quit();
}

juce::PopupMenu TrayComponent::createMenu()
{
    juce::PopupMenu menu;
    menu.addItem (showHideItem, "Show / Hide");
    menu.addItem (exitItem, "Exit");
    return menu;
}
} // namespace tessary
