#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"

#include "FileModeWatch.h"
#include "OutOfFilesInstance.h"
#include "PlantedFiles.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "SmallFilesystem.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tessary;
using tessary::test::OutOfFilesInstance;
using tessary::test::readProcessFile;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using Answer = SingleInstance::Answer;

namespace
{
/** Long enough for a request to an instance of this process; a launch that must give up does so soon. */
constexpr std::chrono::milliseconds briefLimit { 300 };

/** A channel with this never drops a connection for its age: what goes, goes for another reason. */
constexpr std::chrono::hours unlimitedRequestTime { 1 };

bool waitFor (const std::atomic<int>& counter, int value)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (counter < value && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return counter >= value;
}

std::string readThreadFile (const std::string& id, const char* name)
{
    return readProcessFile ("/proc/self/task/" + id + "/" + name);
}

// The id of this process's thread of that name, or an empty text when none has it.
std::string findThread (const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        if (const auto id = entry.path().filename().string(); readThreadFile (id, "comm") == name + "\n")
            return id;
    return {};
}

/** The channel's thread as the scheduler sees it, once it has started. Its files are opened beforehand, so that
    it can be watched while the process has no descriptor left. */
class ChannelThread
{
public:
    ChannelThread()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while ((id = findThread (InstanceChannel::threadName)).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        stat = ::open (("/proc/self/task/" + id + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        status = ::open (("/proc/self/task/" + id + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    }

    ~ChannelThread()
    {
        ::close (stat);
        ::close (status);
    }

    ChannelThread (const ChannelThread&) = delete;
    ChannelThread& operator= (const ChannelThread&) = delete;

    bool exists() const { return ! id.empty() && stat >= 0 && status >= 0; }

    // The scheduler's state letter ('S' while it sleeps in a wait, 'R' while it runs), from the field after its name.
    char state() const
    {
        const auto text = read (stat);
        const auto nameEnd = text.rfind (')');
        return nameEnd == std::string::npos || nameEnd + 2 >= text.size() ? '?' : text[nameEnd + 2];
    }

    // How often the thread has gone to sleep of its own accord: every wake-up ends in one more.
    long long timesAsleep() const
    {
        const auto text = read (status);
        const auto field = text.find ("voluntary_ctxt_switches:");
        return field == std::string::npos ? -1 : std::stoll (text.substr (field + 24));
    }

    /** Whether the thread is seen, within some seconds, asleep in one wait across two looks. A thread that spins
        is never asleep: it runs, or waits to run, and goes to sleep no more often than it is made to. */
    bool isSeenAsleep() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto asleepBefore = timesAsleep();
            const bool asleep = state() == 'S';
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (asleep && state() == 'S' && timesAsleep() == asleepBefore)
                return true;
        }
        return false;
    }

private:
    std::string id;
    int stat = -1, status = -1;

    // A file under /proc reads afresh from its start.
    static std::string read (int descriptor)
    {
        std::array<char, 4096> buffer {};
        const auto got = ::pread (descriptor, buffer.data(), buffer.size(), 0);
        return got > 0 ? std::string (buffer.data(), (size_t) got) : std::string();
    }
};

/** Keeps this process at its descriptor limit while it lives: every descriptor below the soft limit is taken
    (the limit lowered to `softLimit` where it was higher). The limit comes back, and the descriptors are freed,
    when it goes. */
class DescriptorsUsedUp
{
public:
    explicit DescriptorsUsedUp (rlim_t softLimit)
    {
        ::getrlimit (RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = std::min (saved.rlim_cur, softLimit);
        lowered.rlim_cur = std::min (lowered.rlim_cur, lowered.rlim_max);
        ::setrlimit (RLIMIT_NOFILE, &lowered);

        const int null = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null < 0)
            return;
        taken.push_back (null);
        for (int copy; (copy = ::fcntl (null, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken.push_back (copy);
    }

    ~DescriptorsUsedUp()
    {
        for (const int descriptor : taken)
            ::close (descriptor);
        ::setrlimit (RLIMIT_NOFILE, &saved);
    }

    DescriptorsUsedUp (const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator= (const DescriptorsUsedUp&) = delete;

private:
    rlimit saved {};
    std::vector<int> taken;
};

/** The usual default limit of descriptors. */
constexpr rlim_t usualDescriptorLimit = 1024;

/** The number that the next descriptor opened gets, at least 3: the free ones below are taken (the standard
    streams, where one is closed) while it lives. A limit at that number leaves none of what is opened afterwards
    to be had again once given up, and lets a wait watch three descriptors (poll takes no more than the limit). */
class NextDescriptor
{
public:
    NextDescriptor()
    {
        while ((number = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && number < 3)
            heldBelow.push_back (number);
        ::close (number);
    }

    ~NextDescriptor()
    {
        for (const int descriptor : heldBelow)
            ::close (descriptor);
    }

    NextDescriptor (const NextDescriptor&) = delete;
    NextDescriptor& operator= (const NextDescriptor&) = delete;

    rlim_t get() const { return (rlim_t) number; }

private:
    int number = -1;
    std::vector<int> heldBelow;
};

/** A launch's connection to the channel that `channelFile` names, made while the process has no descriptor left:
    its socket is made, and the channel file read, beforehand. */
class LaunchAtTheLimit
{
public:
    explicit LaunchAtTheLimit (const juce::File& channelFile)
        : socket (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          port ((std::uint16_t) channelFile.loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getIntValue()),
          request ((channelFile.loadFileAsString().fromFirstOccurrenceOf (" ", false, false) + " "
                    + InstanceChannel::showRequest + "\n").toStdString())
    {
    }

    ~LaunchAtTheLimit() { ::close (socket); }

    LaunchAtTheLimit (const LaunchAtTheLimit&) = delete;
    LaunchAtTheLimit& operator= (const LaunchAtTheLimit&) = delete;

    /** Connects and sends the request, as a launch does. */
    bool ask() const
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons (port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return ::connect (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
            && ::send (socket, request.data(), request.size(), MSG_NOSIGNAL) == (ssize_t) request.size();
    }

    /** Whether an answer, or the end of the connection, has come. */
    bool hasAnAnswer() const
    {
        pollfd watched { socket, POLLIN, 0 };
        return ::poll (&watched, 1, 0) == 1;
    }

    /** The line the channel answers, up to its line end or its close; empty when nothing comes within `limit`. */
    std::string answer (std::chrono::milliseconds limit) const
    {
        std::string line;
        char byte = 0;
        pollfd watched { socket, POLLIN, 0 };
        while (::poll (&watched, 1, (int) limit.count()) == 1 && ::recv (socket, &byte, 1, 0) == 1 && byte != '\n')
            line += byte;
        return line;
    }

private:
    const int socket;
    const std::uint16_t port;
    const std::string request;
};

std::filesystem::path toPath (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

/** A connection to the channel that `channelFile` names, as a launch opens it; null when none could be made. */
std::unique_ptr<juce::StreamingSocket> connectTo (const juce::File& channelFile)
{
    auto socket = std::make_unique<juce::StreamingSocket>();
    const auto port = channelFile.loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getIntValue();
    return socket->connect ("127.0.0.1", port, 5000) ? std::move (socket) : nullptr;
}

/** Whether the channel closes `socket` within `timeoutMs`: the end of the stream, or a reset (an error) when
    the channel left bytes unread. */
bool closedByTheChannel (juce::StreamingSocket& socket, int timeoutMs)
{
    const int ready = socket.waitUntilReady (true, timeoutMs);
    char byte = 0;
    return ready < 0 || (ready == 1 && socket.read (&byte, 1, false) <= 0);
}

bool send (juce::StreamingSocket& socket, const juce::String& text)
{
    return socket.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()) == (int) text.getNumBytesAsUTF8();
}

/** The line a launch sends to the channel that `channelFile` names. */
juce::String showRequestFor (const juce::File& channelFile)
{
    const auto channelToken = channelFile.loadFileAsString().fromFirstOccurrenceOf (" ", false, false);
    return channelToken + " " + InstanceChannel::showRequest + "\n";
}

/** What the channel answers on `socket`, up to its line end or its close; empty when nothing comes within
    `timeoutMs`. */
std::string answerOn (juce::StreamingSocket& socket, int timeoutMs)
{
    std::string answer;
    char byte = 0;
    while (socket.waitUntilReady (true, timeoutMs) == 1 && socket.read (&byte, 1, false) == 1 && byte != '\n')
        answer += byte;
    return answer;
}

/** An instance that runs on a data folder of its own while the object lives: it holds the lock and shows itself
    for every launch that asks on its channel, counting them. */
class RunningInstance
{
public:
    bool isUp() const { return lock.isFirstInstance() && channel.isListening(); }

    std::atomic<int> requests { 0 };

private:
    TemporaryDirectory folder;
    ScopedEnvironment root { "TESSARY_DATA_ROOT", folder.path().string() };
    SingleInstance lock { briefLimit };
    InstanceChannel channel { SingleInstance::getChannelFile(), [this] (auto reply) { ++requests; reply (true); } };
};

/** A channel handler that keeps every reply for the test to give. */
class HeldReplies
{
public:
    void hold (InstanceChannel::Reply reply)
    {
        const std::scoped_lock lock (mutex);
        replies.push_back (std::move (reply));
        peakWaiting = std::max (peakWaiting, (int) replies.size() - given);
        ++count;
    }

    /** Gives the oldest reply not given yet. */
    void giveNext (bool shows)
    {
        InstanceChannel::Reply reply;
        {
            const std::scoped_lock lock (mutex);
            reply = replies.at ((size_t) given++);
        }
        reply (shows);
    }

    /** The most requests that waited for their replies at one time. */
    int getPeakWaiting() const
    {
        const std::scoped_lock lock (mutex);
        return peakWaiting;
    }

    std::atomic<int> count { 0 };

private:
    mutable std::mutex mutex;
    std::vector<InstanceChannel::Reply> replies;
    int given = 0;
    int peakWaiting = 0;
};
} // namespace

TEST (SingleInstance, OneInstanceRunsPerDataFolder)
{
    TemporaryDirectory first, second;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", first.path().string());

    const SingleInstance running (briefLimit);
    ASSERT_TRUE (running.isFirstInstance());
    EXPECT_EQ (SingleInstance::getChannelFile().getParentDirectory(), getProgramDataFolder());

    {
        const ScopedEnvironment otherRoot ("TESSARY_DATA_ROOT", second.path().string());
        EXPECT_TRUE (SingleInstance (briefLimit).isFirstInstance()) << "another data folder has an instance of its own";
    }

    EXPECT_EQ (SingleInstance (briefLimit).getOutcome(), SingleInstance::Outcome::noAnswer)
        << "held, and no one answers: the launch gives up after its limit";
}

// Launches that start together on a new data folder make its folders together: each goes on where another has
// made a folder first.
TEST (SingleInstance, LaunchesStartingTogetherOnANewDataFolderFindOneInstance)
{
    constexpr int launches = 16;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", (folder.path() / "new" / "data").string());

        // Each launch keeps what it became until every one has decided, as processes that run on would.
        std::latch start (launches), decided (launches);
        std::vector<std::future<SingleInstance::Outcome>> outcomes;
        for (int i = 0; i < launches; ++i)
            outcomes.push_back (std::async (std::launch::async, [&]
            {
                start.arrive_and_wait();
                const SingleInstance launch (briefLimit);
                decided.arrive_and_wait();
                return launch.getOutcome();
            }));

        int running = 0;
        for (auto& outcome : outcomes)
        {
            const auto became = outcome.get();
            running += became == SingleInstance::Outcome::firstInstance ? 1 : 0;
            EXPECT_NE (became, SingleInstance::Outcome::dataFolderUnusable);
        }
        EXPECT_EQ (running, 1);
    }
}

TEST (SingleInstance, ALaunchIsHandedToTheRunningInstance)
{
    TemporaryDirectory folder;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
    std::atomic<int> requests { 0 };

    const SingleInstance running (briefLimit);
    ASSERT_TRUE (running.isFirstInstance());
    const InstanceChannel channel (SingleInstance::getChannelFile(), [&requests] (auto reply) { ++requests; reply (true); });
    ASSERT_TRUE (channel.isListening());

    EXPECT_EQ (SingleInstance (briefLimit).getOutcome(), SingleInstance::Outcome::shownRunningInstance);
    EXPECT_TRUE (waitFor (requests, 1));
}

// A data folder that cannot be made or opened is never taken for a free lock: the launch ends.
TEST (SingleInstance, AnUnusableDataFolderIsNeverTakenForAFreeLock)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& dataFolder)> plant;
    };
    const Case cases[] = {
        { "a file in its place", [] (const auto& dataFolder)
          {
              std::filesystem::create_directories (dataFolder.parent_path());
              return std::ofstream (dataFolder).good();
          } },
        { "a link to a file in its place", [] (const auto& dataFolder)
          {
              std::filesystem::create_directories (dataFolder.parent_path());
              std::filesystem::create_symlink ("/dev/null", dataFolder);
              return true;
          } },
        { "a file in place of a folder above it", [] (const auto& dataFolder)
          {
              std::filesystem::create_directories (dataFolder.parent_path().parent_path());
              return std::ofstream (dataFolder.parent_path()).good();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
        ASSERT_TRUE (c.plant (toPath (getProgramDataFolder())));

        EXPECT_EQ (SingleInstance (briefLimit).getOutcome(), SingleInstance::Outcome::dataFolderUnusable);
    }
}

// Opening a named pipe waits for its other end unless it is opened without waiting: one planted where a lock file
// used to be, or at the channel file, holds no launch. Where a launch waited on one, the test opens the pipe's other
// end, so that the launch goes on and the test ends.
TEST (SingleInstance, ANamedPipeInTheDataFolderHoldsNoLaunch)
{
    struct Case
    {
        const char* name;
        bool lockHeld;
        std::filesystem::path (*pipePlace)();
        SingleInstance::Outcome expected;
    };
    const Case cases[] = {
        { "at the name of an earlier version's lock file", false, [] { return toPath (getProgramDataFile ("instance.lock")); },
          SingleInstance::Outcome::firstInstance },
        { "at the channel file", true, [] { return toPath (SingleInstance::getChannelFile()); },
          SingleInstance::Outcome::channelUnusable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
        ASSERT_TRUE (getProgramDataFolder().createDirectory());

        const auto holder = c.lockHeld ? std::make_unique<SingleInstance> (briefLimit) : nullptr;
        const auto pipe = c.pipePlace();
        ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);

        auto launch = std::async (std::launch::async, [] { return SingleInstance (briefLimit).getOutcome(); });
        const bool decided = launch.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
        EXPECT_TRUE (decided) << "the launch waits on the pipe";

        while (launch.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        {
            const int otherEnd = ::open (pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            std::filesystem::remove (pipe);
            ::close (otherEnd);
        }
        EXPECT_EQ (launch.get(), c.expected);
    }
}

// Anyone who can write the data folder may remove or replace any file in it while an instance runs, among them the
// lock file of an earlier version and the channel file: the lock is held on the folder itself, so no launch becomes
// a second instance. With the channel file intact the instance shows itself, here only after longer than a launch
// waits for one answer, as a stopped or busy instance does; without it, the launch cannot reach the instance and
// ends at its limit.
TEST (SingleInstance, NoRemovalOfANameInTheDataFolderGivesASecondInstance)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> removed;
        SingleInstance::Outcome expected;
    };
    const Case cases[] = {
        { "an earlier version's lock file removed", { "instance.lock" }, SingleInstance::Outcome::shownRunningInstance },
        { "the channel file removed", { "instance.channel" }, SingleInstance::Outcome::noAnswer },
        { "both removed", { "instance.lock", "instance.channel" }, SingleInstance::Outcome::noAnswer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
        std::ofstream (toPath (getProgramDataFile ("instance.lock"))) << "";

        const SingleInstance running (briefLimit);
        ASSERT_TRUE (running.isFirstInstance());
        HeldReplies replies;
        const InstanceChannel channel (SingleInstance::getChannelFile(), [&replies] (auto reply) { replies.hold (std::move (reply)); },
                                       unlimitedRequestTime);
        ASSERT_TRUE (channel.isListening());

        for (const auto* name : c.removed)
            std::filesystem::remove (toPath (getProgramDataFile (name)));

        const bool reachable = SingleInstance::getChannelFile().existsAsFile();
        std::atomic<bool> decided { false };
        std::thread answering ([&]
        {
            if (! reachable || ! waitFor (replies.count, 1))
                return;

            std::this_thread::sleep_for (SingleInstance::answerWait + std::chrono::milliseconds (500));
            for (int given = 0; ! decided;)
            {
                if (given < replies.count)
                    replies.giveNext (true), ++given;
                else
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
        const SingleInstance launch (reachable ? std::chrono::seconds (20) : std::chrono::seconds (1));
        decided = true;
        answering.join();

        EXPECT_EQ (launch.getOutcome(), c.expected);
        EXPECT_NE (launch.getOutcome(), SingleInstance::Outcome::firstInstance) << "a second instance runs";
    }
}

// Without a running instance the lock is free, and a launch that takes it is the one instance, whatever the channel
// file left behind leads to: even a listener that acknowledges every request does not end the launch.
TEST (SingleInstance, WithTheLockFreeALaunchRunsWhateverAnswersAtAStaleChannelFile)
{
    TemporaryDirectory folder;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
    ASSERT_TRUE (getProgramDataFolder().createDirectory());

    const InstanceChannel stale (SingleInstance::getChannelFile().getSiblingFile ("elsewhere.channel"), [] (auto reply) { reply (true); });
    ASSERT_TRUE (stale.isListening());
    ASSERT_TRUE (SingleInstance::getChannelFile().getSiblingFile ("elsewhere.channel").copyFileTo (SingleInstance::getChannelFile()));
    ASSERT_EQ (SingleInstance::askRunningInstanceToShow(), Answer::shows) << "the stale file leads to a listener that answers";

    const SingleInstance launch (briefLimit);
    EXPECT_EQ (launch.getOutcome(), SingleInstance::Outcome::firstInstance) << "a launch ended with no instance running";
    EXPECT_FALSE (SingleInstance::getChannelFile().exists()) << "the stale channel file stays";
}

// The running instance writes its channel file whole, as a plain file of its user's, and removes it before it
// stops listening. Anything else there, while the lock is held, was put there by someone else: the launch cannot
// reach the running instance, and says so at once instead of waiting for it until the limit.
TEST (SingleInstance, ALaunchBesideAChannelFileThatIsNotTheRunningInstancesEndsAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& channelFile, const std::string& instancesText)> plant;
    };
    const Case cases[] = {
        { "folder", [] (const auto& channelFile, const auto&) { return std::filesystem::create_directory (channelFile); } },
        { "link to a file holding the instance's own text", [] (const auto& channelFile, const auto& text)
          {
              const auto target = channelFile.parent_path() / "copy";
              std::filesystem::create_symlink (target, channelFile);
              return (std::ofstream (target) << text).good();
          } },
        { "link to /dev/zero", [] (const auto& channelFile, const auto&)
          {
              std::filesystem::create_symlink ("/dev/zero", channelFile);
              return true;
          } },
        { "named pipe", [] (const auto& channelFile, const auto&) { return ::mkfifo (channelFile.c_str(), 0600) == 0; } },
        { "socket", [] (const auto& channelFile, const auto&) { return tessary::test::makeSocketFile (channelFile); } },
        { "device", [] (const auto& channelFile, const auto&) { return tessary::test::makeDeviceFile (channelFile); } },
        { "another user's file holding the instance's own text", [] (const auto& channelFile, const auto& text)
          {
              return tessary::test::makeFileOfAnotherUser (channelFile, text);
          } },
        { "empty file", [] (const auto& channelFile, const auto&) { return std::ofstream (channelFile).good(); } },
        { "text that is no address", [] (const auto& channelFile, const auto&)
          {
              return (std::ofstream (channelFile) << "not an address").good();
          } },
        { "an address at which nothing listens", [] (const auto& channelFile, const auto&)
          {
              juce::StreamingSocket closed;
              if (! closed.createListener (0, "127.0.0.1"))
                  return false;
              const auto port = closed.getBoundPort();
              closed.close();
              return (std::ofstream (channelFile) << port << " " << std::string (32, 'a')).good();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const RunningInstance running;
        ASSERT_TRUE (running.isUp());

        const auto channelFile = toPath (SingleInstance::getChannelFile());
        const auto instancesText = SingleInstance::getChannelFile().loadFileAsString().toStdString();
        std::filesystem::remove (channelFile);

        if (! c.plant (channelFile, instancesText))
        {
            EXPECT_NE (::geteuid(), 0u) << "only a user who cannot give files away or make devices skips this case";
            continue;
        }

        // With the production limit: a launch that waited for the running instance would end only there. The launch
        // is told within 2 s, a deadline for failure: the test waits for the launch's end.
        const auto start = std::chrono::steady_clock::now();
        auto launch = std::async (std::launch::async, [] { return SingleInstance().getOutcome(); });
        ASSERT_EQ (launch.wait_for (2 * SingleInstance::handOverLimit), std::future_status::ready);
        EXPECT_EQ (launch.get(), SingleInstance::Outcome::channelUnusable);
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
        EXPECT_EQ (running.requests.load(), 0);
    }
}

// What a crashed instance left at the channel file, or what someone put there, would keep launches from the
// instance that starts now until it writes its own: it goes as the instance takes the lock, even where something
// listens there, since with the lock free no instance runs. A folder stays.
TEST (SingleInstance, AStartingInstanceRemovesWhatLeadsNowhereAtTheChannelFile)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& channelFile)> plant;
        bool stays;
    };
    juce::StreamingSocket silent;
    ASSERT_TRUE (silent.createListener (0, "127.0.0.1"));
    const auto addressOf = [] (int port) { return std::to_string (port) + " " + std::string (32, '0'); };
    const auto deadPort = []
    {
        juce::StreamingSocket closed;
        return closed.createListener (0, "127.0.0.1") ? closed.getBoundPort() : 0;
    }();

    const Case cases[] = {
        { "a crashed instance's file", [&] (const auto& channelFile)
          {
              return deadPort > 0 && (std::ofstream (channelFile) << addressOf (deadPort)).good();
          }, false },
        { "text that is no address", [] (const auto& channelFile) { return (std::ofstream (channelFile) << "x").good(); }, false },
        { "named pipe", [] (const auto& channelFile) { return ::mkfifo (channelFile.c_str(), 0600) == 0; }, false },
        { "link", [] (const auto& channelFile)
          {
              std::filesystem::create_symlink ("/dev/zero", channelFile);
              return true;
          }, false },
        { "folder", [] (const auto& channelFile) { return std::filesystem::create_directory (channelFile); }, true },
        { "a channel that takes the request and does not answer", [&] (const auto& channelFile)
          {
              return (std::ofstream (channelFile) << addressOf (silent.getBoundPort())).good();
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
        const auto channelFile = toPath (SingleInstance::getChannelFile());
        ASSERT_TRUE (c.plant (channelFile));

        const SingleInstance starting (briefLimit);
        ASSERT_TRUE (starting.isFirstInstance());
        EXPECT_EQ (std::filesystem::symlink_status (channelFile).type() != std::filesystem::file_type::not_found, c.stays);
    }
}

// An ending instance that still listens says that the window does not show.
TEST (SingleInstance, ALaunchDeclinedByAnEndingInstanceRunsOnceItHasGone)
{
    TemporaryDirectory folder;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());

    auto holder = std::make_unique<SingleInstance> (briefLimit);
    ASSERT_TRUE (holder->isFirstInstance());
    std::atomic<int> declined { 0 };
    const InstanceChannel channel (SingleInstance::getChannelFile(), [&declined] (auto reply)
    {
        ++declined;
        reply (false);
    });
    ASSERT_TRUE (channel.isListening());

    std::thread holderThread ([&]
    {
        waitFor (declined, 1);
        holder = nullptr;
    });
    const SingleInstance launch (std::chrono::seconds (60));
    holderThread.join();

    EXPECT_GE (declined.load(), 1);
    EXPECT_EQ (launch.getOutcome(), SingleInstance::Outcome::firstInstance);
}

// A holder that does not answer is ending (its channel already closed) or not yet listening. The test's own
// listener stands in at the channel file: it takes the launch's first request without answering, and only
// then does the holder end, or start listening.
TEST (SingleInstance, ALaunchThatTheHolderCannotAnswerYetWaitsForItsEndOrItsAnswer)
{
    struct Case
    {
        const char* name;
        bool holderEnds;
        SingleInstance::Outcome expected;
    };
    const Case cases[] = {
        { "the holder ends", true, SingleInstance::Outcome::firstInstance },
        { "the holder starts listening", false, SingleInstance::Outcome::shownRunningInstance },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());

        auto holder = std::make_unique<SingleInstance> (briefLimit);
        ASSERT_TRUE (holder->isFirstInstance());
        const auto channelFile = SingleInstance::getChannelFile();

        juce::StreamingSocket standIn;
        ASSERT_TRUE (standIn.createListener (0, "127.0.0.1"));
        const auto standInText = juce::String (standIn.getBoundPort()) + " 00000000000000000000000000000000";
        ASSERT_TRUE (channelFile.replaceWithText (standInText));

        std::atomic<bool> asked { false };
        std::unique_ptr<InstanceChannel> channel;
        std::thread holderThread ([&]
        {
            if (standIn.waitUntilReady (true, 20000) == 1)
            {
                const std::unique_ptr<juce::StreamingSocket> request { standIn.waitForNextConnection() };
                asked = request != nullptr;
            }

            if (c.holderEnds)
                holder = nullptr;
            else
                channel = std::make_unique<InstanceChannel> (channelFile, [] (auto reply) { reply (true); });
        });

        const SingleInstance launch (std::chrono::seconds (60));
        holderThread.join();

        EXPECT_TRUE (asked) << "the launch asked the holder before anything changed";
        EXPECT_EQ (launch.getOutcome(), c.expected);
    }
}

// A running instance at its descriptor limit says so at once: the launch ends then, rather than wait for an
// answer that cannot come. The test's own listener stands in for it at the channel file.
TEST (SingleInstance, ALaunchThatTheRunningInstanceCannotTakeEndsAtOnce)
{
    TemporaryDirectory folder;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());

    const SingleInstance holder (briefLimit);
    ASSERT_TRUE (holder.isFirstInstance());

    const OutOfFilesInstance standIn (20000);
    ASSERT_TRUE (standIn.isListening());

    // A launch that waited for an answer would end only at its limit, and as noAnswer.
    const SingleInstance launch (std::chrono::seconds (30));
    EXPECT_EQ (launch.getOutcome(), SingleInstance::Outcome::runningInstanceOutOfFiles);
}

TEST (InstanceChannel, AShowRequestReachesTheRunningInstance)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("data/instance.channel");
    std::atomic<int> requests { 0 };

    {
        InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); });
        ASSERT_TRUE (channel.isListening());
        ASSERT_TRUE (channelFile.existsAsFile());

        EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile, 5000), Answer::shows);
        EXPECT_TRUE (waitFor (requests, 1));
        EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile, 5000), Answer::shows) << "again and again";
        EXPECT_TRUE (waitFor (requests, 2));
    }

    EXPECT_FALSE (channelFile.exists()) << "the channel file goes with the channel";
    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile, 500), Answer::none);
}

