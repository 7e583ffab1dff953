/*
 * Checks a named block of memory that several mappings and processes share. openOrCreate runs the
 * initialiser for a new block and publishes it afterwards; whoever arrives in between waits, and a
 * block that is never published is taken over. The second process is the SHARED_MEMORY_PEER
 * program, which prints the bytes in hex. Its own initialiser fills in 0xEE, so output with the
 * test's pattern shows that it joined the existing block.
 */
#include "platform/system/SharedMemory.h"

#include "ChildProcess.h"
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using tessary::platform::SharedMemoryBlock;
using tessary::test::ChildProcess;

namespace
{
constexpr std::size_t blockSize = 24;
// Has to agree with the layer: tests that build an object by hand use it for the size and for the
// offset of the first caller byte.
constexpr std::size_t headerSize = 64; // what the layer keeps in front of the caller's bytes

/** A block name of its own for each test, removed afterwards. */
class BlockName
{
public:
    BlockName() : name (tessary::test::makeUniqueName ("tessary-test-shm")) {}
    // Tests declare the name before their blocks, so it is removed after the mappings are gone. If
    // the name no longer exists, remove just returns false.
    ~BlockName() { SharedMemoryBlock::remove (name); }
    const std::string name;
};

void fillWithPattern (void* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        static_cast<unsigned char*> (bytes)[i] = static_cast<unsigned char> (0xA0 + i);
}

// Spells the bytes of fillWithPattern, for example 'a0a1a2' for size 3. The two agree up to 96
// bytes, where the last is 0xFF; the next value would need three digits, and the buffer holds two
// and the closing zero.
std::string patternHex (std::size_t size)
{
    std::string hex;
    char digits[3];

    for (std::size_t i = 0; i < size; ++i)
    {
        std::snprintf (digits, sizeof (digits), "%02x", static_cast<unsigned> (0xA0 + i));
        hex += digits;
    }

    return hex;
}

std::string runPeer (const std::vector<std::string>& arguments)
{
    // The peer ends with 2 if it has too few arguments and with 3 if it gets no block. Its output
    // closes with a line feed, which the expected text needs too.
    const auto result = tessary::test::runToEnd (SHARED_MEMORY_PEER, arguments);
    EXPECT_EQ (result.exitCode, 0);
    return result.output;
}
} // namespace

TEST (SharedMemory, CreatorInitialisesOnceAndLaterMappingsShareIt)
{
    BlockName name;
    int initialisations = 0;
    const auto initialise = [&] (void* bytes, std::size_t size)
    {
        ++initialisations;
        fillWithPattern (bytes, size);
    };

    auto first = SharedMemoryBlock::openOrCreate (name.name, blockSize, initialise);
    auto second = SharedMemoryBlock::openOrCreate (name.name, blockSize, initialise);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (initialisations, 1);
    EXPECT_TRUE (first->wasInitialisedHere());
    EXPECT_FALSE (second->wasInitialisedHere());
    EXPECT_EQ (first->getSize(), blockSize);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (first->getData()) % 64, 0u);
    EXPECT_EQ (std::memcmp (first->getData(), second->getData(), blockSize), 0);

    static_cast<unsigned char*> (first->getData())[5] = 0x42;
    EXPECT_EQ (static_cast<unsigned char*> (second->getData())[5], 0x42);
}

TEST (SharedMemory, SecondProcessSeesWhatTheFirstWroteAndBack)
{
    BlockName name;
    auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (block, nullptr);

    EXPECT_EQ (runPeer ({ "read", name.name, std::to_string (blockSize) }), patternHex (blockSize) + "\n");

    // Two hex digits make one byte, so 48 times '5' fills all 24 bytes with 0x55.
    const std::string written (2 * blockSize, '5');
    runPeer ({ "write", name.name, std::to_string (blockSize), written });
    EXPECT_EQ (static_cast<unsigned char*> (block->getData())[0], 0x55);
    EXPECT_EQ (static_cast<unsigned char*> (block->getData())[blockSize - 1], 0x55);
}

TEST (SharedMemory, ProcessArrivingDuringInitialisationWaitsForIt)
{
    BlockName name;
    std::unique_ptr<ChildProcess> peer;

    auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, [&] (void* bytes, std::size_t size)
    {
        // The block exists but is not published yet: the peer maps it now and must wait.
        peer = std::make_unique<ChildProcess> (SHARED_MEMORY_PEER, std::vector<std::string> { "read", name.name, std::to_string (blockSize) });
        // Gives the peer time to start and map the block while its bytes are still unfilled. A
        // peer that did not wait would print those instead of the pattern.
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        fillWithPattern (bytes, size);
    });

    ASSERT_NE (block, nullptr);
    ASSERT_NE (peer, nullptr);
    const auto result = peer->wait();
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_EQ (result.output, patternHex (blockSize) + "\n") << "the peer saw the block before it was published";
}

