// getKavrelData against the local service, through the public C header.
#include "SyncFixture.h"

#include "library/status/SharedAudioStatus.h"
#include "library/store/HrtfFileStore.h"
#include "library/sync/ProfileSync.h"
#include "platform/system/FolderLock.h"
#include "platform/system/TextHelpers.h"
#include "service/HttpStream.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace tessary::test
{
namespace
{
using ProfileSyncTest = SyncFixture;

// Takes the newest logged request to `path` and parses its body text as JSON. Where no request was
// logged it gives a void var; lookups in that give void again, so a check against a non-empty text
// fails in the ordinary way instead of crashing.
juce::var lastRequestBody (const LocalService& service, std::string_view path)
{
    const auto requests = service.requestsTo (path);
    return requests.isEmpty() ? juce::var() : juce::JSON::parse (requests.getLast()["body"].toString());
}

// With nothing stored and no key given, the call stops once onboarding is open: no pull request
// goes out and no callback runs. The code is therefore SyncResultOnboardingStarted, not Ok,
// although the last stage is still reported as finished.
TEST_F (ProfileSyncTest, FirstCallOpensOnboardingSession)
{
    // Starts at a value the call is not expected to report, so the check below proves that the
    // stage was really written.
    int stage = -1;
    const auto result = sync (false, nullptr, &stage);

    EXPECT_EQ (result.code, SyncResultOnboardingStarted);
    EXPECT_TRUE (juce::String (result.sessionKey).startsWith ("sess-"));
    EXPECT_EQ (std::strlen (result.requestRef), 8u);
    EXPECT_EQ (stage, SyncStageFinished);
    EXPECT_EQ (storedSessions()[result.sessionKey]["session_url"].toString(), "redacted_0");
    EXPECT_EQ (errorLog(), "<none>");
    EXPECT_TRUE (recorder.hrtfPaths.empty());
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 0);
    EXPECT_EQ (lastRequestBody (service, "v1.0/onboarding-sessions")["user_info"]["user_language"].toString(), "en");
}

// A key of two spaces does not count as missing: it reaches the service untrimmed. The direct call
// passes null for each pointer but the key, so it also shows that callbacks, stage and the other
// outputs may be left out.
TEST_F (ProfileSyncTest, WhiteSpaceKeyIsSentAsItIs)
{
    getKavrelData ("  ", nullptr, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const auto body = lastRequestBody (service, "v1.0/onboarding-sessions");

    EXPECT_EQ (body["onboard_session_info"]["onboard_session_id"].toString(), "  ");
    EXPECT_TRUE (body["user_info"]["user_language"].toString().isNotEmpty());
}

// The main path from an opened session to a profile in use. The first sync() opens onboarding. The
// second pulls the profile, downloads the file, stores it encrypted, records its ids in the
// session, reports the id to the service and hands the plain data to the callback.
TEST_F (ProfileSyncTest, SecondCallFetchesStoresAndHandsOverHrtf)
{
    service.offerSoftwareUpdate();
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    // Both ids are saved before the call under test; each must reach its callback exactly once,
    // which is why the recorder's whole lists are compared.
    saveCurrHpeqId (12);
    saveCurrPresetEqId (2);
    data.file ("error.log").replaceWithText ("6");

    int stage = -1;
    // The key given here is used only where no session is stored. One is, so the result carries
    // that session's key instead.
    const auto result = sync (false, "ignored-when-sessions-exist", &stage);

    EXPECT_EQ (result.code, SyncResultOk);
    EXPECT_EQ (juce::String (result.sessionKey), firstSessionKey());
    EXPECT_EQ (stage, SyncStageFinished);
    EXPECT_EQ (recorder.hpeqIds, std::vector<size_t> { 12 });
    EXPECT_EQ (recorder.presetEqIds, std::vector<size_t> { 2 });
    ASSERT_EQ (recorder.hrtfContents.size(), 1u);
    EXPECT_EQ (recorder.hrtfContents[0], servedSofa ("hrtf-0001"));
    // The callback gets the path of a temporary file, not of the stored one, and that file is gone
    // once the call returns. A callback must therefore read it before returning, as the recorder
    // does to fill `hrtfContents`.
    EXPECT_TRUE (juce::File (juce::String (recorder.hrtfPaths[0])).getFileName().startsWith ("temp_"));
    EXPECT_FALSE (juce::File (juce::String (recorder.hrtfPaths[0])).exists());
    EXPECT_EQ (errorLog(), "<none>");

    // Encrypted at rest: the stored file is not the downloaded bytes.
    juce::MemoryBlock stored;
    ASSERT_TRUE (data.file ("hrtf-0001").loadFileAsData (stored));
    EXPECT_EQ (std::memcmp (stored.getData(), library::hrtfFileHeader.data(), 8), 0);
    // The stored form is exactly 8 + 12 + 16 = 36 bytes longer than the SOFA data, so a change to
    // its layout shows up here.
    EXPECT_EQ (stored.getSize(), recorder.hrtfContents[0].getSize() + 8 + 12 + 16);

    const auto session = storedSessions()[juce::Identifier (firstSessionKey())];
    EXPECT_EQ (session["current_hrtf_id"].toString(), "hrtf-0001");
    EXPECT_EQ (session["current_img_id"].toString(), "img-0001");
    EXPECT_EQ (session["current_tessary_id"].toString(), "tes-0001");
    EXPECT_EQ (session["profile_info_image_info"][0]["name"].toString(), "Profile1");
    EXPECT_EQ (session["download_url"].toString(), juce::String (service.url ("files/installer.exe")));

    EXPECT_EQ (lastRequestBody (service, "pull-client/v1.1")["misc_info"]["pull_reason"].toString(), "11");
    // After storing, the client tells the service which id it now holds. The request body shows
    // what was sent, and the service's own state shows that it was accepted.
    const auto report = lastRequestBody (service, "v1.0/hrtf-info-update");
    EXPECT_EQ (report["hrtf_info"]["update_hrtf_on_file_info"]["params"]["hrtf_id"].toString(), "hrtf-0001");
    EXPECT_EQ (service.state()["on_file"]["hrtf_id"].toString(), "hrtf-0001");
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, "temp_*"), 0);
}