// The window of an instance shows on its message thread, later than the request comes; one that is ending
// declines, or never replies.
TEST (InstanceChannel, ALaunchIsAcknowledgedOnlyWhenTheReplySaysTheWindowShows)
{
    enum class Replying { showsAtOnce, declines, showsLaterFromAnotherThread, never };
    struct Case
    {
        const char* name;
        Replying replying;
        bool acknowledged;
    };
    const Case cases[] = {
        { "shows at once", Replying::showsAtOnce, true },
        { "declines", Replying::declines, false },
        { "shows later, from another thread", Replying::showsLaterFromAnotherThread, true },
        { "never replies", Replying::never, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
        std::promise<InstanceChannel::Reply> handedOver;

        InstanceChannel channel (channelFile, [&] (InstanceChannel::Reply reply)
        {
            if (c.replying == Replying::showsAtOnce || c.replying == Replying::declines)
                reply (c.replying == Replying::showsAtOnce);
            else
                handedOver.set_value (reply);
        });
        ASSERT_TRUE (channel.isListening());

        auto asked = std::async (std::launch::async, [&] { return SingleInstance::askRunningInstanceToShow (channelFile, 10000); });

        if (c.replying == Replying::showsLaterFromAnotherThread)
        {
            auto reply = handedOver.get_future();
            ASSERT_EQ (reply.wait_for (std::chrono::seconds (10)), std::future_status::ready);
            std::thread (reply.get(), true).join();
        }

        EXPECT_EQ (asked.get() == Answer::shows, c.acknowledged);
    }
}

// A busy message thread may take longer to show the window than a launch takes to send its request.
TEST (InstanceChannel, AReplyMayComeAfterTheTimeForTheRequestHasPassed)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::promise<InstanceChannel::Reply> handedOver;
    auto reply = handedOver.get_future();

    InstanceChannel channel (channelFile, [&handedOver] (InstanceChannel::Reply later) { handedOver.set_value (later); },
                             std::chrono::milliseconds (100));
    ASSERT_TRUE (channel.isListening());
    auto asked = std::async (std::launch::async, [&] { return SingleInstance::askRunningInstanceToShow (channelFile); });
    ASSERT_EQ (reply.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    // A connection made after the request came, and dropped at its own request time, shows that the launch's
    // request time has passed too.
    const auto probe = connectTo (channelFile);
    ASSERT_NE (probe, nullptr);
    ASSERT_TRUE (closedByTheChannel (*probe, 20000));

    reply.get() (true);
    EXPECT_EQ (asked.get(), Answer::shows);
}

TEST (InstanceChannel, AReplyAfterTheChannelHasGoneIsDropped)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::promise<InstanceChannel::Reply> handedOver;
    auto reply = handedOver.get_future();
    std::future<Answer> asked;
    {
        InstanceChannel channel (channelFile, [&handedOver] (InstanceChannel::Reply late) { handedOver.set_value (late); });
        ASSERT_TRUE (channel.isListening());
        asked = std::async (std::launch::async, [&] { return SingleInstance::askRunningInstanceToShow (channelFile, 10000); });
        ASSERT_EQ (reply.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    }

    EXPECT_EQ (asked.get(), Answer::none) << "the launch's connection went with the channel";
    reply.get() (true);
}

TEST (InstanceChannel, RequestsWithoutTheTokenAreRefused)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    const auto forgedFile = juce::File (folder.path().string()).getChildFile ("forged.channel");
    std::atomic<int> requests { 0 };

    InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); });
    ASSERT_TRUE (channel.isListening());

    const auto port = channelFile.loadFileAsString().upToFirstOccurrenceOf (" ", false, false);

    struct Case
    {
        const char* name;
        juce::String channelText;
    };
    const Case cases[] = {
        { "wrong token", port + " 00000000000000000000000000000000" },
        { "no token", port },
        { "no port", "" },
        { "port zero", "0 abc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (forgedFile.replaceWithText (c.channelText));
        EXPECT_EQ (SingleInstance::askRunningInstanceToShow (forgedFile, 1500), Answer::none);
    }

    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (juce::File (folder.path().string()).getChildFile ("missing.channel"), 500),
               Answer::none);
    EXPECT_EQ (requests.load(), 0);
}

