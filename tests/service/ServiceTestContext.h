// The request context that the service tests send to the local service.
#pragma once

#include "service/ServiceRequestContext.h"

#include "LocalService.h"

#include <string>

namespace tessary::test
{
/** A context addressed to `service` as the client `clientName` holding `clientKey`, for one fixed test device
    and product; a test switches on the sub-requests it needs. */
inline ServiceRequestContext makeServiceTestContext (const LocalService& service, const std::string& clientKey,
                                                     const juce::String& clientName)
{
    ServiceRequestContext context;
    context.base_url = service.baseUrl();
    context.client_key = clientKey;
    context.client_name = clientName;
    context.device_id = "W0123ABCDE";
    context.product_name = "TessaryBVCppLibrary";
    context.product_version = "2.3.0.7";
    return context;
}
} // namespace tessary::test
