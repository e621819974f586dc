#include "scan/scan_scheduler.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include <openssl/crypto.h>
#include <wx/event.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/logger.h"
#include "core/target_store.h"
#include "platform/process_limits.h"
#include "scan/scan_events.h"

namespace {

constexpr std::int32_t kProbeTimeoutMs = 5000;

// Frees the TLS library's per-thread state when a probing thread ends, also
// when it leaves by an exception.
struct TlsThreadCleanup {
    TlsThreadCleanup() = default;
    TlsThreadCleanup(const TlsThreadCleanup&) = delete;
    TlsThreadCleanup& operator=(const TlsThreadCleanup&) = delete;
    ~TlsThreadCleanup() { OPENSSL_thread_stop(); }
};

// Counts a worker as waiting on the network for as long as it lives.
struct ProbingScope {
    explicit ProbingScope(std::atomic<unsigned>& count_) : count(count_) { ++count; }
    ~ProbingScope() { --count; }
    ProbingScope(const ProbingScope&) = delete;
    ProbingScope& operator=(const ProbingScope&) = delete;
    std::atomic<unsigned>& count;
};

// Runs a thread body so that an exception leaving it unwinds the thread's
// scope guards (the TLS cleanup) and is logged, instead of ending the program
// without unwinding.
template <typename Body>
void runGuarded(const char* what, Body body)
{
    try {
        body();
    } catch (const std::exception& e) {
        gLogger.log(LogLevels::Error, "Scan scheduler: %s thread ended by an exception: %s", what, e.what());
    } catch (...) {
        gLogger.log(LogLevels::Error, "Scan scheduler: %s thread ended by an exception", what);
    }
}

std::int64_t wallClockSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

unsigned limitBit(OwnLimit limit)
{
    return 1u << static_cast<unsigned>(limit);
}

} // namespace

ScanScheduler::ScanScheduler(std::shared_ptr<AppConfig> config_, std::shared_ptr<DatabaseManager> database_,
                             wxEvtHandler* frame_)
    : config(std::move(config_))
    , database(std::move(database_))
    , frame(frame_)
    , clock(wallClockSeconds)
    , targetSource([] { return TargetStore::instance().snapshotTargets(); })
    , sensorFactory(createSensor)
    , threadFactory(startSizedThread)
{
}

ScanScheduler::~ScanScheduler()
{
    stop();
}

void ScanScheduler::setClock(Clock c)
{
    clock = std::move(c);
}

void ScanScheduler::setTargetSource(TargetSource source)
{
    targetSource = std::move(source);
}

void ScanScheduler::setSensorFactory(SensorFactory factory)
{
    sensorFactory = std::move(factory);
}

void ScanScheduler::setThreadFactory(ThreadFactory factory)
{
    threadFactory = std::move(factory);
}

void ScanScheduler::setAutomaticTicks(bool automatic)
{
    automaticTicks = automatic;
}

void ScanScheduler::setPoolLimits(unsigned base, unsigned max, std::chrono::milliseconds idleTime)
{
    baseWorkers = std::max(base, 1u);
    maxWorkers = std::max(max, baseWorkers);
    extraIdleTime = idleTime;
    poolLimitsSet = true;
}

unsigned ScanScheduler::workerCapFor(std::uint64_t openFileLimit, unsigned base)
{
    const std::uint64_t room = openFileLimit > kReservedDescriptors ? openFileLimit - kReservedDescriptors : 0;
    return static_cast<unsigned>(std::max<std::uint64_t>(std::min<std::uint64_t>(room, kMaxProbeWorkers), base));
}

unsigned ScanScheduler::runningWorkers()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return workersAlive;
}

unsigned ScanScheduler::workerCountFor(unsigned hardwareThreads)
{
    if (hardwareThreads == 0)
        return 4;
    return std::clamp(hardwareThreads * 2u, 4u, 16u);
}

unsigned ScanScheduler::workerCount()
{
    return workerCountFor(std::thread::hardware_concurrency());
}

bool ScanScheduler::isRunning() const
{
    return schedulerThread.joinable();
}

