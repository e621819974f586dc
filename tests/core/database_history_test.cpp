// Recording probes and reading history and statistics in DatabaseManager.
#include "core/database_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/database_sql.h"
#include "support/core/database_test_support.h"
#include "support/core/scan_record_checks.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace {

// The default host and service are the ones dailyRows() selects. The time is repeated in the
// details, so a test can tell from the text which probe a row came from.
ScanResult probe(ScanStatus status, std::int64_t latency, std::int64_t at, const std::string& svc = "SSH",
                 const std::string& host = "h")
{
    return testsupport::scanResult(host, svc, Protocol::TCP, 22, status, latency, at, "details " + std::to_string(at));
}

constexpr std::int64_t kDay = 86400;

class DatabaseHistoryTest : public testsupport::OpenedDatabaseTest {
protected:
    // Reads through a second connection, so it sees only what has been committed. The columns are
    // joined with "|" in the order of the SELECT, and an absent latency appears as NULL; the
    // expected strings depend on that order.
    std::vector<std::string> dailyRows()
    {
        RawDatabase raw(path);
        return raw.rows("SELECT day, total, available, timeouts, refused, errors, lat_min, lat_max, lat_sum, "
                        "lat_count, last_available_at, last_scanned_at FROM scan_daily "
                        "WHERE hostname = 'h' AND svc_name = 'SSH' ORDER BY day;");
    }
};

TEST_F(DatabaseHistoryTest, AServiceNeverProbedHasNoData)
{
    for (std::int64_t since : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{1000}}) {
        SCOPED_TRACE(since);
        const ServiceStats s = db.loadServiceStats("h", "SSH", since);
        EXPECT_EQ(s.svcName, "SSH");
        testsupport::expectNoProbeData(s);
        // Minus one means no data and must stay distinct from 0.0, the uptime of a host whose
        // probes all failed.
        EXPECT_EQ(db.loadHostUptime("h", since), -1.0);
    }
    EXPECT_TRUE(db.loadRecentScanResults("h", "SSH", 145).empty());
    EXPECT_TRUE(LogCapture::instance().errors().empty());
}

TEST_F(DatabaseHistoryTest, OneDayOfProbesRollsUpIntoOneRow)
{
    // This is 864100, which divided by 86400 gives day 10. The two later probes fall on the same
    // day, so all three share one rollup row.
    const std::int64_t t = 10 * kDay + 100;
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 20, t)));
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 40, t + 10)));
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Timeout, -1, t + 20)));
    EXPECT_EQ(dailyRows(), std::vector<std::string>{"10|3|2|1|0|0|20|40|60|2|" + std::to_string(t + 10) + "|" +
                                                    std::to_string(t + 20)});

    // All time (the rollup) and a window (the history) agree.
    for (std::int64_t since : {std::int64_t{0}, t}) {
        SCOPED_TRACE(since);
        const ServiceStats s = db.loadServiceStats("h", "SSH", since);
        EXPECT_TRUE(s.hasData);
        EXPECT_EQ(s.total, 3);
        EXPECT_EQ(s.available, 2);
        EXPECT_EQ(s.timeouts, 1);
        EXPECT_EQ(s.refused, 0);
        EXPECT_EQ(s.errors, 0);
        EXPECT_EQ(s.latMinMs, 20);
        EXPECT_EQ(s.latAvgMs, 30);
        EXPECT_EQ(s.latMaxMs, 40);
        EXPECT_EQ(s.lastAvailableAt, t + 10);
        EXPECT_EQ(s.lastScannedAt, t + 20);
        EXPECT_EQ(s.currentStatus, ScanStatus::Timeout);
        // Two of the three probes were available, about 66.67 percent. The timeout counts in the
        // total but adds nothing to the latency figures: (20 + 40) / 2 = 30.
        EXPECT_DOUBLE_EQ(db.loadHostUptime("h", since), 200.0 / 3.0);
    }
}

