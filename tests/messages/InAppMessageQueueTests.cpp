/*
 * Checks how in-app messages are read from JSON, ranked, and kept away once dismissed. The fixture
 * joins one application state with the shared queue: add passes a parsed object to addFromJson,
 * top gives the message with the lowest rank, and dismissTop records its id in the state and
 * updates the count there. Later additions are checked against those recorded ids. The reader
 * tests skip the queue and call readMessage or parseColour directly.
 */
#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "state/AppKeys.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessary
{
namespace
{
using namespace AppStateKeys;

// Callers pass on getDynamicObject, which is null for a value that holds no object, so bad test
// JSON is reported here.
juce::var parse (const juce::String& json)
{
    auto value = juce::JSON::parse (json);
    EXPECT_TRUE (value.isObject()) << json;
    return value;
}

/** A message object that the store keeps: shown, with the given id and rank. */
juce::var makeMessage (const juce::String& id, int rank, bool show = true)
{
    // The id is pasted in without escaping, so it must not contain quotation marks or backslashes.
    return parse (R"({"message_id": ")" + id + R"(", "message_rank": )" + juce::String (rank)
                  + R"(, "message_info": {"message_1": {"show": )" + (show ? "true" : "false") + "}}}");
}

class InAppMessageQueueTest : public ::testing::Test
{
protected:
    InAppMessageQueueTest()
    {
        // Dismissed ids start from the default, which is not an array, so the first dismissal has
        // to create the list.
        appState.setProperty (InAppMessagesDismissed, AppStateDefaults::inAppMessagesDismissed, nullptr);
        queue.clear (appState);
    }

    // The queue is a single shared instance that outlives the fixture, so messages left in it
    // would reach the next test.
    ~InAppMessageQueueTest() override { queue.clear (appState); }

    void add (const juce::var& message) { queue.addFromJson (appState, message.getDynamicObject()); }

    juce::ValueTree appState = createAppState();
    InAppMessageQueue& queue = InAppMessageQueue::getInstance();
};

TEST_F (InAppMessageQueueTest, TopIsLowestRankAndDismissingRecordsIdsInOrder)
{
    add (makeMessage ("three", 3));
    add (makeMessage ("one", 1));
    add (makeMessage ("two", 2));
    ASSERT_EQ (queue.size(), 3);
    EXPECT_EQ (queue.top().messageRank, 1);

    queue.dismissTop (appState);
    EXPECT_EQ (queue.top().messageRank, 2);
    // The state key holds the number still waiting: 2 of 3 here, and 1 after the next dismissal.
    EXPECT_EQ (static_cast<int> (appState[TEMP_inAppMessageQueued]), 2);

    queue.dismissTop (appState);
    EXPECT_EQ (queue.top().messageRank, 3);
    EXPECT_EQ (static_cast<int> (appState[TEMP_inAppMessageQueued]), 1);

    const auto* dismissed = appState[InAppMessagesDismissed].getArray();
    ASSERT_NE (dismissed, nullptr);
    ASSERT_EQ (dismissed->size(), 2);
    EXPECT_EQ ((*dismissed)[0].toString(), "one");
    EXPECT_EQ ((*dismissed)[1].toString(), "two");
}

TEST_F (InAppMessageQueueTest, NegativeRankComesBeforeZero)
{
    add (makeMessage ("zero", 0));
    add (makeMessage ("minus", -4));
    EXPECT_EQ (queue.top().messageId, "minus");
}

TEST_F (InAppMessageQueueTest, DismissedIdsStayOutWhateverTheServiceResends)
{
    EXPECT_FALSE (isInAppMessageDismissed (appState, "-1")) << "the default -1 is not a list of ids";

    add (makeMessage ("gone", 1));
    queue.dismissTop (appState);
    ASSERT_NE (appState[InAppMessagesDismissed].getArray(), nullptr);
    EXPECT_EQ (appState[InAppMessagesDismissed].getArray()->size(), 1);

    // The id is in the dismissed list by now, so none of these additions enters the queue.
    for (int i = 0; i < 3; ++i)
        add (makeMessage ("gone", 1));
    EXPECT_EQ (queue.size(), 0);
    EXPECT_TRUE (isInAppMessageDismissed (appState, "gone"));
    EXPECT_FALSE (isInAppMessageDismissed (appState, "GONE")) << "ids compare case-sensitively";
}

TEST_F (InAppMessageQueueTest, UnshownMessagesAreDroppedButStillRead)
{
    // There are three ways to be unshown here: show is false, message_1 is missing, or
    // message_info is missing altogether.
    add (makeMessage ("hidden", 1, false));
    add (parse (R"({"message_id": "no-first", "message_info": {"placeholders": {"discount_code": "X"}}})"));
    add (parse (R"({"message_id": "no-info"})"));
    EXPECT_EQ (queue.size(), 0);

    // readMessage fills in the fields even when the message would not be queued. The temporary var
    // lives until the end of the statement, which keeps the object alive for the read.
    const auto read = InAppMessageQueue::readMessage (
        parse (R"({"message_info": {"placeholders": {"discount_code": "SAVE5"}}})").getDynamicObject());
    EXPECT_FALSE (read.show);
    EXPECT_EQ (read.discountCode, "SAVE5");
}

TEST_F (InAppMessageQueueTest, SameIdTwiceIsKeptTwiceAndDismissedTwice)
{
    // Additions are compared with dismissed ids, not with queued ones, so both copies enter, and
    // each dismissal appends the id again.
    add (makeMessage ("twin", 1));
    add (makeMessage ("twin", 1));
    EXPECT_EQ (queue.size(), 2);
    queue.dismissTop (appState);
    queue.dismissTop (appState);
    EXPECT_EQ (appState[InAppMessagesDismissed].getArray()->size(), 2);
}

TEST_F (InAppMessageQueueTest, DismissOnEmptyStoreOnlyWritesZero)
{
    // 7 is a stale count that the call must overwrite with 0, while the dismissed ids keep their
    // default.
    appState.setProperty (TEMP_inAppMessageQueued, 7, nullptr);
    queue.dismissTop (appState);
    EXPECT_EQ (static_cast<int> (appState[TEMP_inAppMessageQueued]), 0);
    EXPECT_FALSE (appState[InAppMessagesDismissed].isArray());
    EXPECT_EQ (queue.top().messageId, "") << "an empty store answers a default message";
}

TEST (InAppMessageColourTest, ColourTexts)
{
    struct Case
    {
        const char* text;
        ArgbColour expected;
    };
    // Six digits get an opaque alpha, so "#FF0000" is 0xffff0000, while seven F digits are taken
    // as the plain number 0x0fffffff. Of ten digits only the last eight remain. The row with
    // spaces keeps its six digits but gets no opaque alpha. Empty text is opaque black.
    const Case cases[] = {
        { "#FF0000", 0xffff0000u },   { "FF0000", 0xffff0000u },   { "#80FF0000", 0x80ff0000u },
        { "#80ff0000", 0x80ff0000u }, { "#FFFFFFF", 0x0fffffffu }, { "", 0xff000000u },
        { "##12345678", 0x12345678u }, { "#12 34 56", 0x00123456u }, { "#1122334455", 0x22334455u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (InAppMessage::parseColour (c.text), c.expected) << c.text;
}

TEST (InAppMessageReaderTest, HeaderSplitsAroundThePlaceholder)
{
    struct Case
    {
        const char* text;
        const char* top;
        const char* bottom;
    };
    // The top ends at the first '<' and the bottom starts after the first '>', each found
    // independently: in "a>b<c" the '>' comes first, so b appears in both parts. Without either
    // mark the whole text is the top.
    const Case cases[] = { { "Save<x>now", "Save", "now" }, { "Hello", "Hello", "" }, { "a>b<c", "a>b", "b<c" } };
    for (const auto& c : cases)
    {
        auto object = parse (R"({"message_info": {"message_1": {"header_1": {"text_de": ")" + juce::String (c.text)
                             + R"("}}}})");
        const auto message = InAppMessageQueue::readMessage (object.getDynamicObject());
        EXPECT_EQ (message.getHeaderTopText (LanguageId::german), c.top) << c.text;
        EXPECT_EQ (message.getHeaderBottomText (LanguageId::german), c.bottom) << c.text;
    }
}

