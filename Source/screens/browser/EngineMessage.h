#pragma once

#include <string>
#include <string_view>

namespace tessary
{
/** A message between the application and its page engine (the process that shows the in-app web page): a word,
    and for some words a space and a text. One message per packet of their channel; texts are UTF-8.

    The application sends: navigate (text: the address), ping.
    The engine sends: window (text: its window's id, in decimal, to be embedded), pong, starting (text: the
    address), loaded (text: the address), failed (text: the engine's error code, in decimal; negative when the
    page's renderer ended), cancelled.

    @code
    channel.send (EngineMessage { EngineMessage::navigate, address }.toText());
    const auto message = EngineMessage::fromText (received);
    @endcode */
struct EngineMessage
{
    static constexpr std::string_view navigate = "navigate";
    static constexpr std::string_view ping = "ping";
    static constexpr std::string_view window = "window";
    static constexpr std::string_view pong = "pong";
    static constexpr std::string_view starting = "starting";
    static constexpr std::string_view loaded = "loaded";
    static constexpr std::string_view failed = "failed";
    static constexpr std::string_view cancelled = "cancelled";

    std::string_view word;
    std::string_view text;

    /** The word is everything up to the first space, the text everything after it. */
    static EngineMessage fromText (std::string_view message) noexcept
    {
        const auto space = message.find (' ');

        if (space == std::string_view::npos)
            return { message, {} };

        return { message.substr (0, space), message.substr (space + 1) };
    }

    std::string toText() const
    {
        std::string message (word);

        if (! text.empty())
            message.append (" ").append (text);

        return message;
    }
};
} // namespace tessary
