#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database_companion_files.h"
#include "core/read_connection.h"
#include "core/scan_result.h"
#include "core/service.h"
#include "core/service_stats.h"
#include "core/statement_cache.h"
#include "core/target.h"

struct sqlite3;
class SqlStatement;

// The program's SQLite write connection, the GUI thread's read connection
// and every query it runs.
//
// Every write and every read of another thread takes `mutex` for its whole
// body, so the write connection is only ever used by one thread at a time and
// a write transaction always begins and ends inside one call. The reads of the
// thread that opened the database go through a read-only connection of their
// own (see read()) and never wait for a recording. Lock order of the program:
// target store, then `mutex`, then `readerMutex`, then the logger. No
// operation throws; failures return false or an empty/default result, log an
// ERROR line naming the step and leave the failing step's SQLite message in
// lastError().
class DatabaseManager {
public:
    DatabaseManager();
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // --- connection, schema, seeding ---------------------------------------

    // Opens or creates the file (UTF-8 path); closes a connection already open.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    // Creates the schema, then adds missing columns and fills the derived
    // tables from the history where that has not been completed yet.
    bool initialize();
    // Adds the built-in catalogue entries that are missing; keeps existing rows.
    bool seedDefaultServices();
    // Writes three example hosts, only into an empty targets table.
    bool seedDemoTargets();
    // Runs a script of one or more statements.
    bool exec(const std::string& sql);
    // SQLite's message of the most recent failed step, on either connection
    // (a read that succeeds leaves it alone); empty when closed.
    std::string lastError() const;

    // True once the file at the path was found to be another file than the
    // open one (moved, deleted or replaced), before a write transaction or at
    // the close. The manager has then put what it wrote into the open file
    // (wherever it is now), closed without leaving anything beside the path,
    // logged one ERROR and refuses every operation until opened again.
    bool fileMoved() const;
    // Runs `callback` once when that is found, on the thread that found it
    // and under the manager's lock: it may only hand the news on (post an
    // event). Runs it at once when it was found already; empty removes it.
    void setOnFileMoved(std::function<void()> callback);

    // --- targets and service catalogue -------------------------------------

    // Inserts or replaces the target with its services (in order) and its
    // per-service expected-status overrides, in one transaction.
    bool saveTarget(const Target& target);
    bool updateTarget(const std::string& oldHostname, const Target& target);
    // True also when no such host is stored. History stays.
    bool removeTarget(const std::string& hostname);
    // Ordered by group, then host name (byte order).
    std::vector<Target> loadTargets();
    bool clearTargets();
    // Inserts unless (protocol, port) is catalogued already; true in both cases.
    bool addService(const Service& service);
    // Changes name and expected status of the catalogue entry and of every
    // target's copy; a rename follows into the history. One transaction.
    bool updateService(const std::string& oldName, const Service& service);
    bool removeService(const Service& service);
    // Built-in entries first, then by protocol text and port.
    std::vector<Service> loadServices();
    bool clearServices();
    // Replaces the whole catalogue and every target (with services and
    // overrides) in one transaction: on any failure nothing changes and false
    // is returned with lastError() set. History is not touched. Services are
    // added as addService would (first of a protocol and port wins), targets
    // saved in list order (a later one with the same host name replaces).
    bool replaceTargetsAndServices(const std::vector<Service>& services,
                                   const std::vector<Target>& targets);

    // --- scan history and statistics ---------------------------------------

    // History row, current state and daily rollup, in one transaction.
    bool saveScanResult(const ScanResult& result);
    // Newest first; details are not read.
    std::vector<ScanResult> loadRecentScanResults(const std::string& hostname,
                                                  const std::string& svcName, int limit);
    // since <= 0: all time (daily rollup); otherwise probes from since on.
    ServiceStats loadServiceStats(const std::string& hostname, const std::string& svcName,
                                  std::int64_t since);
    // Percent of available probes of every service of the host; -1 = no data.
    double loadHostUptime(const std::string& hostname, std::int64_t since);
    // The whole current-state table, by host and service name.
    std::vector<ScanResult> loadLatestScanResults();

private:
    class Session;

    sqlite3* db = nullptr;
    mutable std::recursive_mutex mutex;
    // The path given to open, and the files SQLite keeps beside it.
    std::string filePath;
    DatabaseCompanionFiles companions;
    std::atomic<bool> moved{false};
    std::function<void()> onFileMoved;
    StatementCache statements;
    std::string errorMessage;
    std::uint64_t errorStamp = 0;

    // Guards the four members below.
    mutable std::mutex readerMutex;
    ReadConnection reader;
    std::thread::id readerThread;
    std::string readErrorMessage;
    std::uint64_t readErrorStamp = 0;
    // Orders the failures of both connections for lastError().
    std::atomic<std::uint64_t> errorClock{0};

    // All of these run under the caller's lock.
    // Before a write transaction (none is open): false when closed, and when
    // the file at the path is not the open one any more, which lets go of it.
    bool writable();
    bool fileHasMoved() const;
    void letGoOfMovedFile();
    // Both connections, the read connection first.
    void closeConnections();
    bool createTables();
    bool migrate();
    // Gives a per-host window index of an older file the status column.
    bool upgradeHostTimeIndex();
    void backfill();
    bool tableIsEmpty(const char* table);
    // Runs one of the fixed agreement checks; false also when it fails.
    bool derivedTableAgrees(const char* check);
    bool deleteTargetServices(const std::string& hostname);
    bool insertTargetServices(const std::string& hostname, const std::vector<Service>& services);
    bool writeTarget(const Target& target);
    bool runServiceUpdate(const char* statement, const std::string& oldName, const Service& service);

    // Opens the read connection beside the write connection, or says with
    // one WARN why the reads share the write connection.
    void openReader(const std::string& path);
    // Runs `body` with the connection this thread reads on; `closed` when
    // the database is not open.
    template <typename Result, typename Body>
    Result read(Result closed, Body&& body);
    Session writeSession();

    SqlStatement prepare(const char* sql);
    // Keeps SQLite's current message as the failing step's message.
    void recordError();
    void rollback();
    // BEGIN IMMEDIATE, then `work`, then COMMIT; rolls back when `work` or
    // the commit fails.
    bool runInTransaction(const std::function<bool()>& work);
};