// Once a profile is stored and the status check is not yet due, a call works from the stored file
// alone. Whether it hands that file over then depends on the enable setting.
TEST_F (ProfileSyncTest, NextCallInSameSecondSkipsStatusCheckAndPull)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    ASSERT_EQ (sync().code, SyncResultOk);
    service.clearLog();
    recorder.hrtfPaths.clear();
    library::setTessaryEnable (true);
    // A last check one hour in the future keeps the next one from falling due however slowly the
    // test runs. The forced call below still sends neither a status check nor a pull, so forcing
    // does not override this limit.
    library::setLastStatusCheckTime (firstSessionKey(), juce::Time::currentTimeMillis() / 1000 + 3600);

    EXPECT_EQ (sync (true).code, SyncResultOk);
    EXPECT_EQ (service.requestsTo ("status-check/v1.0").size(), 0);
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 0);
    // No profile change and the personal HRTF already on: nothing to hand over.
    EXPECT_TRUE (recorder.hrtfPaths.empty());

    // With the setting off, the same stored file is handed over again although nothing was pulled.
    // The list was cleared above, so the count of one belongs to this call.
    library::setTessaryEnable (false);
    EXPECT_EQ (sync().code, SyncResultOk);
    EXPECT_EQ (recorder.hrtfPaths.size(), 1u);
}

// The newer profile is stored beside the older one: the session's current id moves to "hrtf-0002",
// while the file of "hrtf-0001" stays in the folder.
TEST_F (ProfileSyncTest, ForcedCallWithNewerProfilePullsIt)
{
    storeFirstProfile();
    service.phoneFinishedOnboarding ("Second");

    EXPECT_EQ (sync (true).code, SyncResultOk);
    EXPECT_TRUE (data.file ("hrtf-0002").existsAsFile());
    EXPECT_TRUE (data.file ("hrtf-0001").existsAsFile());
    EXPECT_EQ (storedSessions()[juce::Identifier (firstSessionKey())]["current_hrtf_id"].toString(), "hrtf-0002");
    // Status 200 with return code 1 (newer file), forced, update available, file missing and so invalid.
    EXPECT_EQ (lastRequestBody (service, "pull-client/v1.1")["misc_info"]["pull_reason"].toString(), "2000111011");
}

