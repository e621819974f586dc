/*
 * Stores targets, services and scan results in one SQLite file. open sets up the write connection
 * and tries to add a read-only one; initialize must follow to create the tables, add missing
 * columns and fill the tables derived from the scan history. Entry points take the recursive
 * mutex, so they can call one another, while helpers such as writeTarget and migrate rely on the
 * caller's lock. Changes that span several statements run in one transaction and are rolled back
 * at the first failure. Where both locks are needed, `mutex` is taken before `readerMutex`.
 */
#include "core/database_manager.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <functional>

#include "core/database_session.h"
#include "core/database_sql.h"
#include "core/logger.h"
#include "core/sql_statement.h"
#include "scan/udp_payload_registry.h"

namespace {

// How long a statement waits for another connection's lock.
constexpr int kBusyTimeoutMs = 5000;
// About twice what the log holds between two automatic checkpoints (1000
// pages): a log that grew past it while reads held checkpoints back is cut
// back to it when it starts over.
constexpr const char* kWalSizeLimit = "PRAGMA journal_size_limit = 8388608;";
// Marks in PRAGMA user_version: which derived tables hold the whole history.
// A file without kBackfillTracked predates the marks.
constexpr int kLatestComplete = 1;
// The marks are separate bits and add up: 7 means tracked with both tables complete, 5 means
// scan_daily still has to be rebuilt. A new derived table needs the next free bit, 8.
constexpr int kDailyComplete = 2;
constexpr int kBackfillTracked = 4;

constexpr const char* kDemoDescription = "Example host - remove it once you have added your own";
// Reserved example domains (RFC 2606): they belong to no organisation.
constexpr std::array<const char*, 3> kDemoHosts = {"example.com", "example.net", "example.org"};

// A column that older files may lack, with the statement that adds it. migrate looks for the
// column first, so a migration already applied is skipped at the next start.
struct Migration {
    const char* table;
    const char* column;
    const char* statement;
};

// SQLite adds a NOT NULL column only with a default that is not null, and existing rows take that
// default. A new entry here therefore needs one that is right for old rows.
constexpr std::array<Migration, 7> kMigrations = {{
    {"targets", "enabled", "ALTER TABLE targets ADD COLUMN enabled INTEGER NOT NULL DEFAULT 1;"},
    {"targets", "scan_period", "ALTER TABLE targets ADD COLUMN scan_period INTEGER NOT NULL DEFAULT 0;"},
    {"targets", "alarm_mode", "ALTER TABLE targets ADD COLUMN alarm_mode INTEGER NOT NULL DEFAULT -1;"},
    {"targets", "group_name", "ALTER TABLE targets ADD COLUMN group_name TEXT NOT NULL DEFAULT '';"},
    {"services", "http_expected_status",
     "ALTER TABLE services ADD COLUMN http_expected_status INTEGER NOT NULL DEFAULT 200;"},
    {"target_services", "http_expected_status",
     "ALTER TABLE target_services ADD COLUMN http_expected_status INTEGER NOT NULL DEFAULT 200;"},
    {"scan_results", "details", "ALTER TABLE scan_results ADD COLUMN details TEXT NOT NULL DEFAULT '';"},
}};

// The tables tableIsEmpty may be asked about, each with its fixed query.
struct EmptinessQuery {
    // Compared by content with the name passed to tableIsEmpty.
    const char* table;
    // Yields one row or none. A table name cannot be bound as a parameter, hence one fixed text
    // per table.
    const char* sql;
};

constexpr std::array<EmptinessQuery, 4> kEmptinessQueries = {{
    {"targets", "SELECT 1 FROM targets LIMIT 1;"},
    {"scan_results", "SELECT 1 FROM scan_results LIMIT 1;"},
    {"latest_scan_results", "SELECT 1 FROM latest_scan_results LIMIT 1;"},
    {"scan_daily", "SELECT 1 FROM scan_daily LIMIT 1;"},
}};

}  // namespace

DatabaseManager::DatabaseManager() = default;

