#pragma once

// Helpers for the database tests: a scratch folder per test, a sink that
// records log lines, a second raw SQLite connection for looking at (or
// preparing) the file behind the manager's back, a fixture with a freshly
// initialised database and a builder of scan results.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/database_manager.h"
#include "core/logger.h"
#include "core/scan_result.h"
#include "support/core/scratch_folder.h"

namespace testsupport {

// Records every log line of the process; installed once.
class LogCapture : public ILoggerSink {
public:
    static LogCapture& instance()
    {
        static std::shared_ptr<LogCapture> capture = [] {
            auto sink = std::make_shared<LogCapture>();
            gLogger.addSink(sink);
            return sink;
        }();
        return *capture;
    }

    void write(LogLevel level, const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({level, line});
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

    // Lines at one level.
    std::vector<std::string> lines(LogLevel level)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& entry : lines_)
            if (entry.level == level)
                out.push_back(entry.line);
        return out;
    }

    // The lines holding `text`, in order.
    std::vector<std::string> linesWith(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& entry : lines_)
            if (entry.line.find(text) != std::string::npos)
                out.push_back(entry.line);
        return out;
    }

    std::vector<std::string> errors() { return lines(LogLevels::Error); }

    bool contains(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : lines_)
            if (entry.line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    struct Entry {
        LogLevel level;
        std::string line;
    };
    std::mutex mutex_;
    std::vector<Entry> lines_;
};

// A plain SQLite connection of the test's own.
class RawDatabase {
public:
    explicit RawDatabase(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            ADD_FAILURE() << "raw open failed: " << sqlite3_errmsg(db_);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* handle() const { return db_; }

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << "raw exec failed: " << (message ? message : "?") << "\n" << sql;
            sqlite3_free(message);
        }
    }

    // Every row of a query, each column rendered as text ("NULL" for NULL),
    // columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql)
    {
        std::vector<std::string> out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "raw prepare failed: " << sqlite3_errmsg(db_) << "\n" << sql;
            return out;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i)
                    row += '|';
                const unsigned char* text = sqlite3_column_text(statement, i);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }

    // For each query a "-- <query>" line followed by its rows (as rows()).
    std::vector<std::string> dump(std::initializer_list<const char*> queries)
    {
        std::vector<std::string> all;
        for (const char* sql : queries) {
            all.push_back(std::string("-- ") + sql);
            for (auto& row : rows(sql))
                all.push_back(std::move(row));
        }
        return all;
    }

    std::int64_t scalar(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        std::int64_t value = -999;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "raw prepare failed: " << sqlite3_errmsg(db_) << "\n" << sql;
            return value;
        }
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

// A database file in a scratch folder, opened and initialised, with the log
// lines of that start cleared.
class OpenedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.file("test.db");
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.initialize());
        LogCapture::instance().clear();
    }

    ScratchFolder folder;
    std::string path;
    DatabaseManager db;
};

inline ScanResult scanResult(const std::string& host, const std::string& svc, Protocol protocol, std::uint16_t port,
                             ScanStatus status, std::int64_t latencyMs, std::int64_t at,
                             const std::string& details = "")
{
    ScanResult r;
    r.hostname = host;
    r.svcName = svc;
    r.protocol = protocol;
    r.port = port;
    r.status = status;
    r.latencyMs = latencyMs;
    r.scannedAt = at;
    r.details = details;
    return r;
}

}  // namespace testsupport
