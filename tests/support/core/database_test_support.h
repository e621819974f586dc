#pragma once

// Helpers for the database tests: a scratch folder per test, a sink that
// records log lines, and a second raw SQLite connection for looking at (or
// preparing) the file behind the manager's back.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/logger.h"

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

    // Lines at Error level.
    std::vector<std::string> errors()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        for (const auto& entry : lines_)
            if (entry.level == LogLevels::Error)
                out.push_back(entry.line);
        return out;
    }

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

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "tb-db-" + std::to_string(::getpid()) + "-" +
                           (info ? std::string(info->test_suite_name()) + "-" + info->name() : "x");
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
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

}  // namespace testsupport