DatabaseManager::~DatabaseManager()
{
    // An exception that leaves a destructor ends the program, so whatever close throws, from a
    // lock or from logging, stops here.
    try {
        close();
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// Connection

bool DatabaseManager::open(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (db)
        close();

    sqlite3* handle = nullptr;
    // SQLite usually hands back a handle even when opening fails. It carries the error text, so
    // the message is logged before the handle is closed; only without memory for a handle is it
    // null, and then the text comes from the code alone.
    const int rc = sqlite3_open(path.c_str(), &handle);
    if (rc != SQLITE_OK) {
        const char* message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        gLogger.log(LogLevels::Error, "Failed to open database '%s': %s", path.c_str(), message);
        sqlite3_close(handle);
        errorMessage.clear();
        return false;
    }
    // Set before the settings below, because exec works on these members.
    db = handle;
    filePath = path;
    moved = false;
    errorMessage.clear();
    // Another process (the sqlite3 shell, a backup) may hold the write lock
    // for a moment: wait for it instead of failing every recording at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite may keep another journal mode without reporting an error. exec drops the row that
    // names the resulting mode, so openReader asks for it again.
    exec("PRAGMA journal_mode=WAL;");
    // A sync at every commit, whatever the library's own default in WAL
    // mode: with NORMAL a power failure may take the last recordings.
    exec("PRAGMA synchronous=FULL;");
    exec("PRAGMA foreign_keys=ON;");
    exec(kWalSizeLimit);
    if (!db)
        return false;  // the file was gone again before the settings above
    // The result of open does not depend on this: without a reader the database still works, over
    // the write connection alone.
    openReader(path);
    // Open and read on both connections: the log and its index are ours now.
    companions.note(path);
    gLogger.log(LogLevels::Info, "Database opened: %s", path.c_str());
    return true;
}

// Opens the second connection only when the first really is in WAL mode, where a reader and a
// writer do not block each other. In other cases the reason is logged and `reader` stays unopened.
// open calls this with `mutex` held.
void DatabaseManager::openReader(const std::string& path)
{
    std::string mode;
    {
        // The inner block ends this statement before the second connection is opened.
        SqlStatement statement = prepare(dbsql::kJournalMode);
        if (statement && statement.step() == SQLITE_ROW)
            mode = statement.textAt(0);
    }
    std::lock_guard<std::mutex> lock(readerMutex);
    readerThread = std::this_thread::get_id();
    readErrorMessage.clear();
    readErrorStamp = 0;
    std::string why;
    // Falls through to the warning with the reason in `why`; only a reader that opened returns
    // early.
    if (mode != "wal")
        why = "the write connection is in journal mode '" + mode + "'";
    else if (!reader.open(path, kBusyTimeoutMs, why))
        why = "no read-only connection: " + why;
    else
        return;
    gLogger.log(LogLevels::Warn, "Database reads of the windows share the write connection (%s)", why.c_str());
}

void DatabaseManager::close()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!db)
        return;
    // Closing would leave the log beside whatever file stands at the path now.
    if (fileHasMoved()) {
        letGoOfMovedFile();
        return;
    }
    closeConnections();
    // The close of the last connection checkpointed and removed them itself.
    companions.forget();
}

// Expects `mutex` to be held and `db` to be open. The order matters: reader first, then the kept
// statements, then the write connection.
void DatabaseManager::closeConnections()
{
    {
        // Before the write connection, whose close then checkpoints the WAL.
        std::lock_guard<std::mutex> readLock(readerMutex);
        reader.close();
        readErrorMessage.clear();
        readErrorStamp = 0;
    }
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements exist, so the kept ones go
    // first.
    statements.clear();
    if (sqlite3_close(db) != SQLITE_OK) {
        // Statements still prepared somewhere: finalize them and close again.
        while (sqlite3_stmt* left = sqlite3_next_stmt(db, nullptr))
            sqlite3_finalize(left);
        sqlite3_close(db);
    }
    db = nullptr;
    errorMessage.clear();
    gLogger.log(LogLevels::Info, "Database closed");
}

bool DatabaseManager::isOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return db != nullptr;
}

// Runs one or several statements whose rows, if any, are of no interest. On failure the message is
// recorded for lastError and logged, so callers need to log only what they were doing.
bool DatabaseManager::exec(const std::string& sql)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The text belongs to SQLite's allocator and has to be released with sqlite3_free after its
    // last use.
    if (message) {
        writeSession().note(message);
        gLogger.log(LogLevels::Error, "SQL exec error: %s", message);
        sqlite3_free(message);
    } else {
        recordError();
    }
    return false;
}

