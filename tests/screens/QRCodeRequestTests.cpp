/*
 * Drives runQRCodeRequest without a network: one callable hands it a prepared reply, the other
 * hands it prepared downloads. The tests read the returned outcome (texts, picture, video address,
 * web-app offer) together with the number of downloads made, which shows how many rounds were
 * tried. Expected texts are English literals, so the fixture installs the English translation
 * before each test.
 */
#include "screens/qr/QRCodeRequest.h"

#include "localisation/Localisation.h"

#include <gtest/gtest.h>

namespace tessary
{
namespace
{
/** A real PNG file of a `side` × `side` picture. */
juce::MemoryBlock makePng (int side)
{
    juce::Image image (juce::Image::RGB, side, side, true);
    image.clear (image.getBounds(), juce::Colours::black);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The declared length equals the bytes held, which is what a finished download looks like.
DownloadResult complete (const juce::MemoryBlock& bytes)
{
    return { bytes, (std::int64_t) bytes.getSize() };
}

// Half the bytes with the full length declared: the mismatch marks the round as short.
DownloadResult cutShort (const juce::MemoryBlock& bytes)
{
    return { juce::MemoryBlock (bytes.getData(), bytes.getSize() / 2), (std::int64_t) bytes.getSize() };
}

juce::var reply (const juce::String& json)
{
    return juce::JSON::parse (json);
}

// Here return_code is 1, but the video-address test leaves it out and still succeeds, so success
// does not depend on it.
const juce::String goodReply = R"({"status_code": 200, "return_code": 1,
    "qr_image_url": "https://127.0.0.1/files/qr/s1.png",
    "qr_code_resources_info": {"instruction_info": {"video_url": "https://video.example/how"}}})";

/** A request whose reply is `answer` and whose downloads return `downloads` in turn (the last one again
    once they run out); counts the downloads and remembers the address asked for. */
struct ScriptedRequest
{
    // `results` needs at least one entry, because run() falls back on the last one.
    ScriptedRequest (juce::var reply, std::vector<DownloadResult> results)
        : answer (std::move (reply)), downloads (std::move (results))
    {
    }

    juce::var answer;
    std::vector<DownloadResult> downloads;
    int downloadCount = 0;
    juce::String askedUrl;

    QRRequestOutcome run()
    {
        // Both callables capture `this`, so the ScriptedRequest has to outlive the call.
        return runQRCodeRequest ({ [this] { return answer; },
                                   [this] (const juce::String& url)
                                   {
                                       askedUrl = url;
                                       // With one result the index stays 0 in each round; with
                                       // five, the rounds take 0, 1, 2, 3, 4 and then 4 again.
                                       const auto index = juce::jmin ((size_t) downloadCount, downloads.size() - 1);
                                       ++downloadCount;
                                       return downloads[index];
                                   } });
    }
};

class QRCodeRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { installTranslation (LanguageId::english); }

    const juce::MemoryBlock png = makePng (100);
    const juce::String retryText = "Error generating QR code. Please wait and try again.";
};
} // namespace

