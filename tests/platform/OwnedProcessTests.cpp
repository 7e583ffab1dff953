// A program started as an owned child: what it holds and how it starts, read by the test from the system's own
// view of the child (/proc, waitid), and how it ends: by itself, killed, with its owner, or with the owner's
// process.
#include "platform/system/OwnedProcess.h"
#include "platform/system/PacketChannel.h"

#include "ChildProcess.h"
#include "ForkedHandlerProbe.h"
#include "HandedChannel.h"
#include "ProcessFiles.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using tessary::platform::OwnedProcess;
using tessary::platform::PacketChannel;
using tessary::test::eventually;
using tessary::test::handedChannelNumber;
using tessary::test::ForkedHandlerProbe;
using tessary::test::isRunning;
using tessary::test::readProcessFile;
using tessary::test::statOf;
using tessary::test::TemporaryDirectory;

namespace
{
namespace fs = std::filesystem;

constexpr int waitLimitMs = 20000;

fs::path folderOf (int processId)
{
    return "/proc/" + std::to_string (processId);
}

std::pair<PacketChannel, PacketChannel> makePair()
{
    auto pair = PacketChannel::makePair();

    if (! pair.has_value())
        throw std::runtime_error ("no socket pair");

    return std::move (*pair);
}

/** Whether `descriptor` turns readable within the limit. */
bool readableWithin (int descriptor, int limitMs = waitLimitMs)
{
    pollfd watched { descriptor, POLLIN, 0 };
    int ready = 0;

    do
        ready = ::poll (&watched, 1, limitMs);
    while (ready < 0 && errno == EINTR);

    return ready > 0;
}

/** Whether the system offers a descriptor that tells a process's end (older kernels, and sandboxes that filter
    the call, do not). */
bool systemOffersEndDescriptors()
{
    const auto descriptor = static_cast<int> (::syscall (SYS_pidfd_open, ::getpid(), 0));

    if (descriptor >= 0)
        ::close (descriptor);

    return descriptor >= 0;
}

/** The next message on `channel`, waiting for it within the limit; nothing when the channel ends first. */
std::optional<std::string> receiveWithin (const PacketChannel& channel)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (waitLimitMs);
    std::string message;

    while (std::chrono::steady_clock::now() < deadline)
    {
        switch (channel.receive (message))
        {
            case PacketChannel::Received::message: return message;
            case PacketChannel::Received::ended: return std::nullopt;
            case PacketChannel::Received::nothingYet: readableWithin (channel.getDescriptor(), 100); break;
        }
    }

    return std::nullopt;
}

/** How the child `processId` ended, as the system tells its parent, without collecting it: "exit <code>",
    "signal <number>", "running", or "not a child" once collected. */
std::string endingOf (int processId)
{
    siginfo_t info {};

    if (::waitid (P_PID, static_cast<id_t> (processId), &info, WEXITED | WNOWAIT | WNOHANG) != 0)
        return "not a child";

    if (info.si_pid != processId)
        return "running";

    return (info.si_code == CLD_EXITED ? "exit " : "signal ") + std::to_string (info.si_status);
}

/** Whether the program ends within the limit, learnt as its owner learns it: its end descriptor turns readable,
    or where there is none, the system tells the parent so when asked now and then. */
bool endsWithin (const OwnedProcess& process)
{
    if (process.getEndDescriptor() >= 0)
        return readableWithin (process.getEndDescriptor());

    return eventually ([&] { return endingOf (process.getProcessId()) != "running"; },
                       std::chrono::milliseconds (waitLimitMs));
}

/** Whether the system keeps nothing of the process: neither running nor finished and waiting to be collected. */
bool leftNothing (int processId)
{
    return endingOf (processId) == "not a child" && ! fs::exists (folderOf (processId));
}

/** Whether the process runs `name` within the limit: the fork has become the program. */
bool becomes (int processId, const std::string& name)
{
    return eventually ([&]
    {
        const auto stat = statOf (folderOf (processId));
        return stat.has_value() && stat->name == name && stat->state != 'Z';
    });
}