TEST (InstanceChannel, LeavesAChannelFileOfAnotherInstanceInPlace)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    {
        InstanceChannel channel (channelFile, [] (auto reply) { reply (true); });
        ASSERT_TRUE (channel.isListening());
        ASSERT_TRUE (channelFile.replaceWithText ("1234 newer-instance"));
    }
    EXPECT_EQ (channelFile.loadFileAsString(), "1234 newer-instance");
}

// Anything may stand at the channel file when the instance ends: its end neither waits on it nor follows it, and
// leaves it where it is. A named pipe would hold an open that waits for a writer: the channel ends on a thread of
// its own, and where it still waits the pipe's other end is opened, so that the test ends.
TEST (InstanceChannel, ItsEndWaitsOnNothingThatStandsAtItsFileAndLeavesIt)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& channelFile, const std::string& ownText)> plant;
    };
    const Case cases[] = {
        { "named pipe", [] (const auto& channelFile, const auto&) { return ::mkfifo (channelFile.c_str(), 0600) == 0; } },
        { "link to a file holding the channel's own text", [] (const auto& channelFile, const auto& text)
          {
              const auto target = channelFile.parent_path() / "copy";
              std::filesystem::create_symlink (target, channelFile);
              return (std::ofstream (target) << text).good();
          } },
        { "folder", [] (const auto& channelFile, const auto&) { return std::filesystem::create_directory (channelFile); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
        auto channel = std::make_unique<InstanceChannel> (channelFile, [] (auto reply) { reply (true); });
        ASSERT_TRUE (channel->isListening());

        const auto ownText = channelFile.loadFileAsString().toStdString();
        ASSERT_TRUE (channelFile.deleteFile());
        ASSERT_TRUE (c.plant (toPath (channelFile), ownText));

        auto ended = std::async (std::launch::async, [&channel] { channel = nullptr; });
        EXPECT_EQ (ended.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the end waits";

        while (ended.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            ::close (::open (toPath (channelFile).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));

        EXPECT_NE (std::filesystem::symlink_status (toPath (channelFile)).type(), std::filesystem::file_type::not_found)
            << "what the channel did not write went with it";
    }
}

TEST (InstanceChannel, ItsThreadSleepsWhileNoLaunchComes)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");

    InstanceChannel channel (channelFile, [] (auto reply) { reply (true); });
    ASSERT_TRUE (channel.isListening());

    // The test waits for the channel's thread to start and then to sleep in its wait for a launch.
    const ChannelThread thread;
    ASSERT_TRUE (thread.exists()) << "the channel serves on a thread of its own";
    ASSERT_TRUE (thread.isSeenAsleep()) << "the thread waits for a launch";

    // An application hidden in the tray keeps this thread for hours: any wake-up while nothing comes is a
    // cost paid the whole time. A thread that polls ten times a second sleeps again five times in half a
    // second; one more sleep may be a short wait (a lock of the thread library) on its way into the wait.
    const auto asleepAtFirst = thread.timesAsleep();
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_LE (thread.timesAsleep() - asleepAtFirst, 1) << "the thread woke up while no launch came";

    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile, 5000), Answer::shows) << "and still answers a launch";
}

