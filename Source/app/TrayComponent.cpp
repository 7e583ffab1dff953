#include "app/TrayComponent.h"

#include "app/DesktopPointerWatch.h"
#include "core/AppInfo.h"
#include "platform/x11/QueuedDisplayEvents.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <TessaryAppData.h>

#include <utility>

namespace tessary
{
namespace
{
platform::IconPicture toIconPicture (const juce::Image& image)
{
    platform::IconPicture picture;
    picture.width = image.getWidth();
    picture.height = image.getHeight();
    picture.pixels.reserve (std::size_t (picture.width) * std::size_t (picture.height));

    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back (image.getPixelAt (x, y).getARGB());

    return picture;
}

/** Shows and raises the application's minimised windows; whether there was one. */
bool bringBackMinimisedWindows()
{
    auto& desktop = juce::Desktop::getInstance();
    bool broughtBack = false;

    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (desktop.getComponent (i)); window != nullptr && window->isMinimised())
        {
            window->setMinimised (false);
            window->toFront (true);
            broughtBack = true;
        }
    }

    return broughtBack;
}
} // namespace

TrayComponent::TrayComponent (juce::ValueTree tree, juce::LookAndFeel* menuStyle)
    : appState (std::move (tree)), menuLookAndFeel (menuStyle), tooltip (applicationName)
{
    setIconImage (juce::ImageCache::getFromMemory (TessaryAppData::TrayIcon_png, TessaryAppData::TrayIcon_pngSize));
    setIconTooltip (applicationName);
}

TrayComponent::~TrayComponent() = default;

void TrayComponent::setIconImage (const juce::Image& picture)
{
    platform::NotificationAreaIcon::Callbacks callbacks;
    callbacks.onClick = [this] (auto button, int x, int y) { clicked (button, { x, y }); };
    callbacks.onPointerEnter = [this] (int x, int y) { tooltip.showSoon ({ x, y }); };
    callbacks.onPointerExit = [this] { tooltip.hide(); };

    icon = nullptr;
    icon = std::make_unique<platform::NotificationAreaIcon> (toIconPicture (picture), applicationName, std::move (callbacks));
}

void TrayComponent::setIconTooltip (const juce::String& text)
{
    tooltip.setText (text);
}

void TrayComponent::clicked (platform::NotificationAreaIcon::Button button, juce::Point<int> where)
{
    // The component is never on the screen and stands at the display's origin: the event's position is the
    // pointer's.
    const auto buttons = button == platform::NotificationAreaIcon::Button::secondary ? juce::ModifierKeys::rightButtonModifier
                                                                                     : juce::ModifierKeys::leftButtonModifier;
    const auto position = where.toFloat();
    const auto now = juce::Time::getCurrentTime();
    mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), position, buttons, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this,
               this, now, position, now, 1, false });
}

void TrayComponent::mouseUp (const juce::MouseEvent& event)
{
    // A click on the icon while a menu is open is a click outside that menu: it closes it, and does nothing more, as
    // it would if the menu held the pointer. The icon's clicks come on a connection of its own, which the
    // framework's menus never see.
    if (juce::PopupMenu::dismissAllActiveMenus())
        return;

    if (! event.mods.isPopupMenu())
    {
        showOrHide();
        return;
    }

    showMenu (event.getScreenPosition());
}

void TrayComponent::showMenu (juce::Point<int> where)
{
    // The framework may still hold events of the window's showing that it read but has not handled (the icon's
    // clicks come on a connection of their own): handled once the menu is open, the window manager's framing of
    // the window among them would close the menu, as the framework closes menus when a window's frame moves.
    const juce::Component::SafePointer<TrayComponent> safeThis (this);
    platform::handleQueuedDisplayEvents();

    if (safeThis == nullptr)
        return;

    auto menu = createMenu();
    menu.setLookAndFeel (menuLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ where.x, where.y, 1, 1 }),
                        [safeThis] (int result)
                        {
                            if (safeThis != nullptr)
                            {
                                safeThis->menuClicks = nullptr;
                                safeThis->handleMenuResult (result);
                            }

                            // The menu's window is gone by now, and its going started the pointer watch again.
                            stopDesktopPointerWatchWhileNothingIsShown();
                        });

    auto* menuWindow = juce::Component::getCurrentlyModalComponent();

    if (menuWindow == nullptr)
        return;

    menuClicks = std::make_unique<TrayMenuClicks> (menu, *menuWindow, [safeThis] (int item)
    {
        if (safeThis != nullptr)
            safeThis->handleMenuResult (item);
    });

    // The framework closes a menu at once while no window of the application has the focus, as whenever another
    // application is in front: the menu takes the focus, as tray menus do.
    if (auto* peer = menuWindow->getPeer())
        peer->grabFocus();
}

void TrayComponent::showOrHide()
{
    // A minimised window is out of sight whatever "Visible" holds: a click brings it back rather than hide it.
    if (bringBackMinimisedWindows())
    {
        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::Visible, true, nullptr);
        return;
    }

    toggleVisible();
}

void TrayComponent::toggleVisible()
{
    const ScopedStateLock lock;
    appState.setProperty (AppStateKeys::Visible, ! (bool) appState[AppStateKeys::Visible], nullptr);
}

void TrayComponent::handleMenuResult (int result)
{
    if (result == showHideItem)
        showOrHide();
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
