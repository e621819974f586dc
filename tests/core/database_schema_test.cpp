// Opening, schema, migrations, backfill and seeding of DatabaseManager.
#include "core/database_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/database_sql.h"
#include "support/core/database_test_support.h"

using testsupport::LogCapture;
using testsupport::RawDatabase;
using testsupport::ScratchFolder;

namespace {

// The details text is derived from the time: a result at 500 carries "d500". A derived row that
// mixed the fields of two results with different times would therefore show up when tables are
// dumped. TCP and port 22 are defaults, so the ICMP results have to pass their protocol and port 0
// explicitly.
ScanResult probe(const std::string& host, const std::string& svc, ScanStatus status, std::int64_t latency,
                 std::int64_t at, Protocol protocol = Protocol::TCP, std::uint16_t port = 22)
{
    // Goes through the shared builder, which takes protocol and port before status, unlike this
    // helper's own parameter order.
    return testsupport::scanResult(host, svc, protocol, port, status, latency, at, "d" + std::to_string(at));
}

// A varied history: several pairs, every status, latency -1 on an available
// probe, a day boundary, results out of order and two results of one pair
// with the same time.
std::vector<ScanResult> sampleHistory()
{
    // The order of the list is part of the data. The result at 10 comes after 86402 and must not
    // become the current state, and of the two Ping results at 500 the later one must win. Days
    // are counted in steps of 86400 seconds, so a/SSH has two probes on day 0 (86399 and 10) and
    // three on day 1 (86400 to 86402).
    return {
        probe("a", "SSH", ScanStatus::Available, 20, 86399),
        probe("a", "SSH", ScanStatus::Available, 40, 86400),
        probe("a", "SSH", ScanStatus::Timeout, -1, 86401),
        probe("a", "SSH", ScanStatus::Available, -1, 86402),
        probe("a", "SSH", ScanStatus::Refused, -1, 10),  // older than the rest
        probe("a", "Ping", ScanStatus::Error, -1, 500, Protocol::ICMP, 0),
        probe("a", "Ping", ScanStatus::Available, 7, 500, Protocol::ICMP, 0),  // same time: replaces
        probe("b", "SSH", ScanStatus::Available, 11, 172800 + 5),
        probe("b", "SSH", ScanStatus::Available, 10, 172800 + 6),
        probe("b", "SSH", ScanStatus::Error, 3, 172800 + 7),  // not available: no latency
    };
}

// Columns are named and rows sorted, so the dumps of two files can be compared as plain text
// however their rows were inserted. Each row becomes one string with its columns joined by "|".
const char* kDumpLatest =
    "SELECT hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details FROM latest_scan_results "
    "ORDER BY hostname, svc_name;";
// Sorted down to the day, because a pair has one row for each day it was probed and the comparison
// needs a fixed order among them.
const char* kDumpDaily =
    "SELECT hostname, svc_name, day, total, available, timeouts, refused, errors, lat_min, lat_max, lat_sum, "
    "lat_count, last_available_at, last_scanned_at FROM scan_daily ORDER BY hostname, svc_name, day;";

// Records sampleHistory() as the program does into a new file at `path` and
// hands back the derived tables it built on the way.
void recordSampleHistoryLive(const std::string& path, std::vector<std::string>& latest,
                             std::vector<std::string>& daily)
{
    {
        // The inner scope destroys the manager before the tables are read, so the dump shows what
        // the finished recording left in the file.
        DatabaseManager db;
        // ASSERT macros return from this helper only, which is why it is void and hands its
        // results back through references. Callers wrap it in ASSERT_NO_FATAL_FAILURE so that a
        // failure here ends their test too.
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.initialize());
        // Results are saved one at a time in list order. The tie at time 500 is decided by that
        // order, so sorting or batching them here would change the expected tables.
        for (const ScanResult& r : sampleHistory())
            ASSERT_TRUE(db.saveScanResult(r));
    }
    RawDatabase raw(path);
    latest = raw.rows(kDumpLatest);
    daily = raw.rows(kDumpDaily);
}

// Each test gets a new fixture object and so a scratch folder of its own. Managers and raw
// connections are locals of the test bodies, so they are gone before the folder member is
// destroyed.
class DatabaseSchemaTest : public ::testing::Test {
protected:
    // The log capture is one instance shared by the whole process. Without the clear, a test that
    // expects no errors or no "Backfilling" line would see lines of the test before it.
    void SetUp() override { LogCapture::instance().clear(); }
    ScratchFolder folder;
};

