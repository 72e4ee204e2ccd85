/*
 * Checks where homeFolder looks: an absolute path from the environment first, then the password
 * database, else no value. One test passes both sources in, the other runs on the real ones.
 */
#include "base/HomeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

using namespace nolta;

namespace {

TEST(HomeFolderTest, HomeComesFromAnAbsoluteHomeElseThePasswordDatabaseElseThereIsNone)
{
    using Lookup = std::optional<std::string>;
    struct Case {
        const char* environment;
        Lookup database;
        Lookup expected;
    };
    const Case cases[] = {
        {"/home/a", "/home/b", "/home/a"},
        {nullptr, "/home/b", "/home/b"},
        {"", "/home/b", "/home/b"},
        {"relative", "/home/b", "/home/b"},  // never a path under the working directory
        {nullptr, std::nullopt, std::nullopt},
        {nullptr, "", std::nullopt},
        {"", "relative", std::nullopt},
    };
    for (const auto& c : cases) {
        // The database comes as a function, so the table can stand in for it without touching the
        // system's.
        EXPECT_EQ(homeFolder(c.environment, [&] { return c.database; }), c.expected)
            << (c.environment ? c.environment : "unset");
    }
}

TEST(HomeFolderTest, WithoutHomeTheUsersEntryInThePasswordDatabaseCounts)
{
    const char* saved = std::getenv("HOME");
    // Copied, because the pointer from getenv need not stay valid once the variable is removed.
    const std::string previous = saved ? saved : "";
    unsetenv("HOME");
    const auto home = homeFolder();
    // Put back before the checks, so a failing one cannot leave later tests without HOME.
    if (saved) {
        setenv("HOME", previous.c_str(), 1);
    }
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(home, std::optional<std::string>(entry->pw_dir));
}

}  // namespace
