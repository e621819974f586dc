#pragma once

// The fakes and the fixture shared by the scan scheduler's tests: a prober
// that answers at once or waits at a gate, a stand-in for the main window that
// counts events, a log sink that keeps the lines, and a fixture with a clock
// and a target list of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>

#include "core/logger.h"
#include "core/service.h"
#include "core/target.h"
#include "scan/scan_scheduler.h"

namespace schedtest {

using namespace std::chrono_literals;

// Hands every probe on to the prober next() gives: the base of the probers
// that watch or gate the calls of another.
class RelaySensor : public Sensor {
public:
    ProbeResult probeIcmp(const std::string& h, std::int32_t t) override { return next().probeIcmp(h, t); }
    ProbeResult probeTcp(const std::string& h, std::uint16_t p, std::int32_t t) override
    {
        return next().probeTcp(h, p, t);
    }
    ProbeResult probeUdp(const std::string& h, std::uint16_t p, std::int32_t t) override
    {
        return next().probeUdp(h, p, t);
    }
    ProbeResult probeHttp(const std::string& h, std::uint16_t p, std::int32_t e, std::int32_t t) override
    {
        return next().probeHttp(h, p, e, t);
    }
    ProbeResult probeHttps(const std::string& h, std::uint16_t p, std::int32_t e, std::int32_t t) override
    {
        return next().probeHttps(h, p, e, t);
    }

protected:
    virtual Sensor& next() = 0;
};

// A prober that answers at once (or waits at a gate) and records what it saw.
class FakeSensor : public Sensor {
public:
    struct Call {
        std::string address;
        std::uint16_t port;
    };

    ProbeResult probeIcmp(const std::string& host, std::int32_t) override { return run(host, 0); }
    ProbeResult probeTcp(const std::string& host, std::uint16_t port, std::int32_t) override
    {
        return run(host, port);
    }
    ProbeResult probeUdp(const std::string& host, std::uint16_t port, std::int32_t) override
    {
        return run(host, port);
    }
    ProbeResult probeHttp(const std::string& host, std::uint16_t port, std::int32_t, std::int32_t) override
    {
        return run(host, port);
    }
    ProbeResult probeHttps(const std::string& host, std::uint16_t port, std::int32_t, std::int32_t) override
    {
        return run(host, port);
    }

    // Probes of `address` wait until open() is called.
    void closeGate(const std::string& address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        gated.insert(address);
    }
    // Every probe waits until open() is called.
    void closeAllGates()
    {
        std::lock_guard<std::mutex> lock(mutex);
        allGated = true;
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gated.clear();
        allGated = false;
        cv.notify_all();
    }
    // Waits until exactly `count` probes run at once; false after a generous
    // limit.
    bool waitForRunning(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, 10s, [&] { return running == count; });
    }
    int runningNow()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return running;
    }
    int mostRunningAtOnce()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return maxRunning;
    }
    // Waits until `count` probes have started; false after a generous limit.
    bool waitForStarted(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, 10s, [&] { return started.size() >= count; });
    }
    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return started;
    }
    int maxInFlightForOneHost()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return maxPerHost;
    }

    // When set, a probe of `first` waits until a probe of `second` has started.
    void requireOverlap(const std::string& first, const std::string& second)
    {
        std::lock_guard<std::mutex> lock(mutex);
        overlapFirst = first;
        overlapSecond = second;
    }
    bool overlapSeen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return overlapped;
    }

private:
    ProbeResult run(const std::string& address, std::uint16_t port)
    {
        std::unique_lock<std::mutex> lock(mutex);
        started.push_back({address, port});
        maxPerHost = std::max(maxPerHost, ++inFlight[address]);
        maxRunning = std::max(maxRunning, ++running);
        cv.notify_all();
        cv.wait_for(lock, 10s, [&] { return !allGated && gated.count(address) == 0; });
        if (address == overlapFirst) {
            overlapped = cv.wait_for(lock, 10s, [&] {
                return std::any_of(started.begin(), started.end(),
                                   [&](const Call& c) { return c.address == overlapSecond; });
            });
        }
        --inFlight[address];
        --running;
        cv.notify_all();
        ProbeResult result;
        result.status = ScanStatus::Available;
        result.latencyMs = port;
        return result;
    }

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Call> started;
    std::set<std::string> gated;
    bool allGated = false;
    std::map<std::string, int> inFlight;
    int maxPerHost = 0;
    int running = 0;
    int maxRunning = 0;
    std::string overlapFirst, overlapSecond;
    bool overlapped = false;
};