std::string DatabaseManager::lastError() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!db)
        return {};
    std::lock_guard<std::mutex> readLock(readerMutex);
    // The higher stamp marks the later error: with 7 for the read side and 5 for the write side
    // the read message is returned. On a tie, such as 0 and 0 with no errors yet, the write side's
    // message is used.
    return readErrorStamp > errorStamp ? readErrorMessage : errorMessage;
}

SqlStatement DatabaseManager::prepare(const char* sql)
{
    return writeSession().prepare(sql);
}

void DatabaseManager::recordError()
{
    writeSession().recordError();
}

// Built anew for each use, so it carries the handle that `db` holds at that moment; one kept
// across close and open would point to a closed connection.
DatabaseManager::Session DatabaseManager::writeSession()
{
    return Session(db, statements, errorMessage, errorStamp, errorClock);
}

// Runs `work` between BEGIN and COMMIT and undoes it when it returns false or the commit fails.
// SQLite does not nest transactions, so `work` must not call anything that begins its own, such as
// saveTarget; writeTarget exists for that purpose.
bool DatabaseManager::runInTransaction(const std::function<bool()>& work)
{
    if (!exec(dbsql::kBegin))
        return false;
    if (!work() || !exec(dbsql::kCommit)) {
        rollback();
        return false;
    }
    return true;
}

void DatabaseManager::rollback()
{
    // Autocommit is on when no transaction is open. SQLite ends the transaction itself on some
    // errors, a full disk for example, and a ROLLBACK would then fail for want of one.
    if (!db || sqlite3_get_autocommit(db))
        return;
    // Run directly and not through exec, so the recorded error remains the one that caused the
    // rollback.
    sqlite3_exec(db, dbsql::kRollback, nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db))
        gLogger.log(LogLevels::Error, "Rollback failed: %s", sqlite3_errmsg(db));
}

// ---------------------------------------------------------------------------
// Schema, migrations, backfill

bool DatabaseManager::initialize()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    // The tables come first, because migrate alters and queries them.
    if (!createTables())
        return false;
    return migrate();
}

bool DatabaseManager::createTables()
{
    if (!exec(dbsql::kSchema)) {
        gLogger.log(LogLevels::Error, "Failed to create database tables: %s", errorMessage.c_str());
        return false;
    }
    gLogger.log(LogLevels::Info, "Database schema initialized");
    return true;
}

// A failed step is logged and the rest still run, so one column that cannot be added does not hold
// back the others. The result is false if a column or the index failed. Trouble in backfill does
// not count: its marks make a later start try again.
bool DatabaseManager::migrate()
{
    bool ok = true;
    for (const Migration& migration : kMigrations) {
        bool present = false;
        {
            // The block ends the check before the ALTER TABLE below changes the schema on the same
            // connection.
            SqlStatement check = prepare(dbsql::kColumnExists);
            if (!check || !check.bindText(1, migration.table) || !check.bindText(2, migration.column)) {
                gLogger.log(LogLevels::Error, "Migration check of %s.%s failed: %s", migration.table,
                            migration.column, errorMessage.c_str());
                ok = false;
                continue;
            }
            const int rc = check.step();
            // A row means the column exists and no row means it is missing. Other codes are errors
            // and must not be taken for a missing column.
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                recordError();
                gLogger.log(LogLevels::Error, "Migration check of %s.%s failed: %s", migration.table,
                            migration.column, errorMessage.c_str());
                ok = false;
                continue;
            }
            present = rc == SQLITE_ROW;
        }
        if (present)
            continue;
        if (sqlite3_exec(db, migration.statement, nullptr, nullptr, nullptr) != SQLITE_OK) {
            recordError();
            gLogger.log(LogLevels::Error, "Migration adding %s.%s failed: %s", migration.table, migration.column,
                        errorMessage.c_str());
            ok = false;
        }
    }
    if (!upgradeHostTimeIndex())
        ok = false;
    backfill();
    return ok;
}

