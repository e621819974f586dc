// Cost of one log line: formatting alone, and the file sink's existence test,
// write and flush per line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/file_logger.h"
#include "core/logger.h"

namespace {

// Times one logger call with a sink that discards the line, the same call with a file sink, and
// the timestamp alone, so the file's share shows as the difference between the first two.
class NullSink : public ILoggerSink {
public:
    // Marks the finished text as used, so the compiler cannot drop the formatting.
    void write(LogLevel, const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
};

void BM_LogToNullSink(benchmark::State& state)
{
    Logger logger;
    logger.addSink(std::make_shared<NullSink>());
    for (auto _ : state)
        logger.log(LogLevels::Info, "Probe %s:%d answered in %d ms", "example.host", 443, 12);
}
BENCHMARK(BM_LogToNullSink);

void BM_LogToFile(benchmark::State& state)
{
    char dir[] = "/tmp/tb_logger_bench_XXXXXX";
    // mkdtemp replaces the X's in `dir` itself, so later uses see the real folder name.
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        // The inner scope ends the logger before the folder is removed.
        Logger logger;
        logger.addSink(std::make_shared<FileLogger>(std::string(dir) + "/tallowbrook.log"));
        for (auto _ : state)
            logger.log(LogLevels::Info, "Probe %s:%d answered in %d ms", "example.host", 443, 12);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogToFile);

void BM_TimestampOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Logger::timestamp());
}
BENCHMARK(BM_TimestampOnly);

}  // namespace

BENCHMARK_MAIN();
