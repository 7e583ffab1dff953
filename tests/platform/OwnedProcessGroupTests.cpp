// An owned program that leads a process group of its own: whatever it starts there ends with it, when its owner
// kills it, when it ended by itself and is collected, and, once it has made its group end with it, when the
// thread that started it ends or a termination signal reaches it.
#include "platform/system/OwnedProcess.h"
#include "platform/system/PacketChannel.h"

#include "ChildProcess.h"
#include "HandedChannel.h"
#include "ProcessFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using tessary::platform::OwnedProcess;
using tessary::platform::PacketChannel;
using tessary::test::eventually;
using tessary::test::handedChannelNumber;
using tessary::test::isRunning;

namespace
{
/** A program with the channel end it was handed, and the other end, kept by the test. */
struct Started
{
    std::optional<OwnedProcess> process;
    PacketChannel channel;
};

Started start (const std::string& program, const std::vector<std::string>& arguments, OwnedProcess::Group group)
{
    auto pair = PacketChannel::makePair();
    if (! pair.has_value())
        throw std::runtime_error ("no socket pair");

    auto process = OwnedProcess::start (program, arguments, { pair->second.getDescriptor(), handedChannelNumber },
                                        group);
    return { std::move (process), std::move (pair->first) };
}

/** The next message on `channel`, waiting for it; nothing when the channel ends first. */
std::optional<std::string> receive (const PacketChannel& channel)
{
    std::string message;
    for (;;)
    {
        switch (channel.receive (message))
        {
            case PacketChannel::Received::message: return message;
            case PacketChannel::Received::ended: return std::nullopt;
            case PacketChannel::Received::nothingYet:
            {
                pollfd readable { channel.getDescriptor(), POLLIN, 0 };
                ::poll (&readable, 1, 20000);
                break;
            }
        }
    }
}

int sleeperOf (const Started& started)
{
    const auto message = receive (started.channel);
    return message.has_value() ? std::stoi (*message) : -1;
}
} // namespace

TEST (OwnedProcessGroup, AProgramLeadsAGroupOfItsOwnOnlyWhenAskedTo)
{
    for (const auto group : { OwnedProcess::Group::parents, OwnedProcess::Group::own })
    {
        auto started = start ("/bin/sleep", { "1000" }, group);
        ASSERT_TRUE (started.process.has_value());
        const auto pid = started.process->getProcessId();
        EXPECT_EQ (::getpgid (pid), group == OwnedProcess::Group::own ? pid : ::getpgrp());
    }
}

TEST (OwnedProcessGroup, WhatTheProgramStartedInItsGroupEndsWhenTheProgramIsKilledOrCollected)
{
    // The sleeper's id goes out as one packet: the shell writes it to the handed socket in one write.
    struct Case
    {
        const char* name;
        std::string then;
        bool killed;
    };
    const Case cases[] = { { "Killed", "wait", true }, { "EndedByItself", "exit 0", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto started = start ("/bin/sh", { "-c", "sleep 1000 & printf '%s' $! >&3; " + c.then }, OwnedProcess::Group::own);
        ASSERT_TRUE (started.process.has_value());
        const auto sleeper = sleeperOf (started);
        ASSERT_GT (sleeper, 0);
        ASSERT_TRUE (isRunning (sleeper));

        if (c.killed)
            started.process->kill();

        ASSERT_TRUE (eventually ([&] { return started.process->collect(); }));
        EXPECT_TRUE (eventually ([&] { return ! isRunning (sleeper); })) << "the sleeper runs on";
    }
}

TEST (OwnedProcessGroup, ALeaderThatEndsItsGroupWithItEndsItWithTheThreadThatStartedItOrOnATerminationSignal)
{
    // The thread that starts the leader ends once the leader has started its sleeper.
    std::optional<Started> started;
    int sleeper = -1;
    std::thread ([&]
    {
        started.emplace (start (GROUP_LEADER, {}, OwnedProcess::Group::own));
        sleeper = sleeperOf (*started);
    }).join();
    ASSERT_GT (sleeper, 0);
    EXPECT_TRUE (eventually ([&] { return ! isRunning (sleeper); })) << "the sleeper outlived its leader's parent";
    EXPECT_TRUE (eventually ([&] { return started->process->collect(); }));

    auto signalled = start (GROUP_LEADER, {}, OwnedProcess::Group::own);
    const auto other = sleeperOf (signalled);
    ASSERT_GT (other, 0);
    ::kill (signalled.process->getProcessId(), SIGTERM);
    EXPECT_TRUE (eventually ([&] { return ! isRunning (other); })) << "the sleeper outlived its leader's end";
    EXPECT_TRUE (eventually ([&] { return signalled.process->collect(); }));
}

TEST (OwnedProcessGroup, AProgramInItsParentsGroupCannotEndThatGroup)
{
    auto started = start (GROUP_LEADER, {}, OwnedProcess::Group::parents);
    EXPECT_EQ (receive (started.channel), std::optional<std::string> ("no group"));
    EXPECT_TRUE (eventually ([&] { return started.process->collect(); }));
}
