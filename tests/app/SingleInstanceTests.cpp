#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace tessary;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
bool waitFor (const std::atomic<int>& counter, int value)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (counter < value && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return counter >= value;
}

std::string readThreadFile (const std::string& id, const char* name)
{
    std::ifstream file ("/proc/self/task/" + id + "/" + name);
    return { std::istreambuf_iterator<char> (file), {} };
}

// The id of this process's thread of that name, or an empty text when none has it.
std::string findThread (const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        if (const auto id = entry.path().filename().string(); readThreadFile (id, "comm") == name + "\n")
            return id;
    return {};
}

// The scheduler's state letter of a thread ('S' while it sleeps in a wait), from the field after its name.
char threadState (const std::string& id)
{
    const auto stat = readThreadFile (id, "stat");
    const auto nameEnd = stat.rfind (')');
    return nameEnd == std::string::npos || nameEnd + 2 >= stat.size() ? '?' : stat[nameEnd + 2];
}

// How often the thread has gone to sleep of its own accord: every wake-up ends in one more.
long long timesAsleep (const std::string& id)
{
    const auto status = readThreadFile (id, "status");
    const auto field = status.find ("voluntary_ctxt_switches:");
    return field == std::string::npos ? -1 : std::stoll (status.substr (field + 24));
}
} // namespace

TEST (SingleInstance, LockNameBelongsToTheDataFolder)
{
    TemporaryDirectory first, second;
    juce::String nameOfFirst, nameOfSecond;
    {
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", first.path().string());
        nameOfFirst = SingleInstance::getLockName();
        EXPECT_EQ (SingleInstance::getLockName(), nameOfFirst) << "stable for one folder";
        EXPECT_EQ (SingleInstance::getChannelFile().getParentDirectory(), getProgramDataFolder());
    }
    {
        const ScopedEnvironment root ("TESSARY_DATA_ROOT", second.path().string());
        nameOfSecond = SingleInstance::getLockName();
    }
    EXPECT_TRUE (nameOfFirst.startsWith ("juceAppLock_Tessary Brevanko ZORVA Edition_"));
    EXPECT_NE (nameOfFirst, nameOfSecond);
    EXPECT_FALSE (nameOfFirst.containsChar ('/')) << "the name becomes a file name";
}

TEST (InstanceChannel, AShowRequestReachesTheRunningInstance)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("data/instance.channel");
    std::atomic<int> requests { 0 };

    {
        InstanceChannel channel (channelFile, [&requests] { ++requests; });
        ASSERT_TRUE (channel.isListening());
        ASSERT_TRUE (channelFile.existsAsFile());

        EXPECT_TRUE (SingleInstance::askRunningInstanceToShow (channelFile, 5000));
        EXPECT_TRUE (waitFor (requests, 1));
        EXPECT_TRUE (SingleInstance::askRunningInstanceToShow (channelFile, 5000)) << "again and again";
        EXPECT_TRUE (waitFor (requests, 2));
    }

    EXPECT_FALSE (channelFile.exists()) << "the channel file goes with the channel";
    EXPECT_FALSE (SingleInstance::askRunningInstanceToShow (channelFile, 500));
}

TEST (InstanceChannel, RequestsWithoutTheTokenAreRefused)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    const auto forgedFile = juce::File (folder.path().string()).getChildFile ("forged.channel");
    std::atomic<int> requests { 0 };

    InstanceChannel channel (channelFile, [&requests] { ++requests; });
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
        EXPECT_FALSE (SingleInstance::askRunningInstanceToShow (forgedFile, 1500));
    }

    EXPECT_FALSE (SingleInstance::askRunningInstanceToShow (juce::File (folder.path().string()).getChildFile ("missing.channel"), 500));
    EXPECT_EQ (requests.load(), 0);
}

TEST (InstanceChannel, LeavesAChannelFileOfAnotherInstanceInPlace)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");
    {
        InstanceChannel channel (channelFile, [] {});
        ASSERT_TRUE (channel.isListening());
        ASSERT_TRUE (channelFile.replaceWithText ("1234 newer-instance"));
    }
    EXPECT_EQ (channelFile.loadFileAsString(), "1234 newer-instance");
}

TEST (InstanceChannel, ItsThreadSleepsWhileNoLaunchComes)
{
    TemporaryDirectory folder;
    const auto channelFile = juce::File (folder.path().string()).getChildFile ("instance.channel");

    InstanceChannel channel (channelFile, [] {});
    ASSERT_TRUE (channel.isListening());

    // The test waits for the channel's thread to start and then to sleep in its wait for a launch.
    std::string thread;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while ((thread.empty() || threadState (thread) != 'S') && std::chrono::steady_clock::now() < deadline)
    {
        thread = findThread (InstanceChannel::threadName);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_FALSE (thread.empty()) << "the channel serves on a thread of its own";
    ASSERT_EQ (threadState (thread), 'S') << "the thread waits for a launch";

    // An application hidden in the tray keeps this thread for hours: any wake-up while nothing comes is a
    // cost paid the whole time. A thread that polls ten times a second sleeps again five times in half a
    // second; one more sleep may be a short wait (a lock of the thread library) on its way into the wait.
    const auto asleepAtFirst = timesAsleep (thread);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_LE (timesAsleep (thread) - asleepAtFirst, 1) << "the thread woke up while no launch came";

    EXPECT_TRUE (SingleInstance::askRunningInstanceToShow (channelFile, 5000)) << "and still answers a launch";
}
