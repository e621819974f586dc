/*
 * Holds the SQLite texts that keep a scan history and two tables derived from it: one newest row
 * per host and service, and one row of daily totals per host, service and day. A new result goes
 * into all three through a history insert and two upserts, so these writes belong in one
 * transaction or the tables drift apart. The backfill texts rebuild the derived tables from the
 * history, and the agreement checks tell whether they match it. All-time figures are read from the
 * day rows, windowed ones from the history itself. Status 0 counts as available, 1 as a timeout, 2
 * as refused and 3 as an error.
 */
#pragma once

// The SQL texts of DatabaseManager. Every value is bound as a parameter; no
// text here is ever combined with input.
namespace dbsql {

// Several statements in one string, so it must be run by something that goes through all of them;
// preparing it compiles just the first. IF NOT EXISTS makes it repeatable but leaves an existing
// table as it is, so a column added here does not reach older files. The columns enabled,
// scan_period, alarm_mode and group_name are not created here, yet kSaveTarget and kLoadTargets
// name them and cannot be prepared until they exist. The ON DELETE CASCADE clauses act only on a
// connection with foreign keys switched on.
inline constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS targets ("
    " hostname TEXT PRIMARY KEY,"
    " ip_address TEXT NOT NULL DEFAULT '',"
    " description TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS target_services ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " hostname TEXT NOT NULL,"
    " svc_name TEXT NOT NULL DEFAULT '',"
    " protocol TEXT NOT NULL DEFAULT 'ICMP',"
    " port INTEGER NOT NULL DEFAULT 0,"
    " http_expected_status INTEGER NOT NULL DEFAULT 200,"
    " FOREIGN KEY (hostname) REFERENCES targets(hostname) ON DELETE CASCADE);"
    "CREATE TABLE IF NOT EXISTS services ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " svc_name TEXT NOT NULL DEFAULT '',"
    " protocol TEXT NOT NULL DEFAULT 'ICMP',"
    " port INTEGER NOT NULL DEFAULT 0,"
    " http_expected_status INTEGER NOT NULL DEFAULT 200,"
    " is_default INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(protocol, port));"
    "CREATE TABLE IF NOT EXISTS scan_results ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " hostname TEXT NOT NULL,"
    " svc_name TEXT NOT NULL,"
    " protocol TEXT NOT NULL DEFAULT 'ICMP',"
    " port INTEGER NOT NULL DEFAULT 0,"
    " status INTEGER NOT NULL DEFAULT 0,"
    " latency_ms INTEGER NOT NULL DEFAULT -1,"
    " scanned_at INTEGER NOT NULL,"
    " details TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS idx_scan_results_lookup ON scan_results (hostname, svc_name, scanned_at);"
    // The status rides along so that the uptime windows are read from the index alone.
    "CREATE INDEX IF NOT EXISTS idx_scan_results_host_time ON scan_results (hostname, scanned_at, status);"
    "CREATE TABLE IF NOT EXISTS latest_scan_results ("
    " hostname TEXT NOT NULL,"
    " svc_name TEXT NOT NULL,"
    " protocol TEXT NOT NULL DEFAULT 'ICMP',"
    " port INTEGER NOT NULL DEFAULT 0,"
    " status INTEGER NOT NULL DEFAULT 0,"
    " latency_ms INTEGER NOT NULL DEFAULT -1,"
    " scanned_at INTEGER NOT NULL,"
    " details TEXT NOT NULL DEFAULT '',"
    " PRIMARY KEY (hostname, svc_name));"
    "CREATE TABLE IF NOT EXISTS scan_daily ("
    " hostname TEXT NOT NULL,"
    " svc_name TEXT NOT NULL,"
    " day INTEGER NOT NULL,"
    " total INTEGER NOT NULL DEFAULT 0,"
    " available INTEGER NOT NULL DEFAULT 0,"
    " timeouts INTEGER NOT NULL DEFAULT 0,"
    " refused INTEGER NOT NULL DEFAULT 0,"
    " errors INTEGER NOT NULL DEFAULT 0,"
    " lat_min INTEGER DEFAULT NULL,"
    " lat_max INTEGER DEFAULT NULL,"
    " lat_sum INTEGER NOT NULL DEFAULT 0,"
    " lat_count INTEGER NOT NULL DEFAULT 0,"
    " last_available_at INTEGER NOT NULL DEFAULT 0,"
    " last_scanned_at INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (hostname, svc_name, day));"
    "CREATE TABLE IF NOT EXISTS target_http_overrides ("
    " hostname TEXT NOT NULL,"
    " svc_name TEXT NOT NULL,"
    " expected_status INTEGER NOT NULL DEFAULT -1,"
    " PRIMARY KEY (hostname, svc_name),"
    " FOREIGN KEY (hostname) REFERENCES targets(hostname) ON DELETE CASCADE);";

// --- migrations and backfill ---------------------------------------------

inline constexpr const char* kColumnExists = "SELECT 1 FROM pragma_table_info(?) WHERE name = ?;";
// Files made before the per-host window index carried the status.
inline constexpr const char* kHostTimeIndexHasStatus =
    "SELECT 1 FROM pragma_index_info('idx_scan_results_host_time') WHERE name = 'status';";
// The drop is needed because the schema's CREATE INDEX IF NOT EXISTS accepts an index of this name
// whatever its columns are. The column list must stay the same as in kSchema.
inline constexpr const char* kHostTimeIndexRebuild =
    "DROP INDEX IF EXISTS idx_scan_results_host_time;"
    "CREATE INDEX idx_scan_results_host_time ON scan_results (hostname, scanned_at, status);";
// An integer stored in the database file itself, 0 until something sets it.
inline constexpr const char* kUserVersion = "PRAGMA user_version;";
inline constexpr const char* kJournalMode = "PRAGMA journal_mode;";

// Whether a derived table agrees with the history, for a file whose marks do
// not say: one current-state row for each pair of the history and none for
// any other pair; one day row for each pair and day, with totals that add up
// to the history's row count.
inline constexpr const char* kLatestAgreesWithHistory =
    "SELECT (SELECT COUNT(*) FROM latest_scan_results) = (SELECT COUNT(*) FROM"
    " (SELECT DISTINCT hostname, svc_name FROM scan_results))"
    " AND NOT EXISTS (SELECT 1 FROM latest_scan_results AS l WHERE NOT EXISTS"
    " (SELECT 1 FROM scan_results AS s WHERE s.hostname = l.hostname AND s.svc_name = l.svc_name));";
// Both halves are needed. With five history rows spread over two days and a single day row of
// total 5, the sums agree (5 = 5) but the row counts do not (1 against 2), so the result is 0.
// COALESCE turns the NULL sum of an empty scan_daily into 0, so two empty tables agree.
inline constexpr const char* kDailyAgreesWithHistory =
    "SELECT (SELECT COALESCE(SUM(total), 0) FROM scan_daily) = (SELECT COUNT(*) FROM scan_results)"
    " AND (SELECT COUNT(*) FROM scan_daily) = (SELECT COUNT(*) FROM"
    " (SELECT DISTINCT hostname, svc_name, scanned_at / 86400 FROM scan_results));";

// A plain INSERT, so the table must hold none of these pairs beforehand or the primary key stops
// it. The id breaks ties within a second: of rows 7 and 9, both scanned at 1000, row 9 is taken.
// That matches kUpsertLatest, where a later write with an equal time wins.
inline constexpr const char* kBackfillLatest =
    "INSERT INTO latest_scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details) "
    "SELECT hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details FROM ("
    " SELECT hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details,"
    " ROW_NUMBER() OVER (PARTITION BY hostname, svc_name ORDER BY scanned_at DESC, id DESC) AS newest"
    " FROM scan_results) WHERE newest = 1;";

// Integer division makes the day number: 172799 falls in day 1, 172800 in day 2. Latency counts
// only for status 0 with a value of at least 0, which keeps the -1 default out. Three available
// results of 10, 30 and -1 give available 3, lat_sum 40, lat_count 2 and lat_min 10. Without a
// usable latency lat_min and lat_max stay NULL, and a last_available_at of 0 means never
// available. The rules must match what is bound to kUpsertDaily, and the table must be empty
// first.
inline constexpr const char* kBackfillDaily =
    "INSERT INTO scan_daily (hostname, svc_name, day, total, available, timeouts, refused, errors,"
    " lat_min, lat_max, lat_sum, lat_count, last_available_at, last_scanned_at) "
    "SELECT hostname, svc_name, scanned_at / 86400, COUNT(*),"
    " SUM(CASE WHEN status = 0 THEN 1 ELSE 0 END),"
    " SUM(CASE WHEN status = 1 THEN 1 ELSE 0 END),"
    " SUM(CASE WHEN status = 2 THEN 1 ELSE 0 END),"
    " SUM(CASE WHEN status = 3 THEN 1 ELSE 0 END),"
    " MIN(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END),"
    " MAX(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END),"
    " COALESCE(SUM(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END), 0),"
    " COUNT(CASE WHEN status = 0 AND latency_ms >= 0 THEN 1 ELSE NULL END),"
    " COALESCE(MAX(CASE WHEN status = 0 THEN scanned_at ELSE NULL END), 0),"
    " MAX(scanned_at) "
    "FROM scan_results GROUP BY hostname, svc_name, scanned_at / 86400;";

// --- targets ---------------------------------------------------------------

inline constexpr const char* kSaveTarget =
    "INSERT OR REPLACE INTO targets (hostname, ip_address, description, enabled, scan_period, alarm_mode, "
    "group_name) VALUES (?, ?, ?, ?, ?, ?, ?);";
// Run before the list is inserted again: target_services has no unique key on host and service, so
// a repeated insert would add second copies.
inline constexpr const char* kDeleteTargetServices = "DELETE FROM target_services WHERE hostname = ?;";
// Must follow kSaveTarget for the same host. With foreign keys on, the parent row has to exist,
// and the REPLACE there deletes the old parent, which takes child rows written earlier with it.
inline constexpr const char* kInsertTargetService =
    "INSERT INTO target_services (hostname, svc_name, protocol, port, http_expected_status) VALUES (?, ?, ?, ?, ?);";
inline constexpr const char* kDeleteTargetOverrides = "DELETE FROM target_http_overrides WHERE hostname = ?;";
// The primary key allows one override per host and service name; a second one fails the insert.
inline constexpr const char* kInsertTargetOverride =
    "INSERT INTO target_http_overrides (hostname, svc_name, expected_status) VALUES (?, ?, ?);";
// Services and overrides go along only through the cascade. The scan tables have no foreign key,
// so a removed host's results stay.
inline constexpr const char* kRemoveTarget = "DELETE FROM targets WHERE hostname = ?;";
inline constexpr const char* kLoadTargets =
    "SELECT hostname, ip_address, description, enabled, scan_period, alarm_mode, group_name FROM targets "
    "ORDER BY group_name, hostname;";
// There is no ORDER BY, so callers cannot rely on the order of the rows.
inline constexpr const char* kLoadTargetServices =
    "SELECT svc_name, protocol, port, http_expected_status FROM target_services WHERE hostname = ?;";
inline constexpr const char* kLoadTargetOverrides =
    "SELECT svc_name, expected_status FROM target_http_overrides WHERE hostname = ?;";
// Child tables come first, so the order holds with or without foreign keys enforced. Scan results
// are not touched.
inline constexpr const char* kClearTargets =
    "DELETE FROM target_http_overrides; DELETE FROM target_services; DELETE FROM targets;";

// --- catalogue -------------------------------------------------------------

inline constexpr const char* kAddService =
    "INSERT OR IGNORE INTO services (svc_name, protocol, port, http_expected_status, is_default) "
    "VALUES (?, ?, ?, ?, ?);";
// Removes at most one row, as protocol and port are unique together. Copies in target_services
// stay.
inline constexpr const char* kRemoveService = "DELETE FROM services WHERE protocol = ? AND port = ?;";
inline constexpr const char* kLoadServices =
    "SELECT svc_name, protocol, port, http_expected_status, is_default FROM services "
    "ORDER BY is_default DESC, protocol, port;";
inline constexpr const char* kClearServices = "DELETE FROM services;";

// Protocol and port identify the service and never change here; a service that is not in the
// catalogue updates no row, which is not an error.
inline constexpr const char* kUpdateCatalogueRow =
    "UPDATE services SET svc_name = :new, http_expected_status = :status WHERE protocol = :proto AND port = :port;";
// Must run after kMoveOverrides, which finds an override through the name the host's service still
// has. It does not filter on the old name, so hosts that called this service something else take
// the new name too.
inline constexpr const char* kUpdateTargetServices =
    "UPDATE target_services SET svc_name = :new, http_expected_status = :status "
    "WHERE protocol = :proto AND port = :port;";
// Must run before kRenameDaily, which looks for the new name in the history.
inline constexpr const char* kRenameHistory =
    "UPDATE scan_results SET svc_name = :new WHERE svc_name = :old AND protocol = :proto AND port = :port;";
// A host that already has a row under the new name breaks the primary key, and the statement then
// fails without changing any row.
inline constexpr const char* kRenameLatest =
    "UPDATE latest_scan_results SET svc_name = :new WHERE svc_name = :old AND protocol = :proto AND port = :port;";
// scan_daily has no protocol or port: only the day rows of hosts whose
// history (already renamed above) holds this service follow the rename.
inline constexpr const char* kRenameDaily =
    "UPDATE scan_daily SET svc_name = :new WHERE svc_name = :old AND hostname IN ("
    "SELECT hostname FROM scan_results WHERE svc_name = :new AND protocol = :proto AND port = :port);";
// Before the target services take the catalogue's name: an override follows
// its host's service of this protocol and port from whatever name that
// service had, replacing one under the new name.
inline constexpr const char* kMoveOverrides =
    "UPDATE OR REPLACE target_http_overrides SET svc_name = :new WHERE svc_name <> :new AND EXISTS ("
    "SELECT 1 FROM target_services ts WHERE ts.hostname = target_http_overrides.hostname "
    "AND ts.svc_name = target_http_overrides.svc_name AND ts.protocol = :proto AND ts.port = :port);";

// --- history ---------------------------------------------------------------

inline constexpr const char* kBegin = "BEGIN IMMEDIATE;";
// A commit that fails because the database is busy leaves the transaction open, to be retried or
// rolled back.
inline constexpr const char* kCommit = "COMMIT;";
// Gives an error when no transaction is open, which can happen after a failure, such as a full
// disk, on which SQLite has already rolled back by itself.
inline constexpr const char* kRollback = "ROLLBACK;";

// Takes the same eight parameters in the same order as kUpsertLatest.
inline constexpr const char* kInsertHistory =
    "INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?);";
// The WHERE keeps a late result from overwriting a newer one: with 1000 stored, a result from 990
// changes nothing, while another from 1000 replaces the row.
inline constexpr const char* kUpsertLatest =
    "INSERT INTO latest_scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(hostname, svc_name) DO UPDATE SET protocol = excluded.protocol, port = excluded.port, "
    "status = excluded.status, latency_ms = excluded.latency_ms, scanned_at = excluded.scanned_at, "
    "details = excluded.details WHERE excluded.scanned_at >= latest_scan_results.scanned_at;";
// The literal 1 is the first result's total, so there are 13 parameters for 14 columns.
// Two-argument MIN and MAX give NULL when either side is NULL, so COALESCE falls back to the side
// that has a value: 20 stored and NULL arriving keeps 20, NULL stored and 35 arriving gives 35.
// The day must be bound as scanned_at / 86400 to agree with kBackfillDaily.
inline constexpr const char* kUpsertDaily =
    "INSERT INTO scan_daily (hostname, svc_name, day, total, available, timeouts, refused, errors, "
    "lat_min, lat_max, lat_sum, lat_count, last_available_at, last_scanned_at) "
    "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(hostname, svc_name, day) DO UPDATE SET total = total + 1, "
    "available = available + excluded.available, timeouts = timeouts + excluded.timeouts, "
    "refused = refused + excluded.refused, errors = errors + excluded.errors, "
    "lat_min = COALESCE(MIN(lat_min, excluded.lat_min), lat_min, excluded.lat_min), "
    "lat_max = COALESCE(MAX(lat_max, excluded.lat_max), lat_max, excluded.lat_max), "
    "lat_sum = lat_sum + excluded.lat_sum, lat_count = lat_count + excluded.lat_count, "
    "last_available_at = MAX(last_available_at, excluded.last_available_at), "
    "last_scanned_at = MAX(last_scanned_at, excluded.last_scanned_at);";

// Results from the same second come in no fixed order, and a negative limit means no limit.
inline constexpr const char* kRecentResults =
    "SELECT hostname, svc_name, protocol, port, status, latency_ms, scanned_at FROM scan_results "
    "WHERE hostname = ? AND svc_name = ? ORDER BY scanned_at DESC LIMIT ?;";

// The average divides the summed latencies by their count, so busy days weigh more: days of 40
// over 2 and 100 over 1 give 140 / 3 = 46, not the 60 of averaging the day averages. Without day
// rows there is still one result row, with every column NULL.
inline constexpr const char* kStatsAllTime =
    "SELECT SUM(total), SUM(available), SUM(timeouts), SUM(refused), SUM(errors), MIN(lat_min), "
    "CASE WHEN SUM(lat_count) > 0 THEN SUM(lat_sum) / SUM(lat_count) END, MAX(lat_max), "
    "NULLIF(MAX(last_available_at), 0), NULLIF(MAX(last_scanned_at), 0) "
    "FROM scan_daily WHERE hostname = ? AND svc_name = ?;";
// Returns the same ten columns in the same order as kStatsAllTime, so keep the two in step. An
// empty window gives a count of 0 but NULL sums. The cast cuts the fraction: 10 and 15 average to
// 12.
inline constexpr const char* kStatsWindow =
    "SELECT COUNT(*), SUM(CASE WHEN status = 0 THEN 1 ELSE 0 END), SUM(CASE WHEN status = 1 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN status = 2 THEN 1 ELSE 0 END), SUM(CASE WHEN status = 3 THEN 1 ELSE 0 END), "
    "MIN(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END), "
    "CAST(AVG(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END) AS INTEGER), "
    "MAX(CASE WHEN status = 0 AND latency_ms >= 0 THEN latency_ms ELSE NULL END), "
    "MAX(CASE WHEN status = 0 THEN scanned_at ELSE NULL END), MAX(scanned_at) "
    "FROM scan_results WHERE hostname = ? AND svc_name = ? AND scanned_at >= ?;";
// No row means no result is stored for the pair, which must be kept apart from status 0,
// available.
inline constexpr const char* kCurrentStatus =
    "SELECT status FROM latest_scan_results WHERE hostname = ? AND svc_name = ?;";

// Adds up all services of the host, so one scanned more often weighs more. An unknown host gives
// one row of NULLs.
inline constexpr const char* kUptimeAllTime = "SELECT SUM(total), SUM(available) FROM scan_daily WHERE hostname = ?;";
// Naming a column outside idx_scan_results_host_time here would send SQLite to the table for each
// row.
inline constexpr const char* kUptimeWindow =
    "SELECT COUNT(*), SUM(CASE WHEN status = 0 THEN 1 ELSE 0 END) FROM scan_results "
    "WHERE hostname = ? AND scanned_at >= ?;";

// Not joined with targets, so rows of hosts no longer listed there are returned as well.
inline constexpr const char* kLatestResults =
    "SELECT hostname, svc_name, protocol, port, status, latency_ms, scanned_at, details FROM latest_scan_results "
    "ORDER BY hostname, svc_name;";

}  // namespace dbsql