// Succeeds without a change when the check finds a row, meaning the index already has the status.
// Otherwise the rebuild runs in one transaction, so a failure leaves the old index in place.
bool DatabaseManager::upgradeHostTimeIndex()
{
    {
        SqlStatement check = prepare(dbsql::kHostTimeIndexHasStatus);
        if (!check) {
            gLogger.log(LogLevels::Error, "Index check failed: %s", errorMessage.c_str());
            return false;
        }
        const int rc = check.step();
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            recordError();
            gLogger.log(LogLevels::Error, "Index check failed: %s", errorMessage.c_str());
            return false;
        }
    }
    if (!runInTransaction([this] { return exec(dbsql::kHostTimeIndexRebuild); })) {
        gLogger.log(LogLevels::Error, "Rebuilding the host time index failed: %s", errorMessage.c_str());
        return false;
    }
    gLogger.log(LogLevels::Info, "Host time index rebuilt with the status");
    return true;
}

// True only when the query ran and found nothing. A closed database, an unlisted name or a failed
// query gives false, so an error never passes for an empty table; seedDemoTargets, for one, then
// adds nothing.
bool DatabaseManager::tableIsEmpty(const char* table)
{
    if (!db || !table)
        return false;
    for (const EmptinessQuery& query : kEmptinessQueries) {
        if (std::strcmp(query.table, table) != 0)
            continue;
        SqlStatement statement = prepare(query.sql);
        if (!statement)
            return false;
        // With LIMIT 1 the first step already decides: SQLITE_DONE means no row, SQLITE_ROW means
        // at least one.
        return statement.step() == SQLITE_DONE;
    }
    return false;
}

bool DatabaseManager::derivedTableAgrees(const char* check)
{
    SqlStatement statement = prepare(check);
    // Only a first column of exactly 1 counts as agreement. A failed check counts as disagreement,
    // which costs a rebuild but does not mark a wrong table as complete.
    return statement && statement.step() == SQLITE_ROW && statement.int64At(0) == 1;
}

// Brings latest_scan_results and scan_daily in line with scan_results and records in user_version
// which of them are complete. At a start where both are marked and filled it does little more than
// read the marks and look for one row in a table.
void DatabaseManager::backfill()
{
    int marks = 0;
    {
        SqlStatement version = prepare(dbsql::kUserVersion);
        if (!version || version.step() != SQLITE_ROW) {
            recordError();
            gLogger.log(LogLevels::Error, "Backfill state could not be read: %s", errorMessage.c_str());
            return;
        }
        marks = static_cast<int>(version.int64At(0));
    }

    const auto writeMarks = [this](int value) {
        const std::string pragma = "PRAGMA user_version = " + std::to_string(value) + ";";
        return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };

    if (!(marks & kBackfillTracked)) {
        // No marks (an older file, or marks that could not be written): a
        // derived table is complete only when it agrees with the history. One
        // that merely holds rows may have been written to by recordings while
        // it was never filled, and would stay wrong for good.
        const bool historyEmpty = tableIsEmpty("scan_results");
        // An empty history leaves nothing to fill and gives 4 + 1 + 2 = 7. If there is history and
        // only latest_scan_results agrees with it, the result is 5 and the loop below rebuilds
        // scan_daily.
        int known = kBackfillTracked;
        if (historyEmpty || derivedTableAgrees(dbsql::kLatestAgreesWithHistory))
            known |= kLatestComplete;
        if (historyEmpty || derivedTableAgrees(dbsql::kDailyAgreesWithHistory))
            known |= kDailyComplete;
        if (!writeMarks(known)) {
            recordError();
            gLogger.log(LogLevels::Error, "Backfill state could not be recorded: %s", errorMessage.c_str());
            return;
        }
        marks = known;
    }

    // A step that did not complete (now or at an earlier start) rebuilds its
    // table from the whole history, so rows recorded since are not counted
    // twice and older history is not left out. A derived table found empty
    // while history exists is filled as well, whatever the marks say.
    struct Step {
        // The bit that this step sets once its table is filled.
        int mark;
        const char* table;
        const char* startMessage;
        const char* clear;
        const char* fill;
    };
    const std::array<Step, 2> steps = {{
        {kLatestComplete, "latest_scan_results", "Backfilling latest_scan_results from scan history...",
         "DELETE FROM latest_scan_results;", dbsql::kBackfillLatest},
        {kDailyComplete, "scan_daily", "Backfilling scan_daily from scan history...", "DELETE FROM scan_daily;",
         dbsql::kBackfillDaily},
    }};
    for (const Step& step : steps) {
        // Skips a table that is marked complete, unless it is empty while the history has rows.
        if ((marks & step.mark) && !(tableIsEmpty(step.table) && !tableIsEmpty("scan_results")))
            continue;
        gLogger.log(LogLevels::Info, "%s", step.startMessage);
        // Built on the marks reached so far. If the first step fails, `marks` stays 4 and the
        // second writes 6, so the next start repeats only the first.
        const int done = marks | step.mark;
        // Clearing, filling and marking share one transaction. After an interruption the table has
        // its old rows and old mark, or its new rows and new mark, never a mix.
        bool ok = sqlite3_exec(db, dbsql::kBegin, nullptr, nullptr, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, step.clear, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            recordError();
        // The fill itself runs through exec, which logs SQLite's message.
        ok = ok && exec(step.fill);
        // The mark is written before the commit so that both take effect together.
        if (ok && !(writeMarks(done) && sqlite3_exec(db, dbsql::kCommit, nullptr, nullptr, nullptr) == SQLITE_OK)) {
            recordError();
            ok = false;
        }
        if (ok) {
            marks = done;
            continue;
        }
        if (step.mark == kLatestComplete)
            gLogger.log(LogLevels::Error, "latest_scan_results backfill failed: %s", errorMessage.c_str());
        else
            gLogger.log(LogLevels::Error, "scan_daily backfill failed: %s", errorMessage.c_str());
        rollback();
    }
}

// ---------------------------------------------------------------------------
// Seeding

bool DatabaseManager::seedDefaultServices()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;

    std::vector<Service> list = {
        Service("ICMP Ping", Protocol::ICMP, 0, true), Service("FTP", Protocol::TCP, 21, true),
        Service("SSH", Protocol::TCP, 22, true),       Service("SMTP", Protocol::TCP, 25, true),
        Service("HTTP", Protocol::TCP, 80, true),      Service("POP3", Protocol::TCP, 110, true),
        Service("HTTPS", Protocol::TCP, 443, true),    makeHttpService("HTTP Probe", 80, 200),
        makeHttpsService("HTTPS Probe", 443, 200),
    };
    // The UDP services come from the payload registry, so an entry added there is seeded here
    // without a change to this list.
    for (const UdpServiceEntry& entry : UdpServiceCatalogue())
        list.emplace_back(entry.name, Protocol::UDP, entry.port, true);
    for (const Service& service : list)
        addService(service);

    gLogger.log(LogLevels::Info, "Default services seeded");
    return true;
}