// A callback that returns false turns the whole call into a load failure, with 9 in the error
// file. The download had already been stored by then, and the refusal does not remove it.
TEST_F (ProfileSyncTest, CallbackRefusalGivesLoadFailed)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    recorder.hrtfResult = false;

    EXPECT_EQ (sync().code, SyncResultLoadFailed);
    EXPECT_EQ (errorLog(), "9");
    EXPECT_TRUE (data.file ("hrtf-0001").existsAsFile());
}

// All three callbacks are given, but a null user pointer keeps each of them from running. That is
// no failure: the profile is still fetched and the code is Ok.
TEST_F (ProfileSyncTest, NullUserRunsNoCallbackAndSucceeds)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    saveCurrHpeqId (4);

    const auto result = getKavrelData (nullptr, nullptr, false, SyncRecorder::onHrtf, SyncRecorder::onHpeq,
                                       SyncRecorder::onPresetEq, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ (result.code, SyncResultOk);
    EXPECT_TRUE (recorder.hrtfPaths.empty());
    EXPECT_TRUE (recorder.hpeqIds.empty());
}

// A stored file can pass the check that decides about pulling and still fail when it is opened.
// The call must then report the load failure without handing anything to the callback.
TEST_F (ProfileSyncTest, UnreadableStoredFileGivesLoadFailedWithoutCallback)
{
    storeFirstProfile();
    // Keeps the status check from falling due, so that the call goes by the damaged stored file.
    library::setLastStatusCheckTime (firstSessionKey(), juce::Time::currentTimeMillis() / 1000 + 3600);
    // Signature only: valid for the pull rule, but nothing to hand over.
    data.file ("hrtf-0001").replaceWithData (library::hrtfFileHeader.data(), 8);
    // Storing the first profile already ran the callback, so its record is dropped to leave only
    // what the next call adds.
    recorder.hrtfPaths.clear();

    EXPECT_EQ (sync().code, SyncResultLoadFailed);
    EXPECT_EQ (errorLog(), "9");
    EXPECT_TRUE (recorder.hrtfPaths.empty());
}

// Cleaning goes by name and age together. Old "temp_" files and old leftovers of session-file
// saves go; a recent "temp_" file stays, since another call may still be using it, and a name that
// merely contains "temp_" stays too.
TEST_F (ProfileSyncTest, CleanUpSparesRecentTemporaryFiles)
{
    const auto recent = data.file ("temp_123");
    const auto old = data.file ("temp_-456");
    const auto other = data.file ("keep_temp_1");
    const auto interruptedSave = data.file (".qtb_qalo.qlk.part1a2b");
    for (const auto& file : { recent, old, other, interruptedSave })
        file.replaceWithText ("x");
    // Eleven minutes is past the grace period; the two files not touched here count as new.
    for (const auto& file : { old, interruptedSave })
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (11));

    // The code is not checked because only the cleaning matters. No session is stored, so this
    // also shows that a call which merely opens onboarding cleans up.
    sync();

    EXPECT_TRUE (recent.existsAsFile());
    EXPECT_FALSE (old.existsAsFile());
    EXPECT_FALSE (interruptedSave.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
}

/** One failure control of the local service and what the synchronisation must make of it. */
struct FailureCase
{
    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name
    // instead of the struct's raw bytes when a test fails.
    friend void PrintTo (const FailureCase& c, std::ostream* out) { *out << c.name; }

    // Becomes the last part of the test's name, so it must be unique and made of ASCII letters,
    // digits and underscores only.
    const char* name;
    const char* endpoint;
    // A plain function pointer, so the lambdas given for it cannot capture. Each run builds a new
    // object, which matters because the test then adds a member to it.
    juce::var (*makeRule)(); // the rule's members besides "endpoint"
    int code;
    const char* errorLog;    // wildcard pattern; "<none>": untouched
    bool afterStoredProfile; // a first profile is on file before the failing call
};

juce::var members (std::initializer_list<std::pair<const char*, juce::var>> list) { return LocalService::object (list); }

