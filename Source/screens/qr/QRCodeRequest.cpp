/*
 * Takes one QR-code request from the service's reply to a decoded image, using the calls it is
 * handed and logging each stage. The reply, its status, the image address and the download are
 * checked in that order, and the first failure ends the request through failure(). The video
 * address is read last and is optional. Nothing is kept between requests.
 */
#include "screens/qr/QRCodeRequest.h"

#include "library/include/KavrelSpatial.h"
#include "localisation/Localisation.h"
#include "service/ServiceReplies.h"
#include "state/AppKeys.h"

namespace tessary
{
namespace
{
void logLine (const juce::String& text)
{
    logText (text.toRawUTF8(), "APP");
}

bool isWebAddress (const juce::String& text)
{
    // A case-sensitive prefix test, which lets both http and https through.
    return text.isNotEmpty() && text.startsWith ("http");
}

// Leaves the image null, which is what makes succeeded() return false.
QRRequestOutcome failure (juce::String statusText, juce::String errorText = {})
{
    QRRequestOutcome outcome;
    outcome.statusText = std::move (statusText);
    outcome.errorText = std::move (errorText);
    outcome.offerWebApp = true;
    return outcome;
}

/** The image of a download only when every announced byte arrived and the bytes decode. */
juce::Image decodeComplete (const DownloadResult& download)
{
    const auto received = (std::int64_t) download.data.getSize();
    // An unknown or zero length counts as a failure, and so does a short download: 4000 bytes of
    // an announced 5000 are dropped without decoding.
    if (download.totalLength <= 0 || received != download.totalLength)
        return {};

    return juce::ImageFileFormat::loadFrom (download.data.getData(), download.data.getSize());
}

juce::Image downloadImage (const QRRequestCalls& calls, const juce::String& url)
{
    logLine ("QR Component: attempting download");
    // Rounds follow each other without a pause, and the first valid image ends the loop. With up
    // to five attempts inside each call, an unreachable image can cost 30 attempts.
    for (int round = 1; round <= qrImageDownloadRounds; ++round)
    {
        logLine ("QR Component: attempt number " + juce::String (round));
        const auto download = calls.downloadImage (url);
        logLine ("QR Component: total bytes attemped - " + juce::String ((juce::int64) download.data.getSize()));
        logLine ("QR Component: total bytes downloaded - " + juce::String ((juce::int64) download.totalLength));

        if (auto image = decodeComplete (download); image.isValid())
            return image;
    }
    return {};
}

juce::String readVideoUrl (const juce::var& reply)
{
    // Indexing a var that holds no object yields a void var, so this chained lookup may run before
    // the type checks below.
    const auto instructions = reply["qr_code_resources_info"]["instruction_info"];
    if (! instructions.isObject() || ! reply["qr_code_resources_info"].isObject())
        return {};

    const auto url = instructions["video_url"].toString();
    if (isWebAddress (url))
    {
        logLine ("QR Component: instruction video URL is " + url);
        return url;
    }
    logLine ("QR Component: Error - Instruction video URL : " + url);
    return {};
}
} // namespace

QRRequestOutcome runQRCodeRequest (const QRRequestCalls& calls)
{
    const auto reply = calls.postRequest();
    if (! isReplyObject (reply))
    {
        logLine ("QR Component: Error - API response is void");
        return failure (getLocalisedText (LocalisationKeys::QR_500_1),
                        getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION));
    }

    const auto status = getReplyInt (reply, "status_code");
    logLine ("QR Component successful request: status code : " + juce::String (status));
    logLine ("return code : " + reply["return_code"].toString());

    // The text comes from the status and return code together; errorText stays empty here, unlike
    // after a missing reply or a failed download.
    if (status != 200)
        return failure (getQrErrorText (status, getReplyInt (reply, "return_code"), {}));

    const auto url = reply["qr_image_url"].toString();
    logLine ("QR Component: image URL is " + url);
    if (! isWebAddress (url))
    {
        logLine ("QR Component: Error - URL : " + url);
        return failure (getLocalisedText (LocalisationKeys::QR_500_1));
    }

    auto image = downloadImage (calls, url);
    if (! image.isValid())
    {
        logLine ("QR Component: Error downloading QR Image");
        return failure (getLocalisedText (LocalisationKeys::QR_500_1),
                        getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_DOWNLOAD));
    }

    QRRequestOutcome outcome;
    outcome.image = std::move (image);
    // A missing or unusable video address only leaves this empty; the request still succeeds with
    // its image.
    outcome.videoUrl = readVideoUrl (reply);
    logLine ("QR Component: QR generation successful");
    return outcome;
}
} // namespace tessary