bool DatabaseManager::seedDemoTargets()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Only an empty target list gets the examples, so they are never mixed with hosts the user has
    // added. False also means that nothing was done because there were targets already.
    if (!writable() || !tableIsEmpty("targets"))
        return false;

    Service ping("ICMP Ping", Protocol::ICMP, 0, true);
    Service https("HTTPS", Protocol::TCP, 443, true);
    for (const char* host : kDemoHosts) {
        Target target;
        target.hostname = host;
        target.description = kDemoDescription;
        target.services = {ping, https};
        // Each host is saved in a transaction of its own; runInTransaction around this loop would
        // make saveTarget's BEGIN fail.
        if (!saveTarget(target))
            return false;
    }
    gLogger.log(LogLevels::Info, "Demo targets seeded");
    return true;
}

// ---------------------------------------------------------------------------
// Targets

bool DatabaseManager::deleteTargetServices(const std::string& hostname)
{
    SqlStatement statement = prepare(dbsql::kDeleteTargetServices);
    if (!statement || !statement.bindText(1, hostname) || !statement.run()) {
        recordError();
        return false;
    }
    return true;
}

// Adds one row per service and removes none, so the caller first clears the host's old rows. It
// stops at the first failure and leaves the undoing to the caller's transaction.
bool DatabaseManager::insertTargetServices(const std::string& hostname, const std::vector<Service>& services)
{
    for (const Service& service : services) {
        SqlStatement statement = prepare(dbsql::kInsertTargetService);
        if (!statement)
            return false;
        statement.bindText(1, hostname);
        statement.bindText(2, service.name);
        statement.bindText(3, service.protocolName());
        statement.bindInt(4, service.port);
        statement.bindInt(5, service.httpExpectedStatus);
        if (!statement.run()) {
            recordError();
            gLogger.log(LogLevels::Error, "Save target services insert failed: %s", errorMessage.c_str());
            return false;
        }
    }
    return true;
}

