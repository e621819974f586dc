// A process that records scan results is killed with SIGKILL at random
// moments, again and again, on one database file. After every kill the file
// is sound, holds every result the process reported as recorded, and the
// next open keeps every row.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "support/core/scratch_folder.h"

namespace {

struct Reported {
    std::string host;
    std::string service;
    std::int64_t scannedAt = 0;
};

struct RecorderRun {
    bool opened = false;  // the recorder had its database open and seeded
    std::vector<Reported> results;
};

std::string recorderPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tb_result_recorder").string();
}

// Starts the recorder, reads its reports for `lifetime`, kills it and reads
// what it had written before the kill.
RecorderRun runAndKill(const std::string& database, std::int64_t firstTimestamp, std::chrono::milliseconds lifetime)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        ADD_FAILURE() << "pipe";
    const std::string program = recorderPath();
    const std::string first = std::to_string(firstTimestamp);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::execl(program.c_str(), program.c_str(), database.c_str(), first.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + lifetime;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd entry{pipeFds[0], POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;  // the recorder ended by itself: its status says why
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the recorder ended before the kill, status " << status;
    // What was in the pipe when it died was reported before the kill.
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);

    RecorderRun run;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (lines.eof())
            break;  // a line cut off by the kill
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "OPEN") {
            run.opened = true;
        } else if (tag == "R") {
            Reported r;
            fields >> r.host >> r.service >> r.scannedAt;
            run.results.push_back(r);
        }
    }
    return run;
}

// A plain connection of our own, not the program's: what is on disk is judged
// without the code under test.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
    }
    ~RawDatabase() { sqlite3_close(db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    std::string integrity() const
    {
        std::string result;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return result;
    }

    std::int64_t count(const char* table) const
    {
        return single(("SELECT COUNT(*) FROM " + std::string(table) + ";").c_str(), nullptr);
    }

    bool holds(const Reported& r) const { return single(nullptr, &r) > 0; }

    // A result is kept whole or not at all: its history row, the day's
    // rollup and the latest state move together.
    std::int64_t rollupsOutOfStep() const
    {
        return single("SELECT COUNT(*) FROM (SELECT hostname, svc_name, scanned_at / 86400 AS day, COUNT(*) AS n"
                      " FROM scan_results GROUP BY 1, 2, 3) h"
                      " FULL JOIN scan_daily d USING (hostname, svc_name, day) WHERE d.total IS NOT h.n;",
                      nullptr);
    }
    std::int64_t latestOutOfStep() const
    {
        return single("SELECT COUNT(*) FROM (SELECT hostname, svc_name, MAX(scanned_at) AS newest"
                      " FROM scan_results GROUP BY 1, 2) h"
                      " FULL JOIN latest_scan_results l USING (hostname, svc_name)"
                      " WHERE l.scanned_at IS NOT h.newest;",
                      nullptr);
    }

private:
    std::int64_t single(const char* sql, const Reported* r) const
    {
        sqlite3_stmt* statement = nullptr;
        const char* text =
            sql ? sql : "SELECT COUNT(*) FROM scan_results WHERE hostname = ? AND svc_name = ? AND scanned_at = ?;";
        if (sqlite3_prepare_v2(db, text, -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            return -1;
        }
        if (r) {
            sqlite3_bind_text(statement, 1, r->host.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, r->service.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 3, r->scannedAt);
        }
        const std::int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

    sqlite3* db = nullptr;
};

int roundsWanted()
{
    const char* text = std::getenv("TB_CRASH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 24;
}

}  // namespace

TEST(CrashSafety, KilledRecorderLeavesASoundDatabaseWithEveryReportedResult)
{
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("tallowbrook.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // From the first moments (open, schema, seeding) to well into recording.
    std::uniform_int_distribution<int> lifetimeMs(20, 900);

    const int rounds = roundsWanted();
    int killedWhileRecording = 0;
    std::int64_t reportedTotal = 0;
    std::int64_t lost = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const RecorderRun run =
            runAndKill(path, 1'000'000'000 + std::int64_t{round} * 10'000'000, std::chrono::milliseconds(lifetimeMs(random)));
        if (!run.opened && !std::filesystem::exists(path))
            continue;  // killed before the file was made
        killedWhileRecording += run.results.empty() ? 0 : 1;
        reportedTotal += static_cast<std::int64_t>(run.results.size());

        std::int64_t rowsBefore = 0;
        {
            RawDatabase raw(path);
            ASSERT_EQ(raw.integrity(), "ok");
            for (const Reported& r : run.results)
                if (!raw.holds(r)) {
                    ++lost;
                    ADD_FAILURE() << "reported but not stored: " << r.host << " " << r.service << " " << r.scannedAt;
                }
            rowsBefore = raw.count("scan_results");
            EXPECT_EQ(raw.rollupsOutOfStep(), 0) << "daily rollups that disagree with the history";
            EXPECT_EQ(raw.latestOutOfStep(), 0) << "latest states that disagree with the history";
        }

        // The next start: open, schema check and backfill, as the program does.
        {
            DatabaseManager database;
            ASSERT_TRUE(database.open(path));
            ASSERT_TRUE(database.initialize());
        }
        RawDatabase raw(path);
        EXPECT_EQ(raw.integrity(), "ok");
        EXPECT_EQ(raw.count("scan_results"), rowsBefore);
        for (const Reported& r : run.results)
            EXPECT_TRUE(raw.holds(r)) << "lost on reopening: " << r.host << " " << r.service << " " << r.scannedAt;
    }
    std::printf("crash safety: %d rounds, %d killed while recording, %lld results reported, %lld lost\n", rounds,
                killedWhileRecording, static_cast<long long>(reportedTotal), static_cast<long long>(lost));
    // Some kills must land while results are being written, or nothing was tried.
    EXPECT_GT(killedWhileRecording, 0);
}
