// A function called on the framework's message loop while a descriptor is readable, and never once its watch has
// gone: also not in the turn in which that happened, and also not when the function itself ends the watch; one
// watch per descriptor number, and none left turning for a descriptor closed under it; a watch for writing beside
// it, called while the descriptor takes more. The loop alone, without a display.
#include "platform/loop/DescriptorWatch.h"
#include "platform/system/PacketChannel.h"

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

using tessary::platform::DescriptorWatch;
using tessary::platform::PacketChannel;
using tessary::test::dispatchUntil;

namespace
{
// The result goes unchecked: a byte that did not arrive shows up as a watch that is not called,
// which fails the test that waits for it.
void writeOneByte (int descriptor)
{
    [[maybe_unused]] const auto written = ::write (descriptor, "x", 1);
}

/** A counter descriptor: readable while its count is above zero. */
class Counter
{
public:
    // The count starts at zero, so a new counter is not readable. Being non-blocking, a take() at
    // zero returns at once instead of stopping the thread that runs the loop.
    Counter() : descriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (descriptor < 0)
            throw std::runtime_error ("no event counter");
    }

    ~Counter() { ::close (descriptor); }

    // A copy would close the same number twice, the second time perhaps on a descriptor opened
    // since.
    Counter (const Counter&) = delete;
    Counter& operator= (const Counter&) = delete;

    void makeReady() const
    {
        // An event counter takes eight-byte writes and adds the value to its count: two calls
        // leave 2, and the descriptor stays readable until it is read.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
    }

    /** Takes the count: no longer readable. */
    void take() const
    {
        // One read returns the whole count and sets it to zero, however many calls of makeReady()
        // came before it.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto got = ::read (descriptor, &count, sizeof (count));
    }

    const int descriptor;
};

/** Each way a descriptor the application watches turns readable: it got something, or its other side went. */
class ReadySource
{
public:
    enum class Kind
    {
        counter,
        pipeWithData,
        pipeWhoseWriterClosed,
        channelWithMessage,
        channelWhoseOtherEndClosed
    };

    // Starts out not ready for each kind: the test can watch descriptor() idle first, then bring
    // on the readiness with makeReady(). The counter exists for all kinds; the pipe or the channel
    // is made only for the kinds that use it.
    explicit ReadySource (Kind kindToMake) : kind (kindToMake)
    {
        if (kind == Kind::channelWithMessage || kind == Kind::channelWhoseOtherEndClosed)
        {
            channel = PacketChannel::makePair();

            if (! channel.has_value())
                throw std::runtime_error ("no channel");
        }
        else if (kind != Kind::counter && ::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            throw std::runtime_error ("no pipe");
        }
    }

    ~ReadySource()
    {
        for (const auto end : pipeEnds)
            if (end >= 0)
                ::close (end);
    }

    ReadySource (const ReadySource&) = delete;
    ReadySource& operator= (const ReadySource&) = delete;

    // The end to watch. For pipes and channels makeReady() acts on the opposite end; for the
    // counter both use the same descriptor.
    int descriptor() const
    {
        switch (kind)
        {
            case Kind::counter: return counter.descriptor;
            case Kind::pipeWithData:
            case Kind::pipeWhoseWriterClosed: return pipeEnds[0];
            case Kind::channelWithMessage:
            case Kind::channelWhoseOtherEndClosed: return channel->first.getDescriptor();
        }

        // No enumerator gets here. -1 is a number that DescriptorWatch::start refuses.
        return -1;
    }

