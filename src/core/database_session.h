#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "core/database_manager.h"
#include "core/sql_statement.h"
#include "core/statement_cache.h"

// One connection's statements and the place its failure message goes, for
// the statements of one operation of DatabaseManager.
class DatabaseManager::Session {
public:
    Session(sqlite3* db, StatementCache& statements, std::string& message, std::uint64_t& stamp,
            std::atomic<std::uint64_t>& clock)
        : db_(db), statements_(statements), message_(message), stamp_(stamp), clock_(clock)
    {
    }

    // An empty handle, with SQLite's message kept, when preparing failed.
    SqlStatement prepare(const char* sql)
    {
        SqlStatement statement = statements_.acquire(db_, sql);
        if (!statement)
            recordError();
        return statement;
    }
    // Keeps SQLite's current message as the failing step's message.
    void recordError()
    {
        if (db_)
            note(sqlite3_errmsg(db_));
    }
    void note(const char* text)
    {
        message_ = text;
        stamp_ = ++clock_;
    }
    const char* message() const { return message_.c_str(); }

private:
    sqlite3* db_;
    StatementCache& statements_;
    std::string& message_;
    std::uint64_t& stamp_;
    std::atomic<std::uint64_t>& clock_;
};