TEST_F(DatabaseHistoryTest, RollupArithmetic)
{
    struct Case {
        const char* name;
        std::vector<ScanResult> probes;
        std::vector<std::string> daily;  // day|total|available|timeouts|refused|errors|min|max|sum|count|lastAv|last
        std::int64_t avg;
    };
    // Only available probes with a latency enter the minimum, maximum, sum and count. In the
    // second case the error's 99 is ignored, leaving 15 + 5 = 20 over 2 probes. In the third, 21 /
    // 2 gives 10, not 10.5. In the last, the probes at 400 and 300 add to the totals but leave
    // both times at 500.
    const Case cases[] = {
        {"available without latency counts but adds no latency",
         {probe(ScanStatus::Available, -1, 100)},
         {"0|1|1|0|0|0|NULL|NULL|0|0|100|100"},
         -1},
        {"NULL-aware minimum and maximum around a latency-less probe",
         {probe(ScanStatus::Refused, -1, 100), probe(ScanStatus::Available, 15, 101),
          probe(ScanStatus::Error, 99, 102), probe(ScanStatus::Available, 5, 103),
          probe(ScanStatus::Available, -1, 104)},
         {"0|5|3|0|1|1|5|15|20|2|104|104"},
         10},
        {"average truncates", {probe(ScanStatus::Available, 10, 100), probe(ScanStatus::Available, 11, 101)},
         {"0|2|2|0|0|0|10|11|21|2|101|101"}, 10},
        {"day boundary at 86399 and 86400",
         {probe(ScanStatus::Available, 1, kDay - 1), probe(ScanStatus::Timeout, -1, kDay)},
         {"0|1|1|0|0|0|1|1|1|1|86399|86399", "1|1|0|1|0|0|NULL|NULL|0|0|0|86400"},
         1},
        {"an older probe keeps the newest times",
         {probe(ScanStatus::Available, 8, 500), probe(ScanStatus::Available, 4, 400), probe(ScanStatus::Error, -1, 300)},
         {"0|3|2|0|0|1|4|8|12|2|500|500"},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and the same host and service, so history, latest state and
        // rollup all have to be emptied, or the totals would carry over.
        ASSERT_TRUE(db.exec("DELETE FROM scan_results; DELETE FROM latest_scan_results; DELETE FROM scan_daily;"));
        for (const ScanResult& r : c.probes)
            ASSERT_TRUE(db.saveScanResult(r));
        EXPECT_EQ(dailyRows(), c.daily);
        EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).latAvgMs, c.avg);
        // The earliest probe of the table is at 100, so a start of 1 covers every one of them. The
        // average computed from the history must equal the one from the rollup.
        EXPECT_EQ(db.loadServiceStats("h", "SSH", 1).latAvgMs, c.avg);
    }
}

TEST_F(DatabaseHistoryTest, OnlyAnEquallyOldOrNewerResultReplacesTheCurrentState)
{
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 5, 1000)));
    // The result at 900 arrives later but is older. It enters the history and the totals, while
    // the latest state stays at 1000.
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Timeout, -1, 900)));
    auto latest = db.loadLatestScanResults();
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].scannedAt, 1000);
    EXPECT_EQ(latest[0].status, ScanStatus::Available);
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).total, 2);
    EXPECT_EQ(db.loadRecentScanResults("h", "SSH", 10).size(), 2u);

    // A result with the same time as the current one replaces it, so of two probes in one second
    // the one saved last wins.
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Refused, -1, 1000)));
    latest = db.loadLatestScanResults();
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].hostname, "h");
    EXPECT_EQ(latest[0].svcName, "SSH");
    EXPECT_EQ(latest[0].protocol, Protocol::TCP);
    EXPECT_EQ(latest[0].port, 22);
    EXPECT_EQ(latest[0].status, ScanStatus::Refused);
    EXPECT_EQ(latest[0].latencyMs, -1);
    EXPECT_EQ(latest[0].details, "details 1000");
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).currentStatus, ScanStatus::Refused);
}

TEST_F(DatabaseHistoryTest, RecentResultsAreTheNewestFirstWithoutDetails)
{
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, i, 1000 + i)));
    // This is the newest result of the host. It would come first in the list if the query did not
    // filter by service.
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 1, 5000, "Other")));
    const auto recent = db.loadRecentScanResults("h", "SSH", 145);
    ASSERT_EQ(recent.size(), 145u);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // The times run from 1000 to 1999, so the 145 newest go from 1999 down to 1855. The
        // latencies fall in step, from 999 to 855.
        EXPECT_EQ(recent[i].scannedAt, 1999 - static_cast<std::int64_t>(i));
        EXPECT_EQ(recent[i].latencyMs, 999 - static_cast<std::int64_t>(i));
        EXPECT_EQ(recent[i].details, "");
        EXPECT_EQ(recent[i].svcName, "SSH");
    }
}

