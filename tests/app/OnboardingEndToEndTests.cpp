// A new user's first run and the profile management screen, as a user does them: the real application under
// the test display, driven with real clicks and key presses (xdotool) against the local service, from an empty
// data folder. Each step saves a screenshot (onboarding-*.png in the test's working folder) for review.
#include "core/AppInfo.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "X11Windows.h"

#include "KavrelSpatial.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::geometryValue;
using tessary::test::windowInfo;
using tessary::test::windowsOf;
using namespace std::chrono_literals;

namespace
{
// The main window and the tray icon carry this name whole.
constexpr const char* windowNamePattern = "^Tessary Brevanko ZORVA Edition$";

// Where the user clicks, in the 720 × 512 window, as the screens lay themselves out in English.
struct Spot
{
    int x, y;
};
constexpr Spot qrNextButton { 455, 293 };             // the QR window's next button
constexpr Spot myAccountLink { 650, 39 };             // the header's account link
constexpr Spot manageProfilesButton { 215, 150 };      // the account screen's manage-profiles button
constexpr Spot nameEditor { 150, 267 };               // the management screen's name field
constexpr Spot removeProfileButton { 100, 380 };      // ... its remove button
constexpr Spot newProfileButton { 265, 380 };         // ... its new-profile button
constexpr Spot confirmRemovalYes { 402, 279 };        // the removal confirmation's yes button

/** The library as the game loads it: the shared object, through its C entry points. */
class GameSideLibrary
{
public:
    GameSideLibrary() : library (TESSARY_GAME_LIBRARY) {}

    /** The names of the profiles that the first stored session lists, as the game finds them. */
    juce::StringArray profileNames()
    {
        using GetCount = int (*)();
        using GetSession = SessionResult (*) (int);
        using GetInfo = LocalSessionInfo2* (*) (const char*);
        using FreeInfo = void (*) (LocalSessionInfo2*);
        auto getCount = (GetCount) library.getFunction ("getLocalSessionIDCount");
        auto getSession = (GetSession) library.getFunction ("getLocalSessionID");
        auto getInfo = (GetInfo) library.getFunction ("getLocalSessionInfo2");
        auto freeInfo = (FreeInfo) library.getFunction ("freeLocalSessionInfo2");
        juce::StringArray names;
        if (getCount == nullptr || getSession == nullptr || getInfo == nullptr || freeInfo == nullptr
            || getCount() < 1)
            return names;

        if (auto* info = getInfo (getSession (0).sessionKey))
        {
            for (int index = 0; index < info->imageCount; ++index)
                names.add (info->images[index].name != nullptr ? juce::String::fromUTF8 (info->images[index].name) : "");
            freeInfo (info);
        }
        return names;
    }

private:
    juce::DynamicLibrary library;
};

class Onboarding : public ::testing::Test
{
protected:
    LocalService service;
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    ScopedEnvironment language { "LANG", "en_US.UTF-8" };
    std::unique_ptr<ChildProcess> application;
    int screenshotCount = 0;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        service.useForThisProcess();
        service.set (LocalService::object ({ { "profiles", juce::Array<juce::var>() } }));
    }

    void TearDown() override
    {
        if (application != nullptr)
        {
            runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
            application->wait();
        }
    }

    std::string mainWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId(), windowNamePattern))
            if (geometryValue (windowInfo (window), "Width") == 720)
                return window;
        return {};
    }

    void click (Spot spot) const
    {
        const auto window = mainWindow();
        ASSERT_FALSE (window.empty());
        runToEnd ("xdotool", { "windowraise", window });
        ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "--window", window, std::to_string (spot.x),
                                          std::to_string (spot.y) }).exitCode, 0);
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    void type (const std::string& text) const
    {
        ASSERT_EQ (runToEnd ("xdotool", { "type", "--delay", "20", text }).exitCode, 0);
    }

    void pressReturn() const { ASSERT_EQ (runToEnd ("xdotool", { "key", "Return" }).exitCode, 0); }

    /** Saves what the window shows as onboarding-<n>-<name>.png, once it has settled. */
    void screenshot (const std::string& name)
    {
        juce::Thread::sleep (700);
        const auto dump = (root.path() / "window.xwd").string();
        const auto file = (std::filesystem::current_path()
                           / ("onboarding-" + std::to_string (++screenshotCount) + "-" + name + ".png")).string();
        // The main window is made anew when it turns opaque, so a capture that lost its window looks again.
        bool captured = false;
        for (int attempt = 0; attempt < 5 && ! captured; ++attempt)
        {
            const auto window = mainWindow();
            runToEnd ("xdotool", { "windowraise", window });
            captured = runToEnd ("xwd", { "-silent", "-id", window, "-out", dump }).exitCode == 0;
            if (! captured)
                juce::Thread::sleep (300);
        }
        ASSERT_TRUE (captured) << name;
        ASSERT_EQ (runToEnd ("convert", { "xwd:" + dump, file }).exitCode, 0);
    }

    juce::var serviceState() const { return service.state(); }

    juce::StringArray serviceProfileNames() const
    {
        juce::StringArray names;
        const auto state = serviceState();
        for (const auto& profile : *state["profiles"].getArray())
            names.add (profile["name"].toString());
        return names;
    }

    juce::String currentHrtfId() const { return serviceState()["selection"]["hrtf_id"].toString(); }

    /** The phone finishes an onboarding as `name`; the user presses next in the QR window, and the window
        fetches the new profile. True once its HRTF file is stored. */
    bool finishOnboardingOnThePhone (const juce::String& name)
    {
        const auto profile = service.phoneFinishedOnboarding (name);
        const auto file = getProgramDataFile (profile["hrtf_ids"][0].toString());
        click (qrNextButton);
        return eventually ([&] { return file.existsAsFile(); }, 60s);
    }

    /** The service has answered `count` QR-code requests and served as many QR images. */
    bool qrCodeServed (int count) const
    {
        return service.requestsTo ("qr-code-generator/v1.0").size() >= count && countQrImageDownloads() >= count;
    }

    int countQrImageDownloads() const
    {
        int count = 0;
        for (const auto& request : service.requests())
            if (request["path"].toString().contains ("files/qr/"))
                ++count;
        return count;
    }
};
} // namespace

