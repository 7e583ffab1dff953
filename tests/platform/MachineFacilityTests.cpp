/*
 * Checks what the platform layer reads from the machine: its identifier text, a TPM key modulus,
 * random bytes and functions of shared libraries. The identifier and the modulus have testing
 * setters whose effect outlasts the call, so a case that uses one must undo it before it ends.
 * MachineGuidFile does that in its destructor, the Tpm case by a second call. The other cases go
 * to the real system, and the one that reads /etc/machine-id relies on the undoing.
 */
#include "platform/system/DynamicLibrary.h"
#include "platform/system/MachineGuid.h"
#include "platform/system/SecureRandom.h"
#include "platform/system/Tpm.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <numeric>
#include <vector>

using tessary::test::TemporaryDirectory;

namespace
{
// Makes readMachineGuid read the given file for the life of the object. The destructor passes an
// empty path to end that, also when a failed assertion leaves the test early.
class MachineGuidFile
{
public:
    explicit MachineGuidFile (const std::filesystem::path& file) { tessary::platform::setMachineGuidFileForTesting (file); }
    ~MachineGuidFile() { tessary::platform::setMachineGuidFileForTesting ({}); }
};
} // namespace

TEST (MachineGuid, ReadsTheIdentifierText)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> content; // nullopt: no file
        std::optional<std::string> expected;
    };

    // The malformed cases must give nothing, not the readable part. C0 AF spells the one-byte
    // character 2F in two bytes; E2 announces three bytes but only two follow in all; 80 continues
    // a sequence that never began. That literal is split because the hex escape would otherwise
    // swallow the digits after it.
    const Case cases[] = {
        { "systemd form", "3d1219c7c4c5404aaa1f6d2a48adfda4\n", "3d1219c7c4c5404aaa1f6d2a48adfda4" },
        { "blanks around it dropped", "  {6F9619FF-8B86-D011-B42D-00C04FC964FF}\r\n", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}" },
        { "empty file is unreadable", "", std::nullopt },
        { "blank file is unreadable", " \n", std::nullopt },
        { "missing file is unreadable", std::nullopt, std::nullopt },
        { "overlong form is unreadable", "3d1219c7\xC0\xAF\n", std::nullopt },
        { "truncated sequence is unreadable", "3d1219c7\xE2\x82", std::nullopt },
        { "lone continuation byte is unreadable", "3d12\x80" "19c7", std::nullopt },
        { "5-byte form is unreadable", "\xF8\x88\x80\x80\x80", std::nullopt },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        TemporaryDirectory folder;
        const auto file = folder.path() / "machine-id";

        // With nullopt nothing is written, so the reader meets a missing file, not an empty one.
        if (testCase.content.has_value())
            std::ofstream (file) << *testCase.content;

        MachineGuidFile guid (file);
        EXPECT_EQ (tessary::platform::readMachineGuid(), testCase.expected);
    }
}

TEST (MachineGuid, FolderInPlaceOfTheFileIsUnreadable)
{
    TemporaryDirectory folder;
    // Linux lets a folder be opened for reading and fails only at the read, so a successful open
    // proves nothing.
    MachineGuidFile guid (folder.path());

    EXPECT_EQ (tessary::platform::readMachineGuid(), std::nullopt);
}

TEST (MachineGuid, ReadsThisMachinesIdentifier)
{
    std::ifstream file ("/etc/machine-id");
    std::string expected;

    // The extraction drops surrounding blanks, as the reader is expected to, and fails on a
    // missing or blank file alike.
    if (! (file >> expected))
        GTEST_SKIP() << "this machine has no /etc/machine-id";

    EXPECT_EQ (tessary::platform::readMachineGuid(), expected);
}

TEST (Tpm, ReportsNoKeyUnlessOneIsSupplied)
{
    EXPECT_TRUE (tessary::platform::readEndorsementKeyModulus().empty());

    // The bytes run from 0 to 255, each value once, so a lost, moved or changed byte shows in the
    // comparison.
    std::vector<std::uint8_t> modulus (256);
    std::iota (modulus.begin(), modulus.end(), std::uint8_t { 0 });
    tessary::platform::setEndorsementKeyModulusForTesting (modulus);
    EXPECT_EQ (tessary::platform::readEndorsementKeyModulus(), modulus);

    tessary::platform::setEndorsementKeyModulusForTesting ({});
    EXPECT_TRUE (tessary::platform::readEndorsementKeyModulus().empty());
}

TEST (SecureRandom, FillsEveryByteWithFreshValues)
{
    EXPECT_TRUE (tessary::platform::fillRandomBytes (nullptr, 0));

    std::array<std::uint8_t, 12> first {}, second {};
    ASSERT_TRUE (tessary::platform::fillRandomBytes (first.data(), first.size()));
    ASSERT_TRUE (tessary::platform::fillRandomBytes (second.data(), second.size()));
    // Two honest draws of 12 bytes agree by chance once in 2^96.
    EXPECT_NE (first, second);

    // More than one call of the generator delivers at once: every byte position must still be written.
    std::vector<std::uint8_t> large (1 << 22, 0);
    ASSERT_TRUE (tessary::platform::fillRandomBytes (large.data(), large.size()));
    // Of 4194304 bytes about 16384 are zero by chance, and the limit is 32768. An unwritten
    // stretch keeps its initial zeros and adds to the count; one too short to pass the limit is
    // caught at the tail by the check of the last 64 bytes.
    const auto zeroBytes = std::count (large.begin(), large.end(), std::uint8_t { 0 });
    EXPECT_LT (zeroBytes, static_cast<long> (large.size() / 128)) << "about 1 in 256 bytes is zero by chance";
    EXPECT_NE (std::vector<std::uint8_t> (large.end() - 64, large.end()), std::vector<std::uint8_t> (64, 0));
}

TEST (DynamicLibrary, LoadsFindsAndReportsFailures)
{
    tessary::platform::DynamicLibrary library;
    EXPECT_FALSE (library.isOpen());
    // To glibc's dlsym a null handle means a search of the whole process, where this name may well
    // be found.
    EXPECT_EQ (library.getFunction ("cos"), nullptr);

    ASSERT_TRUE (library.open ("libm.so.6")) << library.getLastError();
    auto* cosine = reinterpret_cast<double (*) (double)> (library.getFunction ("cos"));
    ASSERT_NE (cosine, nullptr);
    EXPECT_DOUBLE_EQ (cosine (0.0), 1.0);

    EXPECT_EQ (library.getFunction ("noSuchFunctionAnywhere"), nullptr);
    EXPECT_FALSE (library.getLastError().empty());

    // The handle changes owner: the source must report itself closed, so that only one of the two
    // answers for the library.
    auto moved = std::move (library);
    EXPECT_TRUE (moved.isOpen());
    EXPECT_FALSE (library.isOpen());

    // A failed open on an open object leaves it closed, not still holding the earlier library.
    EXPECT_FALSE (moved.open ("/nonexistent/libNothing.so"));
    EXPECT_FALSE (moved.isOpen());
    EXPECT_NE (moved.getLastError().find ("libNothing"), std::string::npos);
    EXPECT_FALSE (moved.open (""));
}
