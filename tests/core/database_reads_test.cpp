// The reads of the thread that opened the database (the GUI thread) on a
// read connection of their own: they answer while a recording holds the
// write lock, see every commit made before them and nothing uncommitted, and
// fall back to the write connection when there can be no second one.
#include "core/database_manager.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/core/database_test_support.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kFirstAt = 10 * 86400 + 100;
// A day of its own, so that its rollup row is an insert the trigger refuses.
constexpr std::int64_t kHeldAt = 20 * 86400 + 100;

ScanResult probe(ScanStatus status, std::int64_t at)
{
    return testsupport::scanResult("h", "SSH", Protocol::TCP, 22, status, status == ScanStatus::Available ? 7 : -1,
                                   at, "details");
}

// Every read the windows make, each reduced to a text that tells whether it
// saw the committed probe of kFirstAt only.
struct ReadCase {
    const char* name;
    std::function<std::string(DatabaseManager&)> read;
    const char* committedOnly;
};

const std::vector<ReadCase>& readCases()
{
    static const std::vector<ReadCase> cases = {
        {"recent results", [](DatabaseManager& db) { return std::to_string(db.loadRecentScanResults("h", "SSH", 145).size()); }, "1"},
        {"statistics, all time", [](DatabaseManager& db) { return std::to_string(db.loadServiceStats("h", "SSH", 0).total); }, "1"},
        {"statistics, window",
         [](DatabaseManager& db) {
             const ServiceStats s = db.loadServiceStats("h", "SSH", 1);
             return std::to_string(s.total) + " " + std::to_string(static_cast<int>(s.currentStatus));
         },
         "1 0"},
        {"uptime, all time", [](DatabaseManager& db) { return std::to_string(db.loadHostUptime("h", 0)); }, "100.000000"},
        {"uptime, window", [](DatabaseManager& db) { return std::to_string(db.loadHostUptime("h", 1)); }, "100.000000"},
        {"current state",
         [](DatabaseManager& db) {
             const auto latest = db.loadLatestScanResults();
             return latest.size() == 1 ? std::to_string(latest[0].scannedAt) : "rows " + std::to_string(latest.size());
         },
         "864100"},
        {"targets", [](DatabaseManager& db) { return std::to_string(db.loadTargets().size()); }, "1"},
        {"catalogue", [](DatabaseManager& db) { return std::to_string(db.loadServices().size()); }, "1"},
    };
    return cases;
}

// Stops the thread that logs the failure of a held recording, inside the
// database's lock and before its rollback, until the test lets it go or
// 300 ms have passed.
class RecordingHolder : public ILoggerSink {
public:
    static RecordingHolder& instance()
    {
        static std::shared_ptr<RecordingHolder> holder = [] {
            auto sink = std::make_shared<RecordingHolder>();
            gLogger.addSink(sink);
            return sink;
        }();
        return *holder;
    }

    void write(LogLevel, const std::string& line) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!armed_ || line.find("Save scan result (rollup upsert) failed: held") == std::string::npos)
            return;
        armed_ = false;
        holding_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, 300ms, [this] { return letGo_; });
        holding_ = false;
        released_ = true;
    }

    void arm()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        holding_ = released_ = letGo_ = false;
    }
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, 10s, [this] { return holding_; });
    }
    // Whether the lock was still held; lets it go.
    bool letGo()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        cv_.notify_all();
        return !released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool armed_ = false;
    bool holding_ = false;
    bool released_ = false;
    bool letGo_ = false;
};

class DatabaseReadsTest : public testsupport::OpenedDatabaseTest {
protected:
    void SetUp() override
    {
        OpenedDatabaseTest::SetUp();
        Target target;
        target.hostname = "h";
        target.services = {Service("SSH", Protocol::TCP, 22, true)};
        ASSERT_TRUE(db.saveTarget(target));
        ASSERT_TRUE(db.addService(target.services[0]));
        ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, kFirstAt)));
    }
};

TEST_F(DatabaseReadsTest, ReadsAnswerWhileARecordingHoldsTheWriteLock)
{
    ASSERT_TRUE(db.exec("CREATE TRIGGER held BEFORE INSERT ON scan_daily BEGIN SELECT RAISE(ABORT, 'held'); END;"));
    RecordingHolder& holder = RecordingHolder::instance();
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        holder.arm();
        // The history row and the current state of this probe are written
        // but not committed while the lock is held.
        std::thread recording([&] { EXPECT_FALSE(db.saveScanResult(probe(ScanStatus::Timeout, kHeldAt))); });
        ASSERT_TRUE(holder.waitUntilHolding());
        const std::string seen = c.read(db);
        EXPECT_TRUE(holder.letGo()) << "the read waited for the recording";
        recording.join();
        EXPECT_EQ(seen, c.committedOnly);
    }
}

