#pragma once

#include "platform/system/StoppableWait.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::platform
{
/** Whether `program` is a plain file that this process may run. Any thread. */
bool isRunnableProgram (const std::filesystem::path& program);

/** Starts `program` with `arguments` as its command-line words (no shell: nothing in them is interpreted)
    in a session of its own, with default signal handling, and does not wait for it. The program is not a
    child of the caller: nothing is left to reap and no thread of the caller waits for it, so the caller
    (even a library about to be unloaded) may go at any time. Returns true once the program runs, false
    when it cannot be started (missing, not executable). Any thread. */
bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments);

/** As launchDetached, with `argumentZero` in the place of the program name. The program is started through a
    descriptor of its file, not by its name, so the file may be removed as soon as this returns: even a
    script's interpreter reads the script through that descriptor. */
bool launchDetached (const std::filesystem::path& program, const std::string& argumentZero,
                     const std::vector<std::string>& arguments);

/** As launchDetached, but a bare `programName` is looked up on $PATH. */
bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments);

/** How a program ended. */
struct ProgramEnd
{
    bool exited = false; // false when a signal ended it
    int status = 0;      // the exit status when it exited, else the number of the signal

    bool succeeded() const noexcept { return exited && status == 0; }
};

/** How a program started by launchWatchedFromSearchPath ends, still to be learnt. A watcher process waits for
    the program and writes how it ended into a pipe that this object reads; the watcher is no child of the
    caller either, so this object may go at any time, before or after the program ends. Move-only. */
class ProgramWatch
{
public:
    ProgramWatch (ProgramWatch&& other) noexcept;
    ProgramWatch& operator= (ProgramWatch&& other) noexcept;
    ProgramWatch (const ProgramWatch&) = delete;
    ProgramWatch& operator= (const ProgramWatch&) = delete;
    ~ProgramWatch();

    /** Blocks until the program has ended and says how. Nothing when `wait` is stopped first, when the watcher
        went without saying (a signal ended it), or at a second call. */
    std::optional<ProgramEnd> waitForEnd (const StoppableWait& wait);

private:
    friend std::optional<ProgramWatch> launchWatchedFromSearchPath (const std::string&, const std::vector<std::string>&);

    explicit ProgramWatch (int endDescriptor) noexcept;

    int endDescriptor = -1;
};

/** As launchDetachedFromSearchPath, keeping a way to learn how the program ends; nothing when it cannot be
    started. The program inherits only the standard streams of the caller's descriptors. Any thread. */
std::optional<ProgramWatch> launchWatchedFromSearchPath (const std::string& programName,
                                                         const std::vector<std::string>& arguments);
} // namespace tessary::platform
