#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

// A prepared SQLite statement held for one use. Either owned (finalized when
// the handle goes) or borrowed from a StatementCache (reset, its bindings
// cleared and handed back when the handle goes). Move-only; an empty handle
// stands for a statement that could not be prepared.
class SqlStatement {
public:
    SqlStatement() = default;
    static SqlStatement owned(sqlite3_stmt* statement);
    static SqlStatement borrowed(sqlite3_stmt* statement, bool* inUse);
    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // Binders return false when SQLite refuses the value. Indexes are 1-based.
    // Text is copied by SQLite.
    bool bindText(int index, const std::string& text);
    bool bindInt(int index, std::int32_t value);
    bool bindInt64(int index, std::int64_t value);
    bool bindNull(int index);
    // 0 when the statement has no parameter of that name (":new" and the like).
    int parameterIndex(const char* name) const;

    // SQLite's result code of one step (SQLITE_ROW, SQLITE_DONE or an error).
    int step();
    // One step that must complete without a row (SQLITE_DONE).
    bool run();

    bool isNull(int column) const;
    std::int64_t int64At(int column) const;
    // NULL reads as the empty string.
    std::string textAt(int column) const;

    // Finalizes (owned) or hands back (borrowed) now.
    void release();

private:
    SqlStatement(sqlite3_stmt* statement, bool* inUse) : statement_(statement), inUse_(inUse) {}

    sqlite3_stmt* statement_ = nullptr;
    bool* inUse_ = nullptr;  // null: owned
};