TEST_F(DatabaseSchemaTest, NewFileGetsTheWholeSchemaAndASecondInitializeChangesNothing)
{
    const std::string path = folder.file("new.db");
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(LogCapture::instance().contains("Database opened: " + path));
    ASSERT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().contains("Database schema initialized"));

    // A second connection looks at the file while the manager still has it open, so the checks see
    // what was committed to the file and not the manager's own view.
    RawDatabase raw(path);
    // SQLite keeps internal tables under the sqlite_ prefix, such as the sequence table that
    // AUTOINCREMENT brings. They are left out so that the list holds the program's own tables.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       "ORDER BY name;"),
              (std::vector<std::string>{"latest_scan_results", "scan_daily", "scan_results", "services",
                                        "target_http_overrides", "target_services", "targets"}));
    // The name filter drops the automatic indexes that SQLite makes for PRIMARY KEY and UNIQUE
    // constraints.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name;"),
              (std::vector<std::string>{"idx_scan_results_host_time", "idx_scan_results_lookup"}));
    // One string per column: name, type, not-null flag and default. IFNULL is needed because
    // joining a NULL default with || would make the whole string NULL, and notnull is quoted
    // because it is an SQL keyword. In "hostname TEXT 0 -" the flag is 0 although the column is
    // the primary key: SQLite reports NOT NULL only where it was declared.
    EXPECT_EQ(raw.rows("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || IFNULL(dflt_value, '-') "
                       "FROM pragma_table_info('targets') ORDER BY cid;"),
              (std::vector<std::string>{"hostname TEXT 0 -", "ip_address TEXT 1 ''", "description TEXT 1 ''",
                                        "enabled INTEGER 1 1", "scan_period INTEGER 1 0", "alarm_mode INTEGER 1 -1",
                                        "group_name TEXT 1 ''"}));
    // WAL mode is stored in the database file, so this connection reports it without having set
    // it.
    EXPECT_EQ(raw.rows("PRAGMA journal_mode;"), std::vector<std::string>{"wal"});
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' OR type = 'view';"), 0);

    // The stored SQL text of every schema object is kept, so a column added or an index rebuilt by
    // the second initialize() would show as a difference, not just a new or missing name.
    const auto schemaBefore = raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name;");
    LogCapture::instance().clear();
    EXPECT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().errors().empty());
    EXPECT_EQ(raw.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name;"), schemaBefore);
}

TEST_F(DatabaseSchemaTest, OldFormatFileGainsTheMissingColumnsAndKeepsItsRows)
{
    // The file is built by hand and closed before the manager opens it.
    const std::string path = folder.file("old.db");
    {
        RawDatabase raw(path);
        // Compared with the current schema, targets has three columns instead of seven, services
        // and target_services have no http_expected_status, scan_results has no details, and the
        // two derived tables do not exist. One row in each table lets the test check that data
        // survives and that new columns take their defaults.
        raw.exec("CREATE TABLE targets (hostname TEXT PRIMARY KEY, ip_address TEXT NOT NULL DEFAULT '',"
                 " description TEXT NOT NULL DEFAULT '');"
                 "CREATE TABLE target_services (id INTEGER PRIMARY KEY AUTOINCREMENT, hostname TEXT NOT NULL,"
                 " svc_name TEXT NOT NULL DEFAULT '', protocol TEXT NOT NULL DEFAULT 'ICMP',"
                 " port INTEGER NOT NULL DEFAULT 0,"
                 " FOREIGN KEY (hostname) REFERENCES targets(hostname) ON DELETE CASCADE);"
                 "CREATE TABLE services (id INTEGER PRIMARY KEY AUTOINCREMENT, svc_name TEXT NOT NULL DEFAULT '',"
                 " protocol TEXT NOT NULL DEFAULT 'ICMP', port INTEGER NOT NULL DEFAULT 0,"
                 " is_default INTEGER NOT NULL DEFAULT 0, UNIQUE(protocol, port));"
                 "CREATE TABLE scan_results (id INTEGER PRIMARY KEY AUTOINCREMENT, hostname TEXT NOT NULL,"
                 " svc_name TEXT NOT NULL, protocol TEXT NOT NULL DEFAULT 'ICMP', port INTEGER NOT NULL DEFAULT 0,"
                 " status INTEGER NOT NULL DEFAULT 0, latency_ms INTEGER NOT NULL DEFAULT -1,"
                 " scanned_at INTEGER NOT NULL);"
                 "INSERT INTO targets VALUES ('old.example', '192.0.2.1', 'kept');"
                 "INSERT INTO target_services (hostname, svc_name, protocol, port) VALUES ('old.example', 'SSH', "
                 "'TCP', 22);"
                 "INSERT INTO services (svc_name, protocol, port, is_default) VALUES ('SSH', 'TCP', 22, 1);"
                 "INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at)"
                 " VALUES ('old.example', 'SSH', 'TCP', 22, 0, 12, 1000);");
    }
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().errors().empty());

    RawDatabase raw(path);
    // SQLite appends an added column at the end. The upgraded table must still list its columns in
    // the same order as a new file does.
    EXPECT_EQ(raw.rows("SELECT name FROM pragma_table_info('targets') ORDER BY cid;"),
              (std::vector<std::string>{"hostname", "ip_address", "description", "enabled", "scan_period",
                                        "alarm_mode", "group_name"}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM pragma_table_info('services') WHERE name = 'http_expected_status';"),
              1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM pragma_table_info('target_services') "
                         "WHERE name = 'http_expected_status';"),
              1);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM pragma_table_info('scan_results') WHERE name = 'details';"), 1);

    const auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].hostname, "old.example");
    EXPECT_EQ(targets[0].ipAddress, "192.0.2.1");
    // The row was written before these columns existed, so its values are the column defaults:
    // enabled, no scan period of its own, alarm mode -1 and no group.
    EXPECT_TRUE(targets[0].enabled);
    EXPECT_EQ(targets[0].scanPeriod, 0);
    EXPECT_EQ(targets[0].alarmModeOverride, -1);
    EXPECT_EQ(targets[0].group, "");
    ASSERT_EQ(targets[0].services.size(), 1u);
    // The service row had no expected status either. It reads as 200, the value that the seeded
    // services also carry.
    EXPECT_EQ(targets[0].services[0].httpExpectedStatus, 200);

    // The history was carried into both derived tables.
    EXPECT_EQ(raw.rows(kDumpLatest), std::vector<std::string>{"old.example|SSH|TCP|22|0|12|1000|"});
    // The single history row was turned into a day row, since these statistics would be 0 if the
    // rollup had stayed empty.
    EXPECT_EQ(db.loadServiceStats("old.example", "SSH", 0).total, 1);

    // A second start finds nothing to do.
    LogCapture::instance().clear();
    EXPECT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().errors().empty());
    EXPECT_FALSE(LogCapture::instance().contains("Backfilling"));
}

