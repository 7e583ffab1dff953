// A local service, a fresh data folder and a private shared status block for one synchronisation test, with
// callbacks that record what the library hands over.
#pragma once

#include "LibraryDataFolder.h"
#include "LocalService.h"

#include "KavrelSpatial.h"
#include "service/HttpStream.h"
#include "service/ServiceTimeouts.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace tessary::test
{
/** What the data callbacks received; `user` of the synchronisation points at one of these. */
struct SyncRecorder
{
    std::mutex lock;
    std::vector<std::string> hrtfPaths;
    std::vector<juce::MemoryBlock> hrtfContents;
    std::vector<size_t> hpeqIds, presetEqIds;
    bool hrtfResult = true;

    static bool onHrtf (const char* path, void* user)
    {
        auto& self = *static_cast<SyncRecorder*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.hrtfPaths.emplace_back (path);
        juce::MemoryBlock content;
        juce::File (juce::String::fromUTF8 (path)).loadFileAsData (content);
        self.hrtfContents.push_back (content);
        return self.hrtfResult;
    }

    static bool onHpeq (size_t id, void* user)
    {
        auto& self = *static_cast<SyncRecorder*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.hpeqIds.push_back (id);
        return true;
    }

    static bool onPresetEq (size_t id, void* user)
    {
        auto& self = *static_cast<SyncRecorder*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.presetEqIds.push_back (id);
        return true;
    }
};

class SyncFixture : public ::testing::Test
{
protected:
    // Shortened so that stalls and dead addresses end within a test's time; production keeps 300 s and 1 s.
    static constexpr int requestTimeoutMs = 2000;
    static constexpr int retryPauseMs = 20;

    SyncFixture()
    {
        service.useForThisProcess();
        ::setenv ("TESSARY_SHARED_STATUS_NAME",
                  ("/tessary-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())).toRawUTF8(), 1);
        setRequestTimeoutMs (requestTimeoutMs);
        setRetryPauseMs (retryPauseMs);
    }

    ~SyncFixture() override
    {
        setRequestTimeoutMs (defaultRequestTimeoutMs);
        setRetryPauseMs (defaultRetryPauseMs);
    }

    SessionResult sync (bool force = false, const char* key = nullptr, int* stage = nullptr)
    {
        return getKavrelData (key, "en", force, SyncRecorder::onHrtf, SyncRecorder::onHpeq, SyncRecorder::onPresetEq,
                              &recorder, stage, nullptr, nullptr, nullptr);
    }

    /** Onboards and fetches the first profile, then forgets the status-check time so the next call checks again. */
    void storeFirstProfile()
    {
        ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
        ASSERT_EQ (sync().code, SyncResultOk);
        ASSERT_TRUE (data.file ("hrtf-0001").existsAsFile());
        library::clearStatusCheckTimes();
        service.clearLog();
    }

    juce::String errorLog() const
    {
        const auto file = data.file ("error.log");
        return file.existsAsFile() ? file.loadFileAsString() : juce::String ("<none>");
    }

    /** The SOFA file the service serves for `hrtfId`, as a hand-over must deliver it. */
    juce::MemoryBlock servedSofa (const juce::String& hrtfId) const
    {
        HttpStream stream (service.url ("files/hrtf/" + hrtfId.toStdString() + ".sofa"), {});
        juce::MemoryBlock block;
        EXPECT_TRUE (stream.open() && stream.readAll (block));
        return block;
    }

    juce::var storedSessions() const { return juce::JSON::parse (data.readSessionJson()); }

    juce::String firstSessionKey() const
    {
        return juce::String::fromUTF8 (getLocalSessionID (0).sessionKey);
    }

    LibraryDataFolder data;
    LocalService service;
    SyncRecorder recorder;
};
} // namespace tessary::test