    void makeReady()
    {
        switch (kind)
        {
            case Kind::counter: counter.makeReady(); break;
            case Kind::pipeWithData: writeOneByte (pipeEnds[1]); break;
            // The stored number becomes -1 as the end is closed, so that the destructor does not
            // close it again when it may already name something else. With no writer left, the
            // reading end reports a hang-up, with no byte to read.
            case Kind::pipeWhoseWriterClosed: ::close (std::exchange (pipeEnds[1], -1)); break;
            case Kind::channelWithMessage: channel->second.send ("ping"); break;
            case Kind::channelWhoseOtherEndClosed: channel->second.close(); break;
        }
    }

private:
    const Kind kind;
    Counter counter;
    // -1 marks an end that is not open: both for the kinds without a pipe, and the writing end
    // once makeReady() has closed it.
    int pipeEnds[2] { -1, -1 };
    std::optional<std::pair<PacketChannel, PacketChannel>> channel;
};

// Gives each test a message loop of its own and two ways to turn it by hand, so that a test can
// count calls per turn. A test's local watches go before the fixture does, while the loop still
// exists.
class DescriptorWatchTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;

    /** Runs the loop's turns until nothing is ready, at most `limit` of them (a descriptor that stays ready while
        watched keeps the loop turning); how many it ran. */
    static int runReadyTurns (int limit = 100)
    {
        int turns = 0;

        // With true the call returns false when nothing is ready, instead of sleeping until
        // something is. A result equal to the limit therefore means that the loop never became
        // quiet, which is why tests expect fewer than 100.
        while (turns < limit && juce::dispatchNextMessageOnSystemQueue (true))
            ++turns;

        return turns;
    }

    /** Runs one turn of the loop: every watched descriptor that is ready now is served in it. */
    static bool runOneTurn() { return juce::dispatchNextMessageOnSystemQueue (true); }
};

struct ReadinessCase
{
    // Also becomes the end of the test's name, where the test framework accepts only letters,
    // digits and underscores.
    const char* name;
    ReadySource::Kind kind;
};

// Names the case in the test list, instead of its bytes.
void PrintTo (const ReadinessCase& value, std::ostream* out)
{
    *out << value.name;
}

class DescriptorWatchReadiness : public DescriptorWatchTest, public ::testing::WithParamInterface<ReadinessCase>
{
};
} // namespace

TEST_P (DescriptorWatchReadiness, CallsTheFunctionOnceTheDescriptorIsReadableAndNotBefore)
{
    // Declared before the watch, so the watch is destroyed first, while its descriptor is still
    // open.
    ReadySource source (GetParam().kind);
    int calls = 0;
    const auto watch = DescriptorWatch::start (source.descriptor(), [&] { ++calls; });
    ASSERT_NE (watch, nullptr);

    runReadyTurns();
    EXPECT_EQ (calls, 0) << "called while nothing was ready";

    source.makeReady();
    // More than one call is fine here: the function reads nothing, so the source stays ready from
    // turn to turn.
    EXPECT_TRUE (dispatchUntil ([&] { return calls > 0; }));
}

