#pragma once

#include <optional>
#include <vector>

namespace tessary::platform
{
/** A pipe whose two ends this process holds: one of its threads waits on the read end for a word from another
    thread, written into the write end. A library may keep such a pipe to tell a thread of its own to end.

    @code
    const auto before = getOpenDescriptors();
    makeTheLibrarysObject();
    if (const auto pipe = InProcessPipe::findOpenedSince (before))
        pipe->writeByte();   // the thread reads it, and the pipe is empty again: isEmpty()
    @endcode

    Any thread. */
struct InProcessPipe
{
    int readEnd = -1;
    int writeEnd = -1;

    /** The one pipe of this kind among the descriptors opened since `before` (getOpenDescriptors); none unless
        there is exactly one. */
    static std::optional<InProcessPipe> findOpenedSince (const std::vector<int>& before);

    /** Puts one byte into the pipe; false when it could not. */
    bool writeByte() const;

    /** Whether every byte put into the pipe has been read. */
    bool isEmpty() const;
};

/** The descriptors this process holds open now, in increasing order. */
std::vector<int> getOpenDescriptors();
} // namespace tessary::platform
