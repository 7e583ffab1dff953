// The profile road of the account screen against the local service, in process: a refusal shows the service's
// error with its support id and puts the previous profile back; an accepted choice moves on only once the
// profile's HRTF file is stored.
#include "AccountScreenSupport.h"

#include "core/AppInfo.h"

#include "LocalService.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using namespace tessary::AppStateKeys;

namespace
{
// Drives a profile choice from the selector's callback through the service flow to what the screen
// then shows and stores. The fixture starts with the second of two profiles current and its file
// already on disk, so each test chooses the first one and looks at whether the stored index goes
// from 1 to 0. A failure is set on the service before the choice is made. The tests then run the
// message loop until the expected state appears, since the flow ends some time after the callback
// has returned.
class AccountProfileRoad : public AccountScreenTest
{
protected:
    LocalService service;

    void SetUp() override
    {
        AccountScreenTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to test for
        // it and return as well.
        if (IsSkipped())
            return;
        service.useForThisProcess();
        service.phoneFinishedOnboarding ("Second");

        // Two profiles, the second current, its HRTF file stored.
        auto profiles = makeProfiles (2);
        profiles[0].getDynamicObject()->setProperty ("img_id", "img-0001");
        profiles[1].getDynamicObject()->setProperty ("img_id", "img-0002");
        getProgramDataFolder().createDirectory();
        getProgramDataFile ("hrtf-0002").replaceWithText ("stored");
        writeState (appState, OnboardSessionID, "sess-road");
        writeState (appState, CurrentHRTFID, "hrtf-0002");
        writeState (appState, CurrentHRTFIndexProfiles, 1);
        writeState (appState, ProfileArray, profiles);
        writeState (appState, ViewState, ViewId::account);
        makeScreen();
    }

    // Item ids are the profile index plus one, so 1 chooses index 0. The id is set without a
    // notification and onChange called by hand, so the handler runs once, within this call.
    void chooseProfile (int itemId)
    {
        screen->currentProfileSelector.setSelectedId (itemId, juce::dontSendNotification);
        screen->currentProfileSelector.onChange();
    }
};

TEST_F (AccountProfileRoad, RefusalShowsTheErrorWithItsSupportIdAndPutsThePreviousProfileBack)
{
    service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "part", "update_hrtf_selection_info" },
                    { "part_status_code", 500 }, { "part_return_code", 2 }, { "exec_id", "SUPP-0000-4242" } });
    chooseProfile (1);

    ASSERT_TRUE (dispatchUntil ([&] { return screen->errorDialog.isVisible(); }, 20000));
    // The support id shown joins the first and last groups of exec_id: SUPP-0000-4242 gives
    // SUPP4242.
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), getLocalisedText ("ERROR_GENERIC", "SUPP4242"));
    ASSERT_TRUE (dispatchUntil ([&] { return screen->currentProfileSelector.getSelectedId() == 2; }, 5000));
    EXPECT_FALSE (screen->profileAnimation.isVisible());
    EXPECT_EQ ((int) read (CurrentHRTFIndexProfiles), 1);
    EXPECT_EQ ((int) read (ViewState), ViewId::account);

    // The workers must end and their posted calls run before the requests are counted, or a late
    // second request would be missed.
    waitForFlowWorkers (10000);
    settle (300);
    int selections = 0;
    for (const auto& request : service.requestsTo ("v1.0/hrtf-info-update"))
        selections += request["body"].toString().contains ("update_hrtf_selection_info") ? 1 : 0;
    EXPECT_EQ (selections, 1) << "no second request";
}

TEST_F (AccountProfileRoad, AcceptedChoiceMovesToTheConfirmationOnceTheFileIsStored)
{
    chooseProfile (1);
    ASSERT_TRUE (dispatchUntil ([&] { return (int) read (ViewState) == ViewId::confirmation; }, 30000));
    EXPECT_EQ ((int) read (CurrentHRTFIndexProfiles), 0);
    EXPECT_FALSE ((bool) read (TEMP_SkipServerCallsOnAppNavigation)) << "a profile choice does not skip the account refresh";
}

TEST_F (AccountProfileRoad, AcceptedChoiceWhoseFileCannotBeFetchedStaysWithTheError)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "codes" }, { "http_status", 404 } });
    chooseProfile (1);
    ASSERT_TRUE (dispatchUntil ([&] { return screen->errorDialog.isVisible(); }, 30000));
    EXPECT_EQ ((int) read (ViewState), ViewId::account);
    EXPECT_EQ ((int) read (CurrentHRTFIndexProfiles), 0) << "the service took the choice";
    EXPECT_FALSE (screen->errorDialog.messageTextEditor.isEmpty());
}
} // namespace