std::set<int> descriptorsOf (int processId)
{
    std::set<int> numbers;
    std::error_code error;

    for (const auto& entry : fs::directory_iterator (folderOf (processId) / "fd", error))
        numbers.insert (std::stoi (entry.path().filename().string()));

    return numbers;
}

/** What a descriptor of a process refers to, e.g. "socket:[4711]". */
std::string targetOf (int processId, int descriptor)
{
    std::error_code error;
    return fs::read_symlink (folderOf (processId) / "fd" / std::to_string (descriptor), error).string();
}

/** A line of /proc/<pid>/status, e.g. "SigIgn", without its name. */
std::string statusField (int processId, const std::string& field)
{
    const auto status = readProcessFile (folderOf (processId) / "status");
    const auto start = status.find ("\n" + field + ":\t");

    if (start == std::string::npos)
        return {};

    const auto valueStart = start + field.size() + 3;
    return status.substr (valueStart, status.find ('\n', valueStart) - valueStart);
}

/** The state letter of the process (Z: finished, not collected), or '-' once the system keeps nothing of it. */
char stateOf (int processId)
{
    const auto stat = statOf (folderOf (processId));
    return stat.has_value() ? stat->state : '-';
}

bool isFree (int number)
{
    return ::fcntl (number, F_GETFD) < 0 && errno == EBADF;
}

/** Descriptors of the test's own, closed when it ends. */
class Descriptors
{
public:
    ~Descriptors()
    {
        for (const auto descriptor : held)
            ::close (descriptor);
    }

    /** Keeps `descriptor`; returns it. */
    int keep (int descriptor)
    {
        if (descriptor < 0)
            throw std::runtime_error ("no descriptor");

        held.insert (descriptor);
        return descriptor;
    }

    /** A copy of `descriptor` under `number`, which must be free or one of these. */
    int copyAs (int descriptor, int number, bool closeOnExec)
    {
        if (! isFree (number) && held.count (number) == 0)
            throw std::runtime_error ("descriptor " + std::to_string (number) + " is taken in this test process");

        return keep (::dup3 (descriptor, number, closeOnExec ? O_CLOEXEC : 0));
    }

    /** /dev/null, closed on exec, under a number no lower than `lowest`. */
    int openNullFrom (int lowest)
    {
        const int opened = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
        const int moved = ::fcntl (opened, F_DUPFD_CLOEXEC, lowest);
        ::close (opened);
        return keep (moved);
    }

    void close (int descriptor)
    {
        if (held.erase (descriptor) > 0)
            ::close (descriptor);
    }

private:
    std::set<int> held;
};

/** Moves whatever stands under a descriptor number out of the way while it exists (the test's runner may hand
    its programs descriptors of its own), and puts it back afterwards. */
class ParkedDescriptor
{
public:
    explicit ParkedDescriptor (int numberToFree) : number (numberToFree)
    {
        if (isFree (number))
            return;

        closeOnExec = (::fcntl (number, F_GETFD) & FD_CLOEXEC) != 0;
        parked = ::fcntl (number, F_DUPFD_CLOEXEC, 64);

        if (parked < 0)
            throw std::runtime_error ("cannot move descriptor " + std::to_string (number));

        ::close (number);
    }

    ~ParkedDescriptor()
    {
        if (parked >= 0)
        {
            ::dup3 (parked, number, closeOnExec ? O_CLOEXEC : 0);
            ::close (parked);
        }
    }

    ParkedDescriptor (const ParkedDescriptor&) = delete;
    ParkedDescriptor& operator= (const ParkedDescriptor&) = delete;

private:
    const int number;
    int parked = -1;
    bool closeOnExec = false;
};

/** What stands under number 3 in this process when the program starts. */
struct Placement
{
    enum class Three
    {
        free,
        anotherOfOurs,
        theHandedDescriptor
    };

    const char* name;
    Three three;
    int target = handedChannelNumber; ///< the number under which the program is to find it
};