void ScanScheduler::start()
{
    if (schedulerThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(tickMutex);
        stopping = false;
        wakeRequested = false;
        resetSchedule = false;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        jobs.clear();
        hostsInFlight.clear();
        pendingByHost.clear();
        jobsLeftInPass = 0;
        workersAlive = 0;  // every worker was joined by the last stop
        workersBusy = 0;
        endedWorkers.clear();
        if (!poolLimitsSet)
            maxWorkers = workerCapFor(openFileLimit(), baseWorkers);
        growthCeiling = maxWorkers;
        threadRefusedInPass = false;
        limitsSeenInPass = limitsReported = 0;
    }
    if (!automaticTicks && !sensor)
        sensor = std::shared_ptr<Sensor>(sensorFactory());
    unsigned n = 0;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        n = startWorkers(baseWorkers);
    }
    if (n == 0)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no probe worker could be started");
    try {
        schedulerThread = std::thread([this] { runGuarded("scheduler", [this] { schedulerLoop(); }); });
    } catch (const std::system_error&) {
        stop();  // joins the workers started above
        throw;
    }
    gLogger.log(LogLevels::Info, "Scan scheduler started with %u probe workers", n);
    if (!poolLimitsSet)
        gLogger.log(LogLevels::Info, "Scan scheduler: at most %u probe workers (open-file limit %llu)", maxWorkers,
                    static_cast<unsigned long long>(openFileLimit()));
}

unsigned ScanScheduler::startWorkers(unsigned count)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (stopping)
            return 0;
        workersAlive += count;
    }
    unsigned started = 0;
    for (; started < count; ++started) {
        const std::uint64_t serial = nextWorkerSerial++;
        try {
            workers.emplace(serial, threadFactory(kWorkerStackBytes, [this, serial] {
                                runGuarded("probe worker", [this, serial] { workerLoop(serial); });
                            }));
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: the pool works with those it has
        }
    }
    if (started == count)
        return started;
    unsigned reached = 0, ceiling = 0;
    bool firstRefusal = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        workersAlive -= count - started;
        reached = workersAlive;
        // Below the count reached, so that the toolkit finds the threads it
        // needs; workers above the ceiling end after their probe.
        ceiling = std::max(reached > kToolkitThreadReserve ? reached - kToolkitThreadReserve : 0u, 1u);
        firstRefusal = growthCeiling >= maxWorkers;
        growthCeiling = std::min(growthCeiling, ceiling);
        threadRefusedInPass = true;
    }
    if (firstRefusal)
        gLogger.log(LogLevels::Warn,
                    "Scan scheduler: the system refused a thread at %u probe workers; the pool stays at most %u "
                    "until a scan pass completes without a refusal",
                    reached, ceiling);
    return started;
}

void ScanScheduler::growPool()
{
    std::lock_guard<std::mutex> pool(poolMutex);
    unsigned wanted = 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        // Every host in flight has an entry in pendingByHost, so the
        // difference is the hosts whose next job waits for a worker.
        const std::size_t waitingHosts = pendingByHost.size() - hostsInFlight.size();
        // Workers that wait on the database or the log, not on the network,
        // are no reason for more: those would only queue behind them.
        const unsigned probing = workersProbing.load();
        const unsigned most = std::min(maxWorkers, growthCeiling);
        if (stopping || waitingHosts == 0 || workersBusy < workersAlive || probing * 2 < workersAlive ||
            workersAlive >= most)
            return;
        wanted = static_cast<unsigned>(std::min<std::size_t>({waitingHosts, probing, most - workersAlive}));
    }
    startWorkers(wanted);
}

void ScanScheduler::joinEndedWorkers()
{
    std::vector<std::uint64_t> ended;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        ended.swap(endedWorkers);
    }
    if (ended.empty())
        return;
    std::lock_guard<std::mutex> pool(poolMutex);
    for (std::uint64_t serial : ended)
        workers.erase(serial);  // joins it: it has left its loop
}

void ScanScheduler::stop()
{
    {
        std::lock_guard<std::mutex> lock(tickMutex);
        stopping = true;
    }
    tickCv.notify_all();
    if (schedulerThread.joinable()) {
        schedulerThread.join();
        gLogger.log(LogLevels::Info, "Scan scheduler stopped");
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        jobs.clear();
        hostsInFlight.clear();
        pendingByHost.clear();
        jobsLeftInPass = 0;
    }
    queueCv.notify_all();
    std::lock_guard<std::mutex> pool(poolMutex);
    workers.clear();  // joins every worker
    std::lock_guard<std::mutex> lock(queueMutex);
    endedWorkers.clear();
}

void ScanScheduler::requestRescan()
{
    {
        std::lock_guard<std::mutex> lock(tickMutex);
        wakeRequested = true;
        resetSchedule = true;
    }
    tickCv.notify_all();
}

std::vector<ScanResult> ScanScheduler::takeResults()
{
    std::vector<ScanResult> batch;
    std::lock_guard<std::mutex> lock(resultsMutex);
    batch.swap(pendingResults);
    resultsPosted = false;
    return batch;
}

