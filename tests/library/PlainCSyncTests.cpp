// Runs the plain C host SyncClient.c (which loads libKavrelSpatial.so at run time) against the local service.
#include "LibraryDataFolder.h"
#include "LocalService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::test
{
namespace
{
class PlainCSyncTest : public ::testing::Test
{
protected:
    // The client is a child process that inherits this environment, so the setup must be finished
    // before runClient. The random name keeps simultaneous runs from sharing a status block.
    PlainCSyncTest()
    {
        service.useForThisProcess();
        ::setenv ("TESSARY_SHARED_STATUS_NAME",
                  ("/tessary-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())).toRawUTF8(), 1);
    }

    void runClient (const char* mode)
    {
        juce::ChildProcess client;
        ASSERT_TRUE (client.start (juce::StringArray { juce::String (TESSARY_SYNC_CLIENT), juce::String (mode) }));
        // Reads until the client closes its output, so the exit code is asked for afterwards. The
        // closing text is required too: a client that ends early with 0 still fails.
        const auto output = client.readAllProcessOutput();
        EXPECT_EQ (client.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("all checks passed")) << output;
    }

    LibraryDataFolder data;
    LocalService service;
};

TEST_F (PlainCSyncTest, WholeSynchronisation)
{
    runClient ("sync");
}

TEST_F (PlainCSyncTest, StatusBlockNameTakenByAnObjectOthersMayOpen)
{
    // The synchronisation reads the status block at its hand-over; a planted object must not stop it.
    const auto* name = std::getenv ("TESSARY_SHARED_STATUS_NAME");
    // O_EXCL makes the call fail if the name already exists, so the planted object is surely this
    // test's own.
    const int planted = ::shm_open (name, O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (planted, 0);
    // The mode given to shm_open is reduced by the umask; fchmod is not, so others really can open
    // the object.
    ASSERT_EQ (::fchmod (planted, 0666), 0);

    runClient ("sync");

    ::close (planted);
    ::shm_unlink (name);
}

TEST_F (PlainCSyncTest, AsynchronousWithStagesAndProgress)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "trickle" }, { "chunk_bytes", 65536 }, { "interval_ms", 40 } });
    runClient ("async");
}

TEST_F (PlainCSyncTest, AsynchronousCancelledDuringDownload)
{
    // The download stops after 100000 bytes, which leaves the cancel a transfer still in progress
    // to interrupt.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "stall" }, { "after_bytes", 100000 }, { "stall_ms", 30000 } });
    runClient ("async-cancel");
}
} // namespace
} // namespace tessary::test