TEST_F(DatabaseSchemaTest, HostTimeIndexOfAnOlderFileGainsTheStatusAndKeepsAnswering)
{
    const std::string path = folder.file("old-index.db");
    {
        DatabaseManager db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.initialize());
        // One available and one timed-out result, 1000 seconds apart, give the uptime queries
        // below a different answer for each window.
        ScanResult r;
        r.hostname = "old.example";
        r.svcName = "SSH";
        r.status = ScanStatus::Available;
        r.scannedAt = 5000;
        ASSERT_TRUE(db.saveScanResult(r));
        r.status = ScanStatus::Timeout;
        r.scannedAt = 6000;
        ASSERT_TRUE(db.saveScanResult(r));
    }
    {
        // As files were written before the index carried the status.
        RawDatabase raw(path);
        raw.exec("DROP INDEX idx_scan_results_host_time;"
                 "CREATE INDEX idx_scan_results_host_time ON scan_results (hostname, scanned_at);");
    }
    // Opens a connection for each call and closes it on return, so nothing of it is left open
    // while the manager rebuilds the index.
    const auto indexColumns = [&] {
        RawDatabase raw(path);
        return raw.rows("SELECT name FROM pragma_index_info('idx_scan_results_host_time') ORDER BY seqno;");
    };
    // Confirms the starting point. If the index still had its status column, the rebuild checked
    // below would have nothing to do.
    ASSERT_EQ(indexColumns(), (std::vector<std::string>{"hostname", "scanned_at"}));

    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    LogCapture::instance().clear();
    ASSERT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().errors().empty());
    EXPECT_TRUE(LogCapture::instance().contains("Host time index rebuilt"));
    EXPECT_EQ(indexColumns(), (std::vector<std::string>{"hostname", "scanned_at", "status"}));
    // The second argument is the start of the window. From 1 both results count, one available of
    // two, which is 50. From 5500 only the timeout at 6000 is left, which is 0 of 1 and gives 0.0,
    // distinct from the -1.0 that stands for no data.
    EXPECT_DOUBLE_EQ(db.loadHostUptime("old.example", 1), 50.0);
    EXPECT_DOUBLE_EQ(db.loadHostUptime("old.example", 5500), 0.0);

    LogCapture::instance().clear();
    // The rebuild depends on the columns the index has now, so a second run must not log it again
    // and repeat the work.
    ASSERT_TRUE(db.initialize());
    EXPECT_FALSE(LogCapture::instance().contains("Host time index rebuilt"));
}

TEST_F(DatabaseSchemaTest, AFailingMigrationIsLoggedAndReported)
{
    const std::string path = folder.file("view.db");
    {
        // A file whose "targets" is a view: its columns cannot be added to.
        RawDatabase raw(path);
        // The view has the three old column names, so the step that adds "enabled" is attempted on
        // it. SQLite refuses to add a column to a view, which gives a migration failure without
        // damaging a file.
        raw.exec("CREATE TABLE hosts (hostname TEXT, ip_address TEXT, description TEXT);"
                 "CREATE VIEW targets AS SELECT hostname, ip_address, description FROM hosts;");
    }
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    EXPECT_FALSE(db.initialize());
    const auto errors = LogCapture::instance().errors();
    ASSERT_FALSE(errors.empty());
    // Looking at the first error line also shows that nothing before this migration was logged as
    // an error.
    EXPECT_NE(errors[0].find("Migration adding targets.enabled failed"), std::string::npos) << errors[0];
    // lastError() must still give SQLite's reason for the refused column when initialize() has
    // returned, although further steps ran after it.
    EXPECT_NE(db.lastError().find("view"), std::string::npos) << db.lastError();

    // The migrations of the other tables still ran.
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM pragma_table_info('services') WHERE name = 'http_expected_status';"),
              1);
}