TEST (SharedMemory, CreatorThatNeverPublishesIsTakenOver)
{
    for (const bool creatorSizedIt : { true, false })
    {
        SCOPED_TRACE (creatorSizedIt ? "sized, not published" : "not even sized");
        BlockName name;
        const int fd = ::shm_open (("/" + name.name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0);

        if (creatorSizedIt)
        {
            // 64 + 24 = 88 bytes, all zero, as left by a creator that stopped before it published.
            // In the other round the object stays 0 bytes long.
            ASSERT_EQ (::ftruncate (fd, static_cast<off_t> (headerSize + blockSize)), 0);
        }

        ::close (fd);

        auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern, std::chrono::milliseconds (20));
        ASSERT_NE (block, nullptr);
        EXPECT_TRUE (block->wasInitialisedHere());
        EXPECT_EQ (runPeer ({ "read", name.name, std::to_string (blockSize) }), patternHex (blockSize) + "\n");
    }
}

TEST (SharedMemory, BlockOfAnotherSizeIsRefused)
{
    BlockName name;
    auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (block, nullptr);

    // Asks for 32 bytes where the block has 24; the answer is no block, not a shorter or resized
    // one.
    EXPECT_EQ (SharedMemoryBlock::openOrCreate (name.name, blockSize + 8, fillWithPattern, std::chrono::milliseconds (20)), nullptr);
}

TEST (SharedMemory, RemovedNameStartsAfresh)
{
    BlockName name;
    auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (block, nullptr);
    static_cast<unsigned char*> (block->getData())[0] = 0x11;

    EXPECT_TRUE (SharedMemoryBlock::remove (name.name));
    EXPECT_FALSE (SharedMemoryBlock::remove (name.name));

    auto fresh = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (fresh, nullptr);
    EXPECT_TRUE (fresh->wasInitialisedHere());
    EXPECT_EQ (static_cast<unsigned char*> (fresh->getData())[0], 0xA0);
    EXPECT_EQ (static_cast<unsigned char*> (block->getData())[0], 0x11) << "the old mapping stays valid";
}

TEST (SharedMemory, StartsAfreshOnceNoMappingHoldsIt)
{
    BlockName name;
    auto block = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (block, nullptr);
    static_cast<unsigned char*> (block->getData())[0] = 0x11;

    EXPECT_EQ (runPeer ({ "read", name.name, std::to_string (blockSize) }).substr (0, 2), "11") << "shared while held";

    // This was the last mapping, since the peer has ended. The name was not removed by hand, yet
    // the next call must start with a new pattern and not with 0x11.
    block.reset();
    auto again = SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->wasInitialisedHere());
    EXPECT_EQ (static_cast<unsigned char*> (again->getData())[0], 0xA0);
}

TEST (SharedMemory, ObjectOpenToOthersIsRefusedAndLeftAlone)
{
    for (const char* suffix : { "", ".lock" })
    {
        SCOPED_TRACE (*suffix == '\0' ? "block" : "lock");
        BlockName name;
        const int fd = ::shm_open (("/" + name.name + suffix).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, static_cast<off_t> (headerSize + blockSize)), 0);
        // Set with fchmod because the umask could take bits away from a mode given to shm_open.
        ASSERT_EQ (::fchmod (fd, 0644), 0);

        EXPECT_EQ (SharedMemoryBlock::openOrCreate (name.name, blockSize, fillWithPattern, std::chrono::milliseconds (20)), nullptr);

        // Starts as neither of the possible answers: 0 means the object was left alone, 0xA0 that
        // the initialiser ran on it.
        unsigned char first = 0xFF;
        ASSERT_EQ (::pread (fd, &first, 1, static_cast<off_t> (headerSize)), 1);
        EXPECT_EQ (first, 0);
        ::close (fd);
    }
}

TEST (SharedMemory, PerUserNameEndsWithTheUserId)
{
    EXPECT_EQ (SharedMemoryBlock::perUserName ("kavrel-status"), "kavrel-status-" + std::to_string (::getuid()));
}
