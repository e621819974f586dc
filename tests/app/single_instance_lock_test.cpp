// The single-instance lock: free, held by another holder, released, per data
// folder, holder killed, and the ways the lock file can fail to open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/single_instance_lock.h"
#include "support/core/database_test_support.h"
#include "support/core/scratch_folder.h"

namespace {

const wxString kName = "Global\\Tallowbrook_SingleInstance";

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A child process that holds the lock file with raw calls (nothing after fork
// that could wait on a lock of the parent's threads) until it is killed.
pid_t spawnHolder(const std::filesystem::path& file)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    if (pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != '1') {
        ::close(ready[0]);
        return -1;
    }
    ::close(ready[0]);
    return pid;
}

} // namespace

TEST(SingleInstanceLock, NameIsTheConstantAndStaysInItsFolder)
{
    EXPECT_EQ(singleInstanceLockName(), kName);
    EXPECT_EQ(SingleInstanceLock::lockFilePath(kName, "/tmp"), "/tmp/Tallowbrook_SingleInstance");
    // A name can never climb out of the folder.
    EXPECT_EQ(SingleInstanceLock::lockFilePath("../x/y", "/tmp"), "/tmp/.._x_y");
    EXPECT_EQ(SingleInstanceLock::lockFilePath("Global\\..", "/tmp"), "/tmp/_..");
}

TEST(SingleInstanceLock, FirstHolderRunsSecondIsTurnedAwayUntilRelease)
{
    testsupport::ScratchFolder folder;
    SingleInstanceLock first(kName, folder.path());
    EXPECT_TRUE(first.isHeld());
    EXPECT_FALSE(first.isAlreadyRunning());

    {
        SingleInstanceLock second(kName, folder.path());
        EXPECT_TRUE(second.isAlreadyRunning());
        EXPECT_FALSE(second.isHeld());
    }
    // The turned-away copy did not take the first one's lock with it.
    EXPECT_TRUE(SingleInstanceLock(kName, folder.path()).isAlreadyRunning());

    first.release();
    first.release();
    EXPECT_FALSE(first.isHeld());
    SingleInstanceLock third(kName, folder.path());
    EXPECT_TRUE(third.isHeld());
    EXPECT_FALSE(third.isAlreadyRunning());
}

// The lock is per data folder, and every user has one of their own: a copy on
// another folder (another user's) is never turned away. The file is created
// private to its owner and stays empty.
TEST(SingleInstanceLock, OnlyACopyOnTheSameDataFolderIsTurnedAway)
{
    testsupport::ScratchFolder scratch;
    const auto mine = scratch.path() / "mine";
    const auto theirs = scratch.path() / "theirs";
    std::filesystem::create_directory(mine);
    std::filesystem::create_directory(theirs);
    SingleInstanceLock held(kName, mine);
    ASSERT_TRUE(held.isHeld());

    struct Case {
        const char* what;
        std::filesystem::path folder;
        bool turnedAway;
    };
    const Case cases[] = {
        {"a second copy on the same data", mine, true},
        {"a copy on another user's data", theirs, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstanceLock lock(kName, c.folder);
        EXPECT_EQ(lock.isAlreadyRunning(), c.turnedAway);
        EXPECT_EQ(lock.isHeld(), !c.turnedAway);
        struct stat info {};
        ASSERT_EQ(::stat(SingleInstanceLock::lockFilePath(kName, c.folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 0);
    }
}

TEST(SingleInstanceLock, KilledHolderLeavesTheLockFree)
{
    testsupport::ScratchFolder folder;
    const auto file = SingleInstanceLock::lockFilePath(kName, folder.path());
    const pid_t holder = spawnHolder(file);
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(SingleInstanceLock(kName, folder.path()).isAlreadyRunning());

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    SingleInstanceLock after(kName, folder.path());
    EXPECT_TRUE(after.isHeld());
    EXPECT_FALSE(after.isAlreadyRunning());
}

TEST(SingleInstanceLock, ExistingFileIsNeitherTruncatedNorWritten)
{
    testsupport::ScratchFolder folder;
    const auto file = SingleInstanceLock::lockFilePath(kName, folder.path());
    std::ofstream(file, std::ios::binary) << "kept as it is";
    // Another user's file, not writable for us: read-only still serves
    // (for a privileged test run the write open simply succeeds).
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    {
        SingleInstanceLock lock(kName, folder.path());
        EXPECT_TRUE(lock.isHeld());
        EXPECT_TRUE(SingleInstanceLock(kName, folder.path()).isAlreadyRunning());
    }
    EXPECT_EQ(readAll(file), "kept as it is");
}

// Every open failure that is not "someone holds it": the ERROR line, and the
// copy runs unguarded rather than refusing to start.
TEST(SingleInstanceLock, UnusableLockFileLetsTheCopyRunUnguarded)
{
    struct Case {
        const char* what;
        void (*prepare)(const std::filesystem::path& folder, const std::filesystem::path& file);
        bool (*untouched)(const std::filesystem::path& file);
        bool mayHold;  // a lock on what is there is fine, as long as nothing hangs
    };
    const Case cases[] = {
        {"folder missing",
         [](const std::filesystem::path& folder, const std::filesystem::path&) { std::filesystem::remove_all(folder); },
         [](const std::filesystem::path& file) { return !std::filesystem::exists(file); }, false},
        {"link planted at the lock path",
         [](const std::filesystem::path& folder, const std::filesystem::path& file) {
             std::ofstream(folder / "victim") << "victim";
             std::filesystem::create_symlink(folder / "victim", file);
         },
         [](const std::filesystem::path& file) { return readAll(file.parent_path() / "victim") == "victim"; }, false},
        {"folder at the lock path",
         [](const std::filesystem::path&, const std::filesystem::path& file) { std::filesystem::create_directory(file); },
         [](const std::filesystem::path& file) { return std::filesystem::is_directory(file); }, false},
        {"FIFO at the lock path",
         [](const std::filesystem::path&, const std::filesystem::path& file) { ::mkfifo(file.c_str(), 0600); },
         [](const std::filesystem::path& file) { return std::filesystem::is_fifo(file); }, true},
    };
    auto& log = testsupport::LogCapture::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchFolder scratch;
        const auto folder = scratch.path() / "tmp";
        std::filesystem::create_directory(folder);
        const auto file = SingleInstanceLock::lockFilePath(kName, folder);
        c.prepare(folder, file);
        log.clear();

        SingleInstanceLock lock(kName, folder);
        EXPECT_FALSE(lock.isAlreadyRunning());
        EXPECT_TRUE(c.untouched(file));
        if (!c.mayHold) {
            EXPECT_FALSE(lock.isHeld());
        }
        if (!lock.isHeld()) {
            ASSERT_EQ(log.errors().size(), 1u);
            EXPECT_NE(log.errors()[0].find("single instance: the lock \"Global\\Tallowbrook_SingleInstance\" could "
                                           "not be taken (error "),
                      std::string::npos)
                << log.errors()[0];
            EXPECT_NE(log.errors()[0].find("); this copy runs unguarded"), std::string::npos);
        }
    }
}