// The rows of one target, inside the caller's transaction.
bool DatabaseManager::writeTarget(const Target& target)
{
    {
        SqlStatement statement = prepare(dbsql::kSaveTarget);
        if (!statement) {
            gLogger.log(LogLevels::Error, "Save target prepare statement failed: %s", errorMessage.c_str());
            return false;
        }
        statement.bindText(1, target.hostname);
        statement.bindText(2, target.ipAddress);
        statement.bindText(3, target.description);
        statement.bindInt(4, target.enabled ? 1 : 0);
        statement.bindInt(5, target.scanPeriod);
        statement.bindInt(6, target.alarmModeOverride);
        statement.bindText(7, target.group);
        if (!statement.run()) {
            recordError();
            gLogger.log(LogLevels::Error, "Save target step execution failed: %s", errorMessage.c_str());
            return false;
        }
    }
    // The old service rows must go, or the target would keep old and new.
    if (!deleteTargetServices(target.hostname)) {
        gLogger.log(LogLevels::Error, "Save target services delete failed: %s", errorMessage.c_str());
        return false;
    }
    if (!insertTargetServices(target.hostname, target.services))
        return false;

    {
        // Overrides are replaced as a whole like the services: one that is no longer in the map
        // disappears from the table too.
        SqlStatement statement = prepare(dbsql::kDeleteTargetOverrides);
        if (!statement || !statement.bindText(1, target.hostname) || !statement.run()) {
            recordError();
            gLogger.log(LogLevels::Error, "Save target overrides failed: %s", errorMessage.c_str());
            return false;
        }
    }
    for (const auto& [svcName, override] : target.httpProbeOverrides) {
        SqlStatement statement = prepare(dbsql::kInsertTargetOverride);
        if (!statement || !statement.bindText(1, target.hostname) || !statement.bindText(2, svcName) ||
            !statement.bindInt(3, override.expectedStatus) || !statement.run()) {
            recordError();
            gLogger.log(LogLevels::Error, "Save target overrides failed: %s", errorMessage.c_str());
            return false;
        }
    }
    return true;
}

bool DatabaseManager::saveTarget(const Target& target)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    // The transaction keeps the target row, its services and its overrides together; a failure in
    // any part restores the target as it was stored before.
    return runInTransaction([this, &target] { return writeTarget(target); });
}

bool DatabaseManager::updateTarget(const std::string& oldHostname, const Target& target)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    (void)oldHostname;  // the host name is the key and never changes
    return saveTarget(target);
}

bool DatabaseManager::removeTarget(const std::string& hostname)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    SqlStatement statement = prepare(dbsql::kRemoveTarget);
    if (!statement) {
        gLogger.log(LogLevels::Error, "Remove target prepare statement failed: %s", errorMessage.c_str());
        return false;
    }
    statement.bindText(1, hostname);
    if (!statement.run()) {
        recordError();
        gLogger.log(LogLevels::Error, "Remove target failed: %s", errorMessage.c_str());
        return false;
    }
    return true;
}

bool DatabaseManager::clearTargets()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    // sqlite3_exec accepts several statements in one text. The transaction makes them count as
    // one, so a failure halfway leaves the targets as they were.
    return runInTransaction([this] { return exec(dbsql::kClearTargets); });
}

// ---------------------------------------------------------------------------
// Catalogue

bool DatabaseManager::addService(const Service& service)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    SqlStatement statement = prepare(dbsql::kAddService);
    if (!statement)
        return false;
    statement.bindText(1, service.name);
    statement.bindText(2, service.protocolName());
    statement.bindInt(3, service.port);
    statement.bindInt(4, service.httpExpectedStatus);
    statement.bindInt(5, service.isDefault ? 1 : 0);
    if (!statement.run()) {
        recordError();
        return false;
    }
    return true;
}

