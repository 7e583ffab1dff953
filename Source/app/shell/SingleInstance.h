#pragma once

#include "platform/system/DescriptorReserve.h"
#include "platform/system/FolderLock.h"
#include "platform/system/StoppableWait.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessary
{
/** Keeps the application to one running instance per data folder and lets a second launch make the running
    one show its window.

    The framework's own mechanism cannot do this here: its lock file is one per machine, in the shared
    temporary folder where another user can plant it, and it has no way to reach the running instance on this
    platform. So the lock is held on the data folder itself (platform::FolderLock), which no removal or
    replacement of a file in it ends, and the first instance listens on a loopback channel (InstanceChannel) whose
    port and a random token it writes into the data folder.

    A launch that takes the lock is the one instance, whatever stands at the channel file: what a crashed instance
    left there, or what someone put there, is removed (a folder excepted), so that later launches wait for the new
    instance's own channel rather than find that. A launch that finds the lock held asks the holder to show itself.
    A holder that cannot answer is ending (its channel is closed) or not listening yet, so the launch tries the lock
    and the request in turn until one succeeds or the limit passes; a holder that says it has no descriptor left
    for the launch ends it at once. A data folder that cannot be made or opened is never taken for a free lock: the
    launch asks the running instance, if any, to show itself, and otherwise ends.

    A channel file is only ever a plain file of this user's holding a port and a token, which the running
    instance writes whole and removes before it stops listening. While the lock is held, anything else at the
    channel file, or an address at which nothing listens in two rounds in a row, was put there by someone else:
    the running instance cannot be reached, and the launch ends at once rather than wait out the limit. So does a
    launch that finds no channel file while the data folder takes no new file (a full disk): the running instance
    cannot have written its channel there, and getProblem() gives the system's reason.

    @code
    const SingleInstance instance;
    if (! instance.isFirstInstance())
        return instance.getOutcome() == SingleInstance::Outcome::shownRunningInstance ? 0 : 1;
    @endcode */
class SingleInstance
{
public:
    /** What a launch became. */
    enum class Outcome
    {
        firstInstance,             ///< it holds the lock and runs
        shownRunningInstance,      ///< the running instance acknowledged the request to show itself
        dataFolderUnusable,        ///< the data folder cannot be made or opened, and no running instance answered
        noAnswer,                  ///< the lock stayed held, and its holder did not answer, for the whole limit
        runningInstanceOutOfFiles, ///< the running instance has no descriptor left for the launch
        channelUnusable,           ///< the lock is held, but the channel file is not the running instance's
        channelUnwritable          ///< the lock is held, no channel file stands, and the data folder takes none
    };

    /** What the running instance answered a launch. */
    enum class Answer
    {
        shows,      ///< it acknowledged: its window shows
        outOfFiles, ///< it has no descriptor left for the launch
        none        ///< no instance listens, or it did not acknowledge in time
    };

    /** How long a launch waits for an instance that holds the lock and does not answer: an ending instance
        gives its workers up to three seconds and then saves. */
    static constexpr std::chrono::milliseconds handOverLimit { 15000 };

    /** Decides the launch: takes the lock of this data folder, or hands the launch to its holder, waiting at
        most about `limit` for a holder that neither answers nor ends. */
    explicit SingleInstance (std::chrono::milliseconds limit = handOverLimit);

    Outcome getOutcome() const noexcept { return outcome; }

    /** True when this process holds the lock (the only instance). */
    bool isFirstInstance() const noexcept { return outcome == Outcome::firstInstance; }

    /** Outcome::channelUnwritable: why the data folder takes no file, as the system says it; else empty. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** "instance.channel" in the data folder: "<port> <token>" of the running instance. */
    static juce::File getChannelFile();

    /** How long a launch waits for the running instance to acknowledge: the window shows on that instance's
        message thread, which may be busy for a while. */
    static constexpr std::chrono::milliseconds answerWait { 3000 };

    /** Asks the instance that listens on `channelFile` to show itself, and says what it answered. Waits at
        most about `timeoutMs`. */
    static Answer askRunningInstanceToShow (const juce::File& channelFile = getChannelFile(),
                                            int timeoutMs = (int) answerWait.count());

private:
    std::unique_ptr<platform::FolderLock> lock;
    Outcome outcome = Outcome::noAnswer;
    juce::String problem;
};

/** The running instance's end of the channel: accepts local connections on a thread of its own and calls
    `onShowRequest` (on that thread) for each that presents the token. The launch is acknowledged only when
    the handler's reply says that the window shows, so that a launch that an ending instance can no longer
    serve gets no answer and waits for its end. The channel file is written whole and readable by its owner alone
    (platform::FileReplacement), and removed again when the object goes, before the channel stops listening, unless
    something else has replaced it meanwhile.

    The thread serves every pending connection at once, so that a connection that sends nothing keeps no
    launch waiting: each has `requestTimeout` to send its one line of at most maxRequestBytes, and then
    waits for the reply as long as a launch waits for its acknowledgement (SingleInstance::answerWait).
    A flood of connections cannot use up descriptors: beyond maxConnectionsWithoutRequest connections that
    have not sent their request, the oldest of them is dropped; a launch that has presented the token is
    never dropped, and while the channel holds maxConnections it takes no more, so that the next launches
    wait in the listening socket's queue.

    At the process's descriptor limit a launch cannot be taken: the channel answers it outOfFiles through a
    descriptor it keeps in reserve (platform::DescriptorReserve) and closes it. Where even that cannot be done,
    the channel stops watching the listening socket, whose waiting launch would wake it again and again, and
    tries again after a short rest, which doubles while taking still fails, and at once when one of its own
    connections has closed.

    @code
    InstanceChannel channel (SingleInstance::getChannelFile(), [] (InstanceChannel::Reply reply)
    {
        juce::MessageManager::callAsync ([reply] { reply (showTheWindow()); });
    });
    @endcode */
class InstanceChannel
{
public:
    /** Says whether the window shows; from any thread, once. A reply after the channel has gone is dropped. */
    using Reply = std::function<void (bool shows)>;

    using Handler = std::function<void (Reply)>;

    /** A launch writes its request as soon as it has connected. */
    static constexpr std::chrono::milliseconds defaultRequestTimeout { 1000 };

    /** A request is the 32-digit token, a space and the word: far below this. */
    static constexpr int maxRequestBytes = 128;

    /** A launch sends its request as soon as it has connected: more connections than this that have sent
        none are a flood. */
    static constexpr int maxConnectionsWithoutRequest = 16;

    /** Far more launches than a user starts at once. */
    static constexpr int maxConnections = 256;

    InstanceChannel (juce::File channelFile, Handler onShowRequest,
                     std::chrono::milliseconds requestTimeout = defaultRequestTimeout);
    ~InstanceChannel();

    InstanceChannel (const InstanceChannel&) = delete;
    InstanceChannel& operator= (const InstanceChannel&) = delete;

    /** False when no loopback port or channel file could be had; second launches then find no one to ask. */
    bool isListening() const noexcept { return listening; }

    /** Why the channel does not listen, in one English sentence naming the file; empty while it listens. */
    const juce::String& getProblem() const noexcept { return problem; }

    /** The listening thread's name, as debuggers and process lists show it. */
    static constexpr const char* threadName = "InstanceChannel";

    static constexpr const char* showRequest = "show";
    static constexpr const char* acknowledgement = "ok";
    static constexpr const char* outOfFiles = "out-of-files";

    /** The rests of the listening socket while launches cannot be taken: the first, and the longest. */
    static constexpr std::chrono::milliseconds firstListenerRest { 10 };
    static constexpr std::chrono::milliseconds longestListenerRest { 500 };

private:
    /** A connection whose request has not come whole yet, or that waits for the handler's reply. */
    struct PendingClient
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        std::uint64_t id = 0;
        std::string received;
        std::chrono::steady_clock::time_point deadline;
        bool awaitingReply = false;
        bool done = false;
    };

    /** What the channel's thread shares with the replies, which may outlive the channel. */
    struct Replies
    {
        std::mutex lock;
        std::vector<std::pair<std::uint64_t, bool>> given; // client id, shows
        platform::StoppableWait wait;                       // the channel's thread's; a reply wakes it
    };

    juce::File channelFile;
    juce::String channelText, token, problem;
    Handler onShowRequest;
    std::chrono::milliseconds requestTimeout;
    juce::StreamingSocket listener;
    std::shared_ptr<Replies> replies;
    bool listening = false;
    // The channel's thread only:
    platform::DescriptorReserve reserve;
    std::vector<PendingClient> pending; // oldest first
    std::uint64_t nextClientId = 0;
    platform::StoppableWait::Deadline listenerRestsUntil; // none while the listener is watched
    std::chrono::milliseconds listenerRest = firstListenerRest; // the next one
    std::thread thread;

    void run();
    bool takesConnections() const;
    std::vector<int> watchedDescriptors() const;
    platform::StoppableWait::Deadline earliestDeadline() const;
    void acceptClient();
    void refuseOrRest();
    void readFrom (PendingClient& client);
    void takeRequest (const std::string& request, PendingClient& client);
    Reply makeReply (std::uint64_t clientId) const;
    void deliverReplies();
};
} // namespace tessary
