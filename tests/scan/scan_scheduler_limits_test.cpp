// The scheduler at the system's limits: a refused thread holds the pool below
// the count it reached (one WARN, growth again after a pass without refusals),
// and a probe that lacked the program's own resources records nothing and
// logs one ERROR until a pass without it.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"
#include "scan/scan_scheduler_support.h"

using namespace schedtest;

namespace {

constexpr const char* kRefusalLine = "the system refused a thread";
constexpr const char* kOwnLimitLine = "could not be made: this program reached";

std::vector<Target> hostsWithServices(int hosts, std::initializer_list<std::uint16_t> ports)
{
    std::vector<Target> list;
    for (int i = 0; i < hosts; ++i)
        list.push_back(makeTarget("host" + std::to_string(i), ports));
    return list;
}

// Starts threads as the system would while fewer than `limit` of them live,
// and refuses with EAGAIN past it.
class RefusingThreadFactory {
public:
    explicit RefusingThreadFactory(int limit_) : limit(limit_) {}

    SizedThread start(std::size_t stackBytes, std::function<void()> body)
    {
        if (live.fetch_add(1) >= limit.load()) {
            --live;
            ++refusals;
            throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
        }
        try {
            return SizedThread(stackBytes, [this, body = std::move(body)] {
                body();
                --live;
            });
        } catch (...) {
            --live;
            throw;
        }
    }

    std::atomic<int> limit;
    std::atomic<int> live{0};
    std::atomic<int> refusals{0};
};

// Gives probes of the hosts in `starved` the outcome of a socket(2) that
// failed with EMFILE, and hands the others to the test's fake.
class StarvingSensor : public RelaySensor {
public:
    StarvingSensor(std::shared_ptr<FakeSensor> fake_, std::shared_ptr<std::atomic<bool>> starving_)
        : fake(std::move(fake_))
        , starving(std::move(starving_))
    {
    }
    ProbeResult probeTcp(const std::string& host, std::uint16_t port, std::int32_t timeoutMs) override
    {
        if (host == "starved" && starving->load()) {
            ++starvedProbes;
            ProbeResult result;
            result.ownLimit = ownLimitOfErrno(EMFILE);
            return result;
        }
        return RelaySensor::probeTcp(host, port, timeoutMs);
    }

private:
    Sensor& next() override { return *fake; }
    std::shared_ptr<FakeSensor> fake;
    std::shared_ptr<std::atomic<bool>> starving;

public:
    static inline std::atomic<int> starvedProbes{0};
};

class ScanSchedulerLimitsTest : public ScanSchedulerTest {
protected:
    bool tickUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            scheduler.tick();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Runs one pass of every target with the probes gated until the pool
    // holds `running` of them at once; true when it did and the pass ended.
    bool gatedPass(int running, std::size_t jobs)
    {
        sensor->closeAllGates();
        now += 3600;
        const int completeBefore = frame.count(EVT_SCAN_PASS_COMPLETE);
        if (!tickUntil([&] { return sensor->runningNow() == running; }))
            return false;
        for (int i = 0; i < 5; ++i)
            scheduler.tick();
        if (sensor->runningNow() != running)
            return false;
        sensor->open();
        std::size_t taken = 0;
        return tickUntil([&] {
            taken += scheduler.takeResults().size();
            return taken == jobs && frame.count(EVT_SCAN_PASS_COMPLETE) > completeBefore;
        });
    }
};

} // namespace

