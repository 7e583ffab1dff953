#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace tessary::test
{
/** One of a display's selections (PRIMARY, the text that a middle click pastes; CLIPBOARD) as other programs
    meet it: who holds it, what text it gives, and a text of the test's own held in it, as a program holds what
    the user selected in it, until another client takes the selection.

    @code
    DesktopSelection primary (display.getName(), "PRIMARY");
    primary.hold ("the user's words");
    // ... a page selects by script
    EXPECT_NE (primary.text(), "the page's words");
    @endcode */
class DesktopSelection
{
public:
    DesktopSelection (std::string display, std::string selection);
    ~DesktopSelection();

    DesktopSelection (const DesktopSelection&) = delete;
    DesktopSelection& operator= (const DesktopSelection&) = delete;

    /** Takes the selection with `text`, answered from a thread of its own; once only. */
    void hold (std::string text);

    /** Whether the text given to hold() is still the selection's: no client has taken it since. */
    bool isHeld() const noexcept { return held.load(); }

    /** Whether any client holds the selection. */
    bool hasOwner() const;

    /** The selection's text as its holder gives it; empty when nobody holds it or the holder gives nothing
        within 10 s. */
    std::optional<std::string> text() const;

private:
    const std::string display;
    const std::string selection;
    std::atomic<bool> held { false };
    std::atomic<bool> stopping { false };
    std::thread holder;
};
} // namespace tessary::test
