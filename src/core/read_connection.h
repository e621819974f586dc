#pragma once

#include <string>

#include "core/statement_cache.h"

struct sqlite3;

// A read-only SQLite connection on a database file in WAL mode, for one
// thread's reads. Its reads see the last commit of the write connection and
// never wait for a writer. Not thread-safe: the owner serialises every use.
class ReadConnection {
public:
    ReadConnection() = default;
    ~ReadConnection();
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;

    // Opens `path` read-only and reads it once; false, closed, with SQLite's
    // reason in `why` when it cannot be read or is not in WAL mode.
    bool open(const std::string& path, int busyTimeoutMs, std::string& why);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    StatementCache& statements() { return statements_; }

    // One read transaction for the life of the object, so that a read of
    // several statements sees one commit; it ends (and lets checkpoints past
    // it) when the object goes.
    class Snapshot {
    public:
        explicit Snapshot(ReadConnection& connection);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        sqlite3* db_;
        bool begun_ = false;
    };

private:
    sqlite3* db_ = nullptr;
    StatementCache statements_;
};
