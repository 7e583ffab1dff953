/*
 * Runs the framework's application life cycle just to show one refusal. initialise prepares
 * language, translation and images in that order before it builds the window, whose constructor
 * already reads them; closing the window calls quit, after which shutdown takes everything down.
 */
#include "app/LaunchRefusalApplication.h"

#include "app/shell/UserDataSaving.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "ui/skin/SkinImages.h"
#include "ui/skin/StyleRegistry.h"

#include <utility>

namespace tessary
{
LaunchRefusalApplication::LaunchRefusalApplication (LaunchRefusal why)
    : refusal (std::move (why)), appState (createAppState())
{
}

LaunchRefusalApplication::~LaunchRefusalApplication() = default;

const juce::String LaunchRefusalApplication::getApplicationName()
{
    return applicationName;
}

const juce::String LaunchRefusalApplication::getApplicationVersion()
{
    return applicationVersion;
}

bool LaunchRefusalApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void LaunchRefusalApplication::initialise (const juce::String&)
{
    // Set before the display check, so that both ways out end with 1.
    setApplicationReturnValue (1);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        quit();
        return;
    }

    // The user's saved choice, else this machine's default, as the running application takes it.
    restoreProperty (appState, makeUserDataFile().load(), AppStateKeys::UILanguage, chooseDefaultLanguage());
    installTranslation (appState);
    loadSkinImages();

    window = std::make_unique<LaunchRefusalWindow> (refusal, appState, [this] { quit(); });
}

void LaunchRefusalApplication::shutdown()
{
    // The window goes first: its components point at shared looks until its destructor has cleared
    // them.
    window = nullptr;
    StyleRegistry::shutdown();
}

void LaunchRefusalApplication::systemRequestedQuit()
{
    quit();
}

void LaunchRefusalApplication::anotherInstanceStarted (const juce::String&)
{
}
} // namespace tessary
