#pragma once

#include <memory>
#include <unordered_map>

#include "core/sql_statement.h"

struct sqlite3;

// Prepared statements of one connection, kept for reuse. They are keyed by
// the address of their SQL text, which must be a constant of the program
// (static storage, never built from input). Not thread-safe: the owner
// serialises every use.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A prepared statement for the text, borrowed from the cache. When the
    // cached one is still held (a nested use), a fresh owned statement is
    // prepared instead. An empty handle when preparing failed.
    SqlStatement acquire(sqlite3* db, const char* sql);

    // Finalizes every cached statement. No handle from acquire may be alive.
    void clear();

private:
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<const char*, std::unique_ptr<Entry>> entries_;
};