void ScanScheduler::queueEvent(const wxEventType& type) const
{
    if (frame)
        wxQueueEvent(frame, new wxCommandEvent(type, 0));
}

void ScanScheduler::schedulerLoop()
{
    TlsThreadCleanup tlsCleanup;
    if (!sensor) {
        // No lock: making the prober reads the CA bundle and may log. The
        // workers read the prober only after taking a job, and every job is
        // queued by a later tick of this thread under the queue's mutex,
        // which orders the read after this write.
        sensor = std::shared_ptr<Sensor>(sensorFactory());
    }
    for (;;) {
        if (automaticTicks)
            tick();
        std::unique_lock<std::mutex> lock(tickMutex);
        wakeRequested = false;
        tickCv.wait_for(lock, std::chrono::seconds(1), [this] { return stopping.load() || wakeRequested; });
        if (stopping)
            break;
    }
}

void ScanScheduler::tick()
{
    joinEndedWorkers();
    // Before this tick's jobs are queued: only hosts that still wait since an
    // earlier tick are demand. A burst of quick probes is done by then.
    growPool();
    {
        std::lock_guard<std::mutex> lock(tickMutex);
        if (resetSchedule) {
            lastScanByHost.clear();
            resetSchedule = false;
        }
    }
    const std::int64_t now = clock();
    const int global = config ? config->getScanPeriod() : 60;
    const std::vector<Target> targets = targetSource();

    std::set<std::string> busy;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        for (const auto& [host, count] : pendingByHost) {
            if (count != 0)
                busy.insert(host);
        }
    }

    std::vector<ScanJob> planned;
    for (const Target& target : targets) {
        if (!target.enabled || target.services.empty())
            continue;
        const int period = target.effectiveScanPeriod(global);
        const auto found = lastScanByHost.find(target.hostname);
        const std::int64_t last = found == lastScanByHost.end() ? 0 : found->second;
        // A last scan that lies in the future (the wall clock was set back)
        // counts as due, so a time correction cannot stop probing.
        if (last <= now && now - last < period)
            continue;
        if (busy.count(target.hostname) != 0) {
            gLogger.log(LogLevels::Debug, "Scan scheduler: %s still has probes pending, skipping this tick",
                        target.hostname.c_str());
            continue;
        }
        auto shared = std::make_shared<const Target>(target);
        for (const Service& service : target.services)
            planned.push_back(ScanJob{shared, service, now});
        lastScanByHost[target.hostname] = now;
    }
    if (planned.empty())
        return;

    const std::size_t k = planned.size();
    bool passBegins = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        passBegins = jobsLeftInPass == 0;
        jobsLeftInPass += k;
        for (ScanJob& job : planned) {
            ++pendingByHost[job.target->hostname];
            jobs.push_back(std::move(job));
        }
    }
    queueCv.notify_all();
    if (passBegins) {
        gLogger.log(LogLevels::Info, "Scan scheduler: scan pass starting (%zu probes)", k);
        queueEvent(EVT_SCAN_PASS_STARTED);
    }
}

void ScanScheduler::workerLoop(std::uint64_t serial)
{
    TlsThreadCleanup tlsCleanup;
    for (;;) {
        ScanJob job;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            auto eligible = jobs.end();
            const auto ready = [&] {
                if (stopping)
                    return true;
                eligible = std::find_if(jobs.begin(), jobs.end(), [&](const ScanJob& j) {
                    return hostsInFlight.count(j.target->hostname) == 0;
                });
                return eligible != jobs.end();
            };
            const auto idleUntil = std::chrono::steady_clock::now() + extraIdleTime;
            if (!queueCv.wait_until(lock, idleUntil, ready)) {
                if (workersAlive > baseWorkers) {
                    --workersAlive;
                    endedWorkers.push_back(serial);
                    return;
                }
                queueCv.wait(lock, ready);  // one of the workers that always run
            }
            if (stopping) {
                --workersAlive;
                return;
            }
            job = std::move(*eligible);
            jobs.erase(eligible);
            hostsInFlight.insert(job.target->hostname);
            ++workersBusy;
        }

        // Whatever happens to this probe, its host is released again: a host
        // left marked in flight would never be probed again.
        bool passComplete = false;
        bool leave = false;
        try {
            if (std::optional<ScanResult> result = probe(job)) {
                if (database)
                    database->saveScanResult(*result);
                postResult(std::move(*result));
            }
        } catch (const std::exception& e) {
            gLogger.log(LogLevels::Error, "Scan probe: %s / %s failed: %s", job.target->hostname.c_str(),
                        job.service.name.c_str(), e.what());
        } catch (...) {
            gLogger.log(LogLevels::Error, "Scan probe: %s / %s failed", job.target->hostname.c_str(),
                        job.service.name.c_str());
        }
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            const std::string& host = job.target->hostname;
            hostsInFlight.erase(host);
            if (auto it = pendingByHost.find(host); it != pendingByHost.end()) {
                if (--it->second == 0)
                    pendingByHost.erase(it);
            }
            if (jobsLeftInPass > 0) {
                --jobsLeftInPass;
                passComplete = jobsLeftInPass == 0;
            }
            if (passComplete)
                passCompleted();
            --workersBusy;
            // Above the ceiling a refusal set: this thread makes room.
            if (workersAlive > growthCeiling && !stopping) {
                --workersAlive;
                endedWorkers.push_back(serial);
                leave = true;
            }
        }
        // No wake-up: this worker looks for the host's next job itself, and a
        // worker that waits means no other job was ready before this one ended.
        if (passComplete) {
            gLogger.log(LogLevels::Info, "Scan scheduler: scan pass complete");
            queueEvent(EVT_SCAN_PASS_COMPLETE);
        }
        if (leave)
            return;
    }
}

