/*
 * Creates and replaces files in a temporary folder and checks their content and permissions.
 * Creating must refuse a name already taken, and replacing must give the file its requested mode
 * from the start. The umask is 0 throughout, so the bits read back are those asked for: under a
 * umask of 022, 0666 would show as 0644.
 */
#include "library/files/FileWriting.h"

#include "FileModeWatch.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace tessary::library
{
namespace
{
juce::MemoryBlock bytesOf (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

int modeOf (const juce::File& file) { return test::permissionBits (file.getFullPathName().toStdString()); }

class FileWritingTest : public ::testing::Test
{
protected:
    juce::File file (const char* name) const { return juce::File (folder.path().string()).getChildFile (name); }

    test::ScopedUmask noMask { 0 };
    test::TemporaryDirectory folder;
};

TEST_F (FileWritingTest, NewFileNeverReplacesAnExistingOne)
{
    const auto existing = file ("temp_1");
    ASSERT_TRUE (existing.replaceWithText ("another writer's bytes"));
    const auto modeBefore = modeOf (existing);

    // The refusal must hold for both modes, and neither attempt may touch the content or mode
    // checked below.
    for (const bool ownerOnly : { true, false })
        EXPECT_FALSE (writeNewFile (existing, bytesOf ("decrypted HRTF"), ownerOnly));

    EXPECT_EQ (existing.loadFileAsString(), "another writer's bytes");
    EXPECT_EQ (modeOf (existing), modeBefore);
}

TEST_F (FileWritingTest, ReplacementTakesTheModeItWasWrittenWith)
{
    struct Case
    {
        const char* name;
        bool ownerOnly;
        int mode;
    };

    const Case cases[] = {
        { "owner only over a shared file", true, 0600 },
        { "shared", false, 0666 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto target = file (testCase.name);
        ASSERT_TRUE (target.replaceWithText ("old"));
        // Started after the old file is written, so that it sees the replacement alone.
        test::MetadataChangeWatch watch (folder.path());

        ASSERT_TRUE (replaceFileAtomically (target, bytesOf ("new"), testCase.ownerOnly));
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (modeOf (target), testCase.mode);
        EXPECT_FALSE (watch.sawChange());
    }
}
} // namespace
} // namespace tessary::library