class SyncFailureTest : public SyncFixture, public ::testing::WithParamInterface<FailureCase>
{
};

// Brings the library into the state the case asks for, makes one endpoint fail, calls once and
// compares. Besides the code and the error file, no failure may add or lose a session, change the
// stored profile, leave part of the new one or leave a temporary file.
TEST_P (SyncFailureTest, GivesCodeAndErrorFileAndKeepsWhatIsStored)
{
    const auto& c = GetParam();

    // With a profile on file, a newer one must be waiting at the service, or the call would have
    // no reason to reach the pull and download endpoints. The onboarding cases start from an empty
    // folder, as the failing call itself has to be the one that opens the session.
    if (c.afterStoredProfile)
    {
        storeFirstProfile();
        service.phoneFinishedOnboarding ("Second"); // the next call pulls "hrtf-0002"
    }
    else if (std::string_view (c.endpoint) != "v1.0/onboarding-sessions")
    {
        ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    }

    const auto sessionsBefore = getLocalSessionIDCount();
    juce::MemoryBlock storedBefore;
    // In the onboarding cases there is no such file, so the block stays empty before and after and
    // the comparison below still holds.
    data.file ("hrtf-0001").loadFileAsData (storedBefore);

    auto rule = c.makeRule();
    // The var refers to a shared object, so setting the member through the pointer changes `rule`
    // itself. No "times" is set, unlike in the tests further down that limit how often a failure
    // strikes.
    rule.getDynamicObject()->setProperty ("endpoint", c.endpoint);
    service.control ("fail", rule);

    const auto result = sync();

    EXPECT_EQ (result.code, c.code);
    // The pattern lets a case fix only what is certain: "7 1000 *" demands code 7 and 1000 bytes,
    // but accepts any third number.
    EXPECT_TRUE (errorLog().matchesWildcard (c.errorLog, false)) << errorLog();
    EXPECT_EQ (getLocalSessionIDCount(), sessionsBefore);
    juce::MemoryBlock storedAfter;
    data.file ("hrtf-0001").loadFileAsData (storedAfter);
    // Compared as Base64 text: JUCE's comparison of two empty blocks passes null to memcmp.
    EXPECT_EQ (storedAfter.toBase64Encoding(), storedBefore.toBase64Encoding());
    EXPECT_FALSE (data.file ("hrtf-0002").exists());
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, "temp_*"), 0);
}

// A pull reply with one entry, as the "body" failure mode sends it.
juce::var pullReplyWith (const char* hrtfId, const juce::String& address, int urlsIndex)
{
    // The list holds exactly one entry, so 0 is the only `urlsIndex` that selects something; 1 and
    // -1 both lie outside it.
    juce::Array<juce::var> urls;
    urls.add (members ({ { "hrtf_id", hrtfId }, { "hrtf_url", address }, { "img_id", "i" }, { "tessary_id", "t" } }));
    const auto reply = members ({ { "status_code", 200 }, { "return_code", 1 }, { "exec_id", "abcdefghij" },
                                  { "hrtf_selection_info", members ({ { "urls_index", urlsIndex } }) },
                                  { "urls", urls } });
    return members ({ { "mode", "body" }, { "body", reply } });
}

// For replies that must be turned down because of their index. The result expected for them is 6;
// had the client tried this address, on which nothing is expected to answer, it would be the
// download failure 7.
juce::var badIdPull (const char* hrtfId, int urlsIndex)
{
    return pullReplyWith (hrtfId, "https://127.0.0.1:1/x.sofa", urlsIndex);
}