TEST_F(DatabaseHistoryTest, AWindowCountsAProbeExactlyAtItsStart)
{
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 5, 1000)));
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Timeout, -1, 2000)));
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 7, 2000, "Other")));

    EXPECT_EQ(db.loadServiceStats("h", "SSH", 2000).total, 1);
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 2000).available, 0);
    // The window holds only the timeout, so there is no latency to average, and the answer is -1
    // rather than 0.
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 2000).latAvgMs, -1);
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 1000).total, 2);
    EXPECT_FALSE(db.loadServiceStats("h", "SSH", 2001).hasData);

    // The uptime counts every service of the host.
    EXPECT_DOUBLE_EQ(db.loadHostUptime("h", 2000), 50.0);
    // Over all time two of three probes were available, counting both services; from 2000 on it is
    // one of two.
    EXPECT_DOUBLE_EQ(db.loadHostUptime("h", 0), 200.0 / 3.0);
    EXPECT_EQ(db.loadHostUptime("h", 2001), -1.0);
    EXPECT_EQ(db.loadHostUptime("other-host", 0), -1.0);
}

TEST_F(DatabaseHistoryTest, CountsBeyondThirtyTwoBitsSaturate)
{
    const std::int64_t huge = std::int64_t{3} * 1000 * 1000 * 1000;  // over 2^31
    // The row is written straight into the rollup, since counts of this size cannot be reached by
    // recording probes. The time 90000 lies in day 1, matching the day column.
    ASSERT_TRUE(db.exec("INSERT INTO scan_daily (hostname, svc_name, day, total, available, timeouts, "
                        "last_scanned_at) VALUES ('h', 'SSH', 1, " +
                        std::to_string(huge) + ", " + std::to_string(huge / 2) + ", " + std::to_string(huge / 2) +
                        ", 90000);"));
    const ServiceStats s = db.loadServiceStats("h", "SSH", 0);
    EXPECT_EQ(s.total, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s.available, 1500000000);
    EXPECT_TRUE(s.hasData);
    // The uptime has to come from the full counts, 1.5 of 3 billion. Taken from the capped total
    // of 2147483647 it would be about 70 percent.
    EXPECT_DOUBLE_EQ(db.loadHostUptime("h", 0), 50.0);
}

// Each failing statement of a recording leaves no trace of the probe in any
// of the three tables, and lastError() names the failing step's message.
TEST_F(DatabaseHistoryTest, AFailedRecordingLeavesNoTrace)
{
    // With this result in place, the failing probe below meets existing rows for the same host,
    // service and day. That is why a trigger on UPDATE is set beside the one on INSERT.
    ASSERT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 5, 1000)));
    struct Case {
        const char* stage;
        const char* table;
    };
    const Case cases[] = {
        {"history insert", "scan_results"},
        {"latest upsert", "latest_scan_results"},
        {"rollup upsert", "scan_daily"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        // The triggers of the previous case must go first. Otherwise the history insert would go
        // on failing, and the later stages would never be reached.
        ASSERT_TRUE(db.exec("DROP TRIGGER IF EXISTS boom_i; DROP TRIGGER IF EXISTS boom_u;"));
        const std::string raise = " BEGIN SELECT RAISE(ABORT, 'injected " + std::string(c.table) + "'); END;";
        ASSERT_TRUE(db.exec("CREATE TRIGGER boom_i BEFORE INSERT ON " + std::string(c.table) + raise +
                            "CREATE TRIGGER boom_u BEFORE UPDATE ON " + c.table + raise));
        RawDatabase raw(path);
        const auto before = raw.rows("SELECT (SELECT COUNT(*) FROM scan_results), "
                                     "(SELECT group_concat(scanned_at) FROM latest_scan_results), "
                                     "(SELECT group_concat(total) FROM scan_daily);");
        LogCapture::instance().clear();
        // The probe is newer than the stored one and falls on the same day. Any part of it that
        // stayed would show: the history count would go from 1 to 2, the latest time from 1000 to
        // 2000 or the total from 1 to 2.
        EXPECT_FALSE(db.saveScanResult(probe(ScanStatus::Timeout, -1, 2000)));
        EXPECT_EQ(raw.rows("SELECT (SELECT COUNT(*) FROM scan_results), "
                           "(SELECT group_concat(scanned_at) FROM latest_scan_results), "
                           "(SELECT group_concat(total) FROM scan_daily);"),
                  before);
        EXPECT_EQ(db.lastError(), "injected " + std::string(c.table));
        EXPECT_TRUE(LogCapture::instance().contains(std::string("Save scan result (") + c.stage +
                                                    ") failed: injected"));
    }
    ASSERT_TRUE(db.exec("DROP TRIGGER boom_i; DROP TRIGGER boom_u;"));
    // The same probe is accepted once the triggers are gone, so the failures left no open
    // transaction that blocks later recordings. The total of 2 counts it once, next to the first
    // result.
    EXPECT_TRUE(db.saveScanResult(probe(ScanStatus::Timeout, -1, 2000)));
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).total, 2);
}