TEST_F (QRCodeRequestTest, OutcomeOfEachKindOfFailure)
{
    struct Case
    {
        // An empty `errorStart` demands an empty error text; otherwise it is a prefix the error
        // text must begin with.
        const char* name;
        juce::var answer;
        juce::String statusText;
        juce::String errorStart;
        int downloads;
    };
    const std::vector<Case> cases {
        { "no reply", {}, retryText, "Please check your internet connection", 0 },
        { "reply not an object", reply ("[1, 2]"), retryText, "Please check your internet connection", 0 },
        { "refused", reply (R"({"status_code": 403, "return_code": 1})"),
          "Unexpected error. Please contact support@kavrel.example.", "", 0 },
        { "address not a web address", reply (R"({"status_code": 200, "qr_image_url": "ftp://x/qr.png"})"),
          retryText, "", 0 },
        { "no address", reply (R"({"status_code": 200})"), retryText, "", 0 },
        { "short image every round", reply (goodReply), retryText, "Download failed. Please check your internet", 6 },
    };

    for (const auto& c : cases)
    {
        // The cases expecting 0 downloads end before this cut-short picture is asked for; the last
        // case gets it in each of its six rounds.
        ScriptedRequest request { c.answer, { cutShort (png) } };
        const auto outcome = request.run();

        SCOPED_TRACE (c.name);
        EXPECT_FALSE (outcome.succeeded());
        EXPECT_EQ (outcome.statusText, c.statusText);
        if (c.errorStart.isEmpty())
            EXPECT_TRUE (outcome.errorText.isEmpty());
        else
            EXPECT_TRUE (outcome.errorText.startsWith (c.errorStart)) << outcome.errorText;
        EXPECT_TRUE (outcome.offerWebApp);
        EXPECT_EQ (request.downloadCount, c.downloads);
    }
}

TEST_F (QRCodeRequestTest, SuccessShowsTheCodeAndTakesTheInstructionVideo)
{
    ScriptedRequest request { reply (goodReply), { complete (png) } };
    const auto outcome = request.run();

    ASSERT_TRUE (outcome.succeeded());
    // A width of 100, the side given to makePng, shows that the downloaded bytes were really
    // decoded.
    EXPECT_EQ (outcome.image.getWidth(), 100);
    EXPECT_TRUE (outcome.statusText.isEmpty());
    EXPECT_TRUE (outcome.errorText.isEmpty());
    EXPECT_FALSE (outcome.offerWebApp);
    EXPECT_EQ (outcome.videoUrl, "https://video.example/how");
    EXPECT_EQ (request.askedUrl, "https://127.0.0.1/files/qr/s1.png");
    EXPECT_EQ (request.downloadCount, 1);
}

TEST_F (QRCodeRequestTest, ShortAndUndecodableRoundsAreRetriedUpToSixRounds)
{
    const juce::MemoryBlock garbage ("not a picture at all", 20);
    // Four rounds fail in different ways: too few bytes, a matching length that is no picture, an
    // empty result, and a whole PNG whose length is given as -1. The fifth succeeds, one short of
    // the limit of six, so the count must be 5.
    ScriptedRequest request { reply (goodReply),
                              { cutShort (png), complete (garbage), DownloadResult {}, { png, -1 }, complete (png) } };
    const auto outcome = request.run();

    EXPECT_TRUE (outcome.succeeded());
    EXPECT_EQ (request.downloadCount, 5);
}

TEST_F (QRCodeRequestTest, VideoAddressIsTakenOnlyWhenItIsAWebAddress)
{
    struct Case
    {
        // A piece of JSON starting with its own comma, spliced in before the reply's closing
        // brace; empty leaves the reply without resources.
        const char* resources;
        juce::String expected;
    };
    const std::vector<Case> cases {
        { "", "" },
        { R"(, "qr_code_resources_info": {"instruction_info": {"video_url": "ftp://video"}})", "" },
        { R"(, "qr_code_resources_info": {"instruction_info": {"video_url": ""}})", "" },
        { R"(, "qr_code_resources_info": {"instruction_info": 7})", "" },
        { R"(, "qr_code_resources_info": {"instruction_info": {"video_url": "http://v"}})", "http://v" },
    };

    for (const auto& c : cases)
    {
        ScriptedRequest request {
            reply (R"({"status_code": 200, "qr_image_url": "http://q")" + juce::String (c.resources) + "}"),
            { complete (png) }
        };
        const auto outcome = request.run();
        // A missing or unusable video address must not fail the request; it just leaves videoUrl
        // empty.
        EXPECT_TRUE (outcome.succeeded()) << c.resources;
        EXPECT_EQ (outcome.videoUrl, c.expected) << c.resources;
    }
}
} // namespace tessary