// No read keeps a read transaction open after it returns: a checkpoint that
// must wait for every reader completes at once.
TEST_F(DatabaseReadsTest, NoReadHoldsCheckpointsBack)
{
    RawDatabase raw(path);
    raw.exec("PRAGMA busy_timeout = 0;");
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, kFirstAt - 1)));
        EXPECT_FALSE(c.read(db).empty());
        EXPECT_EQ(raw.rows("PRAGMA wal_checkpoint(TRUNCATE);"), std::vector<std::string>{"0|0|0"});
    }
}

// While a reader holds its snapshot the log cannot start over and grows with
// every recording; once the reader is gone the log is cut back to its limit.
TEST_F(DatabaseReadsTest, ALogThatGrewWhileAReaderHeldCheckpointsBackIsCutBack)
{
    constexpr std::uintmax_t kLimit = 8 * 1024 * 1024;
    const std::filesystem::path wal = path + "-wal";
    RawDatabase reader(path);
    reader.exec("BEGIN;");
    EXPECT_EQ(reader.scalar("SELECT COUNT(*) FROM scan_results;"), 1);
    ScanResult bulky = probe(ScanStatus::Available, kFirstAt);
    bulky.details.assign(100 * 1024, 'x');
    for (int i = 1; std::filesystem::file_size(wal) <= kLimit + kLimit / 2 && i < 1000; ++i) {
        ++bulky.scannedAt;
        ASSERT_TRUE(db.saveScanResult(bulky));
    }
    ASSERT_GT(std::filesystem::file_size(wal), kLimit);
    reader.exec("COMMIT;");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, kHeldAt + i)));
    EXPECT_LE(std::filesystem::file_size(wal), kLimit);
}

// Results recorded one after another on a worker: every result committed
// before a read began is in it, and each read sees the statistics and the
// current state of one and the same commit.
TEST_F(DatabaseReadsTest, ARecordingCommittedBeforeAReadIsSeen)
{
    constexpr int kResults = 150;
    const auto statusOf = [](int i) { return i % 2 ? ScanStatus::Timeout : ScanStatus::Available; };
    std::atomic<int> committed{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= kResults; ++i) {
            if (!db.saveScanResult(probe(statusOf(i), kFirstAt + i)))
                break;
            committed.store(i);
        }
        done = true;
    });
    int reads = 0;
    for (bool last = false; !last; ++reads) {
        last = done.load();
        const int before = committed.load();
        const auto recent = db.loadRecentScanResults("h", "SSH", 1);
        const ServiceStats stats = db.loadServiceStats("h", "SSH", 0);
        const bool seen = recent.size() == 1 && recent[0].scannedAt >= kFirstAt + before && stats.total > before;
        const ScanStatus newest = stats.total == 1 ? ScanStatus::Available : statusOf(stats.total - 1);
        if (!seen || stats.currentStatus != newest) {
            ADD_FAILURE() << "after " << before << " commits: " << recent.size() << " recent, newest at "
                          << (recent.empty() ? 0 : recent[0].scannedAt - kFirstAt) << ", statistics of "
                          << stats.total << " probes with current status " << static_cast<int>(stats.currentStatus);
            break;
        }
    }
    worker.join();
    EXPECT_EQ(committed.load(), kResults);
    EXPECT_GT(reads, 1);
    EXPECT_TRUE(LogCapture::instance().errors().empty());
}

