// From process start to the first painted main window, with a database of a
// million history rows over 100 hosts, and the resident memory at that moment.
// Starts the real executable on the display in DISPLAY; run it inside a
// network namespace that has only loopback (scripts/in-netns.sh), under Xvfb.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/database_manager.h"
#include "core/database_sql.h"
#include "core/service.h"
#include "core/target.h"
#include "support/gui/program_process.h"

namespace {

constexpr int kHosts = 100;
constexpr int kRows = 1000000;
// Bounds each wait separately, for the window, for its painting and for the exit, not the whole
// iteration.
constexpr auto kLimit = std::chrono::seconds(60);

// One user's folders, with the database in its data folder.
class Profile {
public:
    // The process id keeps simultaneous runs apart, and the removal clears what an earlier process
    // with the same id may have left.
    Profile()
    {
        root = std::filesystem::temp_directory_path() / ("tb-startup-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        for (const char* folder : {"home", "config", "data/tallowbrook", "state", "cache", "tmp"})
            std::filesystem::create_directories(root / folder);
    }
    ~Profile()
    {
        // The overload with an error code does not throw on a failed removal, which would end the
        // program if it happened in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Points every folder the program looks up below `root`, so the user's own settings and
    // database stay out of the measurement.
    std::map<std::string, std::string> environment() const
    {
        return {{"HOME", (root / "home").string()},         {"XDG_CONFIG_HOME", (root / "config").string()},
                {"XDG_DATA_HOME", (root / "data").string()}, {"XDG_STATE_HOME", (root / "state").string()},
                {"XDG_CACHE_HOME", (root / "cache").string()}, {"TMPDIR", (root / "tmp").string()}};
    }
    // Must match what databasePath() builds from XDG_DATA_HOME, or the program would start with a
    // new, empty database.
    std::string database() const { return (root / "data/tallowbrook/tallowbrook.db").string(); }
    std::string output() const { return (root / "output.txt").string(); }

    std::filesystem::path root;
};

// 100 loopback hosts (a refused TCP port each, so the probes at start-up stay
// on this machine) and a million results spread over their last weeks.
bool fillDatabase(const std::string& path)
{
    {
        // The program's own code creates the schema and the targets. The inner scope ends this
        // connection before the raw one opens the same file.
        DatabaseManager db;
        if (!db.open(path) || !db.initialize() || !db.seedDefaultServices())
            return false;
        for (int host = 0; host < kHosts; ++host) {
            Target target;
            target.hostname = "127.0.1." + std::to_string(host + 1);
            target.ipAddress = target.hostname;
            target.group = "Group " + std::to_string(host % 7);
            target.services.push_back(Service("Discard", Protocol::TCP, 9, false));
            if (!db.saveTarget(target))
                return false;
        }
        db.close();
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK)
        return false;
    // One transaction holds all the inserts; otherwise SQLite would commit each of the million
    // rows on its own.
    sqlite3_exec(raw, "BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw,
                       "INSERT INTO scan_results (hostname, svc_name, protocol, port, status, latency_ms, scanned_at)"
                       " VALUES (?, 'Discard', 'TCP', 9, ?, ?, ?);",
                       -1, &insert, nullptr);
    const std::int64_t now = std::time(nullptr);
    for (int row = 0; row < kRows; ++row) {
        const int host = row % kHosts;
        const std::string name = "127.0.1." + std::to_string(host + 1);
        // Rows 0, 17, 34 and so on are failures with latency -1. As 17 and 100 share no factor,
        // the failures move through all the hosts; the other rows get 5 to 44 ms.
        const bool up = row % 17 != 0;
        // SQLITE_TRANSIENT makes SQLite copy the text, as `name` is gone at the end of each pass
        // of the loop.
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, up ? 0 : 1);
        sqlite3_bind_int(insert, 3, up ? 5 + row % 40 : -1);
        // One probe a minute per host, the newest a minute ago.
        sqlite3_bind_int64(insert, 4, now - static_cast<std::int64_t>((kRows - row) / kHosts) * 60);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The raw inserts bypass DatabaseManager, so the two derived tables are emptied and rebuilt
    // from the history. The first failure skips the COMMIT, and closing the connection then rolls
    // everything back.
    const bool ok = sqlite3_exec(raw, "DELETE FROM latest_scan_results; DELETE FROM scan_daily;", nullptr, nullptr,
                                 nullptr) == SQLITE_OK &&
                    sqlite3_exec(raw, dbsql::kBackfillLatest, nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_exec(raw, dbsql::kBackfillDaily, nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_exec(raw, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return ok;
}

// Reads a line such as "VmRSS:   51200 kB": the six characters of the label are cut off and stol
// stops at the unit. Gives -1 when the process or the line is missing.
long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void BM_StartToFirstPaintedWindow(benchmark::State& state)
{
    if (!testsupport::onlyLoopback()) {
        state.SkipWithError("run inside a namespace that has only loopback (scripts/in-netns.sh)");
        return;
    }
    testsupport::Desktop desktop;
    if (!desktop.ok()) {
        state.SkipWithError("no display");
        return;
    }
    // Filled once and shared by all iterations, so later starts also find what earlier ones wrote.
    Profile profile;
    if (!fillDatabase(profile.database())) {
        state.SkipWithError("the database could not be filled");
        return;
    }
    // The program is expected in the same folder as this benchmark.
    const std::string executable =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string() + "/tallowbrook";
    // The sidebar's buttons, painted in the default theme.
    appearance::ThemeRegistry themes;
    const wxColour sidebar = themes.at(0)->sidebarBackground();
    // Packed as 0xRRGGBB to compare with the screen pixel: red 16, green 32, blue 48 gives
    // 0x102030.
    const std::uint32_t painted = (static_cast<std::uint32_t>(sidebar.Red()) << 16) |
                                  (static_cast<std::uint32_t>(sidebar.Green()) << 8) | sidebar.Blue();

    double rssTotal = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = testsupport::spawnProgram(executable, profile.environment(), profile.output());
        const auto window = desktop.waitForWindow(pid, "Tallowbrook", kLimit);
        // A window can exist before anything is drawn in it, so a sidebar pixel is polled until it
        // has the theme's colour.
        const bool shown = window && testsupport::waitFor(
                                         [&] {
                                             return desktop.pixel(*window, 4, 770) == painted;
                                         },
                                         kLimit);
        // Taken before the memory is read and the window closed, so neither counts as start-up
        // time.
        const auto elapsed = std::chrono::steady_clock::now() - started;
        rssTotal += static_cast<double>(residentKilobytes(pid));
        if (window)
            desktop.askToClose(*window);
        // The process must be gone before the next iteration: while it holds the single-instance
        // lock, a new start would give up.
        if (!testsupport::waitForExit(pid, kLimit)) {
            ::kill(pid, SIGKILL);
            testsupport::waitForExit(pid, kLimit);
        }
        // Checked only after the process has ended, so an early return leaves none running.
        if (!shown) {
            state.SkipWithError("the main window was never painted");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    state.counters["rss_MB"] = rssTotal / 1024.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
