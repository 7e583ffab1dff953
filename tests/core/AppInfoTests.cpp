/*
 * Checks the data file path, the version and the product name against fixed values, so that
 * changing one of them by accident shows here.
 */
#include "core/AppInfo.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

using tessary::test::ScopedEnvironment;

TEST (AppInfo, DataFolderLiesUnderTheConfiguredRoot)
{
    // Must come before the variable that holds its path, and so be removed after it.
    tessary::test::TemporaryDirectory root;
    ScopedEnvironment dataRoot ("TESSARY_DATA_ROOT", root.path().string());

    const auto file = tessary::getProgramDataFile ("error.log");

    EXPECT_EQ (file.getFullPathName().toStdString(),
               (root.path() / "Kavrel" / "Tessary Brevanko ZORVA Edition" / "error.log").string());
    EXPECT_FALSE (file.getParentDirectory().exists()) << "looking a file up must not create the folder";
}

TEST (AppInfo, VersionIsTheReleasedOne)
{
    EXPECT_STREQ (tessary::applicationVersion, "2.3.0.7");
}

TEST (AppInfo, NameIsTheProductName)
{
    EXPECT_STREQ (tessary::applicationName, "Tessary Brevanko ZORVA Edition");
}