// The same results recorded live in one file, and written as bare history
// into another that then starts up, give identical derived tables.
TEST_F(DatabaseSchemaTest, BackfillEqualsTheIncrementalRollup)
{
    // Two files with the same history: one fills its derived tables result by result, the other
    // has to compute them at startup.
    const std::string livePath = folder.file("live.db");
    const std::string oldPath = folder.file("backfilled.db");
    std::vector<std::string> liveLatest;
    std::vector<std::string> liveDaily;
    // Stops the test if the helper failed. Otherwise both dumps could be empty and the comparison
    // below would mean little.
    ASSERT_NO_FATAL_FAILURE(recordSampleHistoryLive(livePath, liveLatest, liveDaily));
    {
        RawDatabase raw(oldPath);
        // Creates the current tables and leaves the derived ones empty, the state of a file that
        // has history but has not been through a backfill.
        raw.exec(dbsql::kSchema);
        // SELECT * copies by column position, which works because both files were created from the
        // same schema. The live file is detached again so that this connection lets go of it.
        raw.exec("ATTACH DATABASE '" + livePath + "' AS live;"
                 "INSERT INTO scan_results SELECT * FROM live.scan_results;"
                 "DETACH DATABASE live;");
    }
    DatabaseManager backfilled;
    ASSERT_TRUE(backfilled.open(oldPath));
    ASSERT_TRUE(backfilled.initialize());
    EXPECT_TRUE(LogCapture::instance().contains("Backfilling latest_scan_results from scan history..."));
    EXPECT_TRUE(LogCapture::instance().contains("Backfilling scan_daily from scan history..."));
    EXPECT_TRUE(LogCapture::instance().errors().empty());

    RawDatabase oldRaw(oldPath);
    // The row counts are checked against fixed numbers first, because two equally incomplete
    // tables would pass the comparison of the dumps.
    EXPECT_EQ(liveLatest.size(), 3u);  // one row per host and service name
    EXPECT_EQ(oldRaw.rows(kDumpLatest), liveLatest);
    EXPECT_EQ(liveDaily.size(), 4u);  // a/SSH on two days, a/Ping, b/SSH
    EXPECT_EQ(oldRaw.rows(kDumpDaily), liveDaily);
}

// Derived tables of a file without marks that agree with the history in
// their counts were kept from the start: they are not rebuilt.
TEST_F(DatabaseSchemaTest, DerivedTablesThatAgreeWithTheHistoryAreNotTouched)
{
    const std::string path = folder.file("kept.db");
    {
        RawDatabase raw(path);
        raw.exec(dbsql::kSchema);
        // The counts agree with the history: one pair, and two probes on day 0. The contents are
        // wrong on purpose, so they act as markers: a rebuild would turn 777 into 200 and 42
        // available into 2. Seeing both values afterwards proves that the tables were left alone.
        raw.exec("INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at) "
                 "VALUES ('h', 'S', 'TCP', 1, 0, 5, 100), ('h', 'S', 'TCP', 1, 0, 5, 200);"
                 "INSERT INTO latest_scan_results (hostname, svc_name, scanned_at) VALUES ('h', 'S', 777);"
                 "INSERT INTO scan_daily (hostname, svc_name, day, total, available) VALUES ('h', 'S', 0, 2, 42);");
    }
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.initialize());
    // Both backfill messages begin with this word, so one check covers the two tables.
    EXPECT_FALSE(LogCapture::instance().contains("Backfilling"));
    RawDatabase raw(path);
    EXPECT_EQ(raw.scalar("SELECT scanned_at FROM latest_scan_results;"), 777);
    EXPECT_EQ(raw.scalar("SELECT available FROM scan_daily;"), 42);
}

