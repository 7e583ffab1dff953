// The screens whose reactions run on the thread that writes a key find themselves, from a worker, through a
// weak reference made on the message thread while they were built. The framework makes a component's
// weak-reference holder on first use without a lock: a worker making it while the message thread does (the
// window lays the screens out right after building them, and workers may run by then) races, and one of the
// two holders is lost with the references made through it. The race itself shows in a ThreadSanitizer build
// with the GUI; every build checks that the holder is there before any worker could ask for it.
#include "screens/account/ZORVASettingsAccountView.h"
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"
#include "screens/success/ZORVASuccessView.h"
#include "screens/webstore/ZORVAWebStoreView.h"

#include "ui/skin/SkinImages.h"

#include "AllocationCounter.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tessary;
using namespace tessary::test;
using namespace tessary::AppStateKeys;

namespace
{
juce::var twoProfiles()
{
    juce::Array<juce::var> list;
    for (const auto* name : { "Profile1", "Profile2" })
    {
        auto* profile = new juce::DynamicObject();
        profile->setProperty ("name", name);
        profile->setProperty ("img_id", juce::String (name).toLowerCase());
        list.add (juce::var (profile));
    }
    return list;
}

struct ScreenCase
{
    const char* name;
    std::function<std::unique_ptr<ViewBase> (const juce::ValueTree&)> make;
    const juce::Identifier& key;
    juce::var value;
    /** Whether the screen shows the change only while it is shown itself. */
    bool onlyWhileShown;
    /** Whether the screen's change is done, read on the message thread. */
    std::function<bool (ViewBase&)> changed;
};

class ScreenWeakReferences : public GuiTest
{
protected:
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        installTranslation (LanguageId::english);
        writeState (appState, UILanguage, LanguageId::english);
        loadSkinImages();
    }

    void TearDown() override { releaseSkinImages(); }
};
} // namespace

TEST_F (ScreenWeakReferences, AWorkerWritingAKeyWhileTheWindowLaysTheScreenOutFindsItThroughTheReferenceMadeAtItsBuilding)
{
    // Built with new profiles allowed, profile management enables its new-profile button at once.
    writeState (appState, UserHRTFsLeft, 3);

    const ScreenCase cases[] = {
        { "account", [] (auto& tree) { return std::make_unique<ZORVASettingsAccountView> (tree); }, UserHRTFsLeft, 5,
          false, [] (ViewBase& v) { return static_cast<ZORVASettingsAccountView&> (v).imagesLeftInfoLabel.getText() == "5"; } },
        { "web page", [] (auto& tree) { return std::make_unique<ZORVAWebStoreView> (tree); }, TEMP_NoInternetErrorMessage,
          "offline", true, [] (ViewBase& v) { return static_cast<ZORVAWebStoreView&> (v).noInternetDialog.isVisible(); } },
        { "confirmation", [] (auto& tree) { return std::make_unique<ZORVASuccessView> (tree); }, ProfileArray, twoProfiles(),
          false, [] (ViewBase& v)
          {
              return static_cast<ZORVASuccessView&> (v).headlineEditor.getText()
                     == toUpperCaseWithAccents (getLocalisedText ("update_image_succ_headline_txt"));
          } },
        { "profile management", [] (auto& tree) { return std::make_unique<ZORVASettingsManageProfilesView> (tree); },
          UserHRTFsLeft, 0, false,
          [] (ViewBase& v) { return ! static_cast<ZORVASettingsManageProfilesView&> (v).newProfileButton.isEnabled(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = appState[c.key];

        {
            // Another reference to a component that has its holder only shares it; making the holder allocates.
            const auto built = c.make (appState);
            EXPECT_EQ (CountHeapOperations ([&] { const juce::Component::SafePointer<juce::Component> another (built.get()); }), 0u)
                << "no weak-reference holder yet: the first worker to post a change would make it";
        }

        // The window lays a screen just built out (its first weak reference, if the screen had none) while a
        // worker writes a key the screen reacts to.
        auto screen = c.make (appState);
        std::thread worker ([tree = appState, &c] { writeState (tree, c.key, c.value); });
        screen->setBounds (0, 0, 720, 512);
        screen->setVisible (c.onlyWhileShown);
        worker.join();
        EXPECT_TRUE (dispatchUntil ([&] { return c.changed (*screen); }));

        screen->setVisible (false);
        screen = nullptr;
        writeState (appState, c.key, before);
    }
}
