#pragma once

#include "service/Downloads.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tessary
{
/** What one request for the onboarding QR code ends in: the text over the image (empty once the code
    shows), the error for the screen ("TEMP_QRError"), whether the web-app route is offered, the decoded
    code and, when the reply named one, the address of the instruction video. */
struct QRRequestOutcome
{
    juce::String statusText;
    juce::String errorText;
    bool offerWebApp = false;
    juce::Image image;
    juce::String videoUrl;

    bool succeeded() const { return image.isValid(); }
};

/** The two calls a request makes: the QR-code request itself (void without a reply) and one download of
    the image (up to five attempts inside). */
struct QRRequestCalls
{
    std::function<juce::var()> postRequest;
    std::function<DownloadResult (const juce::String& url)> downloadImage;
};

/** Asks for the QR code and fetches its image: a refused request, an address that is not a web address, or
    six rounds without a complete, decodable image each end in an error text and the web-app offer. Blocks
    the caller for the requests; worker thread. */
QRRequestOutcome runQRCodeRequest (const QRRequestCalls& calls);

/** The rounds of image downloads before the request gives up. */
inline constexpr int qrImageDownloadRounds = 6;
} // namespace tessary
