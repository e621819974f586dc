// Cost of opening the log viewer on a large log (the initial tail of its last
// 256 KiB and 500 lines) and of one poll that finds a batch of new lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/log_tail_reader.h"

namespace {

std::string logLine(int i)
{
    return "[2026-12-26 10:00:00.000] [INFO] Probe example.host:443 answered in " + std::to_string(i % 500) +
           " ms\n";
}

class LogFolder {
public:
    LogFolder()
    {
        char name[] = "/tmp/tb_tail_bench_XXXXXX";
        if (mkdtemp(name))
            dir = name;
    }
    ~LogFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

// A log of state.range(0) lines.
void BM_InitialTail(benchmark::State& state)
{
    LogFolder folder;
    const auto path = folder.dir / "tallowbrook.log";
    {
        std::ofstream out(path);
        for (int i = 0; i < state.range(0); ++i)
            out << logLine(i);
    }
    for (auto _ : state) {
        LogTailReader reader(path, "--- cut ---");
        benchmark::DoNotOptimize(reader.readInitialTail());
    }
}
BENCHMARK(BM_InitialTail)->Arg(100)->Arg(100000);

// A poll that finds state.range(0) new lines.
void BM_PollNewLines(benchmark::State& state)
{
    LogFolder folder;
    const auto path = folder.dir / "tallowbrook.log";
    std::string batch;
    for (int i = 0; i < state.range(0); ++i)
        batch += logLine(i);
    std::ofstream(path).close();
    LogTailReader reader(path, "--- cut ---");
    reader.readInitialTail();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::trunc) << batch;
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.poll(true));
    }
}
BENCHMARK(BM_PollNewLines)->Arg(1)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
