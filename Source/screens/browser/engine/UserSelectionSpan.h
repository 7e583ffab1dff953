#pragma once

#include <cstdint>
#include <optional>
#include <set>

namespace tessary
{
/** When a selection that the page makes is the user's own, by the display server's clock (milliseconds that
    wrap after 49 days): from a press of a mouse button or a key on the page, for as long as any of them is held,
    and for a moment after the last is let go, in which the page answers the press. A page's script that selects
    with no user at the mouse or keyboard (on a timer, once loaded) selects outside every span.

    @code
    UserSelectionSpan span;
    span.pressed (button, pressTime);
    span.released (button, releaseTime);
    if (! span.contains (selectionTime)) giveUpTheSelection();
    @endcode */
class UserSelectionSpan
{
public:
    /** How long after the last input is let go the page's answer to it still counts as the user's. */
    static constexpr std::uint32_t answerMs = 2000;

    /** `input` (a button or key, by a number the caller keeps apart) went down at `time`; a key's repeats too. */
    void pressed (unsigned int input, std::uint32_t time);

    /** `input` went up at `time`. */
    void released (unsigned int input, std::uint32_t time);

    /** The page lost the keyboard or the pointer at `time`: whatever is held goes up elsewhere, unseen. */
    void releasedAll (std::uint32_t time);

    /** Whether a selection made at `time` is the user's. */
    bool contains (std::uint32_t time) const;

private:
    std::set<unsigned int> held;
    std::optional<std::uint32_t> start;
    std::uint32_t end = 0;
};
} // namespace tessary
