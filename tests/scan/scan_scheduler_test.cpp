#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>

#include "core/app_config.h"
#include "core/database_manager.h"

#include "core/logger.h"
#include "core/service.h"
#include "core/target.h"
#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"
#include "scan/scan_scheduler_support.h"
#include "support/core/scratch_folder.h"
#include "support/core/silent_name_server.h"

using namespace schedtest;

TEST(ScanSchedulerWorkers, CountFollowsHardwareThreads)
{
    const std::pair<unsigned, unsigned> table[] = {{0, 4}, {1, 4}, {2, 4}, {3, 6}, {4, 8}, {7, 14}, {8, 16}, {64, 16}};
    for (const auto& [hardware, workers] : table)
        EXPECT_EQ(ScanScheduler::workerCountFor(hardware), workers) << "hardware threads " << hardware;
    EXPECT_EQ(ScanScheduler::workerCount(), ScanScheduler::workerCountFor(std::thread::hardware_concurrency()));
}

TEST_F(ScanSchedulerTest, OnlyEnabledTargetsWithServicesAreQueued)
{
    setTargets({makeTarget("a", {1, 2}), makeTarget("off", {3}, false), makeTarget("empty", {}),
                makeTarget("b", {4})});
    scheduler.start();
    scheduler.tick();
    const auto results = collect(3);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& call : sensor->calls())
        EXPECT_TRUE(call.address == "a" || call.address == "b") << call.address;
    EXPECT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    EXPECT_EQ(frame.count(EVT_SCAN_PASS_STARTED), 1);
    EXPECT_EQ(log->countContaining("Scan scheduler: scan pass starting (3 probes)"), 1);
    EXPECT_EQ(sensor->calls().size(), 3u);
}

TEST_F(ScanSchedulerTest, OneHostRunsItsServicesInOrderWhileHostsRunInParallel)
{
    setTargets({makeTarget("a", {11, 12, 13}), makeTarget("b", {21, 22, 23})});
    sensor->requireOverlap("a", "b");
    scheduler.start();
    scheduler.tick();
    ASSERT_EQ(collect(6).size(), 6u);
    EXPECT_EQ(sensor->maxInFlightForOneHost(), 1);
    EXPECT_TRUE(sensor->overlapSeen()) << "host b never ran while host a was probed";
    std::vector<std::uint16_t> portsOfA;
    for (const auto& call : sensor->calls())
        if (call.address == "a")
            portsOfA.push_back(call.port);
    EXPECT_EQ(portsOfA, (std::vector<std::uint16_t>{11, 12, 13}));
}

TEST_F(ScanSchedulerTest, ResultCarriesTheTargetAndTheTickTime)
{
    Target byAddress = makeTarget("", {80});
    byAddress.ipAddress = "192.0.2.7";
    setTargets({byAddress});
    scheduler.start();
    scheduler.tick();
    const auto results = collect(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(sensor->calls().at(0).address, "192.0.2.7");
    EXPECT_EQ(results[0].hostname, "");
    EXPECT_EQ(results[0].svcName, "svc80");
    EXPECT_EQ(results[0].protocol, Protocol::TCP);
    EXPECT_EQ(results[0].port, 80);
    EXPECT_EQ(results[0].status, ScanStatus::Available);
    EXPECT_EQ(results[0].scannedAt, now.load());
}

TEST_F(ScanSchedulerTest, BusyHostIsSkippedAndRequeuedOnceItsJobsAreDone)
{
    Target slow = makeTarget("slow", {1});
    slow.scanPeriod = 30;
    setTargets({slow});
    sensor->closeGate("slow");
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(sensor->waitForStarted(1));

    now += 30;  // due again while its probe still runs
    scheduler.tick();
    EXPECT_EQ(log->countContaining("Scan scheduler: slow still has probes pending, skipping this tick"), 1);

    sensor->open();
    ASSERT_EQ(collect(1).size(), 1u);
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    scheduler.tick();  // the skip did not move its last time: due at once
    ASSERT_EQ(collect(1).size(), 1u);
    EXPECT_EQ(sensor->calls().size(), 2u);
}

TEST_F(ScanSchedulerTest, QueuedJobsKeepTheTargetAsItWasWhenQueued)
{
    Target t = makeTarget("", {5, 6});
    t.ipAddress = "198.51.100.1";
    setTargets({t});
    sensor->closeGate("198.51.100.1");
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(sensor->waitForStarted(1));
    t.ipAddress = "198.51.100.2";
    setTargets({t});
    sensor->open();
    ASSERT_EQ(collect(2).size(), 2u);
    for (const auto& call : sensor->calls())
        EXPECT_EQ(call.address, "198.51.100.1");
}

TEST_F(ScanSchedulerTest, TargetIsQueuedOncePerPeriodAndAfterTheClockStepsBack)
{
    Target t = makeTarget("h", {1});
    t.scanPeriod = 60;
    setTargets({t});
    scheduler.start();
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));

    now += 59;
    scheduler.tick();
    EXPECT_EQ(sensor->calls().size(), 1u);

    now += 1;
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 2));

    now -= 3600;  // a time correction: the last scan now lies in the future
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
    EXPECT_EQ(sensor->calls().size(), 3u);
}

