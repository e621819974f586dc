#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/scan_result.h"
#include "core/target.h"
#include "scan/scan_job.h"
#include "scan/sensor.h"

class AppConfig;
class DatabaseManager;
#include <wx/event.h>

// Decides when each target is probed, runs the probes on a pool of worker
// threads (one probe per host at a time, hosts in parallel), stores every
// outcome and hands the outcomes to the main window in batches.
class ScanScheduler {
public:
    using Clock = std::function<std::int64_t()>;
    using TargetSource = std::function<std::vector<Target>()>;
    using SensorFactory = std::function<std::unique_ptr<Sensor>()>;

    // `frame` receives the scan events and is not owned; it may be null.
    ScanScheduler(std::shared_ptr<AppConfig> config, std::shared_ptr<DatabaseManager> database,
                  wxEvtHandler* frame);
    ~ScanScheduler();
    ScanScheduler(const ScanScheduler&) = delete;
    ScanScheduler& operator=(const ScanScheduler&) = delete;

    void start();
    void stop();
    void requestRescan();
    bool isRunning() const;

    // Takes every result completed since the previous take, in completion order.
    std::vector<ScanResult> takeResults();

    static unsigned workerCount();
    // The worker count for a reported hardware thread count (0 = not reported).
    static unsigned workerCountFor(unsigned hardwareThreads);

    // Plans and queues the jobs that are due now.
    void tick();
    // Runs one job through the prober.
    ScanResult probe(const ScanJob& job);
    void postResult(ScanResult result);

    // Seams, set before start: the wall clock (seconds since the epoch), the
    // source of the target snapshot (the target store by default) and the
    // prober's factory (createSensor by default).
    void setClock(Clock clock);
    void setTargetSource(TargetSource source);
    void setSensorFactory(SensorFactory factory);
    // With automatic ticks off, the scheduler thread only waits for the stop
    // and the caller runs tick() itself, on a thread of its own; the prober is
    // then made by start().
    void setAutomaticTicks(bool automatic);

private:
    void schedulerLoop();
    void workerLoop();
    void queueEvent(const wxEventType& type) const;

    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database;
    wxEvtHandler* frame;
    std::shared_ptr<Sensor> sensor;
    std::thread schedulerThread;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};

    std::mutex tickMutex;
    std::condition_variable tickCv;
    bool wakeRequested = false;
    bool resetSchedule = false;

    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<ScanJob> jobs;
    std::set<std::string> hostsInFlight;
    std::map<std::string, unsigned> pendingByHost;
    std::size_t jobsLeftInPass = 0;

    std::mutex resultsMutex;
    std::vector<ScanResult> pendingResults;
    bool resultsPosted = false;

    std::map<std::string, std::int64_t> lastScanByHost;

    Clock clock;
    TargetSource targetSource;
    SensorFactory sensorFactory;
    bool automaticTicks = true;
};
