#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessary::platform
{
/** A helper program that this process started as its own child and owns: it holds one descriptor of ours,
    and ends when this process ends (a kill included), so it never outlives the application. Whoever holds
    the object learns when it ends (a descriptor to watch), ends it, and collects it, so that no finished
    child is left behind.

    @code
    auto engine = OwnedProcess::start (program, { "--profile", folder }, { channelEnd, 3 });
    // watch engine->getEndDescriptor(); when it turns readable:
    engine->collect();
    @endcode

    Made on the message thread, which lives as long as the process: the system ties the child's end to the
    thread that started it. One thread at a time. */
class OwnedProcess
{
public:
    /** A descriptor of ours that the program gets, and the number under which it finds it there: one above the
        standard streams, which the program and this process agree on. */
    struct Handed
    {
        int descriptor = -1;
        int number = 3;
    };

    /** Where the program runs: in this process's group, or leading a process group of its own, to which the
        processes it starts belong unless they leave it. Ending a program that leads its own group ends the
        whole group (kill, the destructor, and collect once the program has ended by itself), so that nothing it
        started outlives it. */
    enum class Group
    {
        parents,
        own
    };

    /** Starts `program` with `arguments` (no shell: nothing in them is interpreted). The program gets the
        standard streams and the `handed` descriptor, no other descriptor of ours, and every signal at its
        default. Nothing when it could not be started, or the handed number is one of the standard streams'; a
        program that cannot run at all starts and ends at once. */
    static std::optional<OwnedProcess> start (const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                              Handed handed, Group group = Group::parents);

    OwnedProcess (OwnedProcess&& other) noexcept;
    OwnedProcess& operator= (OwnedProcess&& other) = delete;
    OwnedProcess (const OwnedProcess&) = delete;
    OwnedProcess& operator= (const OwnedProcess&) = delete;

    /** Ends the program at once when it still runs, and collects it. */
    ~OwnedProcess();

    int getProcessId() const noexcept { return processId; }

    /** Turns readable once the program has ended; -1 when the system offers no such descriptor (then
        collect() is to be tried now and then). */
    int getEndDescriptor() const noexcept { return endDescriptor; }

    /** Collects the program when it has ended, without waiting: true once it has been collected. The rest of
        a group of its own is ended first. */
    bool collect();

    /** Ends the program at once (it cannot refuse), and the rest of a group of its own with it. */
    void kill() const;

private:
    OwnedProcess (int processId, int endDescriptor, Group group) noexcept;

    int processId = -1;
    int endDescriptor = -1;
    Group group = Group::parents;
    bool collected = false;

    bool hasEnded() const;
};
} // namespace tessary::platform