TEST_F(ScanSchedulerLimitsTest, ARefusedThreadHoldsThePoolBelowItUntilAPassWithoutRefusals)
{
    constexpr int kHosts = 40;
    constexpr int kAllowed = 30;
    constexpr unsigned kHeld = kAllowed - ScanScheduler::kToolkitThreadReserve;
    auto factory = std::make_shared<RefusingThreadFactory>(kAllowed);
    scheduler.setThreadFactory(
        [factory](std::size_t stack, std::function<void()> body) { return factory->start(stack, std::move(body)); });
    scheduler.setPoolLimits(2, 64, 30s);
    setTargets(hostsWithServices(kHosts, {1}));
    scheduler.start();

    // The pool grows to the allowance, is refused there and says so once.
    ASSERT_TRUE(gatedPass(kAllowed, kHosts)) << sensor->runningNow() << " probes running";
    EXPECT_GE(factory->refusals.load(), 1);
    EXPECT_EQ(log->countContaining(kRefusalLine), 1);
    EXPECT_EQ(log->countContaining("at " + std::to_string(kAllowed) + " probe workers"), 1);
    // Workers above the held count end after their probes, leaving threads
    // for the toolkit.
    ASSERT_TRUE(tickUntil([&] { return scheduler.runningWorkers() == kHeld; })) << scheduler.runningWorkers();
    ASSERT_TRUE(tickUntil([&] { return factory->live.load() == static_cast<int>(kHeld); })) << factory->live.load();

    // The next pass ran with the refusal in it: the pool stays held, tries
    // no thread and logs nothing more.
    factory->limit = 1000;
    const int refusals = factory->refusals.load();
    ASSERT_TRUE(gatedPass(static_cast<int>(kHeld), kHosts)) << sensor->runningNow() << " probes running";
    EXPECT_EQ(factory->refusals.load(), refusals);

    // After that pass without a refusal the pool grows again.
    ASSERT_TRUE(gatedPass(kHosts, kHosts)) << sensor->runningNow() << " probes running";
    EXPECT_EQ(log->countContaining(kRefusalLine), 1);
}

TEST_F(ScanSchedulerLimitsTest, AProbeWithoutTheProgramsOwnResourcesRecordsNothingAndLogsOneError)
{
    auto starving = std::make_shared<std::atomic<bool>>(true);
    scheduler.setSensorFactory(
        [this, starving] { return std::unique_ptr<Sensor>(new StarvingSensor(sensor, starving)); });
    setTargets({makeTarget("starved", {1, 2, 3}), makeTarget("fine", {1})});
    scheduler.start();

    struct Pass {
        const char* name;
        bool starving;
        int errorLinesAfter;
    };
    const Pass passes[] = {
        {"three starved probes: one ERROR", true, 1},
        {"starved again in the next pass: no new ERROR", true, 1},
        {"a pass without the shortage", false, 1},
        {"starved after a pass without it: one ERROR more", true, 2},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        *starving = pass.starving;
        const std::size_t callsBefore = sensor->calls().size();
        const int starvedBefore = StarvingSensor::starvedProbes.load();
        const int completeBefore = frame.count(EVT_SCAN_PASS_COMPLETE);
        now += 3600;
        scheduler.tick();
        const std::size_t recorded = pass.starving ? 1 : 4;
        const std::vector<ScanResult> results = collect(recorded);
        ASSERT_TRUE(frame.waitFor(EVT_SCAN_PASS_COMPLETE, completeBefore + 1));
        EXPECT_EQ(results.size(), recorded);
        if (pass.starving) {
            for (const ScanResult& r : results)
                EXPECT_EQ(r.hostname, "fine");
        }
        EXPECT_TRUE(scheduler.takeResults().empty());
        EXPECT_EQ(log->countContaining(kOwnLimitLine), pass.errorLinesAfter);
        // The starved host was not passed over: it is probed at every turn.
        EXPECT_EQ(StarvingSensor::starvedProbes.load() - starvedBefore, pass.starving ? 3 : 0);
        EXPECT_EQ(sensor->calls().size() - callsBefore, pass.starving ? 1u : 4u);
    }
    EXPECT_EQ(log->countContaining("Scan probe: starved / svc1 =>"), 1) << "only the pass without the shortage";
    EXPECT_EQ(log->countContaining("reached the open-file limit"), 2);
}

// The pool's cap leaves the reserve of descriptors free, within the fixed
// cap, and never below the workers that always run.
TEST(ScanSchedulerCapTest, TheOpenFileLimitCapsThePool)
{
    struct Case {
        std::uint64_t openFiles;
        unsigned base;
        unsigned cap;
    };
    const unsigned reserve = ScanScheduler::kReservedDescriptors;
    const Case cases[] = {
        {1024, 16, 512},
        {524288, 16, ScanScheduler::kMaxProbeWorkers},
        {512, 16, 512 - reserve},
        {reserve + 20, 16, 20},
        {reserve + 4, 16, 16},
        {64, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanScheduler::workerCapFor(c.openFiles, c.base), c.cap) << c.openFiles << " files";
}
