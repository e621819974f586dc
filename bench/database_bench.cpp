// Recording and reading the scan history.
//
// Recording (saveScanResult: history row, current state and daily rollup in
// one BEGIN IMMEDIATE transaction) on 1 and 16 threads, over an empty history
// and over one of a million rows, side by side with a bare SQLite loop that
// writes the same three rows in the same transaction mode through one shared
// connection. The reads run on the million-row history. The query plans of the
// read statements are printed first.
//
// Run: bench_database [--benchmark_filter=...]. Scratch files go to
// $TMPDIR (or /tmp) and are removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/database_manager.h"
#include "core/database_sql.h"
#include "history_file.h"

namespace {

// Measures what one recorded result costs through DatabaseManager and through plain SQLite calls,
// then what the manager's reads cost. main builds one seeded file and copies it before any
// benchmark runs, so both sides start from identical rows, then opens four files held in globals
// that the benchmarks reach by pointer. Both writers take their input from nextResult, which draws
// on one atomic counter shared by all threads. The order in main matters: set gNow, build, copy,
// open, register, run, close, delete.
constexpr int kHosts = 20;
constexpr int kServicesPerHost = 5;
constexpr std::int64_t kHistoryRows = 1000000;

std::filesystem::path gFolder;
// Unix seconds, set once at the start of main, before anything reads it. The seeded history ends
// just before it, new results start from it, and the read windows are counted back from it.
std::int64_t gNow = 0;
// Shared by the managed and the bare writers, so each result gets a second of its own. Timestamps
// therefore run ahead of real time: 86400 saves move the clock on by one day and into another
// rollup day.
std::atomic<std::int64_t> gClock{0};

std::string filePath(const char* name)
{
    return (gFolder / name).string();
}

using benchhistory::rawExec;

// A file with the schema and a history of kHistoryRows probes: 20 hosts with
// 5 services each, one probe per service every 60 s over the last 6.9 days,
// every 17th a time-out. The derived tables are filled by the start-up backfill.
bool buildHistoryFile(const std::string& path)
{
    if (!benchhistory::writeHistory(path, kHosts, kServicesPerHost, kHistoryRows, gNow))
        return false;
    DatabaseManager db;
    // The count proves that the derived current-state table was filled: 20 hosts with 5 services
    // must give exactly 100 latest results.
    return db.open(path) && db.initialize() && db.loadLatestScanResults().size() == kHosts * kServicesPerHost;
}

// Each thread writes one host and service of its own, for example thread 7 writes
// bench-host7/svc2. The "bench-" prefix keeps these rows apart from the seeded "host<i>" rows that
// the read benchmarks query.
ScanResult nextResult(int thread)
{
    ScanResult r;
    r.hostname = "bench-host" + std::to_string(thread);
    r.svcName = "svc" + std::to_string(thread % kServicesPerHost);
    r.protocol = Protocol::TCP;
    r.port = 22;
    const std::int64_t tick = gClock.fetch_add(1);
    // Same mix as the seeded history. Tick 34 is a multiple of 17 and becomes a time-out with
    // latency -1; tick 235 is available with latency 35.
    r.status = tick % 17 == 0 ? ScanStatus::Timeout : ScanStatus::Available;
    r.latencyMs = r.status == ScanStatus::Available ? tick % 200 : -1;
    r.scannedAt = gNow + tick;
    r.details = "connected";
    return r;
}

// --- the manager ------------------------------------------------------------

struct ManagedFile {
    std::unique_ptr<DatabaseManager> db;
};
ManagedFile gManagedEmpty;
ManagedFile gManagedMillion;

void BM_SaveScanResult(benchmark::State& state, ManagedFile* file)
{
    for (auto _ : state) {
        if (!file->db->saveScanResult(nextResult(state.thread_index())))
            state.SkipWithError("saveScanResult failed");
    }
    // Counts this thread's saves; the library adds up the threads, so the reported rate is the
    // total for the file and not a rate per thread.
    state.SetItemsProcessed(state.iterations());
}

// --- the bare loop ----------------------------------------------------------

struct BareFile {
    // One connection and its five statements, prepared once and reused for the whole run, so the
    // loop measures binding and stepping without compiling SQL.
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* history = nullptr;
    sqlite3_stmt* latest = nullptr;
    sqlite3_stmt* daily = nullptr;
    sqlite3_stmt* commit = nullptr;
    // Held for a whole transaction. A connection has one transaction at a time and the bound
    // values live in the shared statements, so interleaved threads would mix their rows.
    std::mutex mutex;

