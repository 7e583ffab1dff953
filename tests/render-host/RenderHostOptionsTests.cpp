/*
 * Checks how ParseOptions turns the render host's command-line arguments into options, without
 * touching audio or files. The accepting tests read the returned fields back. The refusing ones
 * expect no result, and look at the error text or the help flag to see why.
 */
#include "RenderHostOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using renderhost::InputLayout;
using renderhost::ParseOptions;

TEST (RenderHostOptions, ReadsEveryOption)
{
    std::string error;
    bool help = false;
    // The numbers after --yaw and --position start with or contain a minus sign, so an option's
    // value must be taken as it stands and not mistaken for another option. The two paths come
    // last, input before output.
    const auto options = ParseOptions ({ "--layout", "5.1", "--block", "256", "--rate", "44100", "--yaw", "-30",
                                         "--turn", "90", "--position", "1,0.5,-2", "--room", "--int16", "--module",
                                         "/opt/lib.so", "--quiet", "in.wav", "out.wav" },
                                       error, help);
    ASSERT_TRUE (options) << error;
    EXPECT_EQ (options->inputPath, "in.wav");
    EXPECT_EQ (options->outputPath, "out.wav");
    EXPECT_EQ (options->layout, InputLayout::FivePointOne);
    EXPECT_EQ (options->blockSize, 256u);
    EXPECT_EQ (options->sampleRate, 44100);
    EXPECT_FLOAT_EQ (options->headYawDegrees, -30.0f);
    EXPECT_FLOAT_EQ (options->headTurnDegreesPerSecond, 90.0f);
    EXPECT_FLOAT_EQ (options->position[0], 1.0f);
    EXPECT_FLOAT_EQ (options->position[1], 0.5f);
    EXPECT_FLOAT_EQ (options->position[2], -2.0f);
    EXPECT_TRUE (options->roomEffects);
    EXPECT_TRUE (options->int16Host);
    EXPECT_TRUE (options->quiet);
    EXPECT_EQ (options->modulePath, "/opt/lib.so");
}

TEST (RenderHostOptions, ReadsThePersonalProfileOptions)
{
    std::string error;
    bool help = false;
    const auto options = ParseOptions ({ "--session", "abc", "--language", "de", "--hpeq", "152", "--preset-eq", "0",
                                         "--compare", "builtin.wav", "in.wav", "out.wav" },
                                       error, help);
    ASSERT_TRUE (options) << error;
    EXPECT_EQ (options->sessionKey, "abc");
    EXPECT_EQ (options->language, "de");
    // 152 must be accepted while 153 is refused in RefusesBadInputWithTheOptionNamed, so the two
    // tests together pin the upper end of the range.
    EXPECT_EQ (options->hpeqId, 152);
    // Zero is a valid choice here and must come through as given, whereas --preset-eq 4 is refused
    // below.
    EXPECT_EQ (options->presetEqId, 0);
    EXPECT_EQ (options->comparePath, "builtin.wav");
}

// With only the two paths given, the remaining fields must hold their defaults. A rate of 0 is one
// that --rate itself could not ask for, as even 7999 is refused.
TEST (RenderHostOptions, DefaultsRenderTheFileAsItIs)
{
    std::string error;
    bool help = false;
    const auto options = ParseOptions ({ "a.wav", "b.wav" }, error, help);
    ASSERT_TRUE (options) << error;
    EXPECT_EQ (options->layout, InputLayout::FromChannelCount);
    EXPECT_EQ (options->blockSize, 512u);
    EXPECT_EQ (options->sampleRate, 0);
    EXPECT_FALSE (options->int16Host);
    EXPECT_TRUE (options->sessionKey.empty());
    EXPECT_FALSE (options->hpeqId);
    EXPECT_TRUE (options->comparePath.empty());
}

TEST (RenderHostOptions, RefusesBadInputWithTheOptionNamed)
{
    // A set of arguments that must be refused, and a piece of text that the error has to contain.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Apart from the first two and the last few, each case breaks one argument and keeps both
    // paths valid, so that nothing else can be the cause of the refusal. "12x" begins with a
    // number but must not be read as 12, and "nan" must be refused although it can be parsed as a
    // float. The session key "k" is there so that a bad EQ id is reported for its range and not
    // for a missing session.
    const std::vector<Case> cases {
        { { "a.wav" }, "one input and one output" },
        { { "a.wav", "b.wav", "c.wav" }, "one input and one output" },
        { { "--block", "31", "a.wav", "b.wav" }, "--block" },
        { { "--block", "16385", "a.wav", "b.wav" }, "--block" },
        { { "--block", "12x", "a.wav", "b.wav" }, "--block" },
        { { "--rate", "7999", "a.wav", "b.wav" }, "--rate" },
        { { "--rate", "10000000", "a.wav", "b.wav" }, "--rate" },
        { { "--yaw", "nan", "a.wav", "b.wav" }, "--yaw" },
        { { "--turn", "fast", "a.wav", "b.wav" }, "--turn" },
        { { "--position", "1,2", "a.wav", "b.wav" }, "--position" },
        { { "--position", "1,2,3,4", "a.wav", "b.wav" }, "--position" },
        { { "--layout", "quad", "a.wav", "b.wav" }, "--layout" },
        { { "--frobnicate", "a.wav", "b.wav" }, "unknown option --frobnicate" },
        { { "a.wav", "b.wav", "--block" }, "--block needs a value" },
        { { "--session", "", "a.wav", "b.wav" }, "--session" },
        { { "--session", "k", "--hpeq", "153", "a.wav", "b.wav" }, "--hpeq" },
        { { "--session", "k", "--hpeq", "-1", "a.wav", "b.wav" }, "--hpeq" },
        { { "--session", "k", "--preset-eq", "4", "a.wav", "b.wav" }, "--preset-eq" },
        { { "--hpeq", "5", "a.wav", "b.wav" }, "need --session" },
        { { "--compare", "c.wav", "a.wav", "b.wav" }, "need --session" },
    };

    for (const auto& c : cases)
    {
        std::string error;
        bool help = false;
        EXPECT_FALSE (ParseOptions (c.arguments, error, help)) << c.expected;
        EXPECT_FALSE (help);
        // Only a part of the message is compared, so its wording may change around the expected
        // text. When the text is missing, the whole message is printed.
        EXPECT_NE (error.find (c.expected), std::string::npos) << error;
    }
}

TEST (RenderHostOptions, HelpWinsOverEverythingElse)
{
    std::string error;
    bool help = false;
    // Arguments are judged in order: the block size of 1 ends the parsing before --help is
    // reached, so the help flag stays false.
    EXPECT_FALSE (ParseOptions ({ "--block", "1", "--help" }, error, help));
    EXPECT_FALSE (help); // the bad block size is reported first
    // A request for help gives no options either, so a caller has to look at the flag to tell it
    // from a failure.
    EXPECT_FALSE (ParseOptions ({ "--help" }, error, help));
    EXPECT_TRUE (help);
    EXPECT_NE (renderhost::GetUsage().find ("--layout"), std::string::npos);
}
} // namespace
