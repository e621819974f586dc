// Throughput of the scan scheduler's queue, its tick and its hand-off to the
// window, with a prober that costs nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "core/database_manager.h"
#include "core/logger.h"
#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"

namespace {

// Answers at once; with a `slow` flag, after 200 ms while the flag is set
// (probes that keep workers busy, so the pool grows).
class FreeSensor : public Sensor {
public:
    // The flag is borrowed, not owned, so it must outlive every sensor that points at it. Without
    // one the probes never sleep.
    explicit FreeSensor(const std::atomic<bool>* slow_ = nullptr) : slow(slow_) {}
    ProbeResult probeIcmp(const std::string&, std::int32_t) override { return ok(); }
    ProbeResult probeTcp(const std::string&, std::uint16_t, std::int32_t) override { return ok(); }
    ProbeResult probeUdp(const std::string&, std::uint16_t, std::int32_t) override { return ok(); }
    ProbeResult probeHttp(const std::string&, std::uint16_t, std::int32_t, std::int32_t) override { return ok(); }
    ProbeResult probeHttps(const std::string&, std::uint16_t, std::int32_t, std::int32_t) override { return ok(); }

private:
    // All five probe kinds end here, so a job's protocol makes no difference to its cost. The flag
    // is read once per probe: clearing it speeds up the next probe, while a sleep already begun
    // still runs its 200 ms.
    ProbeResult ok() const
    {
        if (slow != nullptr && *slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ProbeResult r;
        r.status = ScanStatus::Available;
        r.latencyMs = 1;
        return r;
    }
    const std::atomic<bool>* slow;
};

// Takes the window's place as the scheduler's event handler. Events are counted on the thread that
// queues them, so no event loop has to run.
class PassWaiter : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (event->GetEventType() == EVT_SCAN_PASS_COMPLETE)
                ++passes;
            else if (event->GetEventType() == EVT_SCAN_RESULTS)
                ++resultEvents;
        }
        // QueueEvent takes ownership of the event, and this override passes it to nobody, so it is
        // deleted here, after its type has been read.
        delete event;
        cv.notify_all();
    }
    // `n` is a total since construction, not a number of further passes: after one finished pass,
    // waiting for 1 returns at once and waiting for 2 blocks until the next.
    void waitForPasses(long n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return passes >= n; });
    }
    long resultEventCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return resultEvents;
    }

private:
    // Guards both counters, which the queueing threads write and the benchmark thread reads.
    std::mutex mutex;
    std::condition_variable cv;
    long passes = 0;
    long resultEvents = 0;
};

// Gives hosts x servicesEach services in all. With 3 services each, every host has svc0 to svc2 on
// ports 1000 to 1002.
std::vector<Target> makeTargets(int hosts, int servicesEach)
{
    std::vector<Target> list;
    for (int h = 0; h < hosts; ++h) {
        Target t;
        t.hostname = "host" + std::to_string(h);
        for (int s = 0; s < servicesEach; ++s)
            t.services.push_back(Service("svc" + std::to_string(s), Protocol::TCP,
                                         static_cast<std::uint16_t>(1000 + s), false));
        list.push_back(std::move(t));
    }
    return list;
}

// Silences the scheduler's per-probe log lines for the measurement.
struct NullSink : ILoggerSink {
    void write(LogLevel, const std::string&) override {}
};

// The clock lambda keeps a reference to `now`, so callers declare `now` before the scheduler and
// it is destroyed after it. Callers that need another sensor or pool size override that setting
// afterwards.
void configure(ScanScheduler& scheduler, std::atomic<std::int64_t>& now, std::vector<Target> targets)
{
    scheduler.setClock([&now] { return now.load(); });
    // The lambda owns the list and returns a fresh copy on each call.
    scheduler.setTargetSource([targets = std::move(targets)] { return targets; });
    scheduler.setSensorFactory([] { return std::unique_ptr<Sensor>(new FreeSensor); });
    scheduler.setAutomaticTicks(false);
}

// Each iteration makes every target due, ticks once and waits for the pass to
// finish; the results are taken outside the measurement. `passesDone` were
// run before.
void runPasses(benchmark::State& state, ScanScheduler& scheduler, PassWaiter& frame, std::atomic<std::int64_t>& now,
               long passesDone = 0)
{
    scheduler.start();  // nothing when it runs already
    long passes = passesDone;
    for (auto _ : state) {
        // Time is a plain number moved by hand, so an iteration never waits for the real clock.
        now += 600;
        scheduler.tick();
        // Counting goes on from `passesDone`: after one earlier pass the first iteration waits for
        // pass 2. Starting from 0 there, it would return on the pass already counted and measure
        // nothing.
        frame.waitForPasses(++passes);
        state.PauseTiming();
        scheduler.takeResults();
        state.ResumeTiming();
    }
    scheduler.stop();
}