TEST (InAppMessageReaderTest, RanksOutsideIntReadZeroAndFlagTextsReadSafely)
{
    // The rank goes into the JSON as it stands, so rows with inner quotes test ranks sent as
    // strings. Values outside int become 0 rather than being clamped, the lowest int still fits,
    // and -7.9 loses its fraction toward zero.
    const struct
    {
        const char* rank;
        int expected;
    } ranks[] = { { "1e300", 0 }, { "-3000000000", 0 }, { "\"-2147483648\"", std::numeric_limits<int>::min() },
                  { "\"99999999999999999999\"", 0 }, { "-7.9", -7 }, { "\"12\"", 12 } };

    for (const auto& r : ranks)
    {
        const auto object = parse (R"({"message_rank": )" + juce::String (r.rank) + "}");
        EXPECT_EQ (InAppMessageQueue::readMessage (object.getDynamicObject()).messageRank, r.expected) << r.rank;
    }

    // Flags sent as text: a non-zero number within int is true, one beyond int is false, and "yes"
    // is true.
    const auto object = parse (R"({"message_info": {"message_1": {"show": "-2147483648", "CTA_1":
                                       {"webview": "99999999999", "add_user_info": "yes"}}}})");
    const auto message = InAppMessageQueue::readMessage (object.getDynamicObject());
    EXPECT_TRUE (message.show);
    EXPECT_FALSE (message.webview);
    EXPECT_TRUE (message.addUserInfo);
}