TEST (InstanceChannel, IdleConnectionsKeepNoLaunchWaiting)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::atomic<int> requests { 0 };

    InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); });
    ASSERT_TRUE (channel.isListening());

    std::vector<std::unique_ptr<juce::StreamingSocket>> idle;
    for (int i = 0; i < 5; ++i)
    {
        idle.push_back (connectTo (channelFile));
        ASSERT_NE (idle.back(), nullptr);
    }

    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile), Answer::shows) << "answered within a launch's own wait";
    EXPECT_TRUE (waitFor (requests, 1));
}

// An instance answers only once its window shows, which at its start comes after the start-up is done: a burst
// of launches meanwhile waits for its answers all at once, far more than may wait to send their requests.
TEST (InstanceChannel, NoLaunchThatWaitsForItsAnswerIsDropped)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    HeldReplies replies;

    InstanceChannel channel (channelFile, [&replies] (auto reply) { replies.hold (std::move (reply)); });
    ASSERT_TRUE (channel.isListening());

    // One after the other, so that none of them is ever a connection that has not sent its request.
    std::vector<std::unique_ptr<juce::StreamingSocket>> launches;
    for (int i = 0; i < 3 * InstanceChannel::maxConnectionsWithoutRequest; ++i)
    {
        launches.push_back (connectTo (channelFile));
        ASSERT_NE (launches.back(), nullptr);
        ASSERT_TRUE (send (*launches.back(), showRequestFor (channelFile)));
        ASSERT_TRUE (waitFor (replies.count, i + 1)) << "launch " << i;
    }

    for (size_t i = 0; i < launches.size(); ++i)
    {
        replies.giveNext (true);
        EXPECT_EQ (answerOn (*launches[i], 10000), InstanceChannel::acknowledgement) << "launch " << i;
    }
}

