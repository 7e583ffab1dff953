#pragma once

#include "app/TrayComponent.h"
#include "screens/base/ViewBase.h"

namespace tessary
{
/** The look of an edition: it makes the screens and owns the tray icon, so replacing the skin replaces both.
    Message thread. */
class AppSkin
{
public:
    virtual ~AppSkin() = default;

    /** Fills `views` with one screen per `ViewId` of the edition, each built with `appState`. */
    virtual void createViews (ViewMap& views, const juce::ValueTree& appState) = 0;

    /** Lets every screen reload its texts in the current language. */
    virtual void refreshViews (ViewMap& views) = 0;

    /** The look-and-feel that becomes the framework's default for alert windows; none by default. */
    virtual juce::LookAndFeel* getAlertWindowLookAndFeel (const juce::ValueTree&) { return nullptr; }

    /** Lets go of the decoded pictures that the screen `shownViewId` does not draw, now that it is the only
        one on the screen; with an id that names no screen (the window is hidden), of every one it can. A
        picture let go of is decoded again when a screen next draws it. Nothing by default. */
    virtual void releaseImagesNotShownBy (int /*shownViewId*/) {}

    TrayComponent* getTrayComponent() const noexcept { return trayComponent.get(); }

protected:
    explicit AppSkin (std::unique_ptr<TrayComponent> tray) : trayComponent (std::move (tray)) {}

private:
    std::unique_ptr<TrayComponent> trayComponent;
};
} // namespace tessary