INSTANTIATE_TEST_SUITE_P (Sources, DescriptorWatchReadiness,
                          ::testing::Values (ReadinessCase { "Counter", ReadySource::Kind::counter },
                                             ReadinessCase { "PipeWithData", ReadySource::Kind::pipeWithData },
                                             ReadinessCase { "PipeWhoseWriterClosed", ReadySource::Kind::pipeWhoseWriterClosed },
                                             ReadinessCase { "ChannelWithMessage", ReadySource::Kind::channelWithMessage },
                                             ReadinessCase { "ChannelWhoseOtherEndClosed",
                                                             ReadySource::Kind::channelWhoseOtherEndClosed }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (DescriptorWatchTest, CallsOnEveryTurnWhileReadyAndOnceWhenTheFunctionReadsWhatWaits)
{
    Counter counter;
    int calls = 0;
    // Switches the function from leaving the count to taking it, under the same watch. The calls
    // go 1, 2, 3 while it is left, 4 in the turn that takes it, and 5 only after the counter is
    // made ready again.
    bool takeWhatWaits = false;
    const auto watch = DescriptorWatch::start (counter.descriptor, [&]
    {
        ++calls;

        if (takeWhatWaits)
            counter.take();
    });
    ASSERT_NE (watch, nullptr);

    counter.makeReady();
    ASSERT_TRUE (dispatchUntil ([&] { return calls == 1; }));
    ASSERT_TRUE (runOneTurn());
    ASSERT_TRUE (runOneTurn());
    EXPECT_EQ (calls, 3) << "one call per turn while it stays ready";

    takeWhatWaits = true;
    ASSERT_TRUE (runOneTurn());
    EXPECT_EQ (calls, 4);
    runReadyTurns();
    EXPECT_EQ (calls, 4) << "called again once read";

    // Reading what waited did not end the watch: new readiness brings a new call.
    counter.makeReady();
    ASSERT_TRUE (dispatchUntil ([&] { return calls == 5; }));
}

TEST_F (DescriptorWatchTest, NeverCallsOnceDestroyed)
{
    Counter readyBefore, readyAfter;
    int calls = 0;

    // Two orders are tried: a descriptor ready before its watch starts, and one that turns ready
    // after its watch has gone. No turn runs between start and reset in either case.
    readyBefore.makeReady();
    DescriptorWatch::start (readyBefore.descriptor, [&] { ++calls; }).reset();
    DescriptorWatch::start (readyAfter.descriptor, [&] { ++calls; }).reset();
    readyAfter.makeReady();

    // Neither count is ever taken, so a registration left behind would find its descriptor ready
    // in every turn and use up all 100.
    EXPECT_LT (runReadyTurns(), 100) << "the loop still watches a descriptor";
    EXPECT_EQ (calls, 0);
}

TEST_F (DescriptorWatchTest, AWatchDestroyedByAnotherInTheTurnThatFoundBothReadyIsNotCalled)
{
    Counter first, second;
    int firstCalls = 0, secondCalls = 0;
    // Both exist before either function is made, since each function resets the other's watch.
    // Being declared after the counters, they also go before them.
    std::unique_ptr<DescriptorWatch> firstWatch, secondWatch;

    // Each ends the other: whichever the loop serves first, the other must not be called after it.
    firstWatch = DescriptorWatch::start (first.descriptor, [&]
    {
        ++firstCalls;
        first.take();
        secondWatch.reset();
    });
    secondWatch = DescriptorWatch::start (second.descriptor, [&]
    {
        ++secondCalls;
        second.take();
        firstWatch.reset();
    });
    ASSERT_TRUE (firstWatch != nullptr && secondWatch != nullptr);

    first.makeReady();
    second.makeReady();
    // A single turn, because both descriptors must be found ready by the same look at them; only
    // then is the second call already due when the first function ends its watch.
    ASSERT_TRUE (runOneTurn());
    // The sum is checked because the order of serving is left open. If the first is served, it
    // counts 1 and removes the second's watch, giving 1 + 0; the other way round gives 0 + 1.
    EXPECT_EQ (firstCalls + secondCalls, 1) << "first " << firstCalls << ", second " << secondCalls;

    // The counter whose watch was ended is still ready, but nothing watches it; the other has been
    // taken. Further turns must add no call.
    runReadyTurns();
    EXPECT_EQ (firstCalls + secondCalls, 1);
    EXPECT_TRUE ((firstWatch == nullptr) != (secondWatch == nullptr));
}

TEST_F (DescriptorWatchTest, AFunctionMayDestroyItsOwnWatch)
{
    Counter counter;
    std::unique_ptr<DescriptorWatch> watch;
    int calls = 0;
    std::string seenAfterward;

    // It reads its own captured state after its watch has gone: that state must outlive the call.
    watch = DescriptorWatch::start (counter.descriptor, [&, name = std::string ("watched counter")]
    {
        ++calls;
        watch.reset();
        // `name` lives in the function object itself, unlike the locals captured by reference, so
        // this read fails if the reset destroyed the function while it was running.
        seenAfterward = name;
    });
    ASSERT_NE (watch, nullptr);

    counter.makeReady();
    ASSERT_TRUE (dispatchUntil ([&] { return calls > 0; }));
    EXPECT_EQ (seenAfterward, "watched counter");

    EXPECT_LT (runReadyTurns(), 100) << "the loop still watches the descriptor, which stays ready";
    EXPECT_EQ (calls, 1);
}

TEST_F (DescriptorWatchTest, ADescriptorCanBeWatchedAgainAfterItsWatchWent)
{
    Counter counter;
    int firstCalls = 0, secondCalls = 0;

    // Ready from the start, so a leftover of the first watch would be called in the turns below
    // and show in firstCalls.
    counter.makeReady();
    DescriptorWatch::start (counter.descriptor, [&] { ++firstCalls; }).reset();
    const auto again = DescriptorWatch::start (counter.descriptor, [&] { ++secondCalls; counter.take(); });
    ASSERT_NE (again, nullptr);

    EXPECT_TRUE (dispatchUntil ([&] { return secondCalls == 1; }));
    EXPECT_EQ (firstCalls, 0);
}

TEST_F (DescriptorWatchTest, AClosedDescriptorStopsItsWatchAfterOneLastCall)
{
    for (const bool readyWhenClosed : { false, true })
    {
        SCOPED_TRACE (readyWhenClosed ? "ready when closed" : "idle when closed");
        // A starting count of 1 makes the descriptor readable at once. No turn runs before it is
        // closed, so in both cases the one call expected comes from a turn after the close.
        const int descriptor = ::eventfd (readyWhenClosed ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
        ASSERT_GE (descriptor, 0);
        int calls = 0;
        const auto watch = DescriptorWatch::start (descriptor, [&] { ++calls; });
        ASSERT_NE (watch, nullptr);

        ::close (descriptor);

        // Polling a closed number reports it as invalid every time, without waiting. Unless the
        // watch withdraws its registration after the first such report, the loop turns until the
        // limit.
        EXPECT_LT (runReadyTurns(), 100) << "the loop still turns for the closed descriptor";
        EXPECT_EQ (calls, 1) << "the owner learns once that its descriptor went";
    }
}

TEST_F (DescriptorWatchTest, TheNumberOfAClosedDescriptorCanBeWatchedAgainAndTheStoppedWatchLeavesItAlone)
{
    const int closed = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE (closed, 0);
    int stoppedCalls = 0, newCalls = 0;
    auto stopped = DescriptorWatch::start (closed, [&] { ++stoppedCalls; });
    ASSERT_NE (stopped, nullptr);

    ::close (closed);
    // These turns must come before the number is used again: in them the loop meets the closed
    // number, and the watch makes its last call and stops. They account for the 1 expected of
    // stoppedCalls at the end.
    runReadyTurns();

    // The system gives the lowest free number: the one just freed.
    Counter reopened;
    // The rest proves something only if the new counter really has the old number.
    ASSERT_EQ (reopened.descriptor, closed);
    const auto watch = DescriptorWatch::start (reopened.descriptor, [&] { ++newCalls; reopened.take(); });
    ASSERT_NE (watch, nullptr) << "refused, as if the closed descriptor were still watched";

    // The old watch is destroyed while the new one holds the same number. If it unregistered by
    // number now, it would remove a registration that is no longer its own.
    stopped.reset();
    reopened.makeReady();
    EXPECT_TRUE (dispatchUntil ([&] { return newCalls == 1; })) << "the stopped watch took the new one along";
    EXPECT_EQ (stoppedCalls, 1);
}

namespace
{
struct FirstWatchCase
{
    const char* name;
    bool byTheFramework; // registered with the loop directly, as the framework and the display code do
};

void PrintTo (const FirstWatchCase& value, std::ostream* out)
{
    *out << value.name;
}

class DescriptorWatchSecond : public DescriptorWatchTest, public ::testing::WithParamInterface<FirstWatchCase>
{
};
} // namespace

TEST_P (DescriptorWatchSecond, ASecondWatchOfAWatchedNumberIsRefusedAndTheFirstGoesOn)
{
    Counter counter;
    int firstCalls = 0, secondCalls = 0;
    // Stays null when the framework's registration comes first; that one has no object to own it.
    std::unique_ptr<DescriptorWatch> first;

    if (GetParam().byTheFramework)
        juce::LinuxEventLoop::registerFdCallback (counter.descriptor, [&] (int) { ++firstCalls; counter.take(); });
    else
        first = DescriptorWatch::start (counter.descriptor, [&] { ++firstCalls; counter.take(); });

    // The loop's registrations are removed by number alone, so a refused watch must leave the
    // number untouched: cleaning up after itself would end the first one too.
    EXPECT_EQ (DescriptorWatch::start (counter.descriptor, [&] { ++secondCalls; }), nullptr);

    counter.makeReady();
    EXPECT_TRUE (dispatchUntil ([&] { return firstCalls == 1; })) << "removing the second ended the first";
    EXPECT_EQ (secondCalls, 0);

    // Must be done by hand, before the counter and the call count that the callback refers to go
    // out of scope.
    if (GetParam().byTheFramework)
        juce::LinuxEventLoop::unregisterFdCallback (counter.descriptor);
}

INSTANTIATE_TEST_SUITE_P (FirstWatches, DescriptorWatchSecond,
                          ::testing::Values (FirstWatchCase { "AnotherWatch", false },
                                             FirstWatchCase { "TheFrameworksOwnRegistration", true }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (DescriptorWatchTest, NothingToWatchUnderANegativeNumber)
{
    // Refused for reading, the default, and for writing alike, with null as the answer.
    EXPECT_EQ (DescriptorWatch::start (-1, [] {}), nullptr);
    EXPECT_EQ (DescriptorWatch::start (-1, [] {}, DescriptorWatch::For::writing), nullptr);
}

TEST_F (DescriptorWatchTest, AWatchForWritingGoesBesideOneForReadingAndIsCalledOnceTheOtherEndHasRead)
{
    auto [mine, theirs] = *PacketChannel::makePair();
    int readCalls = 0, writeCalls = 0;
    const auto reading = DescriptorWatch::start (mine.getDescriptor(), [&] { ++readCalls; });
    ASSERT_NE (reading, nullptr);

    // Full: the socket takes no more until the other end reads.
    const std::string packet (PacketChannel::maxMessageBytes, 'x');
    // Sends until the first refusal, which is what marks the socket as full. Nothing is read at
    // the other end meanwhile, so it stays full.
    while (mine.send (packet)) {}
    auto writing = DescriptorWatch::start (mine.getDescriptor(), [&] { ++writeCalls; }, DescriptorWatch::For::writing);
    ASSERT_NE (writing, nullptr) << "refused beside the watch for reading";

    // Neither watch has cause to be called: `theirs` has sent nothing to read, and the socket has
    // no room to write.
    runReadyTurns();
    EXPECT_EQ (writeCalls, 0) << "called while the socket was full";

    std::string message;
    // Empties the channel, which makes room for writing again. It also lets the last receive of
    // the test meet the end of the channel rather than a packet still queued.
    while (theirs.receive (message) == PacketChannel::Received::message) {}
    EXPECT_TRUE (dispatchUntil ([&] { return writeCalls > 0; })) << "not called once the other end had read";
    EXPECT_EQ (readCalls, 0);

    // Its duplicate held the socket open; once it has gone, closing the descriptor ends the channel.
    writing = nullptr;
    mine.close();
    // The end is seen only when no descriptor for the other side remains open, so this fails if
    // the watch for writing left its duplicate behind.
    EXPECT_EQ (theirs.receive (message), PacketChannel::Received::ended);
}