// Each connection takes a descriptor: a flood may not use them up, and still every launch is answered. Of the
// connections that have sent nothing, the oldest goes; one that waits for its answer stays.
TEST (InstanceChannel, AFloodOfConnectionsIsBoundedByDroppingTheOldestThatSentNothing)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    HeldReplies heldForTheFirst;
    std::atomic<bool> first { true };

    InstanceChannel channel (channelFile, [&] (InstanceChannel::Reply reply)
    {
        if (first.exchange (false))
            heldForTheFirst.hold (std::move (reply));
        else
            reply (true);
    }, unlimitedRequestTime);
    ASSERT_TRUE (channel.isListening());

    const auto waiting = connectTo (channelFile);
    ASSERT_NE (waiting, nullptr);
    ASSERT_TRUE (send (*waiting, showRequestFor (channelFile)));
    ASSERT_TRUE (waitFor (heldForTheFirst.count, 1));

    constexpr int beyondTheBound = 8;
    std::vector<std::unique_ptr<juce::StreamingSocket>> flood;
    for (int i = 0; i < InstanceChannel::maxConnectionsWithoutRequest + beyondTheBound; ++i)
    {
        flood.push_back (connectTo (channelFile));
        ASSERT_NE (flood.back(), nullptr);
    }

    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile), Answer::shows);

    // The channel takes connections in the order they came; the launch's own, the last, dropped one more.
    for (int i = 0; i <= beyondTheBound; ++i)
        EXPECT_TRUE (closedByTheChannel (*flood[(size_t) i], 10000)) << "connection " << i;

    for (size_t i = beyondTheBound + 1; i < flood.size(); ++i)
        EXPECT_EQ (flood[i]->waitUntilReady (true, 0), 0) << "connection " << i << " is still pending";

    EXPECT_EQ (waiting->waitUntilReady (true, 0), 0) << "the waiting launch is still pending";
    heldForTheFirst.giveNext (true);
    EXPECT_EQ (answerOn (*waiting, 10000), InstanceChannel::acknowledgement);
}