// Names the case in the test list, instead of its bytes.
void PrintTo (const Placement& value, std::ostream* out)
{
    *out << value.name;
}

class OwnedProcessDescriptors : public ::testing::TestWithParam<Placement>
{
};

/** Holds `signal` in the calling thread (ignored or blocked) while it exists, as the framework's process holds
    some signals when it starts a program. */
class HeldSignal
{
public:
    enum class How
    {
        ignored,
        blocked
    };

    HeldSignal (int signalToHold, How how) : signal (signalToHold)
    {
        sigset_t set;
        ::sigemptyset (&set);

        if (how == How::blocked)
            ::sigaddset (&set, signal);

        ::pthread_sigmask (SIG_BLOCK, &set, &previousMask);

        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction (signal, how == How::ignored ? &ignore : nullptr, &previousAction);
    }

    ~HeldSignal()
    {
        ::sigaction (signal, &previousAction, nullptr);
        ::pthread_sigmask (SIG_SETMASK, &previousMask, nullptr);
    }

    HeldSignal (const HeldSignal&) = delete;
    HeldSignal& operator= (const HeldSignal&) = delete;

private:
    const int signal;
    struct sigaction previousAction {};
    sigset_t previousMask {};
};

struct HeldSignalCase
{
    const char* name;
    int signal;
    HeldSignal::How how;
};

void PrintTo (const HeldSignalCase& value, std::ostream* out)
{
    *out << value.name;
}

class OwnedProcessSignals : public ::testing::TestWithParam<HeldSignalCase>
{
};

/** A program that cannot run, and why. */
struct UnrunnableProgram
{
    const char* name;
    fs::path (*make) (const fs::path& folder);
};

void PrintTo (const UnrunnableProgram& value, std::ostream* out)
{
    *out << value.name;
}

class OwnedProcessUnrunnable : public ::testing::TestWithParam<UnrunnableProgram>
{
};

/** Whether the child is still running or already ended (not collected) when its owner goes. */
struct StateAtDestruction
{
    const char* name;
    const char* script;
    bool endsFirst;
};

void PrintTo (const StateAtDestruction& value, std::ostream* out)
{
    *out << value.name;
}

class OwnedProcessDestruction : public ::testing::TestWithParam<StateAtDestruction>
{
};

/** Kills a process left behind by a failed case, if it still runs `name`. */
class LeftoverKiller
{
public:
    LeftoverKiller (int processIdToWatch, std::string nameToMatch) : processId (processIdToWatch), name (std::move (nameToMatch)) {}

    ~LeftoverKiller()
    {
        if (const auto stat = statOf (folderOf (processId)); stat.has_value() && stat->name == name)
            ::kill (processId, SIGKILL);
    }

    LeftoverKiller (const LeftoverKiller&) = delete;
    LeftoverKiller& operator= (const LeftoverKiller&) = delete;

private:
    const int processId;
    const std::string name;
};
} // namespace

