// One test of the service flows: a local service, a fresh data folder, a private shared status block, an
// `appState` with its start-up defaults and a listener that records every write in order.
#pragma once

#include "LocalService.h"
#include "TemporaryDirectory.h"

#include "core/AppInfo.h"
#include "flows/FlowHooks.h"
#include "library/session/SessionFile.h"
#include "library/store/HrtfFileStore.h"
#include "library/sync/ProfileSync.h"
#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "service/ServiceTimeouts.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace tessary::test
{
/** An "exec_id" for failure rules, and the support id the user is shown for it. */
inline constexpr const char* execId = "ABCD0123456789WXYZ";
inline constexpr const char* supportId = "ABCDWXYZ";

/** The English texts the flows show when there is no connection, and when a request fails as a whole. */
inline constexpr const char* noInternetText = "Please check your internet connection and try again.  If the issue "
                                              "does not resolve, contact support with Support ID RESCON";
inline constexpr const char* genericErrorText = "There is an issue retrieving your information. Please try again "
                                                "later, and if the issue does not resolve, contact support with "
                                                "error code: ";

/** Every property write of a tree, in the order the listeners heard them, from any thread. */
class WriteRecorder : public juce::ValueTree::Listener
{
public:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override
    {
        const std::scoped_lock guard (lock);
        writes.emplace_back (key.toString(), tree[key]);
    }

    std::vector<std::pair<juce::String, juce::var>> all()
    {
        const std::scoped_lock guard (lock);
        return writes;
    }

    /** The names of the keys written, in order. */
    juce::StringArray keys()
    {
        juce::StringArray names;
        for (const auto& write : all())
            names.add (write.first);
        return names;
    }

    void clear()
    {
        const std::scoped_lock guard (lock);
        writes.clear();
    }

private:
    std::mutex lock;
    std::vector<std::pair<juce::String, juce::var>> writes;
};

class FlowFixture : public ::testing::Test
{
protected:
    // Short enough that a dead request ends within a test; production keeps 300 s and 1 s.
    static constexpr int requestTimeoutMs = 3000;
    static constexpr int retryPauseMs = 20;

    FlowFixture()
    {
        ::setenv ("TESSARY_DATA_ROOT", root.path().c_str(), 1);
        ::setenv ("TESSARY_SHARED_STATUS_NAME",
                  ("/tessary-flows-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())).toRawUTF8(), 1);
        service.useForThisProcess();
        setRequestTimeoutMs (requestTimeoutMs);
        setRetryPauseMs (retryPauseMs);
        library::clearLastGoodSessionData();
        library::clearStatusCheckTimes();
        getProgramDataFolder().createDirectory();

        restoreStartupKeys (appState, juce::ValueTree (appStateType));
        installTranslation (LanguageId::english);
        InAppMessageQueue::getInstance().clear (appState);
        setTempFileCleanupRequest ([this] { ++cleanupRequests; });
        appState.addListener (&recorder);
    }

    ~FlowFixture() override
    {
        EXPECT_TRUE (waitForFlowWorkers (20000));
        appState.removeListener (&recorder);
        setTempFileCleanupRequest ({});
        InAppMessageQueue::getInstance().clear (appState);
        setRequestTimeoutMs (defaultRequestTimeoutMs);
        setRetryPauseMs (defaultRetryPauseMs);
        library::clearLastGoodSessionData();
        library::clearStatusCheckTimes();
    }

    juce::var get (const juce::Identifier& key)
    {
        const ScopedStateLock lock;
        return appState[key];
    }

    void set (const juce::Identifier& key, const juce::var& value)
    {
        const ScopedStateLock lock;
        appState.setProperty (key, value, nullptr);
    }

    /** A file in the data folder that looks like a stored HRTF (signature and some bytes). */
    juce::File writeHrtfLikeFile (const juce::String& name)
    {
        juce::MemoryBlock bytes (library::hrtfFileHeader.data(), library::hrtfFileHeader.size());
        bytes.append ("encrypted", 9);
        const auto file = getProgramDataFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** The names of the "temp_*" files in the data folder. */
    static juce::StringArray tempFiles()
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (getProgramDataFolder(), false, "temp_*"))
            names.add (entry.getFile().getFileName());
        return names;
    }

    /** The bodies of the requests the service received at `path`, parsed. */
    juce::Array<juce::var> bodiesSentTo (std::string_view path)
    {
        juce::Array<juce::var> bodies;
        for (const auto& request : service.requestsTo (path))
            bodies.add (request["body"].isObject() ? request["body"] : juce::JSON::parse (request["body"].toString()));
        return bodies;
    }

    /** Opens an onboarding session through the library and applies the user's HRTF information, as the
        post-window start-up does; then forgets what the service and the recorder saw so far. */
    void onboardAndRefresh();

    TemporaryDirectory root;
    LocalService service;
    juce::ValueTree appState = createAppState();
    WriteRecorder recorder;
    std::atomic<int> cleanupRequests { 0 };
};
} // namespace tessary::test

#include "flows/ReplyHandlers.h"
#include "flows/StatusCheckFlows.h"

inline void tessary::test::FlowFixture::onboardAndRefresh()
{
    ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
    ASSERT_EQ (applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, false)), ServiceResultCode::Ok);
    library::clearStatusCheckTimes();
    service.clearLog();
    recorder.clear();
}
