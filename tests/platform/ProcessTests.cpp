/*
 * Starts real programs and checks how they are found by name, launched detached, watched to their
 * end and handed a web address. The programs are /bin/true, copies of /bin/sleep and small shell
 * scripts, which report by writing a file into a temporary folder. A detached launch leaves
 * nothing to wait on, so its tests poll for that file; a watched one is waited for through its
 * watch. Reporting scripts rename the finished file into place, so once it exists it can be read.
 */
#include "platform/system/BrowserOpener.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/ProcessProbe.h"

#include "ChildProcess.h"
#include "ForkedHandlerProbe.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::ForkedHandlerProbe;
using tessary::test::readProcessFile;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
namespace fs = std::filesystem;

/** A copy of /bin/sleep under `name`, so that the process it runs carries that name. */
fs::path copyOfSleep (const fs::path& folder, const std::string& name)
{
    const auto copy = folder / name;
    fs::copy_file ("/bin/sleep", copy);
    return copy;
}

/** A script that writes each of its arguments on a line of `<its folder>/<record file>`, atomically. */
fs::path makeRecorder (const fs::path& folder, const std::string& name, const std::string& recordFile)
{
    const auto script = folder / name;
    // The script finds its folder through $0, so the caller's working directory does not matter.
    // printf prints each word unchanged, and an empty word becomes an empty line. The temporary
    // stream closes at the end of this statement, so the whole script is written before anything
    // runs it.
    std::ofstream (script) << "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/"
                           << recordFile
                           << "\"\n"
                              "for word in \"$@\"; do printf '%s\\n' \"$word\"; done > \"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions (script, fs::perms::owner_all);
    return script;
}

std::string toLowerAscii (std::string text)
{
    for (auto& c : text)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return text;
}

std::string readFile (const fs::path& file)
{
    // A file that cannot be opened reads as an empty string, so it shows up as a failed
    // comparison.
    std::ifstream stream (file);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}
/** Whether a process of `name` is found once a just-spawned one has been given time to finish its exec: the
    parent goes on before the kernel has set the child's new name and command line. */
bool startedAs (const std::string& name)
{
    return eventually ([&] { return tessary::platform::isProcessRunning (name); }, std::chrono::seconds (10));
}
} // namespace