// A file without marks whose derived tables hold rows but disagree with the
// history (results recorded into tables that were never filled, or rows
// left from elsewhere) gets them rebuilt, and they then equal the tables of a
// file that recorded the same results live.
TEST_F(DatabaseSchemaTest, DerivedTablesThatDisagreeWithTheHistoryAreRebuiltWhenTheMarksAreMissing)
{
    const std::string livePath = folder.file("live.db");
    std::vector<std::string> latest;
    std::vector<std::string> daily;
    ASSERT_NO_FATAL_FAILURE(recordSampleHistoryLive(livePath, latest, daily));

    // The live file holds 10 results of 3 pairs. Some cases leave a plain count unchanged:
    // renaming host b to "gone" keeps 3 current-state rows, and moving a/SSH's day 0 into day 1
    // keeps its total at 5 and the sum at 10. Noticing them takes a comparison of the pairs
    // themselves and of the days.
    const struct {
        const char* what;
        const char* damage;  // run on a copy of the live file whose marks are then cleared
        // The two tables are judged separately. Removing Ping from the current state must not
        // cause a rebuild of the day totals, and lowering a day total must not rebuild the current
        // state.
        bool latestRebuilt;
        bool dailyRebuilt;
    } cases[] = {
        {"one result recorded into unfilled tables",
         "DELETE FROM latest_scan_results WHERE NOT (hostname = 'b' AND svc_name = 'SSH');"
         "DELETE FROM scan_daily WHERE NOT (hostname = 'b' AND svc_name = 'SSH');"
         "UPDATE scan_daily SET total = 1;",
         true, true},
        {"a pair missing from the current state", "DELETE FROM latest_scan_results WHERE svc_name = 'Ping';", true,
         false},
        {"a pair the history does not hold",
         "UPDATE latest_scan_results SET hostname = 'gone' WHERE hostname = 'b';", true, false},
        {"day totals short of the history", "UPDATE scan_daily SET total = total - 1 WHERE svc_name = 'Ping';",
         false, true},
        {"two days counted as one",
         "DELETE FROM scan_daily WHERE hostname = 'a' AND svc_name = 'SSH' AND day = 0;"
         "UPDATE scan_daily SET total = 5 WHERE hostname = 'a' AND svc_name = 'SSH';",
         false, true},
        {"everything agrees", "", false, false},
    };
    // Bound by reference because the file name below is computed from the element's address. With
    // a copy, the subtraction would not give an index.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the array numbers the files, "unmarked-0.db" for the
        // first case, so no case works on a file another one has damaged.
        const std::string path = folder.file(std::string("unmarked-") + std::to_string(&c - cases) + ".db");
        {
            RawDatabase raw(path);
            raw.exec("ATTACH DATABASE '" + livePath + "' AS live;");
            // Unqualified names in the schema create the tables in the main database, even with
            // the live file attached.
            raw.exec(dbsql::kSchema);
            // Both databases hold tables of the same names, so source and destination are
            // qualified.
            for (const char* table : {"scan_results", "latest_scan_results", "scan_daily"})
                raw.exec(std::string("INSERT INTO main.") + table + " SELECT * FROM live." + table + ";");
            raw.exec("DETACH DATABASE live;");
            // Runs after the detach, so the unqualified table names can mean only this copy. The
            // live file has to stay intact, since the next cases copy from it too.
            raw.exec(c.damage);
            // user_version is a number in the file header and not in a table, and the marks are
            // kept there. Zero makes startup compare the derived tables with the history instead
            // of relying on an earlier backfill.
            raw.exec("PRAGMA user_version = 0;");
        }
        LogCapture::instance().clear();
        {
            DatabaseManager db;
            ASSERT_TRUE(db.open(path));
            ASSERT_TRUE(db.initialize());
        }
        // Compares with the flag and not just for presence, so a needless rebuild fails the case
        // as well as a missing one.
        EXPECT_EQ(LogCapture::instance().contains("Backfilling latest_scan_results"), c.latestRebuilt);
        EXPECT_EQ(LogCapture::instance().contains("Backfilling scan_daily"), c.dailyRebuilt);
        EXPECT_TRUE(LogCapture::instance().errors().empty());
        RawDatabase raw(path);
        // Whatever was damaged, and whether or not a rebuild was needed, the tables must end up
        // equal to those recorded live.
        EXPECT_EQ(raw.rows(kDumpLatest), latest);
        EXPECT_EQ(raw.rows(kDumpDaily), daily);
        EXPECT_NE(raw.scalar("PRAGMA user_version;"), 0) << "the marks are written";
    }
}

