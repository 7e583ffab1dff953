/*
 * Checks how a setting is read from a file of 'key = value' lines and how the data folder is
 * chosen from environment variables. The tests steer both through ScopedEnvironment objects, which
 * have to live until the call under test has returned. A setting that is absent, malformed or too
 * long reads as an empty string, so it looks the same as one set to nothing. For the data folder
 * such a value passes the choice on to the next variable.
 */
#include "platform/system/DataFolder.h"
#include "platform/system/Settings.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>

using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
struct SettingsCase
{
    const char* name;
    const char* fileContent;
    const char* key;
    const char* expected;
};

// One malformed byte discards the whole value: 'ab' followed by E2 82, a three-byte sequence
// without its last byte, reads as empty and not as 'ab'. C0 AF is overlong because it spells '/'
// (2F) in two bytes. A \x escape takes in all hex digits after it, so the letter that follows one
// here must not be a to f.
const SettingsCase settingsCases[] = {
    { "plain", "InstLang = JA\n", "InstLang", "JA" },
    { "no spaces", "Library=libKavrelSpatial.so\n", "Library", "libKavrelSpatial.so" },
    { "spaces inside the value stay", "InstallPath =  /opt/Kavrel/Tessary Brevanko  \n", "InstallPath", "/opt/Kavrel/Tessary Brevanko" },
    { "key case does not matter", "instlang = DE\n", "INSTLANG", "DE" },
    { "windows line ends", "InstLang = FR\r\nLibrary = x\r\n", "InstLang", "FR" },
    { "first of two lines wins", "InstLang = ES\nInstLang = DE\n", "InstLang", "ES" },
    { "comments are skipped", "# InstLang = JA\n; InstLang = DE\nInstLang = FR\n", "InstLang", "FR" },
    { "a value may hold '='", "ServiceUrl = https://host/a?b=c\n", "ServiceUrl", "https://host/a?b=c" },
    { "empty value", "InstLang =\n", "InstLang", "" },
    { "absent key", "Library = x\n", "InstLang", "" },
    { "line without '=' is ignored", "InstLang\nLibrary = y\n", "InstLang", "" },
    { "prefix of a key does not match", "InstLangX = JA\n", "InstLang", "" },
    { "empty file", "", "InstLang", "" },
    { "UTF-8 value", "InstallPath = /opt/K\xC3\xA4vrel\n", "InstallPath", "/opt/K\xC3\xA4vrel" },
    { "overlong form counts as not set", "InstLang = \xC0\xAF\n", "InstLang", "" },
    { "truncated sequence counts as not set", "InstLang = ab\xE2\x82\n", "InstLang", "" },
    { "lone continuation byte counts as not set", "InstLang = a\x80z\n", "InstLang", "" },
    { "lone lead byte counts as not set", "InstLang = x\xE2y\n", "InstLang", "" },
    { "5-byte form counts as not set", "InstLang = \xF8\x88\x80\x80\x80\n", "InstLang", "" },
};
} // namespace

TEST (Settings, ReadsKeyValueLines)
{
    for (const auto& testCase : settingsCases)
    {
        SCOPED_TRACE (testCase.name);
        TemporaryDirectory folder;
        const auto file = folder.path() / "settings.conf";
        std::ofstream (file) << testCase.fileContent;
        ScopedEnvironment settings ("TESSARY_SETTINGS_FILE", file.string());

        EXPECT_EQ (tessary::platform::readSetting (testCase.key), testCase.expected);
    }
}

TEST (Settings, OverlongValueCountsAsNotSet)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "settings.conf";
    // The limit holds for each value: 4096 bytes pass and 4097 do not. The long line comes first,
    // to show that the lines after it are still read.
    std::ofstream (file) << "InstallPath = " << std::string (4097, 'a') << "\nLibrary = " << std::string (4096, 'b') << "\n";
    ScopedEnvironment settings ("TESSARY_SETTINGS_FILE", file.string());

    EXPECT_EQ (tessary::platform::readSetting ("InstallPath"), "");
    EXPECT_EQ (tessary::platform::readSetting ("Library"), std::string (4096, 'b'));
}

TEST (Settings, UnreadableFileReadsEmpty)
{
    TemporaryDirectory folder;
    // A folder exists under its name but has no content to read as a file, so it must end like the
    // absent one.
    std::filesystem::create_directory (folder.path() / "a-folder.conf");

    for (const char* name : { "absent.conf", "a-folder.conf" })
    {
        SCOPED_TRACE (name);
        ScopedEnvironment settings ("TESSARY_SETTINGS_FILE", (folder.path() / name).string());
        EXPECT_EQ (tessary::platform::readSetting ("InstLang"), "");
    }
}

TEST (Settings, ChangesAreSeenWithoutRestart)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "settings.conf";
    ScopedEnvironment settings ("TESSARY_SETTINGS_FILE", file.string());

    std::ofstream (file) << "InstLang = JA\n";
    EXPECT_EQ (tessary::platform::readSetting ("InstLang"), "JA");

    // Opening the stream truncates the file. If the line were appended instead, the first one
    // would win and the answer would still be JA.
    std::ofstream (file) << "InstLang = DE\n";
    EXPECT_EQ (tessary::platform::readSetting ("InstLang"), "DE");
}

TEST (Settings, DefaultsToTheMachineWideFile)
{
    // Removes the variable, so that a value set where the tests run cannot hide the default.
    ScopedEnvironment settings ("TESSARY_SETTINGS_FILE", std::nullopt);

    EXPECT_EQ (tessary::platform::getSettingsFilePath(), "/etc/kavrel/tessary-brevanko-zorva-edition.conf");
}

TEST (DataFolder, RootFollowsTheEnvironment)
{
    struct RootCase
    {
        const char* name;
        // nullopt removes the variable, while an empty string sets it to nothing; both must lead
        // on to the next one. Only the home folder gets '/.local/share' added, the other two are
        // taken as they are.
        std::optional<std::string> dataRoot, xdgDataHome, home;
        std::filesystem::path expected;
    };

    const RootCase cases[] = {
        { "data root wins", "/srv/data", "/x/share", "/home/u", "/srv/data" },
        { "then the XDG data home", std::nullopt, "/x/share", "/home/u", "/x/share" },
        { "an empty value counts as unset", "", "", "/home/u", "/home/u/.local/share" },
        { "then the home folder", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share" },
        { "malformed UTF-8 counts as unset", "/srv/\xC0\xAF", "/x/\x80", "/home/u", "/home/u/.local/share" },
        { "an overlong value counts as unset", std::string (4097, 'r'), "/x/share", "/home/u", "/x/share" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        ScopedEnvironment dataRoot ("TESSARY_DATA_ROOT", testCase.dataRoot);
        ScopedEnvironment xdg ("XDG_DATA_HOME", testCase.xdgDataHome);
        ScopedEnvironment home ("HOME", testCase.home);

        EXPECT_EQ (tessary::platform::getCommonApplicationDataDirectory(), testCase.expected);
    }
}