// Serves all stages of updateService. The statements use different sets of named parameters, and
// SQLite reports index 0 for a name that a statement does not contain, so only those present are
// bound.
bool DatabaseManager::runServiceUpdate(const char* sql, const std::string& oldName, const Service& service)
{
    SqlStatement statement = prepare(sql);
    if (!statement)
        return false;
    if (int index = statement.parameterIndex(":new"); index > 0)
        statement.bindText(index, service.name);
    if (int index = statement.parameterIndex(":old"); index > 0)
        statement.bindText(index, oldName);
    if (int index = statement.parameterIndex(":proto"); index > 0)
        statement.bindText(index, service.protocolName());
    if (int index = statement.parameterIndex(":port"); index > 0)
        statement.bindInt(index, service.port);
    if (int index = statement.parameterIndex(":status"); index > 0)
        statement.bindInt(index, service.httpExpectedStatus);
    if (!statement.run()) {
        recordError();
        return false;
    }
    return true;
}

// Changes a service wherever its name is stored, in one transaction. A changed port alone runs the
// first three stages; renaming "HTTP" to "Web" runs all six, so that the past results stay with
// the service under its new name.
bool DatabaseManager::updateService(const std::string& oldName, const Service& service)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    if (sqlite3_exec(db, dbsql::kBegin, nullptr, nullptr, nullptr) != SQLITE_OK) {
        recordError();
        gLogger.log(LogLevels::Error, "Update service could not begin transaction: %s", errorMessage.c_str());
        return false;
    }

    const bool renamed = oldName != service.name;
    // One statement of the update; `name` appears only in the failure message.
    struct Stage {
        const char* name;
        const char* sql;
        // True for the tables of scan results, which need a change only when the name differs.
        bool onRenameOnly;
    };
    static constexpr std::array<Stage, 6> stages = {{
        {"catalogue row", dbsql::kUpdateCatalogueRow, false},
        {"overrides", dbsql::kMoveOverrides, false},
        {"target services", dbsql::kUpdateTargetServices, false},
        {"scan history", dbsql::kRenameHistory, true},
        {"latest results", dbsql::kRenameLatest, true},
        {"daily rollup", dbsql::kRenameDaily, true},
    }};
    const char* failedStage = nullptr;
    for (const Stage& stage : stages) {
        if (stage.onRenameOnly && !renamed)
            continue;
        if (!runServiceUpdate(stage.sql, oldName, service)) {
            failedStage = stage.name;
            break;
        }
    }
    // A commit can fail as well, for example on a full disk, and is then treated like a failed
    // stage, with a message and a rollback.
    if (!failedStage && sqlite3_exec(db, dbsql::kCommit, nullptr, nullptr, nullptr) != SQLITE_OK) {
        recordError();
        failedStage = "commit";
    }
    if (failedStage) {
        gLogger.log(LogLevels::Error, "Update service (%s) failed: %s", failedStage, errorMessage.c_str());
        rollback();
        return false;
    }
    if (renamed)
        gLogger.log(LogLevels::Info, "Service '%s' renamed to '%s'", oldName.c_str(), service.name.c_str());
    else
        gLogger.log(LogLevels::Info, "Service '%s' updated", service.name.c_str());
    return true;
}

bool DatabaseManager::removeService(const Service& service)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    SqlStatement statement = prepare(dbsql::kRemoveService);
    if (!statement)
        return false;
    // The statement receives the protocol and port, not the name, so the name in `service` has no
    // influence on what is removed.
    statement.bindText(1, service.protocolName());
    statement.bindInt(2, service.port);
    if (!statement.run()) {
        recordError();
        return false;
    }
    return true;
}

bool DatabaseManager::clearServices()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    return exec(dbsql::kClearServices);
}

