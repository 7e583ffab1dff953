#include "platform/BrowserOpener.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProcessProbe.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

std::string readFile (const fs::path& file)
{
    std::ifstream stream (file);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}
} // namespace

TEST (ProcessProbe, FindsARenamedProgramWhileItRuns)
{
    TemporaryDirectory folder;
    const auto game = copyOfSleep (folder.path(), "zorva_dx11.exe");

    EXPECT_FALSE (tessary::platform::isProcessRunning ("zorva_dx11.exe"))
        << "another process of this name runs on this machine";

    auto running = std::make_unique<ChildProcess> (game.string(), std::vector<std::string> { "60" });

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

    running->kill();
    EXPECT_FALSE (tessary::platform::isProcessRunning ("zorva_dx11.exe")) << "a reaped process is gone";
}

TEST (ProcessProbe, FindsAProgramByItsCommandLineName)
{
    TemporaryDirectory folder;
    const auto sleeper = copyOfSleep (folder.path(), "loader");

    // As under Wine: the process's own name differs, the command line names the Windows program.
    ChildProcess running (sleeper.string(), { "60" }, std::string ("C:\\Games\\ZORVA\\Zorva_DX11.exe"));

    EXPECT_TRUE (tessary::platform::isProcessRunning ("zorva_dx11.exe"));
    EXPECT_TRUE (tessary::platform::isProcessRunning ("loader"));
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
