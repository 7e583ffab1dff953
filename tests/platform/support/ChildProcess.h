#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test
{
/** A program run by a test as a real second process, with its standard output captured.

    @code
    ChildProcess peer ("/path/to/helper", { "read", name });
    const auto result = peer.wait();
    EXPECT_EQ (result.exitCode, 0);
    @endcode
*/
class ChildProcess
{
public:
    struct Result
    {
        int exitCode = -1; // -1 when it did not end normally
        std::string output;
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

    /** Reads the whole output and waits for the end of the process. */
    Result wait();

    /** Ends the process with SIGKILL and reaps it. */
    void kill();

private:
    int processId = -1;
    int outputPipe = -1;
    bool reaped = false;
};

/** Runs `program` to its end and returns its exit code and output. */
ChildProcess::Result runToEnd (const std::string& program, const std::vector<std::string>& arguments);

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