TEST_F (Onboarding, FirstRunThenASecondProfileARenameAndARemoval)
{
    ASSERT_FALSE (getProgramDataFolder().exists()) << "an empty data folder";
    application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
    ASSERT_TRUE (eventually ([&] { return ! mainWindow().empty(); }, 30s)) << "no window";

    // The service lists no profile for the new account: the account screen opens the QR window by itself,
    // with the code the service drew for this session, and nothing is clicked to get there.
    ASSERT_TRUE (eventually ([&] { return qrCodeServed (1); }, 30s)) << "the first run did not lead into the QR window";
    screenshot ("first-run-qr");
    EXPECT_TRUE (service.requestsTo ("pull-client/v1.1").isEmpty()) << "an empty profile list has nothing to fetch";

    // The phone finishes; next fetches the new profile, stores its HRTF encrypted, shows the confirmation.
    ASSERT_TRUE (finishOnboardingOnThePhone ("Ann")) << "the new profile's HRTF was not stored";
    screenshot ("confirmation");
    {
        const auto stored = getProgramDataFile (currentHrtfId());
        juce::MemoryBlock plain;
        juce::MemoryBlock encrypted;
        ASSERT_TRUE (stored.loadFileAsData (encrypted));
        const auto served = root.path() / "served.sofa";
        runToEnd ("curl", { "-s", "--cacert", service.caFile().string(), "-o", served.string(),
                            service.url ("files/hrtf/" + currentHrtfId().toStdString() + ".sofa") });
        ASSERT_TRUE (juce::File (served.string()).loadFileAsData (plain));
        const std::string hdf5Signature ("\x89HDF\r\n\x1a\n", 8);
        const auto contains = [&] (const juce::MemoryBlock& block)
        {
            const auto* begin = static_cast<const char*> (block.getData());
            return std::search (begin, begin + block.getSize(), hdf5Signature.begin(), hdf5Signature.end())
                   != begin + block.getSize();
        };
        EXPECT_TRUE (contains (plain)) << "the service serves a SOFA (HDF5) file";
        EXPECT_FALSE (contains (encrypted)) << "stored encrypted, with no readable SOFA header";
        EXPECT_GE (encrypted.getSize(), plain.getSize());
    }
    GameSideLibrary game;
    ASSERT_TRUE (eventually ([&] { return game.profileNames() == juce::StringArray ({ "Ann" }); }, 20s))
        << game.profileNames().joinIntoString (",");

    // A second profile from the management screen.
    click (myAccountLink);
    screenshot ("account");
    click (manageProfilesButton);
    screenshot ("manage");
    click (newProfileButton);
    ASSERT_TRUE (eventually ([&] { return qrCodeServed (2); }, 30s)) << "no second QR code";
    screenshot ("manage-qr");
    ASSERT_TRUE (finishOnboardingOnThePhone ("Bea"));
    screenshot ("second-confirmation");
    EXPECT_TRUE (eventually ([&] { return game.profileNames() == juce::StringArray ({ "Ann", "Bea" }); }, 20s))
        << "the game side lists the new profile: " << game.profileNames().joinIntoString (",");

    // Rename the selected (current) profile; Return sends it.
    click (myAccountLink);
    click (manageProfilesButton);
    screenshot ("manage-two");
    click (nameEditor);
    type ("Cleo");
    pressReturn();
    EXPECT_TRUE (eventually ([&] { return serviceProfileNames() == juce::StringArray ({ "Ann", "Cleo" }); }, 20s))
        << serviceProfileNames().joinIntoString (",");
    screenshot ("renamed");

    // Remove it: the confirmation's yes sends the removal; Ann becomes current.
    click (removeProfileButton);
    screenshot ("remove-confirmation");
    click (confirmRemovalYes);
    EXPECT_TRUE (eventually ([&] { return serviceProfileNames() == juce::StringArray ({ "Ann" }); }, 20s))
        << serviceProfileNames().joinIntoString (",");
    screenshot ("removed");
}
