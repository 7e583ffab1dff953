#include "app/views/ZORVASkin.h"

#include "app/views/PlainView.h"
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"
#include "screens/success/ZORVASuccessView.h"
#include "screens/webstore/ZORVAWebStoreView.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "ui/skin/SkinImages.h"
#include "ui/skin/StyleRegistry.h"

namespace tessary
{
namespace
{
/** The framework's dark scheme, until the edition's own alert-window and tray-menu styles exist. */
class EditionLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EditionLookAndFeel() : juce::LookAndFeel_V4 (getDarkColourScheme()) {}
};
} // namespace

ZORVASkin::ZORVASkin (const juce::ValueTree& appState)
    : AppSkin (std::make_unique<TrayComponent> (appState, &getEditionLookAndFeel()))
{
    loadSkinImages();
}

ZORVASkin::~ZORVASkin()
{
    releaseSkinImages();
}

void ZORVASkin::createViews (ViewMap& views, const juce::ValueTree& appState)
{
    views[ViewId::webPage] = std::make_unique<ZORVAWebStoreView> (appState);
    views[ViewId::confirmation] = std::make_unique<ZORVASuccessView> (appState);
    views[ViewId::account] = std::make_unique<PlainView> (appState, ViewId::account, LocalisationKeys::my_account_txt);
    views[ViewId::manageProfiles] = std::make_unique<ZORVASettingsManageProfilesView> (appState);
}

void ZORVASkin::refreshViews (ViewMap& views)
{
    for (auto& [viewId, view] : views)
        if (view != nullptr)
            view->refreshTexts();
}

juce::LookAndFeel* ZORVASkin::getAlertWindowLookAndFeel (const juce::ValueTree&)
{
    return &getEditionLookAndFeel();
}

juce::LookAndFeel& ZORVASkin::getEditionLookAndFeel()
{
    return StyleRegistry::getInstance().getStyle<EditionLookAndFeel>();
}
} // namespace tessary