TEST_F(ScanSchedulerTest, RequestRescanForgetsTheSchedule)
{
    setTargets({makeTarget("h", {1})});
    scheduler.start();
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    scheduler.tick();
    EXPECT_EQ(sensor->calls().size(), 1u);
    scheduler.requestRescan();
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
}

TEST_F(ScanSchedulerTest, OneResultsEventIsOutstandingAndBatchesKeepCompletionOrder)
{
    for (int i = 0; i < 5; ++i) {
        ScanResult r;
        r.hostname = "h" + std::to_string(i);
        scheduler.postResult(r);
    }
    EXPECT_EQ(frame.count(EVT_SCAN_RESULTS), 1);
    const auto batch = scheduler.takeResults();
    ASSERT_EQ(batch.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(batch[i].hostname, "h" + std::to_string(i));
    EXPECT_TRUE(scheduler.takeResults().empty());

    scheduler.postResult(ScanResult{});
    EXPECT_EQ(frame.count(EVT_SCAN_RESULTS), 2);
}

TEST_F(ScanSchedulerTest, ManyConcurrentResultsPostOneEventUntilTaken)
{
    std::vector<Target> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(makeTarget("host" + std::to_string(i), {1, 2}));
    setTargets(many);
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    EXPECT_EQ(frame.count(EVT_SCAN_RESULTS), 1);
    EXPECT_EQ(scheduler.takeResults().size(), 80u);
}

TEST_F(ScanSchedulerTest, StopDuringAPassDropsQueuedJobsAndLetsTheRunningProbeFinish)
{
    setTargets({makeTarget("h", {1, 2, 3})});
    sensor->closeGate("h");
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(sensor->waitForStarted(1));

    std::thread stopper([this] { scheduler.stop(); });
    std::this_thread::sleep_for(100ms);  // the stop request is set first thing
    sensor->open();
    stopper.join();

    EXPECT_FALSE(scheduler.isRunning());
    EXPECT_EQ(sensor->calls().size(), 1u);
    EXPECT_EQ(scheduler.takeResults().size(), 1u);
    EXPECT_EQ(frame.count(EVT_SCAN_PASS_COMPLETE), 0);
}

TEST_F(ScanSchedulerTest, RestartKeepsTheSchedule)
{
    Target t = makeTarget("h", {1});
    t.scanPeriod = 60;
    setTargets({t});
    scheduler.start();
    scheduler.tick();
    ASSERT_EQ(collect(1).size(), 1u);
    scheduler.stop();
    scheduler.start();
    now += 10;
    scheduler.tick();
    EXPECT_EQ(sensor->calls().size(), 1u);
    now += 50;
    scheduler.tick();
    EXPECT_EQ(collect(1).size(), 1u);
}

TEST_F(ScanSchedulerTest, StartAndStopAreHarmlessWhenRepeated)
{
    scheduler.start();
    scheduler.start();
    EXPECT_TRUE(scheduler.isRunning());
    scheduler.stop();
    scheduler.stop();
    EXPECT_FALSE(scheduler.isRunning());
    EXPECT_EQ(log->countContaining("Scan scheduler stopped"), 1);
}

// A scratch folder that is removed with the fixture.
class ScratchFolder {
public:
    ScratchFolder() : path(wxFileName::CreateTempFileName("tb-sched").utf8_string())
    {
        wxRemoveFile(wxString::FromUTF8(path));
        wxFileName::Mkdir(wxString::FromUTF8(path));
    }
    ~ScratchFolder() { wxFileName::Rmdir(wxString::FromUTF8(path), wxPATH_RMDIR_RECURSIVE); }
    std::string file(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

TEST_F(ScanSchedulerTest, GlobalPeriodChangeTakesEffectAtTheNextTick)
{
    ScratchFolder folder;
    auto settings = std::make_shared<AppConfig>(wxString::FromUTF8(folder.file("tallowbrook.conf")));
    settings->setScanPeriod(300);
    ScanScheduler withConfig(settings, nullptr, &frame);
    setTargets({makeTarget("h", {1})});
    useTestSeams(withConfig);
    withConfig.start();
    withConfig.tick();
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));

    now += 60;
    withConfig.tick();
    EXPECT_EQ(sensor->calls().size(), 1u);
    settings->setScanPeriod(60);
    withConfig.tick();
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 2));
    EXPECT_EQ(sensor->calls().size(), 2u);
    withConfig.stop();
}

