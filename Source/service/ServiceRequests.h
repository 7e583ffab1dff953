#pragma once

#include "service/ServiceRequestContext.h"

#include <functional>

namespace tessary
{
/** Endpoint paths of the application's requests (the query is added by the request frame). */
inline constexpr const char* statusCheckPath = "status-check/v1.0";
inline constexpr const char* hrtfInfoUpdatePath = "/v1.0/hrtf-info-update";
inline constexpr const char* qrCodeGeneratorPath = "qr-code-generator/v1.0";
inline constexpr const char* resourcesPath = "v1.0/resources";

/** The status check: every sub-request is present, switched on or off by the context's switches.
    Returns the reply, void when there was none. */
juce::var postStatusCheck (ServiceRequestContext context, int timeoutMs, const std::function<bool()>& cancelRequested = {});

/** Profile operations and the report of the HRTF on file, as the context's switches select. */
juce::var postHrtfInfoUpdate (ServiceRequestContext context, int timeoutMs, const std::function<bool()>& cancelRequested = {});

/** The QR code of the context's onboarding session in the context's language. */
juce::var postQrCodeRequest (ServiceRequestContext context, int timeoutMs);

/** The current version and address of the resources file; always uses getRequestTimeoutMs(). */
juce::var postResourcesRequest (ServiceRequestContext context);

/** The bodies the four requests above send, as JSON objects in member order. */
juce::var makeStatusCheckBody (const ServiceRequestContext& context);
juce::var makeHrtfInfoUpdateBody (const ServiceRequestContext& context);
juce::var makeQrCodeRequestBody (const ServiceRequestContext& context);
juce::var makeResourcesRequestBody (const ServiceRequestContext& context);
} // namespace tessary