void BM_JobsThroughQueue(benchmark::State& state)
{
    const int hosts = static_cast<int>(state.range(0));
    PassWaiter frame;
    std::atomic<std::int64_t> now{1'000'000};
    ScanScheduler scheduler(nullptr, nullptr, &frame);
    configure(scheduler, now, makeTargets(hosts, 1));
    runPasses(state, scheduler, frame, now);
    state.SetItemsProcessed(state.iterations() * hosts);
    state.counters["workers"] = ScanScheduler::workerCount();
}
// Real time, because the jobs run on worker threads while the benchmark thread sleeps in
// waitForPasses; its own CPU time would miss them.
BENCHMARK(BM_JobsThroughQueue)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same quick jobs once the pool has grown to N workers (slow probes made
// every host wait first) and the workers wait idle: what hundreds of idle
// workers cost each pass.
void BM_JobsThroughGrownPool(benchmark::State& state)
{
    const unsigned grown = static_cast<unsigned>(state.range(0));
    const int hosts = 1000;
    PassWaiter frame;
    std::atomic<std::int64_t> now{1'000'000};
    // Declared before the scheduler because the sensors its workers use hold a pointer to this
    // flag.
    std::atomic<bool> slow{true};
    ScanScheduler scheduler(nullptr, nullptr, &frame);
    configure(scheduler, now, makeTargets(hosts, 1));
    scheduler.setSensorFactory([&slow] { return std::unique_ptr<Sensor>(new FreeSensor(&slow)); });
    // The lower limit never exceeds the upper one: an argument of 16 gives 16 and 16, an argument
    // of 512 gives 16 and 512.
    scheduler.setPoolLimits(std::min(16u, grown), grown, std::chrono::minutes(10));
    scheduler.start();
    scheduler.tick();
    // The slow probes leave time to grow: 1000 jobs of 200 ms are 12.5 seconds of work for 16
    // workers, while this loop ticks about every 10 ms.
    while (scheduler.runningWorkers() < grown) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        scheduler.tick();  // each tick with every worker busy doubles the pool
    }
    // Cleared only once the pool is full size, so the rest of the warm-up pass drains quickly and
    // the measured passes have no sleeping probes.
    slow = false;
    frame.waitForPasses(1);
    scheduler.takeResults();
    state.counters["workers"] = scheduler.runningWorkers();
    runPasses(state, scheduler, frame, now, 1);
    state.SetItemsProcessed(state.iterations() * hosts);
}
BENCHMARK(BM_JobsThroughGrownPool)->Arg(16)->Arg(128)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TickPlansTargets(benchmark::State& state)
{
    PassWaiter frame;
    std::atomic<std::int64_t> now{1'000'000};
    ScanScheduler scheduler(nullptr, nullptr, &frame);
    configure(scheduler, now, makeTargets(static_cast<int>(state.range(0)), 3));
    // start() is not called in this benchmark, so the timed part is tick() alone. The stop()
    // outside the timer lets each iteration fill the queue from empty.
    for (auto _ : state) {
        now += 600;
        scheduler.tick();
        state.PauseTiming();
        scheduler.stop();  // drops the queued jobs
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_TickPlansTargets)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ResultsIntoDatabaseFile(benchmark::State& state)
{
    const wxString dir = wxFileName::CreateTempFileName("tb-bench");
    // CreateTempFileName reserves the name by creating a file, which has to go before a folder can
    // take that name.
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir);
    auto db = std::make_shared<DatabaseManager>();
    if (!db->open((dir + "/bench.db").utf8_string()) || !db->initialize()) {
        state.SkipWithError("database could not be opened");
        return;
    }
    PassWaiter frame;
    std::atomic<std::int64_t> now{1'000'000};
    ScanScheduler scheduler(nullptr, db, &frame);
    const int hosts = 200;
    configure(scheduler, now, makeTargets(hosts, 3));
    runPasses(state, scheduler, frame, now);
    // runPasses has already stopped the scheduler, so the database is closed after the last pass
    // and before its folder is deleted.
    db->close();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    state.SetItemsProcessed(state.iterations() * hosts * 3);
}
BENCHMARK(BM_ResultsIntoDatabaseFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A consumer that drains every 16 ms, as the window does: how many results
// events are queued for 10 000 results.
void BM_ResultEventsPerDrain(benchmark::State& state)
{
    for (auto _ : state) {
        // Everything is built anew in each iteration, so the counters describe a single pass of 10
        // 000 jobs; the last iteration's values are the ones reported.
        PassWaiter frame;
        std::atomic<std::int64_t> now{1'000'000};
        ScanScheduler scheduler(nullptr, nullptr, &frame);
        configure(scheduler, now, makeTargets(10'000, 1));
        std::atomic<bool> done{false};
        // Plain variables are enough: only the consumer thread touches them until join(), and this
        // thread reads them afterwards.
        long drains = 0;
        std::size_t taken = 0;
        std::thread consumer([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                taken += scheduler.takeResults().size();
                ++drains;
            }
            // Collects what arrived after the loop's last drain, so `taken` covers the whole pass.
            taken += scheduler.takeResults().size();
        });
        scheduler.start();
        scheduler.tick();
        frame.waitForPasses(1);
        done = true;
        consumer.join();
        scheduler.stop();
        state.counters["results"] = static_cast<double>(taken);
        state.counters["events"] = static_cast<double>(frame.resultEventCount());
        state.counters["drains"] = static_cast<double>(drains);
    }
}
BENCHMARK(BM_ResultEventsPerDrain)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // There is no wxApp object here, so the toolkit is initialised by hand for as long as main
    // runs.
    wxInitializer initializer;
    gLogger.addSink(std::make_shared<NullSink>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
