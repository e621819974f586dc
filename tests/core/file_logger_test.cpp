#include "core/file_logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tb_file_logger_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        path = (dir / "tallowbrook.log").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const fs::path& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }

    // Runs `action` with standard error sent to a file and returns what it got.
    template <typename Action>
    std::string captureStderr(Action action)
    {
        const fs::path capture = dir / "stderr.txt";
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        FILE* f = std::fopen(capture.c_str(), "w");
        dup2(fileno(f), STDERR_FILENO);
        action();
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::fclose(f);
        return read(capture);
    }

    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(FileLoggerTest, AppendsEachLineWithALineEnd)
{
    put(path, "earlier\n");
    FileLogger sink(path);
    sink.write(LogLevels::Info, "first");
    // Written at once, not held in a buffer: a reader sees the line now.
    EXPECT_EQ(read(path), "earlier\nfirst\n");
    sink.write(LogLevels::Error, "second");
    EXPECT_EQ(read(path), "earlier\nfirst\nsecond\n");
}

// The log names hosts and outcomes: only its owner may read it, also when
// it is made again after a deletion, whatever the umask allows.
TEST_F(FileLoggerTest, CreatesAMissingFileForItsOwnerAlone)
{
    const mode_t saved = ::umask(0);
    FileLogger sink(path);
    EXPECT_TRUE(fs::exists(path));
    sink.write(LogLevels::Info, "line");
    EXPECT_EQ(read(path), "line\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove(path);
    sink.write(LogLevels::Info, "again");
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(saved);
}

TEST_F(FileLoggerTest, ADeletedFileIsCreatedAgainWithTheNextLine)
{
    FileLogger sink(path);
    sink.write(LogLevels::Info, "before");
    fs::remove(path);
    sink.write(LogLevels::Info, "after");
    EXPECT_EQ(read(path), "after\n");
}

TEST_F(FileLoggerTest, AReplacedFileIsOpenedAgain)
{
    FileLogger sink(path);
    sink.write(LogLevels::Info, "before");
    const fs::path old = dir / "old.log";
    fs::create_hard_link(path, old);  // keeps the first file reachable
    const fs::path fresh = dir / "fresh.log";
    put(fresh, "fresh\n");
    fs::rename(fresh, path);

    sink.write(LogLevels::Info, "after");
    EXPECT_EQ(read(path), "fresh\nafter\n");
    EXPECT_EQ(read(old), "before\n");
}

TEST_F(FileLoggerTest, WritesGoToTheEndAfterTheFileWasTruncated)
{
    FileLogger sink(path);
    sink.write(LogLevels::Info, "a long first line");
    fs::resize_file(path, 0);  // as the log viewer's "clear" does
    sink.write(LogLevels::Info, "b");
    EXPECT_EQ(read(path), "b\n");
}

// Past its size limit the file becomes tallowbrook.log.1 (replacing an older
// one) and the next line starts a new file, again for its owner alone: at
// most about twice the limit stays on disk.
TEST_F(FileLoggerTest, PassingTheLimitRollsTheFileOverToDotOne)
{
    const mode_t saved = ::umask(0);
    const std::string rolled = path + ".1";
    put(rolled, "from an earlier run\n");
    FileLogger sink(path, 20);
    const std::string line = "0123456789";  // 11 bytes with its line end
    sink.write(LogLevels::Info, line);
    sink.write(LogLevels::Info, line);  // 22 bytes: past the limit
    EXPECT_EQ(read(path), line + "\n" + line + "\n");
    EXPECT_EQ(read(rolled), "from an earlier run\n");

    sink.write(LogLevels::Info, "next");
    EXPECT_EQ(read(rolled), line + "\n" + line + "\n");
    EXPECT_EQ(read(path), "next\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    sink.write(LogLevels::Info, "and one more line");
    sink.write(LogLevels::Info, "last");
    EXPECT_EQ(read(rolled), "next\nand one more line\n") << "the older one replaced";
    EXPECT_EQ(read(path), "last\n");
    ::umask(saved);
}

// Where the old file cannot be moved aside (here a folder holds the name),
// the file starts over instead of growing without bound, says so once on
// standard error and once at the top of the new file, and the folder is left
// alone.
TEST_F(FileLoggerTest, ARolloverThatFailsStartsTheFileOverAndSaysSoOnce)
{
    const std::uint64_t limit = 300;
    fs::create_directory(path + ".1");
    FileLogger sink(path, limit);
    std::uint64_t largest = 0;
    std::uint64_t previous = 0;
    std::vector<std::string> startsOver;  // the file just after each start-over
    const std::string errors = captureStderr([&] {
        for (int i = 0; i < 200; ++i) {
            sink.write(LogLevels::Info, "line " + std::to_string(1000 + i));
            const std::uint64_t size = fs::file_size(path);
            if (size < previous)
                startsOver.push_back(read(path));
            previous = size;
            largest = std::max(largest, size);
        }
    });
    EXPECT_LT(largest, 2 * limit);
    ASSERT_GE(startsOver.size(), 2u);
    EXPECT_EQ(errors, "Failed to roll over log file: " + path + "\n");
    // The first new file begins with the reason, a line like any other.
    EXPECT_EQ(startsOver[0].rfind('[', 0), 0u) << startsOver[0];
    EXPECT_NE(startsOver[0].find("] [WARN] Failed to roll over log file: " + path), std::string::npos)
        << startsOver[0];
    EXPECT_EQ(startsOver[1].find("[WARN]"), std::string::npos) << startsOver[1];
    const std::string text = read(path);
    EXPECT_NE(text.find("line 1199\n"), std::string::npos) << "the newest line is kept";
    EXPECT_TRUE(fs::is_directory(path + ".1"));
    EXPECT_TRUE(fs::is_empty(path + ".1"));
}

// A file left readable by others (by an older version, or made by hand)
// becomes its owner's alone when the program opens it, and keeps its lines.
TEST_F(FileLoggerTest, AnOwnFileWithAWiderModeIsMadePrivateOnOpen)
{
    put(path, "earlier\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    FileLogger sink(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    sink.write(LogLevels::Info, "next");
    EXPECT_EQ(read(path), "earlier\nnext\n");
}

TEST_F(FileLoggerTest, DoesNotFollowASymbolicLinkAtThePath)
{
    const fs::path victim = dir / "victim.txt";
    put(victim, "precious\n");
    fs::create_symlink(victim, path);

    std::string errors = captureStderr([&] {
        FileLogger sink(path);
        sink.write(LogLevels::Info, "one");
        sink.write(LogLevels::Info, "two");
    });
    EXPECT_EQ(read(victim), "precious\n");
    // Reported at construction and again at every line that tried to open it.
    const std::string message = "Failed to open log file: " + path + "\n";
    EXPECT_EQ(errors, message + message + message);
}

TEST_F(FileLoggerTest, ALinkPlantedAfterDeletionIsNotFollowed)
{
    const fs::path victim = dir / "victim.txt";
    put(victim, "precious\n");
    FileLogger sink(path);
    sink.write(LogLevels::Info, "before");
    fs::remove(path);
    fs::create_symlink(victim, path);

    const std::string errors = captureStderr([&] { sink.write(LogLevels::Info, "after"); });
    EXPECT_EQ(read(victim), "precious\n");
    EXPECT_EQ(errors, "Failed to open log file: " + path + "\n");
}

TEST_F(FileLoggerTest, APlantedFifoIsRefusedWithoutHanging)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const std::string errors = captureStderr([&] {
        FileLogger sink(path);
        sink.write(LogLevels::Info, "line");
    });
    EXPECT_EQ(errors, "Failed to open log file: " + path + "\nFailed to open log file: " + path + "\n");
}

TEST_F(FileLoggerTest, AFileThatCannotBeOpenedIsReportedAndTriedAgain)
{
    const std::string missing = (dir / "no-such-folder" / "tallowbrook.log").string();
    std::unique_ptr<FileLogger> sink;
    std::string errors = captureStderr([&] { sink = std::make_unique<FileLogger>(missing); });
    EXPECT_EQ(errors, "Failed to open log file: " + missing + "\n");

    errors = captureStderr([&] { EXPECT_NO_THROW(sink->write(LogLevels::Info, "lost")); });
    EXPECT_EQ(errors, "Failed to open log file: " + missing + "\n");

    // Once the folder exists, the next line creates the file.
    fs::create_directory(dir / "no-such-folder");
    sink->write(LogLevels::Info, "kept");
    EXPECT_EQ(read(missing), "kept\n");
}

TEST_F(FileLoggerTest, SetPathMovesToAnotherFile)
{
    FileLogger sink(path);
    sink.write(LogLevels::Info, "one");
    const std::string other = (dir / "other.log").string();
    sink.setPath(other);
    sink.write(LogLevels::Info, "two");
    EXPECT_EQ(read(path), "one\n");
    EXPECT_EQ(read(other), "two\n");
}

TEST_F(FileLoggerTest, AnEmptyPathOpensNothing)
{
    const std::string errors = captureStderr([&] {
        FileLogger sink("");
        sink.write(LogLevels::Info, "nowhere");
    });
    EXPECT_EQ(errors, "");
}

TEST_F(FileLoggerTest, TakesFinishedLinesFromTheLogger)
{
    Logger logger;
    logger.addSink(std::make_shared<FileLogger>(path));
    logger.log(LogLevels::Warn, "disk %s at %d%%", "/var", 97);
    const std::string text = read(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '[');
    EXPECT_NE(text.find("] [WARN] disk /var at 97%\n"), std::string::npos) << text;
}
