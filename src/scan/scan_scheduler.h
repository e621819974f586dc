#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/scan_result.h"
#include "core/target.h"
#include "platform/sized_thread.h"
#include "scan/scan_job.h"
#include "scan/sensor.h"

class AppConfig;
class DatabaseManager;
#include <wx/event.h>

// Decides when each target is probed, runs the probes on a pool of worker
// threads (one probe per host at a time, hosts in parallel), stores every
// outcome and hands the outcomes to the main window in batches. The pool keeps
// workerCount() workers and grows while hosts wait from one tick to the next
// with every worker busy, most of them probing: a probe mostly waits on the
// network. Workers above that count end when idle. The pool stays within
// the open-file limit, and below the count where the system refused a thread.
class ScanScheduler {
public:
    // Each running probe holds a socket: 512 is half the usual open-file limit,
    // and 256 proved too few for 2,000 targets with a third of them silent.
    static constexpr unsigned kMaxProbeWorkers = 512;
    // Descriptors kept free of probes: the database and its read connection
    // with their journals, the log files, the X, D-Bus and accessibility
    // connections, the toolkit's wake-up pipes and watches, the name lookups'
    // sockets (two for each lookup thread) and the files a dialog opens.
    static constexpr unsigned kReservedDescriptors = 128;
    // Threads left free when the system refused one: GLib starts its own
    // (gmain, gdbus, dconf's worker, a task pool of up to ten) when it needs
    // them, and ends the program when it cannot.
    static constexpr unsigned kToolkitThreadReserve = 16;
    // A worker above the base count ends after this long without a job.
    static constexpr std::chrono::milliseconds kExtraWorkerIdleTime{30'000};
    // Stack of a probe worker: its deepest path, a TLS handshake and the
    // database write after it, reaches 18 KiB deep (22 KiB with AddressSanitizer).
    static constexpr std::size_t kWorkerStackBytes = 256 * 1024;

    using Clock = std::function<std::int64_t()>;
    using TargetSource = std::function<std::vector<Target>()>;
    using SensorFactory = std::function<std::unique_ptr<Sensor>()>;
    using ThreadFactory = SizedThreadStarter;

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
    // The most probe workers that an open-file limit leaves room for, with
    // kReservedDescriptors kept free; never below `baseWorkers`.
    static unsigned workerCapFor(std::uint64_t openFileLimit, unsigned baseWorkers);

    // Plans and queues the jobs that are due now.
    void tick();
    // Runs one job through the prober. Empty when the probe failed for want
    // of this program's own resources: such a probe is not recorded.
    std::optional<ScanResult> probe(const ScanJob& job);
    void postResult(ScanResult result);

    // Seams, set before start: the wall clock (seconds since the epoch), the
    // source of the target snapshot (the target store by default) and the
    // prober's factory (createSensor by default).
    void setClock(Clock clock);
    void setTargetSource(TargetSource source);
    void setSensorFactory(SensorFactory factory);
    // How probe workers are started (a SizedThread by default).
    void setThreadFactory(ThreadFactory factory);
    // With automatic ticks off, the scheduler thread only waits for the stop
    // and the caller runs tick() itself, on a thread of its own; the prober is
    // then made by start().
    void setAutomaticTicks(bool automatic);
    // The workers that always run, the most that run at once and how long a
    // worker above the base count waits for a job before it ends. Without
    // this call the most is kMaxProbeWorkers or what the open-file limit
    // allows, whichever is less.
    void setPoolLimits(unsigned baseWorkers, unsigned maxWorkers, std::chrono::milliseconds extraIdleTime);

    // Worker threads running now (those that have ended not counted).
    unsigned runningWorkers();

private:
    void schedulerLoop();
    void workerLoop(std::uint64_t serial);
    // Starts workers while hosts wait, every worker is busy and most of them
    // wait on the network: at most as many as are probing, never past the cap.
    void growPool();
    // Starts `count` workers; poolMutex held. Returns how many started. A
    // refusal holds the pool below the count it had reached.
    unsigned startWorkers(unsigned count);
    // Logs one ERROR for a limit not reported since a pass without it.
    void noteOwnLimit(OwnLimit limit, const ScanJob& job);
    // A pass completed; queueMutex held.
    void passCompleted();
    // Joins the workers that ended after their idle time.
    void joinEndedWorkers();
    void queueEvent(const wxEventType& type) const;

    std::shared_ptr<AppConfig> config;
    std::shared_ptr<DatabaseManager> database;
    wxEvtHandler* frame;
    std::shared_ptr<Sensor> sensor;
    std::thread schedulerThread;
    std::atomic<bool> stopping{false};

    // Guards `workers` and `nextWorkerSerial`; taken before queueMutex when
    // both are held.
    std::mutex poolMutex;
    std::map<std::uint64_t, SizedThread> workers;
    std::uint64_t nextWorkerSerial = 0;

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
    // The pool's counts and the workers that ended idle, not yet joined.
    unsigned workersAlive = 0;
    unsigned workersBusy = 0;
    // Workers inside a prober call (read without the lock).
    std::atomic<unsigned> workersProbing{0};
    std::vector<std::uint64_t> endedWorkers;
    // The most workers while the system refuses threads (maxWorkers when it
    // does not), and whether a refusal or a shortage of the program's own
    // resources came in the current pass.
    unsigned growthCeiling = kMaxProbeWorkers;
    bool threadRefusedInPass = false;
    unsigned limitsSeenInPass = 0;
    unsigned limitsReported = 0;

    std::mutex resultsMutex;
    std::vector<ScanResult> pendingResults;
    bool resultsPosted = false;

    std::map<std::string, std::int64_t> lastScanByHost;

    Clock clock;
    TargetSource targetSource;
    SensorFactory sensorFactory;
    ThreadFactory threadFactory;
    bool automaticTicks = true;
    bool poolLimitsSet = false;
    unsigned baseWorkers = workerCount();
    unsigned maxWorkers = kMaxProbeWorkers;
    std::chrono::milliseconds extraIdleTime = kExtraWorkerIdleTime;
};