// A backfill that failed is done again at the next start, from the whole
// history, even when live results were recorded in between.
TEST_F(DatabaseSchemaTest, AFailedBackfillIsRetriedAtTheNextStart)
{
    const std::string path = folder.file("retry.db");
    {
        RawDatabase raw(path);
        raw.exec(dbsql::kSchema);
        // The history is one available result with 10 ms and one timeout. The trigger refuses
        // every insert into scan_daily, so that one fill fails while the rest of startup can go
        // on.
        raw.exec("INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at) "
                 "VALUES ('h', 'S', 'TCP', 1, 0, 10, 100), ('h', 'S', 'TCP', 1, 1, -1, 200);"
                 "CREATE TRIGGER no_daily BEFORE INSERT ON scan_daily BEGIN SELECT RAISE(ABORT, 'daily blocked'); "
                 "END;");
    }
    {
        DatabaseManager db;
        ASSERT_TRUE(db.open(path));
        // A failed backfill does not make initialize() fail, unlike a failed column migration. The
        // program can start and record; the statistics stay incomplete until the fill succeeds.
        EXPECT_TRUE(db.initialize());
        // The fill runs through exec, whose own line comes first.
        const auto errors = LogCapture::instance().errors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].find("SQL exec error: daily blocked"), std::string::npos) << errors[0];
        EXPECT_NE(errors[1].find("scan_daily backfill failed: daily blocked"), std::string::npos) << errors[1];
        // No part of the failed fill remains: the table reads as empty and not as half filled.
        EXPECT_EQ(db.loadServiceStats("h", "S", 0).total, 0);
        EXPECT_EQ(db.loadLatestScanResults().size(), 1u);  // the other step went through

        ASSERT_TRUE(db.exec("DROP TRIGGER no_daily;"));
        // This live result puts a row into the still unfilled scan_daily. From here on the table
        // is no longer empty, so a check for emptiness at the next start would not notice that the
        // two older results are missing from it.
        ASSERT_TRUE(db.saveScanResult(probe("h", "S", ScanStatus::Available, 30, 300, Protocol::TCP, 1)));
        EXPECT_EQ(db.loadServiceStats("h", "S", 0).total, 1);
    }
    LogCapture::instance().clear();
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    EXPECT_TRUE(db.initialize());
    EXPECT_TRUE(LogCapture::instance().contains("Backfilling scan_daily from scan history..."));
    // The current-state fill succeeded at the first start and must not be repeated. Completion is
    // remembered for each table separately.
    EXPECT_FALSE(LogCapture::instance().contains("Backfilling latest_scan_results"));
    // The fill has to replace the live row, not add to it: three history results on top of the one
    // already counted would give a total of 4. The average is (10 + 30) / 2 = 20, because the
    // timeout's -1 is not a latency and is left out.
    const ServiceStats stats = db.loadServiceStats("h", "S", 0);
    EXPECT_EQ(stats.total, 3);
    EXPECT_EQ(stats.available, 2);
    EXPECT_EQ(stats.timeouts, 1);
    EXPECT_EQ(stats.latAvgMs, 20);
    EXPECT_EQ(stats.lastScannedAt, 300);
}

// A derived table that is empty while history exists is filled at the next
// start, even on a file whose backfill was completed long ago.
TEST_F(DatabaseSchemaTest, AnEmptiedDerivedTableIsFilledAgainAtTheNextStart)
{
    const std::string path = folder.file("emptied.db");
    std::vector<std::string> latest;
    std::vector<std::string> daily;
    // Recording through the manager gives a file whose startup steps are complete. The dumps are
    // what each refill has to reproduce.
    ASSERT_NO_FATAL_FAILURE(recordSampleHistoryLive(path, latest, daily));
    ASSERT_FALSE(latest.empty());
    ASSERT_FALSE(daily.empty());
    // The message of the other table is a shorter prefix, used to check that this table was not
    // refilled as well.
    const struct {
        const char* table;
        const char* message;
        const char* otherMessage;
    } cases[] = {
        {"latest_scan_results", "Backfilling latest_scan_results from scan history...", "Backfilling scan_daily"},
        {"scan_daily", "Backfilling scan_daily from scan history...", "Backfilling latest_scan_results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        {
            RawDatabase raw(path);
            // Deletes the rows and leaves user_version as it was, so the file still counts as
            // backfilled. The refill must come from finding the table empty while history exists.
            raw.exec(std::string("DELETE FROM ") + c.table + ";");
        }
        LogCapture::instance().clear();
        DatabaseManager db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.initialize());
        EXPECT_TRUE(LogCapture::instance().contains(c.message));
        EXPECT_FALSE(LogCapture::instance().contains(c.otherMessage));
        EXPECT_TRUE(LogCapture::instance().errors().empty());
        // Closed before the file is read again, and before the next pass empties the other table
        // of this same file.
        db.close();
        RawDatabase raw(path);
        EXPECT_EQ(raw.rows(kDumpLatest), latest);
        EXPECT_EQ(raw.rows(kDumpDaily), daily);
    }
}

