#include "app/views/ZORVASkin.h"

#include "app/views/PlainView.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"

namespace tessary
{
ZORVASkin::ZORVASkin (juce::ValueTree appState)
    : AppSkin (std::make_unique<TrayComponent> (appState, &getEditionLookAndFeel()))
{
}

void ZORVASkin::createViews (ViewMap& views, juce::ValueTree appState)
{
    views[ViewId::account] = std::make_unique<PlainView> (appState, ViewId::account, LocalisationKeys::my_account_txt);
    views[ViewId::manageProfiles] =
        std::make_unique<PlainView> (appState, ViewId::manageProfiles, LocalisationKeys::manage_profiles_txt);
    views[ViewId::webPage] = std::make_unique<PlainView> (appState, ViewId::webPage, LocalisationKeys::help_txt);
    views[ViewId::confirmation] =
        std::make_unique<PlainView> (appState, ViewId::confirmation, LocalisationKeys::success_title_txt);
}

void ZORVASkin::refreshViews (ViewMap& views)
{
    for (auto& [viewId, view] : views)
        if (view != nullptr)
            view->refreshTexts();
}

juce::LookAndFeel* ZORVASkin::getAlertWindowLookAndFeel (juce::ValueTree)
{
    return &getEditionLookAndFeel();
}

juce::LookAndFeel& ZORVASkin::getEditionLookAndFeel()
{
    static juce::LookAndFeel_V4 lookAndFeel (juce::LookAndFeel_V4::getDarkColourScheme());
    return lookAndFeel;
}
} // namespace tessary