// A flood of launches that all present the token may not use up the descriptors either: beyond the bound,
// a launch waits to be taken until one before it has its answer, and none is dropped.
TEST (InstanceChannel, LaunchesBeyondTheBoundWaitToBeTaken)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    HeldReplies replies;

    InstanceChannel channel (channelFile, [&replies] (auto reply) { replies.hold (std::move (reply)); });
    ASSERT_TRUE (channel.isListening());

    constexpr int beyondTheBound = 4;
    std::vector<std::unique_ptr<juce::StreamingSocket>> launches;
    for (int i = 0; i < InstanceChannel::maxConnections + beyondTheBound; ++i)
    {
        launches.push_back (connectTo (channelFile));
        ASSERT_NE (launches.back(), nullptr);
        ASSERT_TRUE (send (*launches.back(), showRequestFor (channelFile)));

        if (i < InstanceChannel::maxConnections)
        {
            ASSERT_TRUE (waitFor (replies.count, i + 1)) << "launch " << i;
        }
    }

    for (size_t i = 0; i < launches.size(); ++i)
    {
        ASSERT_TRUE (waitFor (replies.count, (int) i + 1)) << "launch " << i << " was never taken";
        replies.giveNext (true);
        EXPECT_EQ (answerOn (*launches[i], 10000), InstanceChannel::acknowledgement) << "launch " << i;
    }

    EXPECT_EQ (replies.getPeakWaiting(), InstanceChannel::maxConnections);
}