TEST (ProcessProbe, FindsARenamedProgramWhileItRuns)
{
    TemporaryDirectory folder;
    ChildProcess game (copyOfSleep (folder.path(), "zorva_dx11.exe").string(), { "60" });
    ASSERT_TRUE (startedAs ("zorva_dx11.exe"));

    for (const char* name : { "zorva_dx11.exe", "ZORVA_DX11.EXE", "Zorva_Dx11.Exe" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (tessary::platform::isProcessRunning (name));
    }

    // Only the whole name matches: these lack the extension, have one character too many, lack the
    // first one, or are empty.
    for (const char* name : { "zorva_dx11", "zorva_dx11.exe2", "orva_dx11.exe", "" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (tessary::platform::isProcessRunning (name));
    }
}

// The name has at most 13 characters: 't', up to five digits, '-', up to two digits and '.exe'. It
// fits whole into the fifteen that the system keeps of a process name.
TEST (ProcessProbe, SeesAProgramOnlyWhileItRuns)
{
    // A name of this test's own: other tests may run programs called zorva_dx11.exe at the same time.
    const auto name = "t" + std::to_string (::getpid() % 100000) + "-" + std::to_string (std::random_device() () % 100) + ".exe";
    TemporaryDirectory folder;
    const auto program = copyOfSleep (folder.path(), name);

    EXPECT_FALSE (tessary::platform::isProcessRunning (name));

    ChildProcess running (program.string(), { "60" });
    EXPECT_TRUE (startedAs (name));

    running.kill();
    // Asked once, without polling: the program must no longer be found as soon as kill() has
    // returned.
    EXPECT_FALSE (tessary::platform::isProcessRunning (name));
}

TEST (ProcessProbe, FindsAProgramByItsCommandLineName)
{
    // As under Wine: the process's own name differs, and the Windows program's name is longer than the
    // fifteen characters the system keeps of a process name.
    const auto windowsName = "Zorva_Launcher_" + std::to_string (::getpid()) + ".exe";
    TemporaryDirectory folder;
    const auto sleeper = copyOfSleep (folder.path(), "loader");
    // The process's own name becomes 'loader', and the third argument supplies the command line
    // name as a Windows path, of which only the part after the last backslash may count. Fifteen
    // characters of it would be just 'Zorva_Launcher_', without the process id and the extension.
    ChildProcess running (sleeper.string(), { "60" }, "C:\\Games\\ZORVA\\" + windowsName);

    EXPECT_TRUE (startedAs (toLowerAscii (windowsName)));
    EXPECT_TRUE (tessary::platform::isProcessRunning (windowsName));
}

TEST (ProcessLauncher, HandsEveryArgumentOverAsOneWordWithoutAShell)
{
    TemporaryDirectory folder;
    const auto recorder = makeRecorder (folder.path(), "installer", "arguments");
    // Words that a shell would split, unquote, run or drop, next to a plain option. The empty one
    // comes last, so the expected text ends in two line feeds.
    const std::vector<std::string> arguments { "/SILENT", "with space", "quote \" and '", "$(touch injected)", "a;b|c&&d", "" };

    ASSERT_TRUE (tessary::platform::launchDetached (recorder, arguments));
    ASSERT_TRUE (eventually ([&] { return fs::exists (folder.path() / "arguments"); }));

    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";

    EXPECT_EQ (readFile (folder.path() / "arguments"), expected);
    // A shell would have run $(touch injected) and made this file in its working directory, so the
    // script's folder and the current one are both checked.
    EXPECT_FALSE (fs::exists (folder.path() / "injected"));
    EXPECT_FALSE (fs::exists (fs::current_path() / "injected"));
}

TEST (ProcessLauncher, LeavesNoChildBehind)
{
    TemporaryDirectory folder;
    const auto script = folder.path() / "long-task";
    // exec replaces the shell but keeps its process id, so the number in the pid file is also that
    // of the sleep.
    std::ofstream (script) << "#!/bin/sh\n"
                              "echo $$ > \"$(dirname \"$0\")/pid.tmp\" && mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"\n"
                              "exec sleep 60\n";
    fs::permissions (script, fs::perms::owner_all);

    ASSERT_TRUE (tessary::platform::launchDetached (script, {}));
    ASSERT_TRUE (eventually ([&] { return fs::exists (folder.path() / "pid"); }));
    const pid_t launched = std::stoi (readFile (folder.path() / "pid"));

    // Nothing to reap and nothing to wait for: the program belongs to the system, not to this process.
    errno = 0;
    // With -1, waitpid asks about any child. One still running would give 0 and an ended one its
    // id; only a process without children gets -1 with ECHILD. A child left over from another test
    // would fail this too.
    EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
    EXPECT_EQ (::kill (launched, 0), 0) << "it still runs";
    EXPECT_NE (::getsid (launched), ::getsid (0)) << "it has a session of its own";

    ::kill (launched, SIGKILL);
}

TEST (ProcessLauncher, ReportsProgramsThatCannotStart)
{
    TemporaryDirectory folder;
    const auto notExecutable = folder.path() / "plain.txt";
    std::ofstream (notExecutable) << "text";

    EXPECT_FALSE (tessary::platform::launchDetached (folder.path() / "missing", {}));
    EXPECT_FALSE (tessary::platform::launchDetached (notExecutable, {}));
    EXPECT_FALSE (tessary::platform::launchDetached ("", {}));
    EXPECT_FALSE (tessary::platform::launchDetachedFromSearchPath ("tessary-no-such-program", {}));
}

TEST (ProcessLauncher, NoHandlerOfTheCallerRunsInTheProcessesBeforeTheProgram)
{
    const ForkedHandlerProbe probe;

    // Each returns once the program has started (or ended): the processes before it have done their part.
    ASSERT_TRUE (tessary::platform::launchDetached ("/bin/true", {}));
    EXPECT_EQ (probe.callsInChildren(), 0) << "started detached";

    auto watch = tessary::platform::launchWatchedFromSearchPath ("/bin/true", {});
    ASSERT_TRUE (watch.has_value());
    const tessary::platform::StoppableWait wait;
    const auto end = watch->waitForEnd (wait);
    ASSERT_TRUE (end.has_value() && end->succeeded());
    EXPECT_EQ (probe.callsInChildren(), 0) << "started watched";
}

TEST (BrowserOpener, PassesTheAddressToTheDesktopOpener)
{
    TemporaryDirectory folder;
    makeRecorder (folder.path(), "xdg-open", "opened");
    // The folder comes first, so its xdg-open is taken before an installed one. The old PATH has
    // to follow, because the recorder script itself calls dirname and mv.
    ScopedEnvironment path ("PATH", folder.path().string() + ":" + std::getenv ("PATH"));

    const std::string url = "https://app.example.test/onboard?session=a b&x=$(id)";
    ASSERT_TRUE (tessary::platform::openInBrowser (url));
    ASSERT_TRUE (eventually ([&] { return fs::exists (folder.path() / "opened"); }));
    EXPECT_EQ (readFile (folder.path() / "opened"), url + "\n");
}

TEST (BrowserOpener, RefusesWhatTheOpenerWouldTakeForAnOption)
{
    TemporaryDirectory folder;
    makeRecorder (folder.path(), "xdg-open", "opened");
    ScopedEnvironment path ("PATH", folder.path().string() + ":" + std::getenv ("PATH"));

    EXPECT_FALSE (tessary::platform::openInBrowser (""));
    EXPECT_FALSE (tessary::platform::openInBrowser ("--manual"));
    EXPECT_FALSE (fs::exists (folder.path() / "opened"));
}

TEST (BrowserOpener, AWatchedOpenerGetsTheAddressAndTellsHowItEnded)
{
    TemporaryDirectory folder;
    makeRecorder (folder.path(), "xdg-open", "opened");
    ScopedEnvironment path ("PATH", folder.path().string() + ":" + std::getenv ("PATH"));

    EXPECT_FALSE (tessary::platform::startBrowserOpener ("").has_value());
    EXPECT_FALSE (tessary::platform::startBrowserOpener ("--manual").has_value());
    EXPECT_FALSE (fs::exists (folder.path() / "opened"));

    const std::string url = "https://app.example.test/onboard?session=a b&x=$(id)";
    auto opener = tessary::platform::startBrowserOpener (url);
    ASSERT_TRUE (opener.has_value());
    const tessary::platform::StoppableWait wait;
    const auto end = opener->waitForEnd (wait);
    ASSERT_TRUE (end.has_value());
    // mv is the script's last command, so its result is the exit status: success means the file is
    // in place and needs no polling.
    EXPECT_TRUE (end->succeeded());
    EXPECT_EQ (readFile (folder.path() / "opened"), url + "\n");
}

namespace
{
/** A script `name` in `folder` whose body runs under /bin/sh. */
void makeScript (const fs::path& folder, const std::string& name, const std::string& body)
{
    const auto script = folder / name;
    std::ofstream (script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions (script, fs::perms::owner_all);
}

/** A folder first on PATH, for programs started by name. */
struct ProgramFolder
{
    // Declared before path, whose initialiser reads it. Members are destroyed in reverse, so the
    // PATH object goes before the folder does.
    TemporaryDirectory folder;
    ScopedEnvironment path { "PATH", folder.path().string() + ":" + std::getenv ("PATH") };
};

/** Until the program whose shell wrote its process id to `pidFile` has become `name`: its id. */
pid_t waitUntilRunningAs (const fs::path& pidFile, const std::string& name)
{
    pid_t pid = -1;
    eventually ([&]
    {
        if (pid < 0 && fs::exists (pidFile))
            pid = std::stoi (readFile (pidFile));
        // exec sets comm anew: after 'exec sleep 60' it reads 'sleep' and a line feed, which is
        // why one is added here.
        return pid > 0 && readProcessFile ("/proc/" + std::to_string (pid) + "/comm") == name + "\n";
    });
    return pid;
}

/** The names of the descriptors process `pid` holds, in order. */
std::vector<std::string> openDescriptors (pid_t pid)
{
    std::vector<std::string> descriptors;
    // With an error code, a process that has already ended gives an empty list instead of an
    // exception.
    std::error_code error;

    for (const auto& entry : fs::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
        descriptors.push_back (entry.path().filename().string());

    std::sort (descriptors.begin(), descriptors.end());
    return descriptors;
}

// $0 is the script's path, so 'tessary-watched' leaves 'tessary-watched.pid' next to itself. The
// && chain starts the sleep only once that file is in place, and exec keeps the process id, so the
// recorded number is that of the sleep.
constexpr const char* recordPidThenSleep = "echo $$ > \"$0.pid.tmp\" && mv \"$0.pid.tmp\" \"$0.pid\" && exec sleep 60";
} // namespace

TEST (ProgramWatch, TellsHowTheProgramEnded)
{
    // Every case is started with the same two arguments. Only the last body looks at them, and it
    // leaves with 7 unless they are exactly 'a b' and '$(x); y'.
    const struct
    {
        const char* name;
        const char* body;
        // Holds the exit code if exited is true, otherwise the number of the signal that ended the
        // program: 'exit 3' gives { true, 3 }, 'kill -KILL $$' gives { false, SIGKILL }. 255 is
        // the largest code that fits into the eight bits of an exit status.
        tessary::platform::ProgramEnd end;
    } cases[] {
        { "exit 0", "exit 0", { true, 0 } },
        { "exit 3", "exit 3", { true, 3 } },
        { "exit 255", "exit 255", { true, 255 } },
        { "killed", "kill -KILL $$", { false, SIGKILL } },
        { "terminated", "kill -TERM $$", { false, SIGTERM } },
        { "each argument one word", "[ $# -eq 2 ] && [ \"$1\" = 'a b' ] && [ \"$2\" = '$(x); y' ] || exit 7", { true, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProgramFolder programs;
        makeScript (programs.folder.path(), "tessary-watched", c.body);

        auto watch = tessary::platform::launchWatchedFromSearchPath ("tessary-watched", { "a b", "$(x); y" });
        ASSERT_TRUE (watch.has_value());
        const tessary::platform::StoppableWait wait;
        const auto end = watch->waitForEnd (wait);
        ASSERT_TRUE (end.has_value());
        EXPECT_EQ (end->exited, c.end.exited);
        EXPECT_EQ (end->status, c.end.status);
        EXPECT_EQ (end->succeeded(), c.end.exited && c.end.status == 0);
        // The first wait hands the end out; a second one comes back empty instead of repeating it.
        EXPECT_FALSE (watch->waitForEnd (wait).has_value()) << "told once";
    }
}

TEST (ProgramWatch, NothingToWatchWhenTheProgramCannotStart)
{
    ProgramFolder programs;
    // The folder is on PATH, so this file is tried by its full path and by its bare name; it has
    // no execute bit either way.
    std::ofstream (programs.folder.path() / "plain.txt") << "text";
    const auto notExecutable = (programs.folder.path() / "plain.txt").string();

    for (const auto& name : { std::string ("tessary-no-such-program"), std::string(), notExecutable, std::string ("plain.txt") })
        EXPECT_FALSE (tessary::platform::launchWatchedFromSearchPath (name, {}).has_value()) << name;
}

TEST (ProgramWatch, TheProgramHoldsOnlyTheStandardStreamsAndIsNoChild)
{
    // A descriptor the caller leaves inheritable, such as another launch's pipe that a thread has just made.
    int inheritable[2];
    // pipe() makes descriptors that survive an exec. Both ends stay open until after the check, so
    // they would appear in the program's list if the launch passed them on.
    ASSERT_EQ (::pipe (inheritable), 0);

    ProgramFolder programs;
    makeScript (programs.folder.path(), "tessary-watched", recordPidThenSleep);
    auto watch = tessary::platform::launchWatchedFromSearchPath ("tessary-watched", {});
    ASSERT_TRUE (watch.has_value());
    const auto pid = waitUntilRunningAs (programs.folder.path() / "tessary-watched.pid", "sleep");
    ASSERT_GT (pid, 0);

    // The program has its new name from the start of its exec, while its loader still opens and closes the
    // libraries: those descriptors come and go, an inherited one stays.
    const std::vector<std::string> standardStreams { "0", "1", "2" };
    std::vector<std::string> descriptors;
    EXPECT_TRUE (eventually ([&]
    {
        descriptors = openDescriptors (pid);
        return descriptors == standardStreams;
    })) << ::testing::PrintToString (descriptors);

    errno = 0;
    EXPECT_EQ (::waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);

    ::kill (pid, SIGKILL);
    const tessary::platform::StoppableWait wait;
    const auto end = watch->waitForEnd (wait);
    ASSERT_TRUE (end.has_value());
    EXPECT_FALSE (end->exited);
    EXPECT_EQ (end->status, SIGKILL);
    ::close (inheritable[0]);
    ::close (inheritable[1]);
}

TEST (ProgramWatch, AStoppedWaitEndsWithoutTheProgramsEnd)
{
    ProgramFolder programs;
    makeScript (programs.folder.path(), "tessary-watched", recordPidThenSleep);
    auto watch = tessary::platform::launchWatchedFromSearchPath ("tessary-watched", {});
    ASSERT_TRUE (watch.has_value());
    const auto pid = waitUntilRunningAs (programs.folder.path() / "tessary-watched.pid", "sleep");

    tessary::platform::StoppableWait wait;
    // Starts with a value, so that an empty result can only come from the waiting thread.
    std::optional<tessary::platform::ProgramEnd> end { tessary::platform::ProgramEnd {} };
    std::thread waiter ([&] { end = watch->waitForEnd (wait); });
    // stop() may come before the thread has begun to wait or while it waits; the result must be
    // empty in both cases.
    wait.stop();
    waiter.join();
    EXPECT_FALSE (end.has_value());
    EXPECT_EQ (::kill (pid, SIGKILL), 0) << "it still ran";
}
