/*
 * Wraps the SQLite calls that bind, step and read one prepared statement, and decides how that
 * statement is given up. The inUse_ pointer selects the ending: null means finalize, otherwise
 * reset and clear the flag it points to. Parameters are bound first, then step or run executes,
 * then the column readers look at the current row. On an empty handle none of these calls reaches
 * SQLite.
 */
#include "core/sql_statement.h"

#include <sqlite3.h>

#include <utility>

SqlStatement SqlStatement::owned(sqlite3_stmt* statement)
{
    return SqlStatement(statement, nullptr);
}

SqlStatement SqlStatement::borrowed(sqlite3_stmt* statement, bool* inUse)
{
    // The flag must outlive the handle, since release writes through it.
    if (statement && inUse)
        *inUse = true;
    return SqlStatement(statement, inUse);
}

SqlStatement::~SqlStatement()
{
    release();
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), inUse_(std::exchange(other.inUse_, nullptr))
{
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        // What this handle held is given up first, otherwise it would leak or its flag would stay
        // set.
        release();
        statement_ = std::exchange(other.statement_, nullptr);
        inUse_ = std::exchange(other.inUse_, nullptr);
    }
    return *this;
}

void SqlStatement::release()
{
    if (!statement_)
        return;
    if (inUse_) {
        // The reset ends a half-read query, and clearing the bindings keeps old values out of the
        // next use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(statement_);
    }
    statement_ = nullptr;
    inUse_ = nullptr;
}

bool SqlStatement::bindText(int index, const std::string& text)
{
    return statement_ &&
           sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
               SQLITE_OK;
}

bool SqlStatement::bindInt(int index, std::int32_t value)
{
    return statement_ && sqlite3_bind_int(statement_, index, value) == SQLITE_OK;
}

bool SqlStatement::bindInt64(int index, std::int64_t value)
{
    return statement_ && sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
}

bool SqlStatement::bindNull(int index)
{
    return statement_ && sqlite3_bind_null(statement_, index) == SQLITE_OK;
}

int SqlStatement::parameterIndex(const char* name) const
{
    return statement_ ? sqlite3_bind_parameter_index(statement_, name) : 0;
}

int SqlStatement::step()
{
    // With SQLITE_MISUSE for an empty handle, run reports false for it too.
    return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

bool SqlStatement::run()
{
    return step() == SQLITE_DONE;
}

bool SqlStatement::isNull(int column) const
{
    return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqlStatement::int64At(int column) const
{
    return statement_ ? static_cast<std::int64_t>(sqlite3_column_int64(statement_, column)) : 0;
}

std::string SqlStatement::textAt(int column) const
{
    if (!statement_)
        return {};
    // The text is fetched before its length, because fetching may convert the value to UTF-8 and
    // change the byte count.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (!text)
        return {};
    const int bytes = sqlite3_column_bytes(statement_, column);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}