void ScanScheduler::passCompleted()
{
    if (!threadRefusedInPass)
        growthCeiling = maxWorkers;
    threadRefusedInPass = false;
    // A limit not met in this pass is reported again when next met.
    limitsReported &= limitsSeenInPass;
    limitsSeenInPass = 0;
}

void ScanScheduler::noteOwnLimit(OwnLimit limit, const ScanJob& job)
{
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        limitsSeenInPass |= limitBit(limit);
        report = (limitsReported & limitBit(limit)) == 0;
        limitsReported |= limitBit(limit);
    }
    if (report)
        gLogger.log(LogLevels::Error,
                    "Scan probe: %s / %s could not be made: this program reached %s. Such probes are not recorded "
                    "(the host's card and uptime stay as they were) and are made again at their next turn",
                    job.target->hostname.c_str(), job.service.name.c_str(), describeOwnLimit(limit));
}

std::optional<ScanResult> ScanScheduler::probe(const ScanJob& job)
{
    const Target& target = *job.target;
    const Service& service = job.service;
    const std::string& address = target.hostname.empty() ? target.ipAddress : target.hostname;

    ProbeResult outcome;
    if (sensor) {
        ProbingScope probing(workersProbing);
        switch (service.protocol) {
        case Protocol::ICMP:
            outcome = sensor->probeIcmp(address, kProbeTimeoutMs);
            break;
        case Protocol::TCP:
            outcome = sensor->probeTcp(address, service.port, kProbeTimeoutMs);
            break;
        case Protocol::UDP:
            outcome = sensor->probeUdp(address, service.port, kProbeTimeoutMs);
            break;
        case Protocol::HTTP:
            outcome = sensor->probeHttp(address, service.port, target.effectiveExpectedStatus(service),
                                        kProbeTimeoutMs);
            break;
        case Protocol::HTTPS:
            outcome = sensor->probeHttps(address, service.port, target.effectiveExpectedStatus(service),
                                         kProbeTimeoutMs);
            break;
        }
    }
    if (outcome.ownLimit != OwnLimit::None) {
        noteOwnLimit(outcome.ownLimit, job);
        gLogger.log(LogLevels::Debug, "Scan probe: %s / %s not made: %s", target.hostname.c_str(),
                    service.name.c_str(), describeOwnLimit(outcome.ownLimit));
        return std::nullopt;
    }
    gLogger.log(LogLevels::Info, "Scan probe: %s / %s => status=%d latency=%lld ms", target.hostname.c_str(),
                service.name.c_str(), static_cast<int>(outcome.status),
                static_cast<long long>(outcome.latencyMs));

    ScanResult result;
    result.hostname = target.hostname;
    result.svcName = service.name;
    result.protocol = service.protocol;
    result.port = service.port;
    result.status = outcome.status;
    result.latencyMs = outcome.latencyMs;
    result.scannedAt = job.scheduledAt;
    result.details = std::move(outcome.details);
    return result;
}

void ScanScheduler::postResult(ScanResult result)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        pendingResults.push_back(std::move(result));
        if (!resultsPosted) {
            resultsPosted = true;
            post = true;
        }
    }
    if (post)
        queueEvent(EVT_SCAN_RESULTS);
}
