#include "app/shell/SingleInstance.h"

#include "core/AppInfo.h"
#include "platform/system/FileReading.h"
#include "platform/system/FileReplacement.h"
#include "platform/system/SecureRandom.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tessary
{
namespace
{
constexpr const char* loopbackAddress = "127.0.0.1";
constexpr int pollIntervalMs = 100;

/** The channel file holds a port and a token: far below this. */
constexpr std::size_t maxChannelFileBytes = 256;

/** How long a launch waits on the lock between two requests to a holder that has not answered. */
constexpr std::chrono::milliseconds lockRetryInterval { 250 };

juce::String makeToken()
{
    std::array<std::uint8_t, 16> bytes {};

    if (! platform::fillRandomBytes (bytes.data(), bytes.size()))
        return {};

    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

juce::String readLine (juce::StreamingSocket& socket, int timeoutMs)
{
    juce::MemoryOutputStream received;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (received.getDataSize() < (size_t) InstanceChannel::maxRequestBytes
           && juce::Time::getMillisecondCounter() < deadline)
    {
        if (socket.waitUntilReady (true, pollIntervalMs) != 1)
            continue;

        char byte = 0;

        if (socket.read (&byte, 1, false) != 1 || byte == '\n')
            break;

        received.writeByte (byte);
    }

    return received.toString();
}

std::chrono::milliseconds timeLeftUntil (std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
    return std::max (left, std::chrono::milliseconds (0));
}

std::filesystem::path toPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** What a channel file holds, read as only a plain file of this user's is: nothing when something else stands
    there. Whoever can plant something at the lock can plant a named pipe or a link to a device here. */
std::optional<std::string> readChannelFile (const juce::File& channelFile)
{
    return platform::readPlainFile (toPath (channelFile), maxChannelFileBytes, platform::FileOwner::thisUser);
}

/** Where a running instance listens, as its channel file gives it. */
struct ChannelAddress
{
    int port = 0;
    std::string token;
};

/** The address in `text` when it is exactly what an instance writes: "<port> <token>", the port a decimal number
    from 1 to 65535, the token 32 lower-case hexadecimal digits. */
std::optional<ChannelAddress> parseChannelText (const std::string& text)
{
    constexpr std::size_t tokenDigits = 32, maxPortDigits = 5;
    const auto space = text.find (' ');

    if (space == std::string::npos || space == 0 || space > maxPortDigits || text[0] == '0'
        || text.size() - space - 1 != tokenDigits)
        return std::nullopt;

    const auto port = text.substr (0, space), token = text.substr (space + 1);
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
    const auto isHexDigit = [isDigit] (char c) { return isDigit (c) || (c >= 'a' && c <= 'f'); };

    if (! std::all_of (port.begin(), port.end(), isDigit) || ! std::all_of (token.begin(), token.end(), isHexDigit)
        || std::stoi (port) > 65535)
        return std::nullopt;

    return ChannelAddress { std::stoi (port), token };
}

/** What a launch found at the channel file, and what came of asking there. */
struct Contact
{
    enum class Channel
    {
        absent,
        address,       ///< a plain file of this user's naming an address
        notAnInstances ///< anything else: no instance writes it
    };

    Channel channel = Channel::absent;
    std::string text; ///< the channel file's text, when it names an address
    bool connected = false; ///< something listened at the address
    SingleInstance::Answer answer = SingleInstance::Answer::none;
};

Contact contactRunningInstance (const juce::File& channelFile, int timeoutMs)
{
    Contact contact;
    const auto text = readChannelFile (channelFile);
    const auto address = text.has_value() ? parseChannelText (*text) : std::nullopt;

    if (! address.has_value())
    {
        std::error_code unreadable;
        const bool absent = std::filesystem::symlink_status (toPath (channelFile), unreadable).type()
                         == std::filesystem::file_type::not_found;
        contact.channel = absent ? Contact::Channel::absent : Contact::Channel::notAnInstances;
        return contact;
    }

    contact.channel = Contact::Channel::address;
    contact.text = *text;
    juce::StreamingSocket socket;

    if (! socket.connect (loopbackAddress, address->port, timeoutMs))
        return contact;

    contact.connected = true;

    // An instance that has no descriptor left answers without reading the request and closes at once, so a
    // request that it no longer takes may fail to be written: its answer is read all the same.
    const auto request = address->token + " " + InstanceChannel::showRequest + "\n";
    socket.write (request.data(), (int) request.size());

    const auto answer = readLine (socket, timeoutMs);

    if (answer == InstanceChannel::acknowledgement)
        contact.answer = SingleInstance::Answer::shows;
    else if (answer == InstanceChannel::outOfFiles)
        contact.answer = SingleInstance::Answer::outOfFiles;

    return contact;
}

/** Whether what a launch found at the channel file, with the lock held and no answer, cannot be the running
    instance's. An address at which nothing listens counts only when the last round found the same
    (`unansweredText` keeps it): an ending instance removes its file before it stops listening, so the launch may
    have read the file just before. */
bool leadsNowhere (const Contact& contact, std::string& unansweredText)
{
    if (contact.channel == Contact::Channel::notAnInstances)
        return true;

    const bool nothingListens = contact.channel == Contact::Channel::address && ! contact.connected;
    const bool again = nothingListens && contact.text == unansweredText;
    unansweredText = nothingListens ? contact.text : std::string();
    return again;
}

/** Removes what stands at the channel file, a folder excepted: with the lock free no instance listens, so it leads
    nowhere (what a crashed instance left, or what someone put there). Until the new instance writes its own,
    launches then wait for it rather than take that for its channel. */
void clearChannelFile (const juce::File& channelFile)
{
    std::error_code ignored;

    if (std::filesystem::symlink_status (toPath (channelFile), ignored).type() != std::filesystem::file_type::directory)
        std::filesystem::remove (toPath (channelFile), ignored);
}

/** The line a channel file holds: its port and its token. */
juce::String channelLine (int port, const juce::String& token)
{
    return juce::String (port) + " " + token;
}

/** Why no channel file can be written beside `channelFile` now, as the system says it (a full disk); nothing
    when one can. Tried as the instance writes its own, with a line as long, which goes again unflushed: a full disk
    refuses the write itself. */
std::optional<juce::String> whyNoChannelCanBeWritten (const juce::File& channelFile)
{
    const auto line = channelLine (65535, juce::String::repeatedString ("0", 32));
    platform::FileReplacement trial (toPath (channelFile));

    if (trial.write ({ reinterpret_cast<const std::byte*> (line.toRawUTF8()), line.getNumBytesAsUTF8() }))
        return std::nullopt;

    return juce::String (trial.getError().message());
}
} // namespace

SingleInstance::SingleInstance (std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto dataFolder = toPath (getProgramDataFolder());

    // Launches that start together on a new data folder make its folders together. The framework's own
    // creation gives up where another launch has just made a folder; this one goes on, and a folder that
    // cannot be made shows as an unusable data folder below.
    std::error_code ignored;
    std::filesystem::create_directories (dataFolder, ignored);

    std::string unansweredText;

    // The first try does not wait: a launch that the running instance answers ends at once.
    for (std::chrono::milliseconds wait { 0 };; wait = lockRetryInterval)
    {
        auto attempt = platform::FolderLock::attempt (dataFolder, platform::FolderLock::Slot::instance,
                                                      std::min (wait, timeLeftUntil (deadline)));

        // Held on the folder itself, the lock is the whole truth: no instance runs that the launch could ask.
        if (attempt.lock != nullptr)
        {
            clearChannelFile (getChannelFile());
            lock = std::move (attempt.lock);
            outcome = Outcome::firstInstance;
            return;
        }

        const auto contact = contactRunningInstance (getChannelFile(), (int) answerWait.count());

        if (contact.answer != Answer::none)
        {
            outcome = contact.answer == Answer::shows ? Outcome::shownRunningInstance
                                                      : Outcome::runningInstanceOutOfFiles;
            return;
        }

        if (! attempt.heldByAnother)
        {
            outcome = Outcome::dataFolderUnusable;
            return;
        }

        if (leadsNowhere (contact, unansweredText))
        {
            outcome = Outcome::channelUnusable;
            return;
        }

        if (contact.channel == Contact::Channel::absent)
        {
            if (auto why = whyNoChannelCanBeWritten (getChannelFile()))
            {
                outcome = Outcome::channelUnwritable;
                problem = std::move (*why);
                return;
            }
        }

        if (std::chrono::steady_clock::now() >= deadline)
        {
            outcome = Outcome::noAnswer;
            return;
        }
    }
}

juce::File SingleInstance::getChannelFile()
{
    return getProgramDataFile ("instance.channel");
}

SingleInstance::Answer SingleInstance::askRunningInstanceToShow (const juce::File& channelFile, int timeoutMs)
{
    return contactRunningInstance (channelFile, timeoutMs).answer;
}

InstanceChannel::InstanceChannel (juce::File file, Handler handler, std::chrono::milliseconds timeout)
    : channelFile (std::move (file)),
      token (makeToken()),
      onShowRequest (std::move (handler)),
      requestTimeout (timeout),
      replies (std::make_shared<Replies>())
{
    if (token.isEmpty())
        problem = "the system's random generator cannot be read for its token";
    else if (! replies->wait.isValid())
        problem = "no descriptor can be had for its thread's waiting";
    else if (! listener.createListener (0, loopbackAddress))
        problem = "no loopback port can be had";

    if (problem.isNotEmpty())
        return;

    channelText = channelLine (listener.getBoundPort(), token);
    const auto text = channelText.toStdString();
    std::error_code error;

    if (const auto made = channelFile.getParentDirectory().createDirectory(); made.failed())
        problem = "its folder " + channelFile.getParentDirectory().getFullPathName() + " cannot be made ("
                + made.getErrorMessage() + ")";
    else if (! platform::replaceFile (toPath (channelFile), std::as_bytes (std::span (text.data(), text.size())), true, &error))
        problem = "its channel file " + channelFile.getFullPathName() + " cannot be written (" + error.message() + ")";

    if (problem.isNotEmpty())
    {
        listener.close();
        return;
    }

    listening = true;
    thread = std::thread ([this] { run(); });
}

InstanceChannel::~InstanceChannel()
{
    // The file goes while the channel still listens: a launch that finds nothing listening where a channel file
    // points knows from the file still there that it is not this instance's.
    if (listening && readChannelFile (channelFile) == channelText.toStdString())
        channelFile.deleteFile();

    replies->wait.stop();

    if (thread.joinable())
        thread.join();

    listener.close();
}

void InstanceChannel::run()
{
    juce::Thread::setCurrentThreadName (threadName);

    // The thread sleeps until a launch connects, a pending one sends or reaches its deadline, a reply comes,
    // or the channel goes: it runs for the application's whole life, hidden in the tray too, where a poll on
    // a timeout would cost wake-ups while nothing happens.
    while (const auto readable = replies->wait.waitUntilReadable (watchedDescriptors(), earliestDeadline()))
    {
        // The listener, when it is watched, comes after the pending connections.
        const bool aLaunchConnects = readable->size() > pending.size() && readable->back();

        for (size_t i = 0; i < pending.size(); ++i)
            if ((*readable)[i])
                readFrom (pending[i]);

        deliverReplies();

        const auto now = std::chrono::steady_clock::now();
        const auto closed = std::erase_if (pending, [now] (const PendingClient& client)
        {
            return client.done || now >= client.deadline;
        });

        // A connection closed here frees a descriptor for the launch that waits.
        if (closed > 0 || (listenerRestsUntil.has_value() && now >= *listenerRestsUntil))
            listenerRestsUntil.reset();

        if (aLaunchConnects)
            acceptClient();
    }

    pending.clear();
}

bool InstanceChannel::takesConnections() const
{
    return pending.size() < (size_t) maxConnections;
}

std::vector<int> InstanceChannel::watchedDescriptors() const
{
    std::vector<int> descriptors;

    for (const auto& client : pending)
        descriptors.push_back (client.socket->getRawSocketHandle());

    // A launch that is not taken waits in the listener's queue, which holds no descriptor of this process.
    if (takesConnections() && ! listenerRestsUntil.has_value())
        descriptors.push_back (listener.getRawSocketHandle());

    return descriptors;
}

platform::StoppableWait::Deadline InstanceChannel::earliestDeadline() const
{
    const auto earliest = std::min_element (pending.begin(), pending.end(), [] (const auto& a, const auto& b)
    {
        return a.deadline < b.deadline;
    });

    if (earliest == pending.end())
        return listenerRestsUntil;

    return listenerRestsUntil.has_value() ? std::min (earliest->deadline, *listenerRestsUntil) : earliest->deadline;
}

void InstanceChannel::acceptClient()
{
    std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() };

    if (client == nullptr)
    {
        refuseOrRest();
        return;
    }

    // Given up at the limit, the reserve comes back as soon as a launch can be taken again.
    reserve.hold();
    listenerRest = firstListenerRest;

    const auto withoutRequest = [] (const PendingClient& pendingClient) { return ! pendingClient.awaitingReply; };

    if (std::count_if (pending.begin(), pending.end(), withoutRequest) >= maxConnectionsWithoutRequest)
        pending.erase (std::find_if (pending.begin(), pending.end(), withoutRequest));

    pending.push_back ({ std::move (client), nextClientId++, {}, std::chrono::steady_clock::now() + requestTimeout });
}

void InstanceChannel::refuseOrRest()
{
    // The framework's accept leaves the system's error as it was: nothing may come before this question.
    const bool outOfDescriptors = platform::DescriptorReserve::lastCallRanOut();
    const auto answer = std::string (outOfFiles) + "\n";

    // A launch that cannot be taken stays in the listener's queue and keeps the listener readable: watched on,
    // it would wake the thread again at once. Told and closed, it has left the queue.
    if (outOfDescriptors && reserve.answerWaitingConnection (listener.getRawSocketHandle(), answer))
    {
        listenerRest = firstListenerRest;
        return;
    }

    listenerRestsUntil = std::chrono::steady_clock::now() + listenerRest;
    listenerRest = std::min (listenerRest * 2, longestListenerRest);
}

void InstanceChannel::readFrom (PendingClient& client)
{
    // A launch sends one line and then waits: anything more while it waits, or its end, ends the exchange.
    if (client.awaitingReply)
    {
        client.done = true;
        return;
    }

    std::array<char, maxRequestBytes> buffer {};
    const auto room = (int) (maxRequestBytes - client.received.size());
    const int count = client.socket->read (buffer.data(), room, false);

    // The descriptor was readable: nothing to read means the launch has gone or failed.
    if (count <= 0)
    {
        client.done = true;
        return;
    }

    client.received.append (buffer.data(), (size_t) count);

    if (const auto lineEnd = client.received.find ('\n'); lineEnd != std::string::npos)
    {
        takeRequest (client.received.substr (0, lineEnd), client);
        return;
    }

    // A request this long without its line end is none of ours.
    client.done = client.received.size() >= (size_t) maxRequestBytes;
}

void InstanceChannel::takeRequest (const std::string& request, PendingClient& client)
{
    if (request != (token + " " + showRequest).toStdString() || ! onShowRequest)
    {
        client.done = true;
        return;
    }

    client.awaitingReply = true;
    client.deadline = std::chrono::steady_clock::now() + SingleInstance::answerWait;
    onShowRequest (makeReply (client.id));
}

InstanceChannel::Reply InstanceChannel::makeReply (std::uint64_t clientId) const
{
    return [shared = std::weak_ptr<Replies> (replies), clientId] (bool shows)
    {
        const auto box = shared.lock();

        if (box == nullptr)
            return;

        {
            const std::scoped_lock lock (box->lock);
            box->given.emplace_back (clientId, shows);
        }

        box->wait.wake();
    };
}

void InstanceChannel::deliverReplies()
{
    std::vector<std::pair<std::uint64_t, bool>> given;
    {
        const std::scoped_lock lock (replies->lock);
        given.swap (replies->given);
    }

    const juce::String acknowledgementLine = juce::String (acknowledgement) + "\n";

    for (const auto& [clientId, shows] : given)
        for (auto& client : pending)
            if (client.id == clientId && client.awaitingReply && ! client.done)
            {
                if (shows)
                    client.socket->write (acknowledgementLine.toRawUTF8(), (int) acknowledgementLine.getNumBytesAsUTF8());

                client.done = true;
            }
}
} // namespace tessary
