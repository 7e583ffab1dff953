// The library's own requests to the web service: onboarding session, status check and pull.
#pragma once

#include "library/requests/ReplyRecords.h"
#include "service/ServiceRequestContext.h"

#include <functional>

namespace tessary::library
{
inline constexpr const char* libraryClientName = "northgale_eval_qr_code";
inline constexpr const char* libraryProductName = "TessaryBVCppLibrary";
inline constexpr const char* libraryVersion = "2.3.0.7";

/** Asked about while a request waits; true ends the request, which then counts as unanswered. May be empty. */
using CancelCheck = std::function<bool()>;

/** The context every library request starts from: service address, library client key and name, product and
    device id; everything else empty and off. */
ServiceRequestContext makeLibraryRequestContext();

/** POSTs the body of "v1.0/onboarding-sessions" built from `context`; the parsed reply or void. */
juce::var postOnboardingRequest (ServiceRequestContext context, int timeoutMs, const CancelCheck& cancelRequested = {});

/** POSTs the body of "pull-client/v1.1" built from `context`; the parsed reply or void. */
juce::var postPullRequest (ServiceRequestContext context, int timeoutMs, const CancelCheck& cancelRequested = {});

/** The body objects of the two requests above, member order as the service expects. */
juce::var makeOnboardingBody (const ServiceRequestContext& context);
juce::var makePullBody (const ServiceRequestContext& context);

/** The user's display language as an ISO 639 code with the ISO 3166 region when known ("en-US"), from the
    locale variables as they are now (platform::readSystemLocale); "en" when they name none (the "C" locale). */
juce::String getSystemDisplayLanguage();

/** An empty `language` sends the system's display language (for example "en-US"). */
OnboardingReply sendOnboardingRequest (const juce::String& sessionKey, const juce::String& language,
                                       const CancelCheck& cancelRequested = {});

/** Asks for the user's HRTF information and software updates; the newer-HRTF check only when all ids are known. */
StatusCheckReply sendStatusCheck (const juce::String& sessionKey, const juce::String& tessaryId,
                                  const juce::String& hrtfId, const juce::String& imgId,
                                  const CancelCheck& cancelRequested = {});

PullReply sendPullRequest (const juce::String& sessionKey, const juce::String& pullReason,
                           const CancelCheck& cancelRequested = {});

/** Reports the HRTF now on file for the session; the reply is not examined. */
void sendHrtfOnFileReport (const juce::String& sessionKey, const juce::String& hrtfId, const juce::String& imgId,
                           const juce::String& tessaryId, const CancelCheck& cancelRequested = {});

/** True when an address from the service may be handed to the downloader or the browser: https, or http to a
    loopback host while the service itself is reached on loopback (the local stand-in service). */
bool isAllowedServiceAddress (const juce::String& address);
} // namespace tessary::library
