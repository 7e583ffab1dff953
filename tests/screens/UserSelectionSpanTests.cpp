// When a selection that the page makes counts as the user's: while a button or key is held on the page, and
// for two seconds after the last is let go, by the display server's clock.
#include "screens/browser/engine/UserSelectionSpan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using tessary::UserSelectionSpan;

namespace
{
// One step of a case, replayed in order on a fresh span. For `lost` the input number is not used,
// since it lets go of everything at once.
struct Input
{
    enum Kind
    {
        press,
        release,
        lost // the view lost the keyboard or pointer
    };

    Kind kind;
    unsigned int input;
    // Milliseconds on a 32-bit clock, which starts again at 0 after 0xffffffff.
    std::uint32_t time;
};

struct Case
{
    const char* name;
    std::vector<Input> inputs;
    std::vector<std::uint32_t> users;  // selection times that are the user's
    std::vector<std::uint32_t> scripts; // and those that are not
};

// Two different numbers, so that letting go of one leaves the other held.
constexpr unsigned int button = 257;
constexpr unsigned int key = 38;
// 256 ms before the clock wraps.
constexpr std::uint32_t nearWrap = 0xffffff00u;
} // namespace

TEST (UserSelectionSpan, CountsASelectionAsTheUsersWhileAnInputIsHeldAndTwoSecondsAfter)
{
    // The limit is inclusive: let go at 1200, a selection at 3200 still counts and one at 3201
    // does not. With two inputs held, only the last release starts the two seconds, and repeated
    // presses of one key need just one release. A new press starts a new span, so 1050 no longer
    // counts once the press at 10000 has come. In the wrap case the release is at 0xffffff80, so
    // the span ends at 2000 - 128 = 1872 on the restarted clock.
    const Case cases[] = {
        { "NoInput", {}, {}, { 0, 1000, 0x80000000u } },
        { "Held", { { Input::press, button, 1000 } }, { 1000, 1001, 900000 }, { 999, 0 } },
        { "LetGo", { { Input::press, button, 1000 }, { Input::release, button, 1200 } }, { 1000, 1200, 3200 }, { 999, 3201, 100000 } },
        { "TwoHeld",
          { { Input::press, button, 1000 }, { Input::press, key, 1100 }, { Input::release, button, 1300 } },
          { 1000, 3301, 50000 }, { 999 } },
        { "TwoLetGo",
          { { Input::press, button, 1000 }, { Input::press, key, 1100 }, { Input::release, button, 1300 },
            { Input::release, key, 1400 } },
          { 3400 }, { 3401 } },
        { "AKeysRepeats",
          { { Input::press, key, 1000 }, { Input::press, key, 1050 }, { Input::press, key, 1080 }, { Input::release, key, 1100 } },
          { 1000, 3100 }, { 999, 3101 } },
        { "ReleasedUnpressed", { { Input::release, key, 1000 } }, {}, { 1000, 2000 } },
        { "LostWhileHeld", { { Input::press, key, 1000 }, { Input::lost, 0, 1500 } }, { 3500 }, { 3501 } },
        { "LostWithNothingHeld",
          { { Input::press, key, 1000 }, { Input::release, key, 1100 }, { Input::lost, 0, 9000 } }, { 3100 }, { 3101, 9000 } },
        { "BetweenTwoSpans",
          { { Input::press, button, 1000 }, { Input::release, button, 1100 }, { Input::press, button, 10000 } },
          { 10000, 20000 }, { 5000, 9999, 1050 } },
        { "AcrossTheClocksWrap",
          { { Input::press, button, nearWrap }, { Input::release, button, nearWrap + 0x80 } },
          { nearWrap, 0xffffffffu, 0, nearWrap + 0x80 + UserSelectionSpan::answerMs }, { nearWrap - 1, nearWrap + 0x81 + UserSelectionSpan::answerMs } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        UserSelectionSpan span;
        for (const auto& input : c.inputs)
            if (input.kind == Input::press)
                span.pressed (input.input, input.time);
            else if (input.kind == Input::release)
                span.released (input.input, input.time);
            else
                span.releasedAll (input.time);

        // Asked after all inputs have been applied, so the answers describe the final state of the
        // span, not the state at the moment of each selection.
        for (const auto time : c.users)
            EXPECT_TRUE (span.contains (time)) << time;
        for (const auto time : c.scripts)
            EXPECT_FALSE (span.contains (time)) << time;
    }
}