TEST_P (OwnedProcessDescriptors, TheProgramHoldsTheHandedDescriptorUnderItsNumberAndNoOtherOfOurs)
{
    using Three = Placement::Three;
    const auto three = GetParam().three;
    const int target = GetParam().target;
    const int handedNumber = three == Three::theHandedDescriptor ? 3 : 40;
    const ParkedDescriptor freeThree (3), freeHandedNumber (handedNumber);

    // Number 3 is taken first, so that the channel's ends stand elsewhere; then each case puts there what it needs.
    Descriptors ours;
    const int another = ours.openNullFrom (64);
    ours.copyAs (another, 3, true);
    auto [mine, theirs] = makePair();

    if (three == Three::free)
        ours.close (3);
    else if (three == Three::anotherOfOurs)
        ours.copyAs (another, 3, false);

    // Close-on-exec, as a channel's end is.
    const int handed = ours.copyAs (theirs.getDescriptor(), handedNumber, true);
    theirs.close();

    // Open in every program this process starts unless the start closes them.
    int pipeEnds[2];
    ASSERT_EQ (::pipe (pipeEnds), 0);
    ours.keep (pipeEnds[0]);
    ours.keep (pipeEnds[1]);
    ours.keep (::open ("/dev/null", O_RDONLY));
    ours.keep (::fcntl (handed, F_DUPFD, 500));
    ours.keep (::fcntl (mine.getDescriptor(), F_DUPFD, 1000));

    // The standard streams go on as this process has them: a runner may start it without some, and then one of
    // the test's own descriptors, closed on exec, may stand under that number.
    std::set<int> expected { target };

    for (const int stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
        if (const auto flags = ::fcntl (stream, F_GETFD); flags >= 0 && (flags & FD_CLOEXEC) == 0)
            expected.insert (stream);

    const auto script = "printf started >&" + std::to_string (target) + " && exec sleep 1000";
    auto process = OwnedProcess::start ("/bin/sh", { "-c", script }, { handed, target });
    ASSERT_TRUE (process.has_value());
    const int child = process->getProcessId();

    EXPECT_EQ (receiveWithin (mine), "started")
        << "the program writes to its descriptor " << target << ": " << endingOf (child);
    ASSERT_TRUE (becomes (child, "sleep"));

    EXPECT_TRUE (eventually ([&] { return descriptorsOf (child) == expected; }))
        << "it holds " << ::testing::PrintToString (descriptorsOf (child));
    EXPECT_EQ (targetOf (child, target), targetOf (::getpid(), handed));
}

INSTANTIATE_TEST_SUITE_P (Placements, OwnedProcessDescriptors,
                          ::testing::Values (Placement { "ElsewhereWithThreeFree", Placement::Three::free },
                                             Placement { "ElsewhereWithThreeTaken", Placement::Three::anotherOfOurs },
                                             Placement { "AlreadyThree", Placement::Three::theHandedDescriptor },
                                             Placement { "ElsewhereAsSevenWithThreeTaken", Placement::Three::anotherOfOurs, 7 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OwnedProcess, ArgumentsArriveAsWordsWithoutAShell)
{
    auto [mine, theirs] = makePair();
    const std::vector<std::string> words { "with space", "$(touch injected)", "", "a;b|c", "--option" };

    std::vector<std::string> arguments { "-c", "for word in \"$0\" \"$@\"; do printf '[%s]' \"$word\"; done >&3", "name" };
    arguments.insert (arguments.end(), words.begin(), words.end());

    auto process = OwnedProcess::start ("/bin/sh", arguments, { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (process.has_value());
    theirs.close();

    std::string received;

    while (const auto message = receiveWithin (mine))
        received += *message;

    EXPECT_EQ (received, "[name][with space][$(touch injected)][][a;b|c][--option]");
}

TEST_P (OwnedProcessSignals, AProgramStartsWithEverySignalAtItsDefault)
{
    const auto& held = GetParam();
    auto [mine, theirs] = makePair();

    auto process = [&]
    {
        const HeldSignal holding (held.signal, held.how);
        return OwnedProcess::start ("/bin/sleep", { "1000" }, { theirs.getDescriptor(), handedChannelNumber });
    }();
    ASSERT_TRUE (process.has_value());
    const int child = process->getProcessId();
    ASSERT_TRUE (becomes (child, "sleep"));

    EXPECT_EQ (statusField (child, "SigIgn"), "0000000000000000");
    EXPECT_EQ (statusField (child, "SigBlk"), "0000000000000000");

    ASSERT_EQ (::kill (child, held.signal), 0);
    ASSERT_TRUE (endsWithin (*process)) << "it lives on: " << endingOf (child);
    EXPECT_EQ (endingOf (child), "signal " + std::to_string (held.signal));
    EXPECT_TRUE (process->collect());
}

INSTANTIATE_TEST_SUITE_P (HeldByTheStarter, OwnedProcessSignals,
                          ::testing::Values (HeldSignalCase { "IgnoredTerm", SIGTERM, HeldSignal::How::ignored },
                                             HeldSignalCase { "BlockedTerm", SIGTERM, HeldSignal::How::blocked },
                                             HeldSignalCase { "IgnoredHangUp", SIGHUP, HeldSignal::How::ignored },
                                             HeldSignalCase { "IgnoredPipe", SIGPIPE, HeldSignal::How::ignored },
                                             HeldSignalCase { "BlockedUser1", SIGUSR1, HeldSignal::How::blocked }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OwnedProcess, NoHandlerOfTheStarterRunsInTheChildBeforeItsProgram)
{
    const ForkedHandlerProbe probe;
    auto [mine, theirs] = makePair();
    sigset_t maskBefore, maskAfter;
    ::pthread_sigmask (SIG_BLOCK, nullptr, &maskBefore);

    auto process = OwnedProcess::start ("/bin/sleep", { "1000" }, { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (process.has_value());
    ::pthread_sigmask (SIG_BLOCK, nullptr, &maskAfter);
    ASSERT_TRUE (becomes (process->getProcessId(), "sleep"));

    EXPECT_EQ (probe.callsInChildren(), 0);

    for (int signal = 1; signal < SIGRTMIN; ++signal)
        EXPECT_EQ (::sigismember (&maskAfter, signal), ::sigismember (&maskBefore, signal)) << "the starter's mask changed: " << signal;
}

TEST (OwnedProcess, TheEndIsToldWhereTheSystemCanAndCollectLeavesNothing)
{
    auto [mine, theirs] = makePair();

    // Ends with its own code once its channel ends, so the test says when.
    auto process = OwnedProcess::start ("/bin/sh", { "-c", "cat <&3 >/dev/null; exit 5" },
                                        { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (process.has_value());
    theirs.close();
    const int child = process->getProcessId();
    const int end = process->getEndDescriptor();
    ASSERT_EQ (end >= 0, systemOffersEndDescriptors()) << "end descriptor " << end;

    if (end >= 0)
    {
        EXPECT_FALSE (readableWithin (end, 0)) << "readable while it runs";
    }

    EXPECT_FALSE (process->collect()) << "collected while it runs";
    EXPECT_EQ (endingOf (child), "running");

    mine.close();
    ASSERT_TRUE (endsWithin (*process));
    EXPECT_EQ (endingOf (child), "exit 5");

    EXPECT_TRUE (process->collect());
    EXPECT_TRUE (leftNothing (child)) << "state " << stateOf (child);
    EXPECT_TRUE (process->collect()) << "and stays collected";
}

TEST (OwnedProcess, KillEndsAProgramThatIgnoresTheSignalsItCan)
{
    auto [mine, theirs] = makePair();

    // An ignored signal stays ignored across exec: the sleep ignores them too.
    auto process = OwnedProcess::start ("/bin/sh", { "-c", "trap '' TERM INT HUP QUIT; exec sleep 1000" },
                                        { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (process.has_value());
    const int child = process->getProcessId();
    ASSERT_TRUE (becomes (child, "sleep"));
    ASSERT_NE (statusField (child, "SigIgn"), "0000000000000000") << "the program ignores nothing";

    process->kill();
    ASSERT_TRUE (endsWithin (*process));
    EXPECT_EQ (endingOf (child), "signal " + std::to_string (SIGKILL));
    EXPECT_TRUE (process->collect());
    EXPECT_TRUE (leftNothing (child));
}

TEST_P (OwnedProcessDestruction, TheOwnerGoingEndsAndCollectsTheProgram)
{
    const auto& state = GetParam();
    auto [mine, theirs] = makePair();
    int child = -1;
    {
        auto process = OwnedProcess::start ("/bin/sh", { "-c", state.script },
                                            { theirs.getDescriptor(), handedChannelNumber });
        ASSERT_TRUE (process.has_value());
        child = process->getProcessId();

        if (state.endsFirst)
            ASSERT_TRUE (endsWithin (*process));
        else
            ASSERT_TRUE (becomes (child, "sleep"));
    }

    // Nothing to wait for: the owner has collected it before it went.
    EXPECT_TRUE (leftNothing (child)) << "state " << stateOf (child);
}

INSTANTIATE_TEST_SUITE_P (States, OwnedProcessDestruction,
                          ::testing::Values (StateAtDestruction { "Running", "exec sleep 1000", false },
                                             StateAtDestruction { "EndedUncollected", "exit 0", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OwnedProcess, AMovedOwnerKeepsTheProgramAndTheOldOneLeavesItAlone)
{
    auto [mine, theirs] = makePair();
    auto first = OwnedProcess::start ("/bin/sleep", { "1000" }, { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (first.has_value());
    const int child = first->getProcessId();
    const int end = first->getEndDescriptor();
    {
        const OwnedProcess second (std::move (*first));
        first.reset();
        EXPECT_TRUE (isRunning (child)) << "the moved-from owner ended the program";
        EXPECT_EQ (second.getProcessId(), child);
        EXPECT_EQ (second.getEndDescriptor(), end);
        EXPECT_TRUE (end < 0 || ::fcntl (end, F_GETFD) >= 0) << "the moved-from owner closed the end descriptor";
    }
    EXPECT_TRUE (leftNothing (child));
}

TEST_P (OwnedProcessUnrunnable, StartsAndEndsAtOnceAndIsCollected)
{
    TemporaryDirectory folder;
    auto [mine, theirs] = makePair();
    auto process = OwnedProcess::start (GetParam().make (folder.path()), { "ignored" },
                                        { theirs.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (process.has_value()) << "the fork itself does not fail";
    const int child = process->getProcessId();

    ASSERT_TRUE (endsWithin (*process));
    EXPECT_EQ (endingOf (child), "exit 127");
    EXPECT_TRUE (process->collect());
    EXPECT_TRUE (leftNothing (child));
}

INSTANTIATE_TEST_SUITE_P (Programs, OwnedProcessUnrunnable,
                          ::testing::Values (UnrunnableProgram { "Missing", [] (const fs::path& folder) { return folder / "missing"; } },
                                             UnrunnableProgram { "NotExecutable",
                                                                 [] (const fs::path& folder)
                                                                 {
                                                                     const auto file = folder / "plain.txt";
                                                                     std::ofstream (file) << "#!/bin/sh\nexit 0\n";
                                                                     return file;
                                                                 } },
                                             UnrunnableProgram { "AFolder", [] (const fs::path& folder) { return folder; } },
                                             UnrunnableProgram { "Empty", [] (const fs::path&) { return fs::path(); } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (OwnedProcess, EndsWhenTheProcessThatStartedItIsKilled)
{
    auto [mine, starters] = makePair();
    auto starter = OwnedProcess::start (OWNED_PROCESS_STARTER, {}, { starters.getDescriptor(), handedChannelNumber });
    ASSERT_TRUE (starter.has_value());
    starters.close();

    const auto said = receiveWithin (mine);
    ASSERT_TRUE (said.has_value()) << "the starter sent no process id: " << endingOf (starter->getProcessId());
    const int sleeper = std::stoi (*said);
    const LeftoverKiller cleanUp (sleeper, "sleep");

    ASSERT_TRUE (becomes (sleeper, "sleep"));
    ASSERT_EQ (statOf (folderOf (sleeper))->parent, starter->getProcessId()) << "the sleep is the starter's own child";

    // No chance for the starter to end its child itself: only the system's tie between the two is left.
    starter->kill();
    ASSERT_TRUE (endsWithin (*starter));
    EXPECT_EQ (endingOf (starter->getProcessId()), "signal " + std::to_string (SIGKILL));
    EXPECT_TRUE (starter->collect());

    EXPECT_TRUE (eventually ([&] { return ! isRunning (sleeper); }, std::chrono::milliseconds (waitLimitMs)))
        << "the sleep outlived the process that started it";
}