TEST_F(DatabaseSchemaTest, SeedingFillsInMissingCatalogueEntriesAndKeepsTheUsersChanges)
{
    const std::string path = folder.file("seed.db");
    DatabaseManager db;
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.initialize());
    ASSERT_TRUE(db.seedDefaultServices());
    EXPECT_TRUE(LogCapture::instance().contains("Default services seeded"));

    auto services = db.loadServices();
    // Each entry is reduced to its label, a star if it is a default service, and the expected HTTP
    // status. One comparison then covers content, flags and order. The two HTTP probes are in the
    // catalogue without being defaults.
    std::vector<std::string> labels;
    for (const Service& s : services)
        labels.push_back(s.label() + (s.isDefault ? " *" : "") + " " + std::to_string(s.httpExpectedStatus));
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "ICMP Ping (ICMP) * 200", "FTP (TCP:21) * 200", "SSH (TCP:22) * 200",
                          "SMTP (TCP:25) * 200", "HTTP (TCP:80) * 200", "POP3 (TCP:110) * 200",
                          "HTTPS (TCP:443) * 200", "DNS (UDP:53) * 200", "NTP (UDP:123) * 200",
                          "SNMP (UDP:161) * 200", "SNMP Trap (UDP:162) * 200", "IKEv2/IPSec (UDP:500) * 200",
                          "OpenVPN (UDP:1194) * 200", "IKEv2 NAT-T (UDP:4500) * 200", "HTTP Probe (HTTP:80) 200",
                          "HTTPS Probe (HTTPS:443) 200"}));

    // Seeding again over a full catalogue succeeds and adds no duplicates.
    ASSERT_TRUE(db.seedDefaultServices());
    EXPECT_EQ(db.loadServices().size(), 16u);

    // A renamed entry keeps its name; a removed one comes back.
    Service ssh("Secure Shell", Protocol::TCP, 22, true);
    // The entry keeps TCP and port 22 under its new name. Seeding must recognise it by these; a
    // match by name would miss "SSH" and try to add it a second time.
    ASSERT_TRUE(db.updateService("SSH", ssh));
    ASSERT_TRUE(db.removeService(Service("SNMP", Protocol::UDP, 161, true)));
    EXPECT_EQ(db.loadServices().size(), 15u);
    // Closing, opening and seeding again goes through the steps of a program restart.
    db.close();
    ASSERT_TRUE(db.open(path));
    ASSERT_TRUE(db.initialize());
    ASSERT_TRUE(db.seedDefaultServices());
    services = db.loadServices();
    ASSERT_EQ(services.size(), 16u);
    // The positions match the first listing: SSH was third and SNMP tenth. SNMP is back in its
    // place although it was added last, so the list does not follow the order of insertion.
    EXPECT_EQ(services[2].name, "Secure Shell");
    EXPECT_EQ(services[9].name, "SNMP");
}

TEST_F(DatabaseSchemaTest, ExampleHostsAreWrittenOnlyIntoAnEmptyTargetsTable)
{
    DatabaseManager db;
    ASSERT_TRUE(db.open(folder.file("demo.db")));
    ASSERT_TRUE(db.initialize());
    ASSERT_TRUE(db.seedDemoTargets());
    EXPECT_TRUE(LogCapture::instance().contains("Demo targets seeded"));

    auto targets = db.loadTargets();
    ASSERT_EQ(targets.size(), 3u);
    for (const Target& t : targets) {
        // Reserved example names only: nothing real is ever probed.
        EXPECT_TRUE(t.hostname == "example.com" || t.hostname == "example.net" || t.hostname == "example.org")
            << t.hostname;
        EXPECT_EQ(t.description, "Example host - remove it once you have added your own");
        EXPECT_TRUE(t.enabled);
        EXPECT_EQ(t.scanPeriod, 0);
        EXPECT_EQ(t.alarmModeOverride, -1);
        EXPECT_EQ(t.group, "");
        EXPECT_EQ(t.ipAddress, "");
        ASSERT_EQ(t.services.size(), 2u);
        EXPECT_EQ(t.services[0].label(), "ICMP Ping (ICMP)");
        EXPECT_EQ(t.services[1].label(), "HTTPS (TCP:443)");
    }

    // False here means that nothing was written because targets exist. It is not a sign of a
    // database error.
    EXPECT_FALSE(db.seedDemoTargets());
    EXPECT_EQ(db.loadTargets().size(), 3u);

    // Emptying the table makes seeding possible again. The condition is the current content of the
    // table, not whether the examples were ever written.
    for (const Target& t : targets)
        ASSERT_TRUE(db.removeTarget(t.hostname));
    EXPECT_TRUE(db.seedDemoTargets());
    EXPECT_EQ(db.loadTargets().size(), 3u);
}

TEST_F(DatabaseSchemaTest, OpeningInAMissingFolderFailsAndLeavesTheManagerClosed)
{
    DatabaseManager db;
    // SQLite creates a missing file but not missing folders, so the open fails without any need
    // for special permissions.
    const std::string path = folder.file("no/such/folder/x.db");
    EXPECT_FALSE(db.open(path));
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(LogCapture::instance().contains("Failed to open database '" + path + "': "));
    // After a failed open there is no connection to ask, and lastError() is empty. The reason is
    // in the log line checked above.
    EXPECT_EQ(db.lastError(), "");

    // Every operation reports failure or an empty result.
    EXPECT_FALSE(db.initialize());
    // From here on, calls run on a manager without a connection. Writes return false, lists come
    // back empty, and none of them may touch a null handle.
    EXPECT_FALSE(db.seedDefaultServices());
    EXPECT_FALSE(db.seedDemoTargets());
    EXPECT_FALSE(db.exec("SELECT 1;"));
    Target t;
    t.hostname = "h";
    EXPECT_FALSE(db.saveTarget(t));
    EXPECT_FALSE(db.updateTarget("h", t));
    EXPECT_FALSE(db.removeTarget("h"));
    EXPECT_TRUE(db.loadTargets().empty());
    EXPECT_FALSE(db.clearTargets());
    EXPECT_FALSE(db.addService(Service("x", Protocol::TCP, 1, false)));
    EXPECT_FALSE(db.updateService("x", Service("y", Protocol::TCP, 1, false)));
    EXPECT_FALSE(db.removeService(Service("x", Protocol::TCP, 1, false)));
    EXPECT_TRUE(db.loadServices().empty());
    EXPECT_FALSE(db.clearServices());
    EXPECT_FALSE(db.replaceTargetsAndServices({}, {t}));
    EXPECT_FALSE(db.saveScanResult(probe("h", "S", ScanStatus::Available, 1, 1)));
    EXPECT_TRUE(db.loadRecentScanResults("h", "S", 10).empty());
    // Statistics have no failure value of their own, so hasData is what tells "nothing known" from
    // real zeros. For the uptime below, -1.0 does the same, as 0.0 is a valid result.
    EXPECT_FALSE(db.loadServiceStats("h", "S", 0).hasData);
    EXPECT_EQ(db.loadHostUptime("h", 0), -1.0);
    EXPECT_TRUE(db.loadLatestScanResults().empty());
}

