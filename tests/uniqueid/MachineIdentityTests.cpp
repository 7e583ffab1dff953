/*
 * Checks how a machine's two identities are derived and when one source stands in for the other.
 * The device id comes from the machine GUID, or from the TPM's key modulus if there is no GUID;
 * the TPM device id prefers the modulus and otherwise puts "J" before the local id. A fixture
 * replaces both sources for the whole process, so its lifetime decides which machine the code
 * sees. The last test uses no fixture and compares this process with separately started ones.
 */
#include "kavrel_uniqueid/uniqueid/EncodedId.h"
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"
#include "platform/system/MachineGuid.h"
#include "platform/system/Tpm.h"

#include "ChildProcess.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <regex>

using tessary::test::TemporaryDirectory;

namespace
{
// Expected values below come from Python's hashlib and base64, not from this code.
constexpr const char* fixtureGuid = "3d1219c7c4c5404aaa1f6d2a48adfda4";
constexpr const char* fixtureGuidId = "W6454C0A25";
constexpr const char* modulusZeroTo255Id = "W0F2BC603E"; // the encoded Base64 text of bytes 0, 1, ..., 255

// regex_match must cover the whole text, so a leading "J" or a tenth hex digit makes this false.
bool isEncodedId (const juce::String& text)
{
    return std::regex_match (text.toStdString(), std::regex ("W[0-9A-F]{9}"));
}

std::vector<std::uint8_t> modulusZeroTo255()
{
    std::vector<std::uint8_t> modulus (256);
    std::iota (modulus.begin(), modulus.end(), std::uint8_t { 0 });
    return modulus;
}

/** Points the machine GUID at a fixture (or at nothing) and sets the TPM's answer, for one test. */
class MachineFixture
{
public:
    // Without a GUID the path is still set but no file is written, so the lookup finds nothing
    // instead of this machine's own id. The newline written after the GUID must not reach the
    // hash: the expected id is that of the bare text.
    MachineFixture (std::optional<std::string> guid, std::vector<std::uint8_t> modulus)
    {
        const auto file = folder.path() / "machine-id";

        if (guid.has_value())
            std::ofstream (file) << *guid << "\n";

        tessary::platform::setMachineGuidFileForTesting (file);
        tessary::platform::setEndorsementKeyModulusForTesting (std::move (modulus));
    }

    // The body runs before the folder member is destroyed, so the override is dropped while its
    // file still exists.
    ~MachineFixture()
    {
        tessary::platform::setMachineGuidFileForTesting ({});
        tessary::platform::setEndorsementKeyModulusForTesting ({});
    }

private:
    TemporaryDirectory folder;
};
} // namespace

TEST (EncodedId, MatchesTheFrameworkFormulaWithAFixedW)
{
    // Empty input is encoded like any other text. "Grüße" has five characters but seven UTF-8
    // bytes, so it shows which encoding is hashed.
    const struct
    {
        juce::String input;
        const char* expected;
    } cases[] = {
        { "", "WA53B1B269" },
        { "abc", "WB462A88E6" },
        { fixtureGuid, fixtureGuidId },
        { juce::String::fromUTF8 ("Grüße"), "W1878E3D88" }, // hashed as UTF-8
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.input);
        EXPECT_EQ (getEncodedIdString (testCase.input), testCase.expected);
    }
}

TEST (MachineIdentity, IdentitiesFollowTheMachineAndTheTpm)
{
    const auto zeros = std::vector<std::uint8_t> (256, 0);
    auto shortModulus = modulusZeroTo255();
    // Leaves 255 bytes, one short of the full 256.
    shortModulus.pop_back();

    // With both sources present the two ids differ. With only a TPM they are equal and carry no
    // "J". With neither, both are a single "J", so the prefix is not added twice.
    const struct
    {
        const char* name;
        std::optional<std::string> guid;
        std::vector<std::uint8_t> modulus;
        juce::String deviceId, tpmDeviceId;
    } cases[] = {
        { "GUID and TPM", fixtureGuid, modulusZeroTo255(), fixtureGuidId, modulusZeroTo255Id },
        { "GUID, no TPM", fixtureGuid, {}, fixtureGuidId, juce::String ("J") + fixtureGuidId },
        { "all-zero modulus counts as none", fixtureGuid, zeros, fixtureGuidId, juce::String ("J") + fixtureGuidId },
        { "short modulus counts as none", fixtureGuid, shortModulus, fixtureGuidId, juce::String ("J") + fixtureGuidId },
        { "TPM, no GUID", std::nullopt, modulusZeroTo255(), modulusZeroTo255Id, modulusZeroTo255Id },
        { "neither", std::nullopt, {}, "J", "J" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        MachineFixture machine (testCase.guid, testCase.modulus);

        EXPECT_EQ (getDeviceId(), testCase.deviceId);
        EXPECT_EQ (getTpmDeviceId(), testCase.tpmDeviceId);
    }
}

TEST (MachineIdentity, EndorsementKeyIsTheModulusOrNothing)
{
    {
        // The inner braces end each fixture before the next one starts, and both are gone before
        // the final check.
        MachineFixture machine (fixtureGuid, modulusZeroTo255());
        EXPECT_EQ (getTpmEndorsementKey(), modulusZeroTo255());
    }
    {
        MachineFixture machine (fixtureGuid, std::vector<std::uint8_t> (256, 0));
        EXPECT_TRUE (getTpmEndorsementKey().empty());
    }

    EXPECT_TRUE (getTpmEndorsementKey().empty()) << "this platform has no TPM stack";
}

TEST (MachineIdentity, BothIdentitiesHaveTheEncodedFormWithTpmAndGuid)
{
    MachineFixture machine (fixtureGuid, modulusZeroTo255());

    EXPECT_TRUE (isEncodedId (getDeviceId()));
    EXPECT_TRUE (isEncodedId (getTpmDeviceId()));
    EXPECT_EQ (getDeviceId().length(), 10);
}

TEST (MachineIdentity, ThisMachinesIdentitiesAreStableAcrossRuns)
{
    const auto deviceId = getDeviceId();
    const auto tpmDeviceId = getTpmDeviceId();
    // Must match the output of the PrintIds program byte for byte: device id, newline, TPM device
    // id, newline.
    const auto expectedOutput = deviceId + "\n" + tpmDeviceId + "\n";

    for (int run = 0; run < 2; ++run)
    {
        const auto result = tessary::test::runToEnd (PRINT_IDS, {});
        EXPECT_EQ (result.exitCode, 0);
        EXPECT_EQ (juce::String (result.output), expectedOutput);
    }

    // Skipping comes after the comparison between processes, so that part is also checked on
    // machines without an id. Only the form of the ids needs a real one.
    if (! tessary::platform::readMachineGuid().has_value())
        GTEST_SKIP() << "this machine has no machine id; the identities fall back to \"J\"";

    EXPECT_TRUE (isEncodedId (deviceId)) << deviceId;
    EXPECT_EQ (tpmDeviceId, "J" + deviceId) << "no TPM here: \"J\" and the local machine id";
}
