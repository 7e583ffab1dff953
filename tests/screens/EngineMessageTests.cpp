// The words and texts of the messages between the application and its page engine, split and joined.
#include "screens/browser/EngineMessage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

using tessary::EngineMessage;

namespace
{
// One message and the two parts it must split into. The views point at string literals, which live
// for the whole run, so a case can be copied freely.
struct Split
{
    const char* name;
    std::string_view message;
    std::string_view word;
    std::string_view text;
};

// Names the case in the test list, instead of its bytes.
void PrintTo (const Split& value, std::ostream* out)
{
    *out << value.name;
}

class EngineMessageSplit : public ::testing::TestWithParam<Split>
{
};

// One message in both directions: `word` and `text` must join into exactly `message`, and
// `message` must split back into the same two.
struct RoundTrip
{
    const char* name;
    std::string_view word;
    std::string_view text;
    std::string_view message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `RoundTrip`.
void PrintTo (const RoundTrip& value, std::ostream* out)
{
    *out << value.name;
}

class EngineMessageRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};
} // namespace

// The first space separates and belongs to neither part; later spaces stay in the text.
// "navigate", two spaces and an address thus give a text that still starts with one space.
TEST_P (EngineMessageSplit, TheWordEndsAtTheFirstSpace)
{
    const auto& split = GetParam();
    const auto message = EngineMessage::fromText (split.message);

    EXPECT_EQ (message.word, split.word);
    EXPECT_EQ (message.text, split.text);
}

// The last argument turns `name` into part of the test's name, so names must be unique here and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Messages, EngineMessageSplit,
    ::testing::Values (Split { "WordOnly", "pong", "pong", "" },
                       Split { "WordAndText", "loaded https://example.test/", "loaded", "https://example.test/" },
                       Split { "TextWithSpaces", "failed -1 the name could not be found", "failed", "-1 the name could not be found" },
                       Split { "TextStartingWithASpace", "navigate  https://example.test/", "navigate", " https://example.test/" },
                       Split { "SpaceAtTheEnd", "cancelled ", "cancelled", "" },
                       Split { "Empty", "", "", "" },
                       Split { "LeadingSpace", " ping", "", "ping" },
                       Split { "OnlyASpace", " ", "", "" },
                       Split { "OtherWhitespaceIsPartOfTheWord", "ping\tpong\nx", "ping\tpong\nx", "" },
                       Split { "Utf8Text", "starting https://example.test/\xc3\xa9t\xc3\xa9", "starting",
                               "https://example.test/\xc3\xa9t\xc3\xa9" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_P (EngineMessageRoundTrip, JoinsWordAndTextAndSplitsBackTheSame)
{
    const auto& trip = GetParam();
    // An empty text adds no space, so "ping" stays "ping", while an empty word keeps it: " text"
    // would otherwise split back as a word.
    const auto text = EngineMessage { trip.word, trip.text }.toText();
    EXPECT_EQ (text, trip.message);

    const auto back = EngineMessage::fromText (text);
    EXPECT_EQ (back.word, trip.word);
    EXPECT_EQ (back.text, trip.text);
}

// The words come from the constants but the messages are spelled out, so changing a constant's
// value fails here. "cancelled " has no place in this list: it splits into a word and an empty
// text, which join without the space.
INSTANTIATE_TEST_SUITE_P (
    Messages, EngineMessageRoundTrip,
    ::testing::Values (RoundTrip { "WordOnly", EngineMessage::ping, "", "ping" },
                       RoundTrip { "Address", EngineMessage::navigate, "https://example.test/a?b=c d", "navigate https://example.test/a?b=c d" },
                       RoundTrip { "TextWithSpaces", EngineMessage::failed, "-1 two  spaces", "failed -1 two  spaces" },
                       RoundTrip { "TextStartingWithASpace", EngineMessage::loaded, " x", "loaded  x" },
                       RoundTrip { "WindowId", EngineMessage::window, "73400323", "window 73400323" },
                       RoundTrip { "EmptyWordWithText", "", "text", " text" }),
    [] (const auto& info) { return std::string (info.param.name); });