// After code 7 the error file holds the bytes received and the announced length, or -1 where none
// is known. An announced 65 << 20 = 68157440 bytes exceeds 64 MiB (67108864) and is refused before
// any byte is taken: "7 0 68157440". Unannounced, the excess shows only while receiving: "7 * -1".
// An overall status outranks that of a part: 401 with a part's 403 gives 3, while the part's 403
// alone gives 5. For pulls, 401 gives 5 with return code 1 but 10 with return code 7.
INSTANTIATE_TEST_SUITE_P (
    LocalServiceFailures, SyncFailureTest,
    ::testing::Values (
        FailureCase { "OnboardingNoReply", "v1.0/onboarding-sessions", [] { return members ({ { "mode", "drop" } }); }, 2, "<none>", false },
        FailureCase { "OnboardingNotJson", "v1.0/onboarding-sessions", [] { return members ({ { "mode", "malformed" } }); }, 2, "<none>", false },
        FailureCase { "OnboardingNoSessionId", "v1.0/onboarding-sessions",
                      [] { return members ({ { "mode", "body" }, { "body", members ({ { "exec_id", "abcdefgh" }, { "session_url_info", members ({}) } }) } }); },
                      6, "<none>", false },
        FailureCase { "StatusNoReply", "status-check/v1.0", [] { return members ({ { "mode", "drop" } }); }, 2, "2", true },
        FailureCase { "StatusEmptyExecId", "status-check/v1.0", [] { return members ({ { "mode", "codes" }, { "exec_id", "" } }); }, 2, "2", true },
        FailureCase { "StatusUnauthorised", "status-check/v1.0",
                      [] { return members ({ { "mode", "codes" }, { "status_code", 401 }, { "part", "user_hrtf_info" }, { "part_status_code", 403 } }); },
                      3, "3", true },
        FailureCase { "StatusUserPartRefused", "status-check/v1.0",
                      [] { return members ({ { "mode", "codes" }, { "part", "user_hrtf_info" }, { "part_status_code", 403 } }); }, 5, "5", true },
        FailureCase { "StatusServiceError", "status-check/v1.0", [] { return members ({ { "mode", "codes" }, { "status_code", 500 } }); }, 6, "6", true },
        FailureCase { "PullNoReply", "pull-client/v1.1", [] { return members ({ { "mode", "drop" } }); }, 2, "2", true },
        FailureCase { "PullRefused401", "pull-client/v1.1", [] { return members ({ { "mode", "codes" }, { "status_code", 401 }, { "return_code", 1 } }); }, 5, "5", true },
        FailureCase { "PullRefused403", "pull-client/v1.1", [] { return members ({ { "mode", "codes" }, { "status_code", 403 }, { "return_code", 2 } }); }, 5, "5", true },
        FailureCase { "PullNoProfile", "pull-client/v1.1", [] { return members ({ { "mode", "codes" }, { "status_code", 401 }, { "return_code", 7 } }); }, 10, "10", true },
        FailureCase { "PullServerError", "pull-client/v1.1", [] { return members ({ { "mode", "codes" }, { "status_code", 500 }, { "return_code", 2 } }); }, 11, "11", true },
        FailureCase { "PullOtherRefusal", "pull-client/v1.1", [] { return members ({ { "mode", "codes" }, { "status_code", 400 }, { "return_code", 1 } }); }, 6, "6", true },
        FailureCase { "PullEmptyUrls", "pull-client/v1.1",
                      [] { return members ({ { "mode", "body" }, { "body", members ({ { "status_code", 200 }, { "exec_id", "abcdefgh" }, { "urls", juce::Array<juce::var>() } }) } }); },
                      6, "6", true },
        FailureCase { "PullIndexOutsideUrls", "pull-client/v1.1", [] { return badIdPull ("hrtf-9", 1); }, 6, "6", true },
        FailureCase { "PullNegativeIndex", "pull-client/v1.1", [] { return badIdPull ("hrtf-9", -1); }, 6, "6", true },
        FailureCase { "DownloadNotFound", "files/hrtf", [] { return members ({ { "mode", "codes" }, { "http_status", 404 } }); }, 7, "7 0 -1", true },
        FailureCase { "DownloadDropped", "files/hrtf", [] { return members ({ { "mode", "drop" } }); }, 7, "7 0 -1", true },
        FailureCase { "DownloadShort", "files/hrtf", [] { return members ({ { "mode", "short" }, { "after_bytes", 1000 } }); }, 7, "7 1000 *", true },
        FailureCase { "DownloadStalled", "files/hrtf", [] { return members ({ { "mode", "stall" }, { "after_bytes", 1000 }, { "stall_ms", 4000 } }); }, 7, "7 1000 *", true },
        FailureCase { "DownloadRedirectedToHttp", "files/hrtf", [] { return members ({ { "mode", "redirect" }, { "to_http", true } }); }, 7, "7 0 -1", true },
        FailureCase { "DownloadAnnouncedOver64MiB", "files/hrtf", [] { return members ({ { "mode", "oversize" }, { "bytes", 65 << 20 } }); },
                      7, "7 0 68157440", true },
        FailureCase { "DownloadReceivedOver64MiB", "files/hrtf",
                      [] { return members ({ { "mode", "oversize" }, { "bytes", 65 << 20 }, { "announce", false } }); }, 7, "7 * -1", true }),
    [] (const ::testing::TestParamInfo<FailureCase>& info) { return std::string (info.param.name); });