TEST (InstanceChannel, EachConnectionHasItsOwnTimeAndByteLimit)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::atomic<int> requests { 0 };

    {
        InstanceChannel channel (channelFile, [] (auto reply) { reply (true); }, std::chrono::milliseconds (100));
        ASSERT_TRUE (channel.isListening());
        const auto idle = connectTo (channelFile);
        ASSERT_NE (idle, nullptr);
        EXPECT_TRUE (closedByTheChannel (*idle, 20000)) << "an idle connection goes at its deadline";
    }

    InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); }, unlimitedRequestTime);
    ASSERT_TRUE (channel.isListening());
    const auto channelToken = channelFile.loadFileAsString().fromFirstOccurrenceOf (" ", false, false);

    const auto tooLong = connectTo (channelFile);
    ASSERT_NE (tooLong, nullptr);
    ASSERT_TRUE (send (*tooLong, juce::String::repeatedString ("a", InstanceChannel::maxRequestBytes + 1)));
    EXPECT_TRUE (closedByTheChannel (*tooLong, 20000)) << "a line past the limit goes at once";

    // A request may arrive in pieces; a connection that waits for its second piece holds up no other.
    const auto inPieces = connectTo (channelFile);
    ASSERT_NE (inPieces, nullptr);
    ASSERT_TRUE (send (*inPieces, channelToken.substring (0, 5)));
    EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile), Answer::shows);
    ASSERT_TRUE (send (*inPieces, channelToken.substring (5) + " " + InstanceChannel::showRequest + "\n"));

    char reply[3] {};
    EXPECT_EQ (inPieces->read (reply, 3, true), 3);
    EXPECT_EQ (juce::String (reply, 2), InstanceChannel::acknowledgement);
    EXPECT_TRUE (waitFor (requests, 2));
}

