#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test
{
/** A program run by a test as a real second process, with its standard output captured and what it prints to
    its standard error kept, so that a failure can show why a helper did not do its part.

    @code
    ChildProcess peer ("/path/to/helper", { "read", name });
    const auto result = peer.wait();
    EXPECT_EQ (result.exitCode, 0) << result.errors;
    @endcode

    A program that ends other than with exit code 0 also has what it printed to its standard error copied to the
    test's own, so that the test's log names the reason even where the failure message does not.
*/
class ChildProcess
{
public:
    struct Result
    {
        int exitCode = -1; // -1 when it did not end normally
        std::string output;
        std::string errors {}; // what it printed to its standard error
    };

    /** Starts `program` (a path, or a name looked up on $PATH) with `arguments`; argv[0] is `program`
        unless `argumentZero` is given. Throws when it cannot be started. */
    ChildProcess (const std::string& program,
                  const std::vector<std::string>& arguments,
                  std::optional<std::string> argumentZero = std::nullopt);

    /** Kills the process if it still runs, then reaps it. */
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    int getProcessId() const noexcept { return processId; }

    /** What the program (and any process it started that kept its standard error) has printed there so far. */
    std::string errors() const;

    /** Reads the whole output and waits for the end of the process. */
    Result wait();

    /** Ends the process with SIGKILL and reaps it. */
    void kill();

private:
    std::string program;
    int processId = -1;
    int outputPipe = -1;
    // A file rather than a pipe: a program that prints much while no one reads never blocks on it, and the
    // processes it leaves behind cannot keep a reader waiting.
    int errorFile = -1;
    bool reaped = false;

    /** Waits for the end of the process and returns its wait status. */
    int reap();
};

/** Runs `program` to its end and returns its exit code, output and errors. */
ChildProcess::Result runToEnd (const std::string& program, const std::vector<std::string>& arguments);

/** The stacks of every thread of process `processId`, as the debugger shows them: for the log of a test whose
    program stopped doing what it should. */
std::string threadStacksOf (int processId);

/** The exit code and output of `process` once it has ended; when it runs past `limit`, its threads' stacks go to
    standard output, for the log of a run that hangs, and it is killed: exit code -2. */
ChildProcess::Result waitForEndOrStacks (ChildProcess& process, std::chrono::seconds limit);

/** Polls `condition` every few milliseconds until it holds or `limit` has passed; returns its last value.
    For waiting on another process, never as a stand-in for a production time-out. */
template <typename Condition>
bool eventually (Condition condition, std::chrono::milliseconds limit = std::chrono::seconds (20));
} // namespace tessary::test

#include <thread>

template <typename Condition>
bool tessary::test::eventually (Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}