// Five replies break off after 500 bytes, and then the service answers in full. The call must go
// on trying that long and must deliver the complete file, not one of the pieces.
TEST_F (ProfileSyncTest, ShortDownloadRecoveredByFallbackIsStored)
{
    storeFirstProfile();
    service.phoneFinishedOnboarding ("Second");
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "short" }, { "after_bytes", 500 }, { "times", 5 } });

    EXPECT_EQ (sync().code, SyncResultOk);
    ASSERT_FALSE (recorder.hrtfContents.empty());
    // The first profile's contents are still at the front of the list, so the last entry is the
    // one to compare.
    EXPECT_EQ (recorder.hrtfContents.back(), servedSofa ("hrtf-0002"));
}

// The id in a pull reply becomes a file name, so it must not reach anything else. "../escape"
// would leave the folder, "qtb_qalo.qlk" is the session file, and "temp_1" is a name that cleaning
// removes.
TEST_F (ProfileSyncTest, IdThatIsNoPlainNameIsNeverStored)
{
    for (const auto* id : { "../escape", "qtb_qalo.qlk", "temp_1" })
    {
        SCOPED_TRACE (id);
        if (! data.file ("hrtf-0001").existsAsFile())
            storeFirstProfile();

        // Makes the status check due again in each round; otherwise the call would work from the
        // stored profile and never see the prepared reply.
        library::clearStatusCheckTimes();
        service.phoneFinishedOnboarding();
        // The address leads to a file that really can be downloaded, so the failure can only come
        // from the id: code 8 for storing, not 7 for downloading.
        auto rule = pullReplyWith (id, service.url ("files/hrtf/hrtf-0001.sofa"), 0);
        rule.getDynamicObject()->setProperty ("endpoint", "pull-client/v1.1");
        // Strikes once, so that the rule of one id is used up before the next round sets its own.
        rule.getDynamicObject()->setProperty ("times", 1);
        service.control ("fail", rule);

        EXPECT_EQ (sync().code, SyncResultStoreFailed);
        EXPECT_EQ (errorLog(), "8");
        EXPECT_FALSE (data.folder().getParentDirectory().getChildFile ("escape").exists());
        EXPECT_TRUE (data.readSessionJson().startsWith ("{"));
        EXPECT_EQ (getLocalSessionIDCount(), 1);
        EXPECT_FALSE (data.folder().getChildFile ("temp_1").exists());
    }
}

// A surrogate pair must come out as one four-byte character. A lone half has no valid UTF-8 form,
// so it comes out as U+FFFD, the bytes EF BF BD.
TEST_F (ProfileSyncTest, ProfileNamesBeyondTheBasicPlaneComeOutAsValidUtf8)
{
    // The service sends U+1F3A7 as the escape pair "\ud83c\udfa7" and the lone half as "\ud800".
    const std::string phones = "\xF0\x9F\x8E\xA7 Phones";
    service.set (LocalService::object ({ { "profiles", juce::Array<juce::var> {
        juce::String::fromUTF8 (phones.c_str()), juce::String::fromUTF8 ("Lone \xED\xA0\x80") } } }));
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    ASSERT_EQ (sync().code, SyncResultOk);

    // The caller owns this record and frees it with freeLocalSessionInfo2(); the texts checked
    // below belong to it and must not be used after that.
    auto* info = getLocalSessionInfo2 (getLocalSessionID (0).sessionKey);
    ASSERT_NE (info, nullptr);
    ASSERT_EQ (info->imageCount, 2);
    EXPECT_EQ (std::string (info->images[0].name), phones);
    EXPECT_EQ (std::string (info->images[1].name), "Lone \xEF\xBF\xBD");

    for (const auto* text : { info->currentHrtfId, info->currentImgId, info->currentTessaryId, info->images[0].imgId,
                              info->images[0].name, info->images[1].imgId, info->images[1].name })
        EXPECT_TRUE (text != nullptr && platform::isValidUtf8 (text)) << (text != nullptr ? text : "(null)");

    freeLocalSessionInfo2 (info);
}

