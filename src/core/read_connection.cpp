/*
 * Opens a database for reading, proves it usable with two queries, and groups later reads into
 * transactions. The handle is stored only after both queries pass, so a failed open leaves the
 * object closed. A Snapshot borrows that handle, so the connection must stay open for as long as
 * the Snapshot lives.
 */
#include "core/read_connection.h"

#include <sqlite3.h>

#include "core/sql_statement.h"

namespace {

// Reading the schema goes through the WAL index: a file this connection
// cannot read fails here rather than at the first read of a window.
constexpr const char* kFirstRead = "SELECT COUNT(*) FROM sqlite_master;";
constexpr const char* kJournalMode = "PRAGMA journal_mode;";

// The first column of the one row of `sql`; false with SQLite's message.
bool readText(sqlite3* db, const char* sql, std::string& value, std::string& why)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        // Copied before the finalize, since later calls on the handle may replace the message.
        why = sqlite3_errmsg(db);
        sqlite3_finalize(raw);
        return false;
    }
    SqlStatement statement = SqlStatement::owned(raw);
    if (statement.step() != SQLITE_ROW) {
        why = sqlite3_errmsg(db);
        return false;
    }
    value = statement.textAt(0);
    return true;
}

}  // namespace

ReadConnection::~ReadConnection()
{
    close();
}

bool ReadConnection::open(const std::string& path, int busyTimeoutMs, std::string& why)
{
    close();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands back a handle even when opening fails; it carries the message and must
    // still be closed.
    if (rc != SQLITE_OK) {
        why = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle);
        return false;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    std::string value;
    bool ok = readText(handle, kFirstRead, value, why) && readText(handle, kJournalMode, value, why);
    if (ok && value != "wal") {
        why = "journal mode " + value;
        ok = false;
    }
    if (!ok) {
        sqlite3_close(handle);
        return false;
    }
    db_ = handle;
    return true;
}

void ReadConnection::close()
{
    if (!db_)
        return;
    // Cached statements belong to this connection, and sqlite3_close_v2 puts off the real close
    // while any of them remains.
    statements_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

ReadConnection::Snapshot::Snapshot(ReadConnection& connection) : db_(connection.handle())
{
    // DEFERRED takes no lock yet: the commit that is seen is fixed by the first read, not here.
    begun_ = db_ && sqlite3_exec(db_, "BEGIN DEFERRED;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

ReadConnection::Snapshot::~Snapshot()
{
    // Autocommit is back on when SQLite has already ended the transaction, for instance after an
    // error; a COMMIT would then fail.
    if (!begun_ || sqlite3_get_autocommit(db_))
        return;
    if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
}
