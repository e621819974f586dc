// Where the program keeps its database and its log for the running user.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/app_paths.h"
#include "support/core/scratch_folder.h"

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the string
    // literals used here do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        // The old value is copied because setenv may invalidate what getenv returned. A variable
        // that was not set leaves old_ empty, which the destructor takes as the order to unset it
        // again; one set to an empty string is restored as such.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(AppPaths, FollowTheXdgVariablesAndTheirDefaults)
{
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> stateHome;
        std::string data;
        std::string log;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/home/u/.local/share/tallowbrook", "/home/u/.local/state/tallowbrook/tallowbrook.log"},
        {"/x/data", "/x/state", "/x/data/tallowbrook", "/x/state/tallowbrook/tallowbrook.log"},
        // Empty and relative values are not valid base folders.
        {"", "", "/home/u/.local/share/tallowbrook", "/home/u/.local/state/tallowbrook/tallowbrook.log"},
        {"rel/data", "rel/state", "/home/u/.local/share/tallowbrook", "/home/u/.local/state/tallowbrook/tallowbrook.log"},
        {"/d\xc3\xa4ta", std::nullopt, "/d\xc3\xa4ta/tallowbrook", "/home/u/.local/state/tallowbrook/tallowbrook.log"},
    };
    // Stands for the whole loop, while the two XDG variables are set per case and put back at the
    // end of each pass.
    ScopedEnv home("HOME", "/home/u");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        ScopedEnv state("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(userDataFolder().string(), c.data);
        EXPECT_EQ(databasePath().string(), c.data + "/tallowbrook.db");
        EXPECT_EQ(logFilePath().string(), c.log);
    }
}

TEST(AppPaths, MakeFoldersCreatesParentsWithTheModeAndRefusesAFile)
{
    testsupport::ScratchFolder scratch;
    std::error_code error;
    const auto deep = scratch.path() / "a" / "b" / "c";
    ASSERT_TRUE(makeFolders(deep, std::filesystem::perms::owner_all, error)) << error.message();
    struct stat info {};
    ASSERT_EQ(::stat(deep.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: owner_all is 0700,
    // with nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(makeFolders(deep, std::filesystem::perms::owner_all, error)) << "an existing folder is fine";

    std::ofstream(scratch.path() / "file") << "x";
    EXPECT_FALSE(makeFolders(scratch.path() / "file", std::filesystem::perms::owner_all, error));
    EXPECT_EQ(error, std::errc::not_a_directory);
    // A regular file in the middle of the path must fail too; here the test asks only that some
    // error is set, not which one.
    EXPECT_FALSE(makeFolders(scratch.path() / "file" / "below", std::filesystem::perms::owner_all, error));
    EXPECT_TRUE(error);
}