// Swaps both lists in one transaction: after a failure at any point the old targets and services
// are back.
bool DatabaseManager::replaceTargetsAndServices(const std::vector<Service>& services,
                                                const std::vector<Target>& targets)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    if (!exec(dbsql::kBegin))
        return false;

    const char* failedStage = nullptr;
    // These run as bare statements, not through clearTargets, whose own BEGIN would fail inside
    // this transaction.
    if (!exec(dbsql::kClearTargets) || !exec(dbsql::kClearServices))
        failedStage = "clear";
    for (std::size_t i = 0; !failedStage && i < services.size(); ++i) {
        if (!addService(services[i]))
            failedStage = "services";
    }
    for (std::size_t i = 0; !failedStage && i < targets.size(); ++i) {
        // writeTarget and not saveTarget, for the same reason. The loop conditions stop at the
        // first failure, so `failedStage` names the stage that caused it.
        if (!writeTarget(targets[i]))
            failedStage = "targets";
    }
    if (!failedStage && !exec(dbsql::kCommit))
        failedStage = "commit";
    if (failedStage) {
        gLogger.log(LogLevels::Error, "Replace targets and services (%s) failed: %s", failedStage,
                    errorMessage.c_str());
        rollback();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Scan history

bool DatabaseManager::saveScanResult(const ScanResult& result)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!writable())
        return false;
    {
        SqlStatement begin = prepare(dbsql::kBegin);
        if (!begin || !begin.run()) {
            recordError();
            gLogger.log(LogLevels::Error, "Save scan result could not begin transaction: %s", errorMessage.c_str());
            return false;
        }
    }

    const std::string protocol = protocolToString(result.protocol);
    const bool available = result.status == ScanStatus::Available;
    // A latency counts only for an available service and when it is not negative; a timeout or a
    // negative value leaves the day's latency figures alone.
    const bool hasLatency = available && result.latencyMs >= 0;
    const std::int32_t status = static_cast<std::int32_t>(result.status);
    const std::int32_t port = result.port;

    const char* failedStage = nullptr;
    // Prepares, binds and runs one statement, and does nothing once an earlier stage has failed.
    // The calls below can therefore stand in a row without checks, and COMMIT is not reached after
    // a failure.
    const auto stage = [&](const char* sql, const char* prepareStage, const char* runStage, auto&& bind) {
        if (failedStage)
            return;
        SqlStatement statement = prepare(sql);
        if (!statement) {
            failedStage = prepareStage;
            return;
        }
        bind(statement);
        if (!statement.run()) {
            recordError();
            failedStage = runStage;
        }
    };
    // Shared by the history and the latest-state statement, so both must keep the same eight
    // parameters in the same order.
    const auto bindState = [&](SqlStatement& s) {
        s.bindText(1, result.hostname);
        s.bindText(2, result.svcName);
        s.bindText(3, protocol);
        s.bindInt(4, port);
        s.bindInt(5, status);
        s.bindInt64(6, result.latencyMs);
        s.bindInt64(7, result.scannedAt);
        s.bindText(8, result.details);
    };
    stage(dbsql::kInsertHistory, "history insert prepare", "history insert", bindState);
    stage(dbsql::kUpsertLatest, "latest upsert prepare", "latest upsert", bindState);
    stage(dbsql::kUpsertDaily, "rollup upsert prepare", "rollup upsert", [&](SqlStatement& s) {
        s.bindText(1, result.hostname);
        s.bindText(2, result.svcName);
        // Whole days since the epoch, for times in seconds: 1700000000 / 86400 gives day 19675.
        // Days thus change at midnight UTC, not local time.
        s.bindInt64(3, result.scannedAt / 86400);
        s.bindInt(4, available ? 1 : 0);
        s.bindInt(5, result.status == ScanStatus::Timeout ? 1 : 0);
        s.bindInt(6, result.status == ScanStatus::Refused ? 1 : 0);
        s.bindInt(7, result.status == ScanStatus::Error ? 1 : 0);
        // An available service with 12 ms binds 12, 12, 12 and a count of 1. Without a latency it
        // is NULL, NULL, 0 and 0, so a missing measurement is not taken for one of 0 ms.
        if (hasLatency) {
            s.bindInt64(8, result.latencyMs);
            s.bindInt64(9, result.latencyMs);
            s.bindInt64(10, result.latencyMs);
        } else {
            s.bindNull(8);
            s.bindNull(9);
            s.bindInt64(10, 0);
        }
        s.bindInt(11, hasLatency ? 1 : 0);
        // 0 stands for no available result in this scan, while the next parameter carries the scan
        // time whatever the outcome.
        s.bindInt64(12, available ? result.scannedAt : 0);
        s.bindInt64(13, result.scannedAt);
    });
    // The commit goes through the same path, so its failure also leads to the message and the
    // rollback below. It has no parameters to bind.
    stage(dbsql::kCommit, "commit", "commit", [](SqlStatement&) {});

    if (failedStage) {
        gLogger.log(LogLevels::Error, "Save scan result (%s) failed: %s", failedStage, errorMessage.c_str());
        rollback();
        return false;
    }
    return true;
}
