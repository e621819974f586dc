// The main frame's work on the GUI thread over a history of a million rows:
// selecting a target with 10 services (its cards, their charts from the
// database, the uptime figures), and how long the GUI thread's database
// calls wait while 16 workers record results (its reads run on a read
// connection of their own, since it opened the database).
//
// Needs a display (run under scripts/with-xvfb.sh). Scratch files go to
// $TMPDIR (or /tmp) and are removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/init.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/database_sql.h"
#include "core/target_store.h"
#include "gui_bench_environment.h"
#include "history_file.h"
#include "ui/main/main_frame.h"
#include "ui/main/result_text.h"

namespace {

constexpr int kHosts = 10;
constexpr int kServices = 10;
constexpr std::int64_t kHistoryRows = 1000000;
constexpr int kWorkers = 16;

std::filesystem::path gFolder;
std::shared_ptr<DatabaseManager> gDatabase;
std::shared_ptr<AppConfig> gConfig;
MainFrame* gFrame = nullptr;
std::int64_t gNow = 0;

std::string hostName(int i)
{
    return "host" + std::to_string(i) + ".example";
}

std::string serviceName(int i)
{
    return "svc" + std::to_string(i);
}

// 10 hosts with 10 TCP services each, one probe per service a minute over
// the last 6.9 days, every 17th a time-out; the derived tables come from the
// start-up backfill.
bool buildDatabase(const std::string& path)
{
    if (!benchhistory::writeHistory(path, kHosts, kServices, kHistoryRows, gNow, ".example"))
        return false;
    gDatabase = std::make_shared<DatabaseManager>();
    return gDatabase->open(path) && gDatabase->initialize();
}

void addTargets()
{
    TargetStore& store = TargetStore::instance();
    for (int h = 0; h < kHosts; ++h) {
        Target target;
        target.hostname = hostName(h);
        target.ipAddress = "192.0.2." + std::to_string(h + 1);
        for (int s = 0; s < kServices; ++s)
            target.services.emplace_back(serviceName(s), Protocol::TCP, static_cast<std::uint16_t>(1000 + s), false);
        store.addTarget(target);
    }
}

void pump()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

void BM_SelectTarget(benchmark::State& state)
{
    if (!gFrame) {
        state.SkipWithError("no frame (no display?)");
        return;
    }
    std::size_t index = 0;
    for (auto _ : state) {
        index = (index + 1) % kHosts;
        gFrame->SelectTarget(index);
        state.PauseTiming();
        pump();  // the destroyed cards go at idle time
        state.ResumeTiming();
    }
    state.counters["cards"] = static_cast<double>(gFrame->GetServiceCards().size() + 1);
}
BENCHMARK(BM_SelectTarget)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The database part of a selection alone: the charts' history of each
// service and the three uptime figures.
void BM_SelectTargetQueries(benchmark::State& state)
{
    const bool uptime = state.range(0) == 0;
    int host = 0;
    for (auto _ : state) {
        host = (host + 1) % kHosts;
        if (uptime) {
            for (std::int64_t since : {std::int64_t(0), gNow - 86400, gNow - 604800})
                benchmark::DoNotOptimize(gDatabase->loadHostUptime(hostName(host), since));
        } else {
            for (int s = 0; s < kServices; ++s)
                benchmark::DoNotOptimize(gDatabase->loadRecentScanResults(hostName(host), serviceName(s), 145));
        }
    }
}
BENCHMARK(BM_SelectTargetQueries)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

ScanResult workerResult(int worker, std::int64_t step)
{
    ScanResult r;
    r.hostname = hostName(worker % kHosts);
    r.svcName = serviceName(static_cast<int>(step % kServices));
    r.protocol = Protocol::TCP;
    r.port = static_cast<std::uint16_t>(1000 + step % kServices);
    r.status = step % 17 == 0 ? ScanStatus::Timeout : ScanStatus::Available;
    r.latencyMs = r.status == ScanStatus::Available ? step % 200 : -1;
    r.scannedAt = gNow + step;
    return r;
}

// The GUI thread's database calls while 16 workers record: the three uptime
// queries of the uptime card, or the chart history of one service card. Each
// call's time, lock wait included, is one sample. Between two recordings a
// worker probes; `probe_us` 0 has them record back to back (no probe can be
// that fast), 100 is about a TCP connect on loopback. `wal_max_MB` is the
// largest size the write-ahead log reached meanwhile (sampled every 1 ms).
void BM_GuiDatabaseWaitUnderRecording(benchmark::State& state)
{
    const auto probeTime = std::chrono::microseconds(state.range(1));
    if (!gDatabase) {
        state.SkipWithError("no database");
        return;
    }
    const bool uptime = state.range(0) == 0;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> recorded{0};
    {
        // Each case starts from an empty log: a log file only shrinks at a
        // checkpoint that truncates it.
        sqlite3* raw = nullptr;
        if (sqlite3_open((gFolder / "history.db").c_str(), &raw) == SQLITE_OK)
            sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    std::uintmax_t walMax = 0;
    std::thread walSampler([&] {
        const std::filesystem::path wal = gFolder / "history.db-wal";
        while (!stop.load(std::memory_order_relaxed)) {
            std::error_code ignored;
            const std::uintmax_t size = std::filesystem::file_size(wal, ignored);
            if (!ignored)
                walMax = std::max(walMax, size);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            for (std::int64_t step = 0; !stop.load(std::memory_order_relaxed); ++step) {
                if (probeTime.count() > 0)
                    std::this_thread::sleep_for(probeTime);
                gDatabase->saveScanResult(workerResult(w, step));
                recorded.fetch_add(1, std::memory_order_relaxed);
            }
        });
    std::vector<double> samples;
    int host = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (uptime) {
            benchmark::DoNotOptimize(gDatabase->loadHostUptime(hostName(host), 0));
            benchmark::DoNotOptimize(gDatabase->loadHostUptime(hostName(host), gNow - 86400));
            benchmark::DoNotOptimize(gDatabase->loadHostUptime(hostName(host), gNow - 604800));
        } else {
            benchmark::DoNotOptimize(gDatabase->loadRecentScanResults(hostName(host), serviceName(host), 145));
        }
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        host = (host + 1) % kHosts;
        // The GUI thread asks now and then, not back to back.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
    stop = true;
    for (auto& worker : workers)
        worker.join();
    walSampler.join();
    std::sort(samples.begin(), samples.end());
    auto percentile = [&](double p) {
        return samples.empty() ? 0.0 : samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = samples.empty() ? 0.0 : samples.back();
    state.counters["recorded"] = benchmark::Counter(static_cast<double>(recorded.load()), benchmark::Counter::kIsRate);
    state.counters["wal_max_MB"] = static_cast<double>(walMax) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GuiDatabaseWaitUnderRecording)
    ->ArgNames({"history", "probe_us"})
    ->ArgsProduct({{0, 1}, {0, 100}})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    gNow = static_cast<std::int64_t>(std::time(nullptr));
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tb_main_frame_bench_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return 1;
    gFolder = name.data();
    if (!buildDatabase((gFolder / "history.db").string())) {
        std::fprintf(stderr, "bench: the history could not be built\n");
        return 1;
    }
    gConfig = std::make_shared<AppConfig>(wxString::FromUTF8((gFolder / "tallowbrook.conf").string()));
    addTargets();

    {
        // The toolkit ends before the database is released.
        const GuiBenchEnvironment toolkit(argc, argv);
        const bool gui = toolkit.started();
        if (gui) {
            gFrame = new MainFrame(gConfig.get(), gDatabase);
            gFrame->Show();
            pump();
        } else {
            std::fprintf(stderr, "bench: no display; only the database benchmark runs\n");
        }

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        if (gui) {
            gFrame->Destroy();
            pump();
        }
    }
    gDatabase.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
    return 0;
}