// Each repetition takes 9 bytes, four two-byte letters and a hyphen, so twelve give 108, well over
// the 63 that fit the result record. The second call gets no key, yet must send the whole one to
// the service, which the shortened copy could not supply.
TEST_F (ProfileSyncTest, LongNonAsciiSessionKeyFindsItsStoredSession)
{
    // 120 bytes of UTF-8: the result record keeps only the first 63 of them.
    const auto longKey = juce::String::repeatedString (juce::String::fromUTF8 ("ключ-"), 12);
    ASSERT_GT (longKey.getNumBytesAsUTF8(), 63u);
    ASSERT_EQ (sync (false, longKey.toRawUTF8()).code, SyncResultOnboardingStarted);

    EXPECT_EQ (sync().code, SyncResultOk);
    EXPECT_EQ (lastRequestBody (service, "status-check/v1.0")["onboard_session_info"]["onboard_session_id"].toString(), longKey);
    EXPECT_EQ (getLocalSessionIDCount(), 1);
}

TEST_F (ProfileSyncTest, SessionAndErrorFilesAreOwnerOnly)
{
    storeFirstProfile();
    // One status check that fails makes the library write its error file, so that both files exist
    // when their modes are read.
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "codes" }, { "status_code", 500 }, { "times", 1 } });
    ASSERT_EQ (sync().code, SyncResultServiceError);

    for (const auto* name : { "qtb_qalo.qlk", "error.log" })
    {
        SCOPED_TRACE (name);
        // The word `struct` is needed because a function named stat hides the type.
        struct stat status {};
        ASSERT_EQ (::stat (data.file (name).getFullPathName().toRawUTF8(), &status), 0);
        // The mask drops the file-type bits, leaving the permissions: read and write for the
        // owner, nothing for group or others.
        EXPECT_EQ (status.st_mode & 0777, 0600u);
    }
}

// The session-file lock is held on the data folder itself: while another writer holds it the synchronisation fails
// clearly and keeps the file; whatever stands at the name of an earlier version's lock file does not matter.
TEST_F (ProfileSyncTest, LockThatCannotBeHadFailsClearlyAndKeepsTheFile)
{
    storeFirstProfile();
    const auto dataFolder = std::filesystem::path (data.folder().getFullPathName().toStdString());

    {
        // Held until the inner block ends, which is what lets the last call of this test get the
        // lock.
        const auto heldByAnotherWriter = platform::FolderLock::acquire (dataFolder, platform::FolderLock::Slot::session,
                                                                         std::chrono::seconds (1));
        ASSERT_NE (heldByAnotherWriter, nullptr);

        // Makes the status check due, so that the call finds the newer profile and has something
        // to write while the lock is held.
        library::clearStatusCheckTimes();
        const auto before = data.readSessionJson();
        service.phoneFinishedOnboarding();

        EXPECT_EQ (sync().code, SyncResultStoreFailed);
        EXPECT_EQ (errorLog(), "8");
        EXPECT_EQ (data.readSessionJson(), before);
        EXPECT_FALSE (data.file ("hrtf-0002").exists());
    }

    const auto oldLockFile = data.file (".qtb_qalo.qlk.lock");
    // The link's target does not exist. Opening the link to create a lock file would create the
    // target, so its absence at the end shows that the link was not followed.
    ASSERT_EQ (::symlink ("/tmp/tessary-planted-lock", oldLockFile.getFullPathName().toRawUTF8()), 0);
    library::clearStatusCheckTimes();
    EXPECT_EQ (sync().code, SyncResultOk) << "the lock is had once the other writer lets it go";
    EXPECT_FALSE (std::filesystem::exists ("/tmp/tessary-planted-lock")) << "the link was followed";
}
} // namespace
} // namespace tessary::test