TEST_F(DatabaseSchemaTest, ReopeningClosesTheFirstConnectionWithItsPreparedStatements)
{
    const std::string first = folder.file("first.db");
    const std::string second = folder.file("second.db");
    DatabaseManager db;
    ASSERT_TRUE(db.open(first));
    ASSERT_TRUE(db.initialize());
    ASSERT_TRUE(db.seedDefaultServices());
    // Recording and reading on the first file makes the manager prepare statements there. A
    // statement that is not finalized keeps its SQLite connection from closing, which is what the
    // check for the -wal file below would reveal.
    ASSERT_TRUE(db.saveScanResult(probe("h", "S", ScanStatus::Available, 1, 1)));
    EXPECT_EQ(db.loadServices().size(), 16u);

    LogCapture::instance().clear();
    // Opens without a close() before it: open() itself has to end the earlier connection.
    ASSERT_TRUE(db.open(second));
    EXPECT_TRUE(LogCapture::instance().contains("Database closed"));
    ASSERT_TRUE(db.initialize());
    // The second file is new, so these lists must be empty. A statement kept from the first file
    // would return its 16 services.
    EXPECT_TRUE(db.loadServices().empty());
    EXPECT_TRUE(db.loadLatestScanResults().empty());

    // The first connection is really closed: closing the last connection of a
    // WAL file checkpoints it and removes the -wal file.
    EXPECT_FALSE(std::filesystem::exists(first + "-wal"));
    // The counterpart of the check above: the log file is present while its database is open, so
    // its absence for the first file does mean closed.
    EXPECT_TRUE(std::filesystem::exists(second + "-wal"));
    db.close();
    EXPECT_FALSE(std::filesystem::exists(second + "-wal"));
    EXPECT_FALSE(db.isOpen());
    db.close();  // a second close does nothing
}

}  // namespace

namespace {

// Stands for a library whose WAL default is NORMAL (Debian's is FULL): every
// connection opened while it is registered starts with synchronous=NORMAL,
// and the first one is kept for the test to ask.
sqlite3* firstOpened = nullptr;

// Has the signature SQLite requires of an automatic extension, and SQLite calls it for every
// connection while that is being opened. The parameters for an error text and the API table are
// not needed here.
int startWithNormalSync(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // The manager may open a read connection after the write connection. Keeping the first handle
    // makes sure the later one does not take its place. The handle is borrowed: the manager owns
    // and closes it.
    if (!firstOpened)
        firstOpened = db;
    // Any other value would make the open that triggered this call fail.
    return SQLITE_OK;
}

}  // namespace

TEST_F(DatabaseSchemaTest, TheWriteConnectionSyncsEveryCommitWhateverTheLibrarysDefault)
{
    // The pointer is global, so a handle from an earlier run in the same process, closed by now,
    // has to be cleared for the hook to store the new one.
    firstOpened = nullptr;
    // The cast is needed because SQLite declares the parameter as a function without arguments and
    // calls it with the real ones.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(startWithNormalSync)), SQLITE_OK);
    DatabaseManager db;
    // The result is stored and asserted only after the hook is removed. The registration applies
    // to the whole process, so returning here on a failed open would leave later tests with
    // synchronous=NORMAL.
    const bool opened = db.open(folder.file("sync.db"));
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(startWithNormalSync));
    ASSERT_TRUE(opened);
    ASSERT_NE(firstOpened, nullptr);

    // The synchronous setting belongs to a connection and is not stored in the file, so another
    // connection could not tell. The question has to go through the manager's own handle.
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(firstOpened, "PRAGMA synchronous;", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The hook set 1, NORMAL, while the connection was being opened. Reading 2 therefore shows
    // that open() sets the level itself afterwards and does not rely on the library's default.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 2) << "2 is FULL";
    // Finalized before the manager is destroyed at the end of the test, since an open statement
    // would keep the connection from closing.
    sqlite3_finalize(statement);
}
