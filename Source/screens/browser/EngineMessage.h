#pragma once

#include <string>
#include <string_view>

namespace tessary
{
/** A message between the application and its page engine (the process that shows the in-app web page): a word,
    and for some words a space and a text. One message per packet of their channel (EngineChannel joins longer
    ones); texts are UTF-8.

    The application sends: navigate (text: the address), ping, hidden and shown (its window was hidden from the
    desktop, or shown again: a hidden page sleeps), prepare (start the page's renderer on a blank page ahead of
    the first navigate: nothing of that page is reported, and it asks for nothing).
    The engine sends: sandboxed (before its window, once it has tried the renderer's sandbox out and found that it
    can be made), window (text: its window's id, in decimal, to be embedded), pong, starting (text: the
    address), loaded (text: the address), drawn (after each loaded: the page is on the engine's window), failed
    (text: the kind of error, a space and its code in decimal, see below), cancelled, open (text: an address that
    a click on the page asked to open outside it, to be handed to the desktop).

    Kinds of error: network, policy, plugin, download, tls (the server's certificate or the secure connection
    failed; the code is GLib's TLS error), renderer (the page's renderer ended; the code is WebKit's reason:
    0 crashed, 1 over its memory limit, 2 ended by the engine for storing beyond its budget, told once what the
    page stored is removed), sandbox (the machine cannot make the renderer's sandbox), authentication (the page
    asks for credentials, which the engine never gives; the code is the HTTP status, 401 or 407), or the name of
    the error's domain when it is none of these.

    @code
    channel.send (EngineMessage { EngineMessage::navigate, address });
    const auto message = EngineMessage::fromText (received);
    @endcode */
struct EngineMessage
{
    static constexpr std::string_view navigate = "navigate";
    static constexpr std::string_view ping = "ping";
    static constexpr std::string_view hidden = "hidden";
    static constexpr std::string_view shown = "shown";
    static constexpr std::string_view prepare = "prepare";
    static constexpr std::string_view sandboxed = "sandboxed";
    static constexpr std::string_view window = "window";
    static constexpr std::string_view pong = "pong";
    static constexpr std::string_view starting = "starting";
    static constexpr std::string_view loaded = "loaded";
    static constexpr std::string_view drawn = "drawn";
    static constexpr std::string_view failed = "failed";
    static constexpr std::string_view cancelled = "cancelled";
    static constexpr std::string_view open = "open";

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