// At the descriptor limit a launch cannot be taken: it is told so at once, through the descriptor that the
// channel keeps in reserve, and the reserve is taken again for the next one.
TEST (InstanceChannel, AtTheDescriptorLimitALaunchIsToldSoAndNoThreadSpins)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::atomic<int> requests { 0 };

    InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); });
    ASSERT_TRUE (channel.isListening());
    const ChannelThread thread;
    ASSERT_TRUE (thread.exists());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const LaunchAtTheLimit launch (channelFile);
        // Asleep, the thread has closed the connections it served: none of their descriptors comes free later.
        ASSERT_TRUE (thread.isSeenAsleep());
        {
            const DescriptorsUsedUp atTheLimit (usualDescriptorLimit);
            ASSERT_TRUE (launch.ask());
            EXPECT_EQ (launch.answer (std::chrono::seconds (10)), InstanceChannel::outOfFiles);
            EXPECT_TRUE (thread.isSeenAsleep()) << "the thread spins";
        }
        EXPECT_EQ (SingleInstance::askRunningInstanceToShow (channelFile), Answer::shows) << "with descriptors again";
    }

    EXPECT_EQ (requests.load(), 2) << "the launches refused never reached the handler";
}

// With no descriptor even for the reserve, a launch waits in the listener's queue: the channel rests rather than
// spin, and takes the launch once descriptors are back, and its reserve with it.
TEST (InstanceChannel, WithNoDescriptorLeftALaunchWaitsAndNoThreadSpins)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    std::atomic<int> requests { 0 };

    const NextDescriptor firstOfTheChannel;
    InstanceChannel channel (channelFile, [&requests] (auto reply) { ++requests; reply (true); });
    ASSERT_TRUE (channel.isListening());
    const ChannelThread thread;
    ASSERT_TRUE (thread.exists());

    const LaunchAtTheLimit waiting (channelFile);
    {
        const DescriptorsUsedUp noneForTheChannel (firstOfTheChannel.get());
        ASSERT_TRUE (waiting.ask());
        EXPECT_TRUE (thread.isSeenAsleep()) << "the thread spins";
        EXPECT_FALSE (waiting.hasAnAnswer());
    }
    EXPECT_EQ (waiting.answer (std::chrono::seconds (10)), InstanceChannel::acknowledgement);
    EXPECT_EQ (requests.load(), 1);

    const LaunchAtTheLimit refused (channelFile);
    ASSERT_TRUE (thread.isSeenAsleep());
    const DescriptorsUsedUp atTheLimit (usualDescriptorLimit);
    ASSERT_TRUE (refused.ask());
    EXPECT_EQ (refused.answer (std::chrono::seconds (10)), InstanceChannel::outOfFiles) << "the reserve is back";
}

// The channel file names the port and the token that make the instance show itself: no other user reads it.
TEST (InstanceChannel, ItsFileIsReadableByItsOwnerAlone)
{
    const tessary::test::ScopedUmask noMask (0);
    TemporaryDirectory folder;
    const ScopedEnvironment root ("TESSARY_DATA_ROOT", folder.path().string());

    const InstanceChannel channel (SingleInstance::getChannelFile(), [] (auto reply) { reply (true); });
    ASSERT_TRUE (channel.isListening());
    EXPECT_EQ (tessary::test::permissionBits (toPath (SingleInstance::getChannelFile())), 0600);
}

// On a full disk the instance cannot write its channel file: it says why, and leaves nothing at the file's name.
// A launch meanwhile is told the disk's reason at once, rather than that the file was replaced, or, after the
// whole limit, that no one answered. The disk is a small filesystem of the test's own.
TEST (SingleInstance, AFullDiskIsSaidByTheInstanceAndToALaunch)
{
    const tessary::test::SmallFilesystem disk (64);

    if (! disk.isMounted())
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot mount skips this case";
        return;
    }

    const ScopedEnvironment root ("TESSARY_DATA_ROOT", disk.path().string());
    const SingleInstance running (briefLimit);
    ASSERT_TRUE (running.isFirstInstance());
    disk.fill();

    const auto noSpace = juce::String (std::make_error_code (std::errc::no_space_on_device).message());
    const InstanceChannel channel (SingleInstance::getChannelFile(), [] (auto reply) { reply (true); });
    EXPECT_FALSE (channel.isListening());
    EXPECT_TRUE (channel.getProblem().contains (SingleInstance::getChannelFile().getFullPathName()) && channel.getProblem().contains (noSpace))
        << channel.getProblem();
    EXPECT_FALSE (std::filesystem::exists (std::filesystem::symlink_status (toPath (SingleInstance::getChannelFile()))))
        << "something is left at the channel file";

    // With the production limit; told within 2 s, a deadline for failure.
    const auto start = std::chrono::steady_clock::now();
    const SingleInstance launch;
    EXPECT_EQ (launch.getOutcome(), SingleInstance::Outcome::channelUnwritable);
    EXPECT_TRUE (launch.getProblem().contains (noSpace)) << launch.getProblem();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));

    disk.makeRoom();
    EXPECT_EQ (SingleInstance (briefLimit).getOutcome(), SingleInstance::Outcome::noAnswer)
        << "with room again, a launch waits for the instance";
}
