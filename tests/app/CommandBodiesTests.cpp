#include "app/shell/CommandBodies.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/AppState.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
class CommandBodies : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", root.path().string() };
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        installTranslation (LanguageId::english);
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
    }

    void writeErrorLog (const juce::String& text) { ASSERT_TRUE (getProgramDataFile ("error.log").replaceWithText (text)); }
};

/** The English text of a key as the translation file states it, with its placeholder dropped. */
juce::String englishWithoutPlaceholder (const char* key)
{
    for (const auto& entry : juce::StringArray::fromLines (getTranslationResource (LanguageId::english)))
        if (entry.startsWith ("\"" + juce::String (key) + "\""))
            return entry.fromFirstOccurrenceOf ("= \"", false, false).dropLastCharacters (1).replace ("{_}", "");
    return "<missing>";
}
} // namespace

TEST_F (CommandBodies, ErrorLogTokens)
{
    struct Case
    {
        const char* content;
        const char* code;     // "TEMP_ErrorCodeDLL" afterwards
        const char* textKey;  // key of "TEMP_ErrorMessageDLL", or null for empty
    };
    const Case cases[] = {
        { "7 1024 4096", "7", LocalisationKeys::RES_FAIL_HRTF_DOWNLOAD },
        { "2", "2", LocalisationKeys::RES_FAIL_CONNECTION },
        { "8", "8", LocalisationKeys::RES_FAIL_HRTF_SAVE },
        { "9", "9", LocalisationKeys::RES_FAIL_HRTF_CORRUPT },
        { "5", "previous", nullptr },
        { "", "previous", nullptr },
        { "77", "previous", nullptr },
        { "2x", "previous", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, "previous", nullptr);
        appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, "old message", nullptr);
        writeErrorLog (c.content);

        checkDllErrorLog (appState);

        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorCodeDLL].toString(), c.code);
        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorMessageDLL].toString(),
                   c.textKey == nullptr ? juce::String() : englishWithoutPlaceholder (c.textKey));
    }
}

TEST_F (CommandBodies, ErrorTextsHaveNoPlaceholderLeft)
{
    for (const char* token : { "2", "7", "8", "9" })
    {
        const auto text = getDllErrorText (token);
        EXPECT_TRUE (text.isNotEmpty()) << token;
        EXPECT_FALSE (text.contains ("{_}")) << token;
        EXPECT_FALSE (text.contains ("[")) << token;
    }
}

TEST_F (CommandBodies, MissingErrorLogOnlyClearsTheMessage)
{
    appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, "7", nullptr);
    appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, "old message", nullptr);

    checkDllErrorLog (appState);

    EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorCodeDLL].toString(), "7");
    EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorMessageDLL].toString(), "");
}

TEST_F (CommandBodies, ShowQrOnlyWithHrtfsLeft)
{
    const struct
    {
        juce::var left;
        bool shown;
    } cases[] = { { 0, false }, { -1, false }, { 3, true }, { "2", true }, { juce::var(), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.left.toString());
        appState.removeProperty (AppStateKeys::TEMP_QRViewVisible, nullptr);
        appState.setProperty (AppStateKeys::UserHRTFsLeft, c.left, nullptr);

        showQrWhenHrtfsLeft (appState);
        EXPECT_EQ (appState.hasProperty (AppStateKeys::TEMP_QRViewVisible), c.shown);

        showQrWhenHrtfsLeft (appState);
        EXPECT_EQ ((bool) appState[AppStateKeys::TEMP_QRViewVisible], c.shown) << "asking again changes nothing";
    }
}

TEST_F (CommandBodies, ClearTempFilesRemovesOnlyOldTempFiles)
{
    const auto folder = getProgramDataFolder();
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    auto makeFile = [&] (const char* name, bool isOld)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("x"));
        if (isOld)
        {
            EXPECT_TRUE (file.setLastModificationTime (old));
        }
        return file;
    };

    const auto oldLower = makeFile ("temp_1234.txt", true);
    const auto oldUpper = makeFile ("TEMP_x.csv", true);
    const auto oldBare = makeFile ("temp_-99", true);
    const auto young = makeFile ("temp_5678.exe", false);
    const auto userData = makeFile ("tessary.dat", true);
    const auto notPrefix = makeFile ("mytemp_1.txt", true);
    const auto folderLikeTemp = folder.getChildFile ("temp_dir");
    ASSERT_TRUE (folderLikeTemp.createDirectory());
    ASSERT_TRUE (folderLikeTemp.setLastModificationTime (old));

    EXPECT_EQ (clearTempFiles(), 3);

    EXPECT_FALSE (oldLower.exists());
    EXPECT_FALSE (oldUpper.exists());
    EXPECT_FALSE (oldBare.exists());
    EXPECT_TRUE (young.existsAsFile()) << "a file younger than the grace period may still be in use";
    EXPECT_TRUE (userData.existsAsFile());
    EXPECT_TRUE (notPrefix.existsAsFile());
    EXPECT_TRUE (folderLikeTemp.isDirectory());

    EXPECT_EQ (clearTempFiles (folder, std::chrono::milliseconds (0)), 1) << "no grace: the young file goes too";
    EXPECT_FALSE (young.exists());
}
