#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