// Stands in for the main window: counts the events queued to it.
class EventCounter : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++counts[event->GetEventType()];
        delete event;
        cv.notify_all();
    }
    int count(wxEventType type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return counts[type];
    }
    bool waitFor(wxEventType type, int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, 10s, [&] { return counts[type] >= n; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::map<wxEventType, int> counts;
};

// Keeps every log line, for the checks of the scheduler's own lines.
class CapturingSink : public ILoggerSink {
public:
    void write(LogLevel, const std::string& line) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!held.empty() && line.find(held) != std::string::npos) {
            ++writersHeld;
            cv.notify_all();
            cv.wait_for(lock, 10s, [&] { return held.empty(); });
            --writersHeld;
        }
        lines.push_back(line);
    }
    int countContaining(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    // A line containing `text` is held in the sink until release(), and with
    // it the logger's lock: every other line waits too, as behind a slow disk.
    void holdLinesContaining(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = text;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held.clear();
        cv.notify_all();
    }
    bool waitForAHeldLine()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, 10s, [&] { return writersHeld > 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> lines;
    std::string held;
    int writersHeld = 0;
};

inline Target makeTarget(const std::string& host, std::initializer_list<std::uint16_t> tcpPorts, bool enabled = true)
{
    Target t;
    t.hostname = host;
    t.enabled = enabled;
    for (std::uint16_t port : tcpPorts)
        t.services.push_back(Service("svc" + std::to_string(port), Protocol::TCP, port, false));
    return t;
}

class ScanSchedulerTest : public testing::Test {
protected:
    void SetUp() override
    {
        static std::shared_ptr<CapturingSink> shared = [] {
            auto s = std::make_shared<CapturingSink>();
            gLogger.addSink(s);
            return s;
        }();
        log = shared;
        log->clear();
        useTestSeams(scheduler);
    }

    // The fixture's clock, targets and fake prober; ticks run by the test
    // unless `automaticTicks`.
    void useTestSeams(ScanScheduler& s, bool automaticTicks = false)
    {
        s.setClock([this] { return now.load(); });
        s.setTargetSource([this] {
            std::lock_guard<std::mutex> lock(targetsMutex);
            return targets;
        });
        s.setSensorFactory([this] { return std::unique_ptr<Sensor>(new ForwardingSensor(sensor)); });
        s.setAutomaticTicks(automaticTicks);
    }

    void TearDown() override
    {
        log->release();
        sensor->open();
        scheduler.stop();
    }

    void setTargets(std::vector<Target> list)
    {
        std::lock_guard<std::mutex> lock(targetsMutex);
        targets = std::move(list);
    }

    // Waits until `n` results are pending, then takes them.
    std::vector<ScanResult> collect(std::size_t n)
    {
        std::vector<ScanResult> all;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (all.size() < n && std::chrono::steady_clock::now() < deadline) {
            for (ScanResult& r : scheduler.takeResults())
                all.push_back(std::move(r));
            if (all.size() < n)
                std::this_thread::sleep_for(1ms);
        }
        return all;
    }

    // The scheduler owns its prober; this one forwards to the test's fake.
    class ForwardingSensor : public RelaySensor {
    public:
        explicit ForwardingSensor(std::shared_ptr<FakeSensor> f) : fake(std::move(f)) {}

    private:
        Sensor& next() override { return *fake; }
        std::shared_ptr<FakeSensor> fake;
    };

    std::atomic<std::int64_t> now{1'000'000};
    std::mutex targetsMutex;
    std::vector<Target> targets;
    std::shared_ptr<FakeSensor> sensor = std::make_shared<FakeSensor>();
    EventCounter frame;
    ScanScheduler scheduler{nullptr, nullptr, &frame};
    std::shared_ptr<CapturingSink> log;
};

} // namespace schedtest