    // The tables must already exist in the file, because SQLite resolves table names while
    // preparing. That is why main lets a DatabaseManager create the schema first.
    bool open(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            return false;
        rawExec(db, "PRAGMA journal_mode=WAL;");
        // Foreign key enforcement is a setting of the connection and is not stored in the file, so
        // it has to be set here on each open.
        rawExec(db, "PRAGMA foreign_keys=ON;");
        return sqlite3_prepare_v2(db, dbsql::kBegin, -1, &begin, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, dbsql::kInsertHistory, -1, &history, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, dbsql::kUpsertLatest, -1, &latest, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, dbsql::kUpsertDaily, -1, &daily, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, dbsql::kCommit, -1, &commit, nullptr) == SQLITE_OK;
    }
    void close()
    {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones. Finalizing a null pointer does nothing.
        for (sqlite3_stmt* s : {begin, history, latest, daily, commit})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
};
BareFile gBareEmpty;
BareFile gBareMillion;

// For statements that return no rows. The reset also runs after a failed step, so the statement
// can be bound again. It keeps the old bindings, which is why bareSave binds all parameters for
// each result.
bool stepOnce(sqlite3_stmt* s)
{
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return done;
}

bool bareSave(BareFile& f, const ScanResult& r)
{
    std::lock_guard<std::mutex> lock(f.mutex);
    const std::string protocol = protocolToString(r.protocol);
    const bool available = r.status == ScanStatus::Available;
    // A time-out carries -1, which must not enter the daily figures as a latency. This flag
    // selects between real values and NULL or 0 for parameters 8 to 11 below.
    const bool hasLatency = available && r.latencyMs >= 0;
    if (!stepOnce(f.begin))
        return false;
    // The history and current-state statements number their eight parameters alike, so one loop
    // binds and runs both.
    for (sqlite3_stmt* s : {f.history, f.latest}) {
        sqlite3_bind_text(s, 1, r.hostname.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, r.svcName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, protocol.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 4, r.port);
        sqlite3_bind_int(s, 5, static_cast<int>(r.status));
        sqlite3_bind_int64(s, 6, r.latencyMs);
        sqlite3_bind_int64(s, 7, r.scannedAt);
        sqlite3_bind_text(s, 8, r.details.c_str(), -1, SQLITE_TRANSIENT);
        if (!stepOnce(s))
            return false;
    }
    sqlite3_stmt* s = f.daily;
    sqlite3_bind_text(s, 1, r.hostname.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, r.svcName.c_str(), -1, SQLITE_TRANSIENT);
    // Integer division gives the UTC day number: 1728000050 / 86400 is 20000, and every second of
    // that day gives the same number.
    sqlite3_bind_int64(s, 3, r.scannedAt / 86400);
    // Parameters 4 to 7 are 0 or 1 flags, of which at most one is 1 for a result.
    sqlite3_bind_int(s, 4, available);
    sqlite3_bind_int(s, 5, r.status == ScanStatus::Timeout);
    sqlite3_bind_int(s, 6, r.status == ScanStatus::Refused);
    sqlite3_bind_int(s, 7, r.status == ScanStatus::Error);
    if (hasLatency) {
        // With latency 35, parameters 8, 9 and 10 are all 35 and parameter 11 is 1. Without a
        // latency they are NULL, NULL, 0 and 0.
        sqlite3_bind_int64(s, 8, r.latencyMs);
        sqlite3_bind_int64(s, 9, r.latencyMs);
        sqlite3_bind_int64(s, 10, r.latencyMs);
    } else {
        sqlite3_bind_null(s, 8);
        sqlite3_bind_null(s, 9);
        sqlite3_bind_int64(s, 10, 0);
    }
    sqlite3_bind_int(s, 11, hasLatency);
    sqlite3_bind_int64(s, 12, available ? r.scannedAt : 0);
    sqlite3_bind_int64(s, 13, r.scannedAt);
    if (!stepOnce(s))
        return false;
    return stepOnce(f.commit);
}

// Waiting for the mutex happens inside the timed loop, so with 16 threads the figure includes the
// queueing for the single connection.
void BM_BareLoop(benchmark::State& state, BareFile* file)
{
    for (auto _ : state) {
        if (!bareSave(*file, nextResult(state.thread_index())))
            state.SkipWithError("bare loop failed");
    }
    state.SetItemsProcessed(state.iterations());
}

// --- reads on the million-row history --------------------------------------

void BM_LoadHostUptime(benchmark::State& state)
{
    // The argument is a length in seconds back from gNow. For all time main passes gNow itself,
    // which makes `since` 0; an argument of 0 would give a window starting at gNow.
    const std::int64_t since = gNow - state.range(0);
    int host = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(gManagedMillion.db->loadHostUptime("host" + std::to_string(host++ % kHosts), since));
}

void BM_LoadServiceStats(benchmark::State& state)
{
    // Unlike in BM_LoadHostUptime, an argument of 0 stands for all time here.
    const std::int64_t since = state.range(0) > 0 ? gNow - state.range(0) : 0;
    int n = 0;
    for (auto _ : state) {
        // Both names follow from n, so the loop cycles through twenty pairs: n = 7 and n = 27 both
        // read host7/svc2.
        benchmark::DoNotOptimize(gManagedMillion.db->loadServiceStats("host" + std::to_string(n % kHosts),
                                                                      "svc" + std::to_string(n % 5), since));
        ++n;
    }
}

void BM_LoadRecentScanResults(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        auto results = gManagedMillion.db->loadRecentScanResults("host" + std::to_string(n % kHosts),
                                                                 "svc" + std::to_string(n % 5), 145);
        // The seed gives each service 1000000 / 100 = 10000 probes, so a full page of 145 must
        // come back; fewer would mean timing a smaller read.
        if (results.size() != 145)
            state.SkipWithError("expected 145 results");
        benchmark::DoNotOptimize(results);
        ++n;
    }
}

void printQueryPlans(const std::string& path)
{
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    const std::pair<const char*, const char*> queries[] = {
        {"loadHostUptime (window)", dbsql::kUptimeWindow},
        {"loadHostUptime (all time)", dbsql::kUptimeAllTime},
        {"loadServiceStats (window)", dbsql::kStatsWindow},
        {"loadServiceStats (all time)", dbsql::kStatsAllTime},
        {"loadServiceStats (current status)", dbsql::kCurrentStatus},
        {"loadRecentScanResults", dbsql::kRecentResults},
    };
    std::printf("Query plans on a history of %lld rows:\n", static_cast<long long>(kHistoryRows));
    for (const auto& [name, sql] : queries) {
        std::printf("  %s\n", name);
        sqlite3_stmt* s = nullptr;
        // EXPLAIN QUERY PLAN only describes the query and does not run it, so the parameters can
        // stay unbound. Column 3 of each row holds the readable text of the step.
        if (sqlite3_prepare_v2(raw, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &s, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW)
                std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        }
        sqlite3_finalize(s);
    }
    std::fflush(stdout);
    sqlite3_close(raw);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    gNow = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
               .count();
    gFolder = std::filesystem::temp_directory_path() / ("tb-database-bench-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run that was cut short could have
    // this name.
    std::filesystem::remove_all(gFolder);
    std::filesystem::create_directories(gFolder);

    const auto started = std::chrono::steady_clock::now();
    if (!buildHistoryFile(filePath("million-ours.db"))) {
        std::fprintf(stderr, "bench: could not build the history file\n");
        return 1;
    }
    // Only the main database file is copied, so this must come before the manager or the bare loop
    // opens it and starts writing.
    std::filesystem::copy_file(filePath("million-ours.db"), filePath("million-bare.db"));
    std::printf("Built a history of %lld rows in %.1f s\n", static_cast<long long>(kHistoryRows),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    printQueryPlans(filePath("million-ours.db"));

    gManagedEmpty.db = std::make_unique<DatabaseManager>();
    gManagedMillion.db = std::make_unique<DatabaseManager>();
    if (!gManagedEmpty.db->open(filePath("empty-ours.db")) || !gManagedEmpty.db->initialize() ||
        !gManagedMillion.db->open(filePath("million-ours.db")) || !gManagedMillion.db->initialize()) {
        std::fprintf(stderr, "bench: could not open the manager's files\n");
        return 1;
    }
    {
        DatabaseManager schema;  // the bare loop's empty file gets the same schema
        if (!schema.open(filePath("empty-bare.db")) || !schema.initialize())
            return 1;
    }
    if (!gBareEmpty.open(filePath("empty-bare.db")) || !gBareMillion.open(filePath("million-bare.db"))) {
        std::fprintf(stderr, "bench: could not open the bare files\n");
        return 1;
    }

    // Wall-clock time is used because threads that wait for a lock burn little CPU time. Rows stay
    // in the files between runs, so the 16-thread cases start on top of what the single-thread
    // cases wrote.
    for (int threads : {1, 16}) {
        benchmark::RegisterBenchmark("SaveScanResult/empty/bare", BM_BareLoop, &gBareEmpty)
            ->Threads(threads)
            ->UseRealTime();
        benchmark::RegisterBenchmark("SaveScanResult/empty/ours", BM_SaveScanResult, &gManagedEmpty)
            ->Threads(threads)
            ->UseRealTime();
        benchmark::RegisterBenchmark("SaveScanResult/million/bare", BM_BareLoop, &gBareMillion)
            ->Threads(threads)
            ->UseRealTime();
        benchmark::RegisterBenchmark("SaveScanResult/million/ours", BM_SaveScanResult, &gManagedMillion)
            ->Threads(threads)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("LoadHostUptime/24h", BM_LoadHostUptime)->Arg(86400);
    // The seed spans 10000 minutes, or 600000 s, so this window of 604800 s covers all of it.
    benchmark::RegisterBenchmark("LoadHostUptime/7d", BM_LoadHostUptime)->Arg(604800);
    benchmark::RegisterBenchmark("LoadHostUptime/allTime", BM_LoadHostUptime)->Arg(gNow);
    benchmark::RegisterBenchmark("LoadServiceStats/24h", BM_LoadServiceStats)->Arg(86400);
    benchmark::RegisterBenchmark("LoadServiceStats/allTime", BM_LoadServiceStats)->Arg(0);
    benchmark::RegisterBenchmark("LoadRecentScanResults/145", BM_LoadRecentScanResults);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // All connections are closed before the folder that holds their files is removed.
    gManagedEmpty.db.reset();
    gManagedMillion.db.reset();
    gBareEmpty.close();
    gBareMillion.close();
    std::filesystem::remove_all(gFolder);
    return 0;
}