// What the GUI thread writes (a target, the catalogue, an import) is in its
// next read, which runs on the other connection.
TEST_F(DatabaseReadsTest, AChangeMadeOnThisThreadIsInItsNextRead)
{
    const auto hosts = [&] {
        std::string text;
        for (const Target& t : db.loadTargets())
            text += t.hostname + "(" + std::to_string(t.services.size()) + ") ";
        return text;
    };
    const auto catalogue = [&] {
        std::string text;
        for (const Service& s : db.loadServices())
            text += s.name + " ";
        return text;
    };
    Target added;
    added.hostname = "added";
    added.services = {Service("SSH", Protocol::TCP, 22, true), Service("FTP", Protocol::TCP, 21, true)};
    struct Step {
        const char* name;
        std::function<bool()> change;
        std::string hosts;
        std::string catalogue;
    };
    const std::vector<Step> steps = {
        {"target added", [&] { return db.saveTarget(added); }, "added(2) h(1) ", "SSH "},
        {"service renamed", [&] { return db.updateService("SSH", Service("Shell", Protocol::TCP, 22, true)); },
         "added(2) h(1) ", "Shell "},
        {"target removed", [&] { return db.removeTarget("h"); }, "added(2) ", "Shell "},
        {"import",
         [&] { return db.replaceTargetsAndServices({Service("FTP", Protocol::TCP, 21, true)}, {added, added}); },
         "added(2) ", "FTP "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.change());
        EXPECT_EQ(hosts(), step.hosts);
        EXPECT_EQ(catalogue(), step.catalogue);
    }
}

// A read that fails names its own reason; a read that succeeds leaves the
// message of the write that failed before it, as the error boxes show it.
TEST_F(DatabaseReadsTest, LastErrorIsTheMostRecentFailureOfEitherConnection)
{
    ASSERT_TRUE(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON targets BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    Target other;
    other.hostname = "other";
    struct Step {
        const char* name;
        std::function<void()> action;
        const char* lastError;
    };
    const std::vector<Step> steps = {
        {"failed write", [&] { EXPECT_FALSE(db.saveTarget(other)); }, "refused"},
        {"reads that succeed",
         [&] {
             for (const ReadCase& c : readCases())
                 EXPECT_EQ(c.read(db), c.committedOnly) << c.name;
         },
         "refused"},
        {"failed read",
         [&] {
             ASSERT_TRUE(db.exec("ALTER TABLE scan_daily RENAME TO scan_daily_gone;"));
             EXPECT_EQ(db.loadHostUptime("h", 0), -1.0);
         },
         "no such table: scan_daily"},
        {"failed write again", [&] { EXPECT_FALSE(db.saveTarget(other)); }, "refused"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(db.lastError(), step.lastError);
    }
}

// Without the effective capability to override file permissions, a file
// without write permission is read-only for this thread, root included.
bool giveUpPermissionOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        const unsigned bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

int warningsAboutSharing()
{
    int count = 0;
    for (const std::string& line : LogCapture::instance().lines(LogLevels::Warn))
        count += line.find("share the write connection") != std::string::npos;
    return count;
}

// Where there can be no read connection beside the write connection, the
// reads use the write connection, with one WARN at the open.
TEST(DatabaseReadFallback, WithoutASecondConnectionReadsShareTheWriteConnection)
{
    ScratchFolder folder;
    // A file in rollback-journal mode (another program's, or restored from
    // a backup) that this user may not write: it cannot be switched to WAL.
    const std::string readOnly = folder.file("read-only.db");
    {
        DatabaseManager db;
        ASSERT_TRUE(db.open(readOnly));
        ASSERT_TRUE(db.initialize());
        ASSERT_TRUE(db.seedDemoTargets());
    }
    RawDatabase(readOnly).exec("PRAGMA journal_mode = DELETE;");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);

    struct Case {
        const char* name;
        std::string path;
        bool writable;
    };
    const Case cases[] = {
        {"read-only file", readOnly, false},
        {"in-memory database", ":memory:", true},
        {"private temporary database", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A thread of its own that opens and reads: it may give up its
        // permission override without touching the rest of the process.
        std::thread opener([&] {
            ASSERT_TRUE(giveUpPermissionOverride());
            LogCapture::instance().clear();
            DatabaseManager db;
            ASSERT_TRUE(db.open(c.path));
            EXPECT_EQ(warningsAboutSharing(), 1);
            if (c.writable) {
                ASSERT_TRUE(db.initialize());
                ASSERT_TRUE(db.seedDemoTargets());
            } else {
                EXPECT_FALSE(db.addService(Service("X", Protocol::TCP, 9, false)));
                EXPECT_EQ(db.lastError(), "attempt to write a readonly database");
            }
            // The reads see what the write connection holds, on every read.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(db.loadTargets().size(), 3u);
            EXPECT_EQ(db.loadHostUptime("example.com", 0), -1.0);
            EXPECT_EQ(warningsAboutSharing(), 1);
        });
        opener.join();
    }
}

}  // namespace