TEST (InAppMessageReaderTest, ReadsEveryField)
{
    // Types are mixed: segment_id is a number read as text, message_rank is text read as a number,
    // and add_user_info is 1 for true.
    const auto object = parse (R"({
        "message_name": "offer", "message_id": "m-1", "segment_name": "all", "segment_id": 42, "message_rank": "7",
        "message_info": {
            "message_1": {
                "show": true, "border_color": "#FF010203", "background_color": "#040506",
                "CTA_1": {"CTA_text_en": "Go", "CTA_text_es": "Vamos", "href": "https://x.example/o",
                          "CTA_text_color": "#FF111111", "CTA_background_color": "#FF222222",
                          "webview": true, "add_user_info": 1},
                "Dismiss_1": {"Dismiss_text_fr": "Non", "Dismiss_text_color": "#FF333333"},
                "header_1": {"text_ja": "A<code>B", "text_color": "#FF444444"},
                "promo_code": {}
            },
            "placeholders": {"discount_code": "Z20"}
        }})");
    const auto m = InAppMessageQueue::readMessage (object.getDynamicObject());

    EXPECT_EQ (m.messageName, "offer");
    EXPECT_EQ (m.messageId, "m-1");
    EXPECT_EQ (m.segmentName, "all");
    EXPECT_EQ (m.segmentId, "42");
    EXPECT_EQ (m.messageRank, 7);
    EXPECT_TRUE (m.show);
    EXPECT_TRUE (m.webview);
    EXPECT_TRUE (m.addUserInfo);
    EXPECT_EQ (m.borderColour, 0xff010203u);
    EXPECT_EQ (m.backgroundColour, 0xff040506u);
    EXPECT_EQ (m.ctaTextColour, 0xff111111u);
    EXPECT_EQ (m.ctaBackgroundColour, 0xff222222u);
    EXPECT_EQ (m.ctaBorderColour, 0xff000000u) << "a missing colour key in a present object is opaque black";
    EXPECT_EQ (m.dismissTextColour, 0xff333333u);
    EXPECT_EQ (m.headerTextColour, 0xff444444u);
    // An empty promo_code object is still present, so its colour is opaque black, not transparent.
    EXPECT_EQ (m.promoCodeColour, 0xff000000u);
    EXPECT_EQ (m.href, "https://x.example/o");
    EXPECT_EQ (m.discountCode, "Z20");
    EXPECT_EQ (m.getCtaText (LanguageId::english), "Go");
    EXPECT_EQ (m.getCtaText (LanguageId::spanish), "Vamos");
    // There is no fallback to English: a language without its own text key gives empty text.
    EXPECT_EQ (m.getCtaText (LanguageId::japanese), "");
    EXPECT_EQ (m.getDismissText (LanguageId::french), "Non");
    EXPECT_EQ (m.getHeaderTopText (LanguageId::japanese), "A");
    EXPECT_EQ (m.getHeaderBottomText (LanguageId::japanese), "B");

    const auto bare = InAppMessageQueue::readMessage (
        parse (R"({"message_info": {"message_1": {"show": true}}})").getDynamicObject());
    EXPECT_EQ (bare.ctaTextColour, 0u) << "a colour whose object is missing stays transparent black";
}
} // namespace
} // namespace tessary