TEST_F(ScanSchedulerTest, ResultsLandInTheDatabaseFile)
{
    ScratchFolder folder;
    auto db = std::make_shared<DatabaseManager>();
    ASSERT_TRUE(db->open(folder.file("tallowbrook.db")));
    ASSERT_TRUE(db->initialize());
    ScanScheduler withDatabase(nullptr, db, &frame);
    setTargets({makeTarget("a", {1, 2}), makeTarget("b", {3})});
    useTestSeams(withDatabase);
    withDatabase.start();
    withDatabase.tick();
    ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, 1));
    withDatabase.stop();

    const auto latest = db->loadLatestScanResults();
    ASSERT_EQ(latest.size(), 3u);
    const auto history = db->loadRecentScanResults("a", "svc2", 10);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].status, ScanStatus::Available);
    EXPECT_EQ(history[0].latencyMs, 2);
    EXPECT_EQ(history[0].scannedAt, now.load());
    const ServiceStats stats = db->loadServiceStats("b", "svc3", 0);
    EXPECT_EQ(stats.total, 1);
    EXPECT_EQ(stats.available, 1);
    db->close();
}

TEST_F(ScanSchedulerTest, AutomaticTicksProbeDueTargetsOnTheirOwn)
{
    ScanScheduler automatic(nullptr, nullptr, &frame);
    setTargets({makeTarget("h", {1})});
    useTestSeams(automatic, true);
    automatic.start();
    EXPECT_TRUE(frame.waitFor(EVT_SCAN_RESULTS, 1));
    automatic.stop();
    EXPECT_EQ(automatic.takeResults().size(), 1u);
}

// Making the prober reads the CA bundle and may log, so it runs on the
// scheduler thread without holding the queue's lock: a tick on another thread
// meanwhile must not wait for it.
TEST_F(ScanSchedulerTest, ProberIsMadeWithoutHoldingTheQueueLock)
{
    ScanScheduler automatic(nullptr, nullptr, &frame);
    automatic.setTargetSource([] { return std::vector<Target>{}; });
    std::future<void> concurrentTick;
    std::atomic<bool> tickFinishedMeanwhile{false};
    std::atomic<bool> madeOnOtherThread{false};
    std::atomic<bool> factoryDone{false};
    const std::thread::id testThread = std::this_thread::get_id();
    automatic.setSensorFactory([&] {
        madeOnOtherThread = std::this_thread::get_id() != testThread;
        concurrentTick = std::async(std::launch::async, [&] { automatic.tick(); });
        tickFinishedMeanwhile = concurrentTick.wait_for(5s) == std::future_status::ready;
        factoryDone = true;
        return std::unique_ptr<Sensor>(new ForwardingSensor(sensor));
    });
    automatic.start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!factoryDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    automatic.stop();  // joins the scheduler thread, which wrote concurrentTick
    ASSERT_TRUE(factoryDone);
    ASSERT_TRUE(concurrentTick.valid());
    concurrentTick.get();
    EXPECT_TRUE(madeOnOtherThread);
    EXPECT_TRUE(tickFinishedMeanwhile) << "the tick waited for the prober to be made";
}