TEST_F(DatabaseHistoryTest, SixteenThreadsRecordingAtOnceLoseNothing)
{
    constexpr int kThreads = 16;
    constexpr int kPerThread = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const ScanStatus status = i % 5 == 0 ? ScanStatus::Timeout : ScanStatus::Available;
                // The thread number picks the host by its lowest bit and the service by the next
                // two. Threads 0 and 8 both write h0 and svc0, so 16 threads cover 8 pairs, two to
                // a pair, and compete for the same rows.
                ScanResult r = probe(status, status == ScanStatus::Available ? 10 : -1, 1000 + i,
                                     "svc" + std::to_string((t / 2) % 4), "h" + std::to_string(t % 2));
                if (!db.saveScanResult(r))
                    failures.fetch_add(1);
                // Readers on another thread's turn see whole recordings only.
                if (i % 8 == 0)
                    db.loadServiceStats(r.hostname, r.svcName, 0);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM scan_results;"), kThreads * kPerThread);
    EXPECT_EQ(raw.scalar("SELECT SUM(total) FROM scan_daily;"), kThreads * kPerThread);
    // Each thread records 25 probes, of which every fifth, starting with the first, is a timeout.
    // That leaves 20 available per thread and 320 of 400 in all.
    EXPECT_EQ(raw.scalar("SELECT SUM(available) FROM scan_daily;"), kThreads * kPerThread * 4 / 5);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM latest_scan_results;"), 8);
    // Each (host, service) pair was written by two threads with the same times.
    const ServiceStats s = db.loadServiceStats("h0", "svc0", 0);
    EXPECT_EQ(s.total, 2 * kPerThread);
    EXPECT_EQ(s.latAvgMs, 10);
    EXPECT_TRUE(LogCapture::instance().errors().empty());
}

// Another process holding the write lock for a moment (the sqlite3 shell, a
// backup) delays a recording; it does not lose it.
TEST_F(DatabaseHistoryTest, ARecordingWaitsForAnotherConnectionsWriteLock)
{
    RawDatabase other(path);
    // BEGIN IMMEDIATE takes the write lock at once, not at the first write. It has to come before
    // the recording starts, or there would be nothing to wait for.
    other.exec("BEGIN IMMEDIATE;");
    // The lock is released from a second thread because the recording blocks this one. The main
    // thread leaves the other connection alone until the join.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT;");
    });
    EXPECT_TRUE(db.saveScanResult(probe(ScanStatus::Available, 12, 5000)));
    release.join();
    EXPECT_EQ(db.loadServiceStats("h", "SSH", 0).total, 1);
    EXPECT_TRUE(LogCapture::instance().errors().empty());
}

// The windowed queries run on an index of the history; the all-time ones read
// only the daily rollup.
TEST_F(DatabaseHistoryTest, QueriesUseTheirIndexesAndTheRollup)
{
    RawDatabase raw(path);
    // EXPLAIN QUERY PLAN describes how SQLite would run the statement without running it, so the
    // parameters can stay unbound and the tables empty.
    const auto plan = [&](const char* sql) {
        std::string text;
        for (const auto& row : raw.rows(std::string("EXPLAIN QUERY PLAN ") + sql))
            text += row + "\n";
        return text;
    };
    struct Case {
        const char* name;
        const char* sql;
        const char* expected;
    };
    // A covering index answers the query without touching the table. The sqlite_autoindex name
    // belongs to an index SQLite creates itself for a primary key or unique constraint.
    const Case cases[] = {
        {"recent results", dbsql::kRecentResults, "USING INDEX idx_scan_results_lookup"},
        {"windowed statistics", dbsql::kStatsWindow, "USING INDEX idx_scan_results_lookup"},
        {"windowed uptime", dbsql::kUptimeWindow, "COVERING INDEX idx_scan_results_host_time"},
        {"current state", dbsql::kCurrentStatus, "sqlite_autoindex_latest_scan_results_1"},
    };
    for (const Case& c : cases) {
        const std::string text = plan(c.sql);
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ":\n" << text;
        // "SCAN" followed by the table name would mean walking through the history instead of
        // searching it by index.
        EXPECT_EQ(text.find("SCAN scan_results"), std::string::npos) << c.name << ":\n" << text;
    }
    for (const char* sql : {dbsql::kStatsAllTime, dbsql::kUptimeAllTime}) {
        const std::string text = plan(sql);
        EXPECT_NE(text.find("scan_daily"), std::string::npos) << text;
        // The text also matches inside latest_scan_results, so the all-time queries may read
        // neither that table nor the history.
        EXPECT_EQ(text.find("scan_results"), std::string::npos) << text;
    }
}

}  // namespace
