/*
 * Hands out prepared statements for repeated use, marking an entry while a handle holds it and
 * preparing a one-off statement when the entry is taken.
 */
#include "core/statement_cache.h"

#include <sqlite3.h>

StatementCache::~StatementCache()
{
    clear();
}

SqlStatement StatementCache::acquire(sqlite3* db, const char* sql)
{
    if (!db || !sql)
        return {};
    auto it = entries_.find(sql);
    if (it != entries_.end() && !it->second->inUse)
        return SqlStatement::borrowed(it->second->statement, &it->second->inUse);

    // An entry found at this point is in use, so the new statement is not stored.
    const bool keep = it == entries_.end();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr);
    // Text without any SQL, such as a lone comment, gives SQLITE_OK and a null statement.
    if (rc != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return {};
    }
    if (!keep)
        return SqlStatement::owned(statement);
    auto entry = std::make_unique<Entry>();
    entry->statement = statement;
    // Moving the unique_ptr leaves the Entry where it is, so the handle's pointer to inUse stays
    // valid.
    Entry* raw = entry.get();
    entries_.emplace(sql, std::move(entry));
    return SqlStatement::borrowed(raw->statement, &raw->inUse);
}

void StatementCache::clear()
{
    for (auto& [sql, entry] : entries_)
        sqlite3_finalize(entry->statement);
    entries_.clear();
}
