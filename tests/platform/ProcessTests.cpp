#include "platform/BrowserOpener.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProcessProbe.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using tessary::test::ChildProcess;
using tessary::test::eventually;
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

    for (const char* name : { "zorva_dx11", "zorva_dx11.exe2", "orva_dx11.exe", "" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (tessary::platform::isProcessRunning (name));
    }
}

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
    EXPECT_FALSE (tessary::platform::isProcessRunning (name));
}

TEST (ProcessProbe, FindsAProgramByItsCommandLineName)
{
    // As under Wine: the process's own name differs, and the Windows program's name is longer than the
    // fifteen characters the system keeps of a process name.
    const auto windowsName = "Zorva_Launcher_" + std::to_string (::getpid()) + ".exe";
    TemporaryDirectory folder;
    const auto sleeper = copyOfSleep (folder.path(), "loader");
    ChildProcess running (sleeper.string(), { "60" }, "C:\\Games\\ZORVA\\" + windowsName);

    EXPECT_TRUE (startedAs (toLowerAscii (windowsName)));
    EXPECT_TRUE (tessary::platform::isProcessRunning (windowsName));
}

TEST (ProcessLauncher, HandsEveryArgumentOverAsOneWordWithoutAShell)
{
    TemporaryDirectory folder;
    const auto recorder = makeRecorder (folder.path(), "installer", "arguments");
    const std::vector<std::string> arguments { "/SILENT", "with space", "quote \" and '", "$(touch injected)", "a;b|c&&d", "" };

    ASSERT_TRUE (tessary::platform::launchDetached (recorder, arguments));
    ASSERT_TRUE (eventually ([&] { return fs::exists (folder.path() / "arguments"); }));

    std::string expected;
    for (const auto& argument : arguments)
        expected += argument + "\n";

    EXPECT_EQ (readFile (folder.path() / "arguments"), expected);
    EXPECT_FALSE (fs::exists (folder.path() / "injected"));
    EXPECT_FALSE (fs::exists (fs::current_path() / "injected"));
}

TEST (ProcessLauncher, LeavesNoChildBehind)
{
    TemporaryDirectory folder;
    const auto script = folder.path() / "long-task";
    std::ofstream (script) << "#!/bin/sh\n"
                              "echo $$ > \"$(dirname \"$0\")/pid.tmp\" && mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"\n"
                              "exec sleep 60\n";
    fs::permissions (script, fs::perms::owner_all);

    ASSERT_TRUE (tessary::platform::launchDetached (script, {}));
    ASSERT_TRUE (eventually ([&] { return fs::exists (folder.path() / "pid"); }));
    const pid_t launched = std::stoi (readFile (folder.path() / "pid"));

    // Nothing to reap and nothing to wait for: the program belongs to the system, not to this process.
    errno = 0;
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

TEST (BrowserOpener, PassesTheAddressToTheDesktopOpener)
{
    TemporaryDirectory folder;
    makeRecorder (folder.path(), "xdg-open", "opened");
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
