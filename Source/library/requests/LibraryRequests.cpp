/*
 * Builds the library's requests to the web service, posts them and turns the replies into records;
 * it also decides which addresses may be followed. A request starts as a context from
 * makeLibraryRequestContext, gains the fields of its kind, and is posted with a timeout and a
 * cancel check. The onboarding and pull bodies are assembled here, the others elsewhere. An
 * unanswered onboarding, status or pull request reaches its parser as void and comes back as a
 * default record, so a zero code alone does not prove that a reply arrived.
 */
#include "library/requests/LibraryRequests.h"

#include "platform/system/SystemLocale.h"
#include "service/JsonPost.h"
#include "service/ServiceRequests.h"
#include "service/ServiceSettings.h"
#include "service/ServiceTimeouts.h"

#include <kavrel_uniqueid/uniqueid/MachineIdentity.h>

namespace tessary::library
{
namespace
{
// The library context for a session and its current profile ids.
ServiceRequestContext makeProfileContext (const juce::String& sessionKey, const juce::String& tessaryId,
                                          const juce::String& hrtfId, const juce::String& imgId)
{
    auto context = makeLibraryRequestContext();
    context.onboard_session_id = sessionKey;
    context.current_tessary_id = tessaryId;
    context.current_hrtf_id = hrtfId;
    context.current_img_id = imgId;
    return context;
}

// Scheme and host in lower case, which lets callers compare with plain ==. Both are empty when the
// address has no scheme.
struct Address
{
    juce::String scheme, host;
};

Address splitAddress (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");

    // Catches a missing "://" (-1) as well as an empty scheme (0).
    if (schemeEnd <= 0)
        return {};

    auto authority = address.substring (schemeEnd + 3).upToFirstOccurrenceOf ("/", false, false)
                                                      .upToFirstOccurrenceOf ("?", false, false)
                                                      .upToFirstOccurrenceOf ("#", false, false)
                                                      .fromLastOccurrenceOf ("@", false, false);

    // An IPv6 host contains colons itself, so it is cut after its bracket: "[::1]:8080" gives
    // "[::1]".
    juce::String host = authority.startsWith ("[") ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                   : authority.upToFirstOccurrenceOf (":", false, false);

    return { address.substring (0, schemeEnd).toLowerCase(), host.toLowerCase() };
}

bool isLoopbackHost (const juce::String& host)
{
    // Expects the form splitAddress produces: lower case, with the brackets of an IPv6 host still
    // on.
    return host == "localhost" || host == "[::1]" || host.matchesWildcard ("127.*.*.*", false);
}
} // namespace

juce::String getSystemDisplayLanguage()
{
    const auto tag = platform::readSystemLocale().getLanguageTag();
    return tag.empty() ? juce::String ("en") : juce::String (tag);
}

ServiceRequestContext makeLibraryRequestContext()
{
    ServiceRequestContext context;
    context.base_url = getServiceBaseUrl();
    context.client_key = getLibraryClientKey();
    context.client_name = libraryClientName;
    context.product_name = libraryProductName;
    context.product_version = libraryVersion;
    context.device_id = getDeviceId();
    return context;
}

juce::var makeOnboardingBody (const ServiceRequestContext& context)
{
    auto userInfo = makeUserInfo (context);

    // The language is sent only in the onboarding body; when empty, the member is left out rather
    // than sent blank.
    if (context.user_language.isNotEmpty())
        addMember (userInfo, "user_language", context.user_language);

    auto body = makeJsonObject();
    addMember (body, "client_key", context.client_key);
    addMember (body, "product_info", makeProductInfo (context));
    addMember (body, "user_info", userInfo);
    addMember (body, "device_info", makeDeviceInfo (context));
    addMember (body, "onboard_session_info", makeSessionInfo (context));
    return body;
}

juce::var makePullBody (const ServiceRequestContext& context)
{
    auto body = makeJsonObject();
    addMember (body, "client_key", context.client_key);
    addMember (body, "product_info", makeProductInfo (context));

    // The user is named in one of two ways: by the onboarding session when its id is known,
    // otherwise by user_info with the optional user_auth. The two are not sent together.
    if (context.onboard_session_id.isEmpty())
    {
        auto userInfo = makeUserInfo (context);

        if (context.user_auth.isNotEmpty())
            addMember (userInfo, "user_auth", context.user_auth);

        addMember (body, "user_info", userInfo);
    }
    else
    {
        addMember (body, "onboard_session_info", makeSessionInfo (context));
    }

    addMember (body, "device_info", makeDeviceInfo (context));

    auto params = makeJsonObject();
    // Only these two exact texts pass through; "96000" or an empty resolution is sent as
    // "default".
    const bool knownRate = context.resolution == "48000" || context.resolution == "44100";
    addMember (params, "resolution", knownRate ? context.resolution : juce::String ("default"));

    if (context.netcdf4_version.isNotEmpty())
        addMember (params, "netcdf4_version", context.netcdf4_version);

    // The image id decides whether there is a selection at all: without it, known tessary and HRTF
    // ids are not sent either.
    if (context.current_img_id.isNotEmpty())
    {
        auto selection = makeJsonObject();
        addMember (selection, "current_img_id", context.current_img_id);

        if (context.current_tessary_id.isNotEmpty())
            addMember (selection, "current_tessary_id", context.current_tessary_id);

        if (context.current_hrtf_id.isNotEmpty())
            addMember (selection, "current_hrtf_id", context.current_hrtf_id);

        addMember (selection, "selection_scheme", "client_local_selection");
        addMember (params, "hrtf_selection_info", selection);
    }

    auto update = makeJsonObject();
    addMember (update, "update", 1);
    addMember (update, "params", params);
    addMember (body, "update_info", update);
    // Sent as the number 1 or 0, not as a JSON boolean.
    addMember (body, "send_generic_hrtf", context.send_generic_hrtf ? 1 : 0);

    if (context.pull_reason.isNotEmpty())
    {
        auto misc = makeJsonObject();
        addMember (misc, "pull_reason", context.pull_reason);
        addMember (body, "misc_info", misc);
    }

    return body;
}

juce::var postOnboardingRequest (ServiceRequestContext context, int timeoutMs, const CancelCheck& cancelRequested)
{
    return postServiceRequest (context, "v1.0/onboarding-sessions", makeOnboardingBody (context), timeoutMs,
                               cancelRequested);
}

juce::var postPullRequest (ServiceRequestContext context, int timeoutMs, const CancelCheck& cancelRequested)
{
    return postServiceRequest (context, "pull-client/v1.1", makePullBody (context), timeoutMs, cancelRequested);
}

OnboardingReply sendOnboardingRequest (const juce::String& sessionKey, const juce::String& language,
                                       const CancelCheck& cancelRequested)
{
    auto context = makeLibraryRequestContext();
    context.onboard_session_id = sessionKey;
    // The fallback is applied here, not in postOnboardingRequest, so a caller of that function
    // with an empty language sends none.
    context.user_language = language.isNotEmpty() ? language : getSystemDisplayLanguage();
    return parseOnboardingReply (postOnboardingRequest (context, getRequestTimeoutMs(), cancelRequested));
}

StatusCheckReply sendStatusCheck (const juce::String& sessionKey, const juce::String& tessaryId,
                                  const juce::String& hrtfId, const juce::String& imgId,
                                  const CancelCheck& cancelRequested)
{
    auto context = makeProfileContext (sessionKey, tessaryId, hrtfId, imgId);
    context.user_hrtf_info_fetch = true;
    context.software_update_check = true;
    context.tessary_update_check = tessaryId.isNotEmpty() && hrtfId.isNotEmpty() && imgId.isNotEmpty();
    return parseStatusCheckReply (postStatusCheck (context, getRequestTimeoutMs(), cancelRequested));
}

PullReply sendPullRequest (const juce::String& sessionKey, const juce::String& pullReason,
                           const CancelCheck& cancelRequested)
{
    // No resolution or profile ids are set, so makePullBody sends "default" and no selection. An
    // empty sessionKey makes it send user_info instead of the session.
    auto context = makeLibraryRequestContext();
    context.onboard_session_id = sessionKey;
    context.pull_reason = pullReason;
    return parsePullReply (postPullRequest (context, getRequestTimeoutMs(), cancelRequested));
}

void sendHrtfOnFileReport (const juce::String& sessionKey, const juce::String& hrtfId, const juce::String& imgId,
                           const juce::String& tessaryId, const CancelCheck& cancelRequested)
{
    // The ids arrive here in a different order from the one makeProfileContext takes. All are
    // strings, so a mix-up would compile without complaint.
    auto context = makeProfileContext (sessionKey, tessaryId, hrtfId, imgId);
    context.update_hrtf_on_file_info = true;
    postHrtfInfoUpdate (context, getRequestTimeoutMs(), cancelRequested);
}

bool isAllowedServiceAddress (const juce::String& address)
{
    const auto target = splitAddress (address.trim());

    // The whitespace test looks at the untrimmed address, so a leading space or trailing newline
    // is refused even though the trimmed text has a host.
    if (target.host.isEmpty() || address.containsAnyOf (" \t\r\n"))
        return false;

    if (target.scheme == "https")
        return true;

    return target.scheme == "http" && isLoopbackHost (target.host)
           && isLoopbackHost (splitAddress (getServiceBaseUrl()).host);
}
} // namespace tessary::library
