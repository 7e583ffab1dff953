/*
 * Supplies the screens, tray icon and alert look of one edition, and ties the process-wide skin
 * images to its own lifetime. The constructor loads the images and the destructor releases them;
 * in between, releaseImagesNotShownBy() uses a table of large pictures to drop those the current
 * screen does not need.
 */
#include "app/views/ZORVASkin.h"

#include "app/shell/AudioChecker.h"
#include "screens/account/ZORVASettingsAccountView.h"
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"
#include "screens/success/ZORVASuccessView.h"
#include "screens/webstore/ZORVAWebStoreView.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "ui/lookandfeel/ZORVAAlertWindowLNF.h"
#include "ui/lookandfeel/ZORVATrayComponentLNF.h"
#include "ui/skin/SkinImages.h"

namespace tessary
{
namespace
{
/** A large picture and the screens that draw it (a screen named twice when only one does). */
struct LargePicture
{
    // A pointer to member, so the table can be constant and name a picture without holding the
    // images object; it is applied to getSkinImages() when used.
    SkinImage SkinImages::*image;
    int drawnBy[2];
};

// A screen that starts to draw one of these pictures must be named in its entry, or the picture is
// released while that screen shows.
constexpr LargePicture largePictures[] = {
    { &SkinImages::settingsBackground, { ViewId::account, ViewId::manageProfiles } },
    { &SkinImages::webViewBackground, { ViewId::webPage, ViewId::webPage } },
    { &SkinImages::successBackground, { ViewId::confirmation, ViewId::confirmation } },
    { &SkinImages::successIllustration, { ViewId::confirmation, ViewId::confirmation } },
    { &SkinImages::successIllustrationGerman, { ViewId::confirmation, ViewId::confirmation } },
    { &SkinImages::successIllustrationFrench, { ViewId::confirmation, ViewId::confirmation } },
    { &SkinImages::successIllustrationJapanese, { ViewId::confirmation, ViewId::confirmation } },
};
} // namespace

ZORVASkin::ZORVASkin (const juce::ValueTree& appState)
    : AppSkin (std::make_unique<TrayComponent> (appState, &ZORVATrayComponentLNF::getInstance (appState)))
{
    loadSkinImages();
}

ZORVASkin::~ZORVASkin()
{
    // Runs before the base part is destroyed, so the tray component still exists while the images
    // go.
    releaseSkinImages();
}

void ZORVASkin::createViews (ViewMap& views, const juce::ValueTree& appState)
{
    // The new screen is built before the one it replaces is destroyed, so both exist for a moment.
    views[ViewId::webPage] = std::make_unique<ZORVAWebStoreView> (appState);
    views[ViewId::confirmation] = std::make_unique<ZORVASuccessView> (appState);
    auto& audioChecker = *AudioChecker::getInstance();
    // The checker gets the state before the account screen is built with a reference to it.
    audioChecker.setAppState (appState);
    views[ViewId::account] = std::make_unique<ZORVASettingsAccountView> (appState, audioChecker);
    views[ViewId::manageProfiles] = std::make_unique<ZORVASettingsManageProfilesView> (appState);
}

void ZORVASkin::refreshViews (ViewMap& views)
{
    for (auto& [viewId, view] : views)
        if (view != nullptr)
            view->refreshTexts();
}

juce::LookAndFeel* ZORVASkin::getAlertWindowLookAndFeel (const juce::ValueTree& appState)
{
    return &ZORVAAlertWindowLNF::getInstance (appState);
}

void ZORVASkin::releaseImagesNotShownBy (int shownViewId)
{
    auto& images = getSkinImages();

    // For id 1 the first entry matches and the other six are released; an id found in no entry
    // releases all seven.
    for (const auto& picture : largePictures)
        if (picture.drawnBy[0] != shownViewId && picture.drawnBy[1] != shownViewId)
            (images.*picture.image).release();
}
} // namespace tessary
