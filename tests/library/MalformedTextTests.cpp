// Texts that are not UTF-8, or too long, through every exported function that takes text and the renderer's two
// slots that hand text on: each refuses with its failure result before the framework converts the text or the
// service is asked (run under AddressSanitizer too, where a conversion of such text writes past its copy).
#include "SyncFixture.h"

#include "renderer/api/SpatialAudioApi.h"

#include <condition_variable>
#include <memory>
#include <string>

namespace tessary::test
{
namespace
{
struct MalformedText
{
    const char* name;
    std::string text;
};

/** The form 64 times over: the framework sizes its copy by what it decodes (an overlong form as one byte, a lone
    continuation or lead byte as the end of the text) but copies the raw bytes, so repeats write far past it. */
std::string Repeated (const char* form)
{
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += form;
    return text;
}

const MalformedText malformedTexts[] = {
    { "overlong form", Repeated ("\xC0\xAF") },
    { "overlong three-byte form", Repeated ("\xE0\x80\xAF") },
    { "truncated sequence", Repeated ("\xF0\x9F\x98z") },
    { "lone continuation byte", Repeated ("a\x80z") },
    { "lone lead byte", Repeated ("\xF0z") },
    { "5-byte form", Repeated ("\xF8\x88\x80\x80\x80") },
    { "encoded surrogate pair", Repeated ("\xED\xA0\xBD\xED\xB8\x80") },
    { "lone encoded low surrogate", Repeated ("a\xED\xBF\xBFz") },
    { "longer than 1,024 bytes", std::string (1025, 'k') },
};

/** The final report of an asynchronous synchronisation. */
struct FinalReport
{
    std::mutex lock;
    std::condition_variable arrived;
    bool done = false;
    int code = SyncResultNone;

    static void onStatus (int stage, const SessionResult* result, int64_t, int64_t, void* user)
    {
        auto& self = *static_cast<FinalReport*> (user);
        if (stage != SyncStageFinished)
            return;
        const std::lock_guard<std::mutex> guard (self.lock);
        self.done = true;
        self.code = result->code;
        self.arrived.notify_all();
    }

    int wait()
    {
        std::unique_lock<std::mutex> guard (lock);
        arrived.wait (guard, [this] { return done; });
        return code;
    }
};

class MalformedTextTest : public SyncFixture
{
protected:
    /** Each export that takes text, with the malformed text in place of the session key and of the language. */
    void expectRefusedEverywhere (const char* text, const char* other)
    {
        for (const auto& [key, language] : { std::pair { text, other }, std::pair { other, text } })
        {
            EXPECT_STREQ (getKavrelWebAppURL (key, language), "");
            EXPECT_FALSE (launchKavrelWebApp (key, language));

            int stage = -7;
            EXPECT_EQ (getKavrelData (key, language, true, SyncRecorder::onHrtf, SyncRecorder::onHpeq,
                                      SyncRecorder::onPresetEq, &recorder, &stage, nullptr, nullptr, nullptr).code,
                       SyncResultNoResponse);
            EXPECT_EQ (stage, -7) << "the synchronisation never started";

            FinalReport async;
            getKavrelDataAsync (key, language, true, SyncRecorder::onHrtf, SyncRecorder::onHpeq,
                                SyncRecorder::onPresetEq, &recorder, FinalReport::onStatus, &async, nullptr);
            EXPECT_EQ (async.wait(), SyncResultNoResponse);

            EXPECT_FALSE (renderer->LaunchWebApp (key, language));
            FinalReport fromRenderer;
            renderer->LoadKavrelData (key, language, true, FinalReport::onStatus, &fromRenderer, nullptr);
            EXPECT_EQ (fromRenderer.wait(), SyncResultNoResponse);
        }
    }

    std::unique_ptr<spatial::SpatialAudioApi> renderer { CreateSpatialAudioApi (2, 256, 48000) };
};

TEST_F (MalformedTextTest, EveryTextTakingExportRefusesAndTheServiceIsNeverAsked)
{
    data.writeSessionJson (R"({"stored": {"current_hrtf_id": "h-1", "session_url": "redacted_0"}})");

    for (const auto& malformed : malformedTexts)
    {
        SCOPED_TRACE (malformed.name);
        const char* const text = malformed.text.c_str();
        EXPECT_EQ (getLocalSessionInfo (text).status, -1);
        EXPECT_EQ (getLocalSessionInfo2 (text), nullptr);
        expectRefusedEverywhere (text, "en");
        expectRefusedEverywhere (text, "stored");
    }

    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_TRUE (recorder.hrtfPaths.empty());
    ASSERT_TRUE (kavrelWaitUntilIdle (-1));
}

TEST_F (MalformedTextTest, WellFormedTextsUpToTheLimitGoThrough)
{
    const std::string longest (1024, 'k');
    data.writeSessionJson ("{\"schl\xC3\xBCssel\": {\"current_hrtf_id\": \"h-1\"}, \"" + longest
                           + "\": {\"current_hrtf_id\": \"h-2\"}}");

    EXPECT_EQ (getLocalSessionInfo ("schl\xC3\xBCssel").status, 0);
    EXPECT_STREQ (getLocalSessionInfo (longest.c_str()).hrtfId, "h-2");
    auto* info = getLocalSessionInfo2 ("schl\xC3\xBCssel");
    ASSERT_NE (info, nullptr);
    EXPECT_STREQ (info->currentHrtfId, "h-1");
    freeLocalSessionInfo2 (info);

    EXPECT_STREQ (getKavrelWebAppURL ("web-1", "d\xC3\xA9-\xF0\x9F\x98\x80"), service.url ("session/web-1").c_str());
    EXPECT_EQ (service.requestsTo ("v1.0/onboarding-sessions").size(), 1);
}
} // namespace
} // namespace tessary::test
