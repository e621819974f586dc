// The probe worker pool: it grows while hosts wait and every worker is busy,
// never past its cap, keeps one probe per host at a time, lets idle workers
// above the base count end, and a stop joins every worker.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"
#include "scan/scan_scheduler_support.h"

using namespace schedtest;

namespace {

// Threads of this process, counted by the kernel: a worker that was joined is
// gone from it.
int processThreads()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(tasks);
    return count;
}

std::vector<Target> hostsWithServices(int hosts, std::initializer_list<std::uint16_t> ports)
{
    std::vector<Target> list;
    for (int i = 0; i < hosts; ++i)
        list.push_back(makeTarget("host" + std::to_string(i), ports));
    return list;
}

class ScanSchedulerPoolTest : public ScanSchedulerTest {
protected:
    // Ticks (which grow the pool and join ended workers) until `done` holds;
    // false after a generous limit.
    bool tickUntil(ScanScheduler& s, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            s.tick();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
};

} // namespace

TEST_F(ScanSchedulerPoolTest, GrowsWhileHostsWaitUpToTheCapAndShrinksToTheBaseWhenIdle)
{
    struct Case {
        const char* name;
        unsigned base, cap;
        int hosts;
        std::initializer_list<std::uint16_t> ports;
        int runningAtOnce;  // probes blocked together once the pool has grown
    };
    const Case cases[] = {
        {"one worker per waiting host", 2, 8, 6, {1}, 6},
        {"several services per host, still one probe per host", 2, 8, 6, {11, 12, 13}, 6},
        {"the cap holds with more hosts waiting", 2, 5, 9, {1, 2}, 5},
        {"hosts that fit the base start no worker", 4, 16, 3, {1}, 3},
        {"one host's queue starts no worker", 2, 8, 1, {1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensor = std::make_shared<FakeSensor>();
        sensor->closeAllGates();
        ScanScheduler pool(nullptr, nullptr, &frame);
        useTestSeams(pool);
        pool.setPoolLimits(c.base, c.cap, 300ms);
        setTargets(hostsWithServices(c.hosts, c.ports));
        pool.start();
        // The base workers and the scheduler thread (a sanitizer's own
        // thread may start with the first thread of the process).
        const int threadsAtStart = processThreads();
        pool.tick();
        ASSERT_TRUE(tickUntil(pool, [&] { return sensor->runningNow() == c.runningAtOnce; }));
        for (int i = 0; i < 5; ++i)  // more ticks must not grow it further
            pool.tick();
        const unsigned grown = std::max<unsigned>(c.base, static_cast<unsigned>(c.runningAtOnce));
        EXPECT_EQ(pool.runningWorkers(), grown);
        EXPECT_EQ(sensor->mostRunningAtOnce(), c.runningAtOnce);

        sensor->open();
        const std::size_t jobs = static_cast<std::size_t>(c.hosts) * c.ports.size();
        std::vector<ScanResult> results;
        ASSERT_TRUE(tickUntil(pool, [&] {
            for (ScanResult& r : pool.takeResults())
                results.push_back(std::move(r));
            return results.size() == jobs;
        }));
        EXPECT_EQ(sensor->maxInFlightForOneHost(), 1);
        std::map<std::string, std::vector<std::uint16_t>> portsByHost;
        for (const auto& call : sensor->calls())
            portsByHost[call.address].push_back(call.port);
        for (const auto& [host, ports] : portsByHost)
            EXPECT_EQ(ports, std::vector<std::uint16_t>(c.ports)) << host;

        // Idle workers above the base end and are joined at a tick.
        ASSERT_TRUE(tickUntil(pool, [&] { return pool.runningWorkers() == c.base; }));
        ASSERT_TRUE(tickUntil(pool, [&] { return processThreads() == threadsAtStart; }))
            << processThreads() << " threads, " << threadsAtStart << " at the start";
        std::this_thread::sleep_for(900ms);  // three idle times: the base workers stay
        pool.tick();
        EXPECT_EQ(pool.runningWorkers(), c.base);
        pool.stop();
        EXPECT_EQ(pool.runningWorkers(), 0u);
        EXPECT_EQ(processThreads(), threadsAtStart - static_cast<int>(c.base) - 1);
    }
}

// The scheduler thread grows the pool on its own ticks; a stop while dozens of
// workers wait on their probes lets each finish and joins them all.
TEST_F(ScanSchedulerPoolTest, StopWithManyBlockedWorkersJoinsThemAll)
{
    constexpr int kHosts = 40;
    ScanScheduler automatic(nullptr, nullptr, &frame);
    useTestSeams(automatic, true);
    automatic.setPoolLimits(8, 64, 30s);
    setTargets(hostsWithServices(kHosts, {1, 2}));
    sensor->closeAllGates();
    automatic.start();
    const int threadsAtStart = processThreads();  // the base workers and the scheduler thread
    ASSERT_TRUE(sensor->waitForRunning(kHosts)) << sensor->runningNow() << " probes running";
    EXPECT_EQ(automatic.runningWorkers(), static_cast<unsigned>(kHosts));

    auto stopped = std::async(std::launch::async, [&] { automatic.stop(); });
    std::this_thread::sleep_for(100ms);  // the stop request is set first thing
    sensor->open();
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(automatic.isRunning());
    EXPECT_EQ(automatic.runningWorkers(), 0u);
    EXPECT_EQ(processThreads(), threadsAtStart - 8 - 1);
    EXPECT_EQ(sensor->calls().size(), static_cast<std::size_t>(kHosts)) << "queued jobs were dropped";
    EXPECT_EQ(automatic.takeResults().size(), static_cast<std::size_t>(kHosts));
    EXPECT_EQ(frame.count(EVT_SCAN_PASS_COMPLETE), 0);
    EXPECT_EQ(sensor->maxInFlightForOneHost(), 1);
}

// Only hosts still waiting at a later tick are demand: the jobs a tick has
// just queued are mostly done within moments (answering hosts), and counting
// them would grow the pool at the start of every pass.
TEST_F(ScanSchedulerPoolTest, HostsQueuedByATickAreDemandOnlyAtTheNextTick)
{
    scheduler.setPoolLimits(2, 16, 30s);
    sensor->closeAllGates();
    setTargets(hostsWithServices(2, {1}));
    scheduler.start();
    scheduler.tick();
    ASSERT_TRUE(sensor->waitForRunning(2));  // every worker busy

    setTargets(hostsWithServices(12, {1}));  // ten more hosts, due at once
    scheduler.tick();
    EXPECT_EQ(scheduler.runningWorkers(), 2u) << "grown for jobs queued a moment ago";
    scheduler.tick();
    EXPECT_EQ(scheduler.runningWorkers(), 4u) << "doubled for the hosts that waited a tick";
}

// Workers that wait behind a slow log or database are busy but not probing:
// more workers would only queue behind them, so the pool stays as it is.
TEST_F(ScanSchedulerPoolTest, WorkersWaitingBehindTheLogStartNoWorker)
{
    scheduler.setPoolLimits(2, 16, 30s);
    sensor->closeAllGates();
    setTargets(hostsWithServices(8, {1}));
    scheduler.start();
    scheduler.tick();  // logs the pass's start before any line is held
    ASSERT_TRUE(sensor->waitForRunning(2));
    log->holdLinesContaining("Scan probe:");
    sensor->open();  // the two probes end; their result lines are held
    ASSERT_TRUE(log->waitForAHeldLine());
    for (int i = 0; i < 5; ++i)
        scheduler.tick();
    EXPECT_EQ(scheduler.runningWorkers(), 2u);
    log->release();
    const auto results = collect(8);
    EXPECT_EQ(results.size(), 8u);
}
