// The shared audio status across process lifetimes: it starts afresh once no process holds it, even after a
// holder was killed, and never uses an object that another user made or may open.
#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "UniqueName.h"
#include "platform/system/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessary::test
{
namespace
{
const std::string initialValues = "enable 0 channels -1 frames -1 rate -1 signal -1\n";

// The block size the library maps: its header and the 24 bytes of the status.
constexpr off_t mappedSize = 64 + 24;

class StatusBlock
{
public:
    StatusBlock() : name (makeUniqueName ("tessary-test-lifetime-")) { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    ~StatusBlock() { platform::SharedMemoryBlock::remove (name); }
    const std::string name;
};

std::string show()
{
    const auto result = runToEnd (TESSARY_STATUS_CLIENT, { "show" });
    EXPECT_EQ (result.exitCode, 0);
    return result.output;
}

TEST (SharedAudioStatusLifetime, LiveHoldersShareAndAKilledOneLeavesNoTrace)
{
    StatusBlock block;
    TemporaryDirectory folder;
    const auto ready = folder.path() / "ready";

    ChildProcess holder (TESSARY_STATUS_HOLDER, { ready.string() });
    ASSERT_TRUE (eventually ([&] { return std::filesystem::exists (ready); }));

    const auto whileAlive = show();
    EXPECT_EQ (whileAlive.substr (0, whileAlive.find (" signal")), "enable 1 channels 6 frames 256 rate 44100");

    holder.kill();
    EXPECT_EQ (show(), initialValues) << "the killed holder's values outlived every process";
    EXPECT_EQ (show(), initialValues) << "a process that has ended holds nothing";
}

/** An object planted under the block's name or its lock's, and what makes it unusable. */
struct Planted
{
    const char* what;
    const char* suffix;
    mode_t mode;
    bool otherUser;
};

TEST (SharedAudioStatusLifetime, ObjectThatOthersOwnOrMayOpenIsNeverUsed)
{
    const Planted cases[] = {
        { "block open to others", "", 0644, false },
        { "lock open to others", ".lock", 0666, false },
        { "block of another user", "", 0600, true },
        { "lock of another user", ".lock", 0600, true },
    };

    for (const auto& planted : cases)
    {
        SCOPED_TRACE (planted.what);
        StatusBlock block;
        const auto path = "/" + block.name + planted.suffix;
        const int fd = ::shm_open (path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, mappedSize), 0);
        ASSERT_EQ (::fchmod (fd, planted.mode), 0);

        if (planted.otherUser && ::fchown (fd, 65534, 65534) != 0)
        {
            // Giving an object away needs the right to do so.
            EXPECT_NE (::geteuid(), 0u);
            ::close (fd);
            continue;
        }

        // Read and written through a block of the process's own; the planted object is left as it was.
        EXPECT_EQ (show(), initialValues);
        EXPECT_EQ (show(), initialValues);

        std::vector<char> content (mappedSize, 'x');
        ASSERT_EQ (::pread (fd, content.data(), content.size(), 0), mappedSize);
        EXPECT_EQ (content, std::vector<char> (mappedSize, 0));
        ::close (fd);
    }
}
} // namespace
} // namespace tessary::test
