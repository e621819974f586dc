// How fast the scan history grows on disk. The program keeps every result
// (nothing prunes the history), so this is what a user's data folder gains.
//
// Each case records a million results exactly as the workers do
// (DatabaseManager::saveScanResult: the history row, the current state and
// the daily rollup in one transaction) for a fleet of targets probed once
// per period, closes the database (the last connection's checkpoint folds
// the write-ahead log into the file) and divides the file's size by the
// results recorded. Host names are 20 characters ("host-007.example.net"),
// latencies 5 to 250 ms, every 17th result a time-out; the services are the
// default catalogue's "ICMP Ping" and "HTTPS" (TCP 443), and for the large
// fleet also "HTTP Probe" (HTTP 80, details "HTTP:200"). Two more cases show
// what the names weigh: the small fleet named by addresses ("127.0.0.7"),
// and the short names of bench/history_file.h ("host3", "svc1"). The counters give
// bytes per result and what that makes per day and per year for the fleet.
//
// The files go to $TB_BENCH_DIR, else /dev/shm when it is there (disk syncs
// would only slow the recording; the file is the same), else $TMPDIR; they
// are removed at the end.
//
// Run: bench_history_growth [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/database_manager.h"
#include "core/scan_result.h"

namespace {

constexpr std::int64_t kResults = 1000000;
constexpr double kSecondsPerDay = 86400;
constexpr double kDaysPerYear = 365;

struct ServiceShape {
    const char* name;
    Protocol protocol;
    std::uint16_t port;
    const char* details;  // what the prober leaves for an answered probe
};

const ServiceShape kPing{"ICMP Ping", Protocol::ICMP, 0, ""};
const ServiceShape kHttps{"HTTPS", Protocol::TCP, 443, ""};
const ServiceShape kHttpProbe{"HTTP Probe", Protocol::HTTP, 80, "HTTP:200"};
// The shape of the benchmarks' million-row file (bench/history_file.h).
const std::vector<ServiceShape> kShortNamed = {{"svc0", Protocol::TCP, 22, ""}, {"svc1", Protocol::TCP, 22, ""},
                                               {"svc2", Protocol::TCP, 22, ""}, {"svc3", Protocol::TCP, 22, ""},
                                               {"svc4", Protocol::TCP, 22, ""}};
// "host-007.example.net": 20 characters, about a real host name's length.
std::string realisticHost(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "host-%03d.example.net", number);
    return name;
}

// "127.0.0.7": an address typed as the host name.
std::string addressHost(int number)
{
    return "127.0.0." + std::to_string(number + 1);
}

std::string shortHost(int number)
{
    return "host" + std::to_string(number);
}

struct Fleet {
    std::string (*hostName)(int number);
    int targets;
    std::vector<ServiceShape> services;
    int periodSeconds;

    double resultsPerDay() const
    {
        return static_cast<double>(targets) * static_cast<double>(services.size()) * kSecondsPerDay / periodSeconds;
    }
};

std::filesystem::path gFolder;

std::filesystem::path scratchFolder()
{
    if (const char* chosen = std::getenv("TB_BENCH_DIR"); chosen && *chosen)
        return chosen;
    if (::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

std::uintmax_t sizeOf(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

void BM_HistoryGrowth(benchmark::State& state, Fleet fleet)
{
    const std::filesystem::path file = gFolder / "growth.db";
    double bytesPerResult = 0;
    for (auto _ : state) {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file.string() + suffix);
        DatabaseManager db;
        if (!db.open(file.string()) || !db.initialize() || !db.seedDefaultServices()) {
            state.SkipWithError("the database could not be made");
            return;
        }
        const std::uintmax_t empty = sizeOf(file) + sizeOf(file.string() + "-wal");

        std::vector<std::string> hosts;
        for (int i = 0; i < fleet.targets; ++i) {
            hosts.push_back(fleet.hostName(i));
        }
        const std::int64_t perPass = static_cast<std::int64_t>(hosts.size() * fleet.services.size());
        const std::int64_t start = 1767225600;  // 2026-01-01, midnight UTC
        ScanResult result;
        for (std::int64_t n = 0; n < kResults; ++n) {
            const std::int64_t pass = n / perPass;
            const std::int64_t slot = n % perPass;
            const ServiceShape& service = fleet.services[static_cast<std::size_t>(slot) % fleet.services.size()];
            result.hostname = hosts[static_cast<std::size_t>(slot) / fleet.services.size()];
            result.svcName = service.name;
            result.protocol = service.protocol;
            result.port = service.port;
            const bool timedOut = n % 17 == 0;
            result.status = timedOut ? ScanStatus::Timeout : ScanStatus::Available;
            result.latencyMs = timedOut ? -1 : 5 + (n * 7919) % 246;
            result.details = timedOut ? "" : service.details;
            result.scannedAt = start + pass * fleet.periodSeconds;
            if (!db.saveScanResult(result)) {
                state.SkipWithError("a result could not be recorded");
                return;
            }
        }
        db.close();  // the last connection checkpoints the log into the file
        const std::uintmax_t full = sizeOf(file) + sizeOf(file.string() + "-wal");
        bytesPerResult = static_cast<double>(full - empty) / static_cast<double>(kResults);
        state.counters["file_MB"] = static_cast<double>(full) / 1e6;
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
    const double perDay = bytesPerResult * fleet.resultsPerDay();
    state.counters["bytes_per_result"] = bytesPerResult;
    state.counters["results_per_day"] = fleet.resultsPerDay();
    state.counters["MB_per_day"] = perDay / 1e6;
    state.counters["GB_per_year"] = perDay * kDaysPerYear / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gFolder = scratchFolder() / ("tb-history-growth-" + std::to_string(::getpid()));
    std::filesystem::remove_all(gFolder);
    std::filesystem::create_directories(gFolder);

    // The default period with a small fleet, the shortest period with a large
    // one; then the small fleet named by addresses, and the short names of the
    // other benchmarks' history, to show what the names weigh.
    const std::pair<const char*, Fleet> cases[] = {
        {"HistoryGrowth/20targets_x2services_60s", Fleet{realisticHost, 20, {kPing, kHttps}, 60}},
        {"HistoryGrowth/500targets_x3services_30s", Fleet{realisticHost, 500, {kPing, kHttps, kHttpProbe}, 30}},
        {"HistoryGrowth/addressNames_20targets_x2services_60s", Fleet{addressHost, 20, {kPing, kHttps}, 60}},
        {"HistoryGrowth/shortNames_20targets_x5services_60s", Fleet{shortHost, 20, kShortNamed, 60}},
    };
    for (const auto& [name, fleet] : cases)
        benchmark::RegisterBenchmark(name, BM_HistoryGrowth, fleet)->Iterations(1)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gFolder);
    return 0;
}