// Automatic ticks while another thread asks for rescans and the window's
// thread drains results, across a stop and a start: one probe per host at a
// time, every host probed again after the restart.
TEST_F(ScanSchedulerTest, RescansAndDrainsFromOtherThreadsWhileRunning)
{
    ScanScheduler automatic(nullptr, nullptr, &frame);
    std::vector<Target> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(makeTarget("host" + std::to_string(i), {1, 2, 3}));
    automatic.setTargetSource([many] { return many; });
    automatic.setSensorFactory([this] { return std::unique_ptr<Sensor>(new ForwardingSensor(sensor)); });

    std::atomic<bool> done{false};
    std::atomic<std::size_t> taken{0};
    std::thread rescans([&] {
        while (!done) {
            automatic.requestRescan();
            std::this_thread::sleep_for(2ms);
        }
    });
    std::thread drain([&] {
        while (!done) {
            taken += automatic.takeResults().size();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int round = 0; round < 2; ++round) {
        const std::size_t before = sensor->calls().size();
        automatic.start();
        EXPECT_TRUE(sensor->waitForStarted(before + 36)) << "round " << round;
        automatic.stop();
    }
    done = true;
    rescans.join();
    drain.join();
    taken += automatic.takeResults().size();
    EXPECT_EQ(sensor->maxInFlightForOneHost(), 1);
    EXPECT_EQ(taken.load(), sensor->calls().size()) << "every finished probe reached the window";
}

TEST_F(ScanSchedulerTest, AnExceptionInATickEndsTheSchedulerThreadCleanly)
{
    ScanScheduler failing(nullptr, nullptr, &frame);
    failing.setTargetSource([]() -> std::vector<Target> { throw std::runtime_error("store gone"); });
    failing.setSensorFactory([this] { return std::unique_ptr<Sensor>(new ForwardingSensor(sensor)); });
    failing.start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (log->countContaining("scheduler thread ended by an exception: store gone") == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(log->countContaining("Scan scheduler: scheduler thread ended by an exception: store gone"), 1);
    failing.stop();
    EXPECT_FALSE(failing.isRunning());
}

namespace {

// The platform's prober, telling when its first probe begins.
class StartReportingSensor : public RelaySensor {
public:
    explicit StartReportingSensor(std::promise<void>& started) : started_(started) {}

private:
    Sensor& next() override
    {
        std::call_once(once_, [this] { started_.set_value(); });
        return *real_;
    }

    std::unique_ptr<Sensor> real_ = createSensor();
    std::promise<void>& started_;
    std::once_flag once_;
};

} // namespace

// Closing the program stops the scheduler, which waits for the probe in
// progress: with a name server that never answers, that wait ends with the
// probe's time-out (5 s) instead of the resolver's own ten seconds.
TEST(ScanSchedulerStop, EndsWithinTheProbeTimeOutWhenTheNameServerIsSilent)
{
    constexpr std::int64_t kProbeTimeoutMs = 5000;
    constexpr std::int64_t kSlackMs = 1500;
    testsupport::ScratchFolder folder;
    const auto run = testsupport::runWithSilentNameServer(folder.file(""), [] {
        std::promise<void> started;
        ScanScheduler scheduler(nullptr, nullptr, nullptr);
        scheduler.setTargetSource([] {
            return std::vector<Target>{makeTarget(testsupport::kSilentlyResolvedName, {80})};
        });
        scheduler.setSensorFactory([&] { return std::unique_ptr<Sensor>(new StartReportingSensor(started)); });
        scheduler.start();
        if (started.get_future().wait_for(10s) != std::future_status::ready) {
            std::fprintf(stderr, "the probe never began\n");
            return 1;
        }
        const auto begin = std::chrono::steady_clock::now();
        scheduler.stop();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
        if (elapsed > kProbeTimeoutMs + kSlackMs) {
            std::fprintf(stderr, "the stop took %lld ms\n", static_cast<long long>(elapsed));
            return 1;
        }
        return 0;
    });
    if (run == testsupport::SilentNameServerRun::Skipped)
        GTEST_SKIP() << "no private mount namespace or port 53 here (see the child's output)";
    EXPECT_EQ(run, testsupport::SilentNameServerRun::Passed) << "see the child's output";
}
