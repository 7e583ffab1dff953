#include "flows/ResourcesCheck.h"

#include "core/JsonInput.h"
#include "flows/FlowHooks.h"
#include "parsers/ResourceFileParser.h"
#include "service/AppRequestContext.h"
#include "service/Downloads.h"
#include "service/ServiceReplies.h"
#include "service/ServiceRequests.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <atomic>

namespace tessary
{
namespace
{
juce::StringArray splitVersion (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version, ".", "\"");
    return parts;
}
} // namespace

bool resourcesVersionDiffers (const juce::String& serviceVersion, const juce::String& heldVersion)
{
    const auto service = splitVersion (serviceVersion);
    const auto held = splitVersion (heldVersion);
    for (int i = 0; i < service.size(); ++i)
        // A missing held part reads as "" and so as 0; so does a part beyond the range of int.
        if (toCheckedInt (service[i]).value_or (0) != toCheckedInt (held[i]).value_or (0))
            return true;
    return false;
}

void checkResourcesUpdate (juce::ValueTree appState)
{
    const auto reply = postResourcesRequest (AppRequestContext());
    if (! isReplyObject (reply) || getReplyInt (reply, "status_code") != 200 || getReplyInt (reply, "return_code") != 1)
        return;

    const auto& resourceInfo = reply["resource_info"];
    const auto& general = resourceInfo.isObject() ? resourceInfo["general"] : resourceInfo;
    if (! general.isObject())
        return;

    juce::String heldVersion;
    {
        const ScopedStateLock lock;
        heldVersion = appState[AppStateKeys::ResourcesVersionURLs].toString();
    }

    const auto downloadUrl = general["download_url"].toString();
    if (! resourcesVersionDiffers (general["file_version"].toString(), heldVersion) || downloadUrl.isEmpty())
        return;

    std::atomic<double> progress { 0.0 };
    const std::atomic<bool> cancel { false };
    const auto path = downloadToTempFile (downloadUrl, &progress, &cancel, ".csv", {});

    // A failed download gives an empty path: the parser then applies the table it read last once more.
    ResourceFileParser::getInstance().applyLinksTable (path, appState);

    // Read: the file has served its purpose. The clean-up command spares files this young.
    if (! path.empty())
        juce::File (juce::String (path)).deleteFile();

    requestTempFileCleanup();
}
} // namespace tessary
