#include "core/AppInfo.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameIn, const std::string& value) : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        ::setenv (name, value.c_str(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (AppInfo, DataFolderLiesUnderTheConfiguredRoot)
{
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
