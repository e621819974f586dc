// Soak and responsiveness run of the real program, outside CI (see soak.sh):
// targets of three services each against loopback servers, none, a tenth or
// a third of them silent, at the shortest scan period (30 s). Prints, per
// period, the program's resident memory, threads and the GUI thread's
// answers to window-manager pings; after the last period, the gap between a
// host's probes (from the program's log), results stored per second, the
// program's CPU share, and how long the close took. The first period is the
// start-up and is left out of the figures.
//
//   tb_soak PROGRAM PERIODS [TARGETS (500)] [none|tenth|third (third)]
//
// Set by soak.sh for the cases at the system's limits:
//   TB_SOAK_NAMES=1        hosts by name: the answering ones in a hosts file
//                          bind-mounted over /etc/hosts, on periods of their own
//                          (31 to 50 s); the silent ones known only to a name
//                          server that never answers (resolv.conf bind-mounted
//                          too, in a mount namespace of this process's own)
//   TB_SOAK_NOFILE=S:H     the program's soft and hard open-file limits
//   TB_SOAK_THREADS=N      the program's threads refused past N (with
//   TB_SOAK_SHIM=PATH      the preloaded thread_limit_shim.so)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "core/database_manager.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "robustness/soak_readings.h"
#include "support/gui/program_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using namespace soak;

int listenOn(const std::string& address, std::uint16_t port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = probetest::loopbackAddress(address.c_str(), port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
        std::fprintf(stderr, "listen on %s:%u: %s\n", address.c_str(), port, std::strerror(errno));
        std::exit(2);
    }
    return fd;
}

// Answers every connection on its listeners with one HTTP reply once the
// request head is in (a plain TCP probe just connects and goes). One thread,
// so thousands of probes cost the run no threads.
class AnsweringServer {
public:
    explicit AnsweringServer(const std::vector<std::string>& addresses)
    {
        listeners.push_back(listenOn(addresses.front(), 0, 512));
        port_ = probetest::boundPort(listeners.front());
        for (std::size_t i = 1; i < addresses.size(); ++i)
            listeners.push_back(listenOn(addresses[i], port_, 512));
        thread = std::thread([this] { loop(); });
    }
    ~AnsweringServer()
    {
        stop = true;
        thread.join();
        for (int fd : listeners)
            ::close(fd);
    }
    std::uint16_t port() const { return port_; }

private:
    void loop()
    {
        std::map<int, std::string> open;
        while (!stop) {
            std::vector<pollfd> entries;
            for (int fd : listeners)
                entries.push_back({fd, POLLIN, 0});
            for (const auto& [fd, text] : open)
                entries.push_back({fd, POLLIN, 0});
            if (::poll(entries.data(), entries.size(), 100) <= 0)
                continue;
            for (const pollfd& entry : entries) {
                if (entry.revents == 0)
                    continue;
                const bool listener = std::find(listeners.begin(), listeners.end(), entry.fd) != listeners.end();
                if (listener) {
                    int fd;
                    while ((fd = ::accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0)
                        open[fd];
                    continue;
                }
                char buffer[2048];
                const ssize_t got = ::recv(entry.fd, buffer, sizeof buffer, 0);
                std::string& head = open[entry.fd];
                if (got > 0)
                    head.append(buffer, static_cast<std::size_t>(got));
                if (got <= 0 || head.find("\r\n\r\n") != std::string::npos) {
                    if (got > 0) {
                        static const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                        [[maybe_unused]] const ssize_t sent = ::send(entry.fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
                        ::shutdown(entry.fd, SHUT_WR);
                    }
                    ::close(entry.fd);
                    open.erase(entry.fd);
                }
            }
        }
        for (const auto& [fd, text] : open)
            ::close(fd);
    }

    std::vector<int> listeners;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A listener whose accept queue is full: a connect to it is never answered.
class SilentListener {
public:
    SilentListener(const std::string& address, std::uint16_t port) : fd(listenOn(address, port, 0))
    {
        const sockaddr_in a = probetest::loopbackAddress(address.c_str(), probetest::boundPort(fd));
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            fillers.push_back(c);
        }
    }
    ~SilentListener()
    {
        for (int c : fillers)
            ::close(c);
        ::close(fd);
    }
    std::uint16_t port() const { return probetest::boundPort(fd); }

private:
    int fd;
    std::vector<int> fillers;
};

struct Spread {
    double median = -1, p99 = -1, max = -1;
    std::size_t count = 0;
};

Spread spreadOf(std::vector<double> values)
{
    Spread s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))]; };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = values.back();
    return s;
}

// The machine's one-minute load: GUI answers are only as quick as the CPUs
// are free.
double loadAverage()
{
    double load = -1;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Read beside the program, as the sqlite3 shell would.
std::int64_t storedResults(const fs::path& file)
{
    sqlite3* db = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scan_results;", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// _NET_WM_PING round trips: the toolkit answers them from its main loop, so
// a late answer is a GUI thread that was busy.
class Pinger {
public:
    explicit Pinger(Window window_) : display(XOpenDisplay(nullptr)), window(window_)
    {
        protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        ping = XInternAtom(display, "_NET_WM_PING", False);
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    }
    ~Pinger() { XCloseDisplay(display); }

    // Milliseconds until the answer, or -1 when none came within `limitMs`.
    // An answer still missing after 100 ms notes in `lateState` what the
    // program's GUI thread was doing then.
    long roundTrip(long limitMs, pid_t program, std::string& lateState)
    {
        const long token = ++sequence;
        XEvent event = testsupport::protocolMessage(window, protocols, ping, token);
        const auto sent = Clock::now();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        const auto deadline = sent + std::chrono::milliseconds(limitMs);
        lateState.clear();
        while (Clock::now() < deadline) {
            if (lateState.empty() && Clock::now() - sent > std::chrono::milliseconds(100))
                lateState = guiThreadState(program);
            while (XPending(display)) {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == token)
                    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
            }
            pollfd entry{ConnectionNumber(display), POLLIN, 0};
            ::poll(&entry, 1, 5);
        }
        return -1;
    }

private:
    // "waiting on a lock" (a futex wait: in this program the database's
    // mutex, the logger's or the target store's), "running", or the kernel
    // function the thread sleeps in.
    static std::string guiThreadState(pid_t program)
    {
        const std::string task = "/proc/" + std::to_string(program) + "/task/" + std::to_string(program);
        std::string wchan;
        std::ifstream(task + "/wchan") >> wchan;
        std::ifstream stat(task + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t end = text.rfind(')');
        const char state = end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
        if (state == 'R')
            return "running";
        if (wchan.find("futex") != std::string::npos)
            return "waiting on a lock";
        return "in " + (wchan.empty() || wchan == "0" ? std::string("?") : wchan);
    }

    Display* display;
    Window window;
    Atom protocols = 0;
    Atom ping = 0;
    long sequence = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM PERIODS [TARGETS] [none|tenth|third]\n", argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int periods = std::max(2, std::atoi(argv[2]));
    const int targetCount = argc > 3 ? std::atoi(argv[3]) : 500;
    const std::string silence = argc > 4 ? argv[4] : "third";
    const int silentEvery = silence == "none" ? 0 : silence == "tenth" ? 10 : silence == "third" ? 3 : -1;
    if (silentEvery < 0 || targetCount < 1 || targetCount > 250 * 250) {
        std::fprintf(stderr, "targets 1 to 62500, silent none, tenth or third\n");
        return 2;
    }
    if (!testsupport::onlyLoopback()) {
        std::fprintf(stderr, "run only in a network namespace with nothing but loopback (soak.sh does that)\n");
        return 2;
    }
    // Every silent host holds five sockets of this process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < static_cast<rlim_t>(targetCount) * 6 + 64)
        std::fprintf(stderr, "the open-file limit (ulimit -n) may be too low for %d targets\n", targetCount);
    wxInitializer toolkit;

    // Each target has an address of its own on 127.0.0.0/8.
    const bool byName = std::getenv("TB_SOAK_NAMES") != nullptr;
    std::vector<std::string> addresses, names, answering, silent;
    std::vector<bool> quiet;
    std::string hostsFile;
    std::map<std::string, int> ownPeriod;
    for (int i = 0; i < targetCount; ++i) {
        addresses.push_back("127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1));
        quiet.push_back(silentEvery != 0 && i % silentEvery == silentEvery - 1);
        names.push_back(byName ? "h" + std::to_string(i) + (quiet.back() ? ".silent.test" : ".answering.test")
                               : addresses.back());
        (quiet.back() ? silent : answering).push_back(addresses.back());
        if (byName && !quiet.back()) {
            hostsFile += addresses.back() + " " + names.back() + "\n";
            ownPeriod[names.back()] = 31 + i % 20;
        }
    }
    std::set<std::string> silentSet, answeringSet;
    for (int i = 0; i < targetCount; ++i)
        (quiet[static_cast<std::size_t>(i)] ? silentSet : answeringSet).insert(names[static_cast<std::size_t>(i)]);
    std::optional<AnsweringServer> server;
    if (!answering.empty())
        server.emplace(answering);
    std::vector<std::unique_ptr<SilentListener>> silentListeners;
    std::uint16_t silentPort = 0;
    for (const std::string& address : silent) {
        silentListeners.push_back(std::make_unique<SilentListener>(address, silentPort));
        silentPort = silentListeners.back()->port();
    }

    const fs::path root = fs::temp_directory_path() / ("tb-soak-" + std::to_string(::getpid()));
    for (const char* folder : {"home", "config", "data/tallowbrook", "state", "cache", "tmp"})
        fs::create_directories(root / folder);
    int nameServer = -1;
    if (byName && (nameServer = installNames(root, hostsFile)) < 0)
        return 2;
    std::ofstream(root / "config" / "tallowbrook.conf") << "[General]\nScanPeriod=30\n";
    {
        DatabaseManager db;
        if (!db.open((root / "data" / "tallowbrook" / "tallowbrook.db").string()) || !db.initialize() ||
            !db.seedDefaultServices())
            return 3;
        for (int i = 0; i < targetCount; ++i) {
            Target target;
            target.hostname = names[static_cast<std::size_t>(i)];
            if (const auto own = ownPeriod.find(target.hostname); own != ownPeriod.end())
                target.scanPeriod = own->second;
            target.group = quiet[static_cast<std::size_t>(i)] ? "silent" : "answering";
            if (quiet[static_cast<std::size_t>(i)]) {
                target.addService(Service("TCP", Protocol::TCP, silentPort, false));
                target.addService(makeHttpService("HTTP", silentPort, 200));
                target.addService(makeHttpsService("HTTPS", silentPort, 200));
            } else {
                target.addService(Service("TCP", Protocol::TCP, server->port(), false));
                target.addService(makeHttpService("HTTP", server->port(), 200));
                target.addService(Service("UDP", Protocol::UDP, 9, false));  // closed: refused at once
            }
            if (!db.saveTarget(target))
                return 3;
        }
    }
    const char* const fileLimits = std::getenv("TB_SOAK_NOFILE");
    const char* const threadLimit = std::getenv("TB_SOAK_THREADS");
    const char* const shim = std::getenv("TB_SOAK_SHIM");
    std::printf("soak: %d targets (%zu silent), 3 services each, scan period 30 s, %d periods%s%s%s%s%s\n",
                targetCount, silent.size(), periods,
                byName ? "; by name, answering hosts on periods of 31-50 s, the name server silent" : "",
                fileLimits ? "; open files (soft:hard) " : "", fileLimits ? fileLimits : "",
                threadLimit ? "; threads refused past " : "", threadLimit ? threadLimit : "");

    std::map<std::string, std::string> environment{{"HOME", (root / "home").string()},
                                                   {"XDG_CONFIG_HOME", (root / "config").string()},
                                                   {"XDG_DATA_HOME", (root / "data").string()},
                                                   {"XDG_STATE_HOME", (root / "state").string()},
                                                   {"XDG_CACHE_HOME", (root / "cache").string()},
                                                   {"TMPDIR", (root / "tmp").string()}};
    if (threadLimit && shim) {
        environment["LD_PRELOAD"] = shim;
        environment["TB_THREAD_LIMIT"] = threadLimit;
    }
    std::vector<std::string> command{program};
    if (fileLimits)
        command = {"/usr/bin/prlimit", std::string("--nofile=") + fileLimits, "--", program};
    const pid_t pid = testsupport::spawnCommand(command, environment, (root / "output.txt").string());
    testsupport::Desktop desktop;
    const auto window = desktop.waitForWindow(pid, "Tallowbrook", std::chrono::seconds(60));
    if (!window) {
        std::fprintf(stderr, "no window; see %s\n", (root / "output.txt").c_str());
        return 4;
    }

    // Passes overlap once silent probes hold workers, so the run counts scan
    // periods of 30 s. The figures start after the first.
    const fs::path database = root / "data" / "tallowbrook" / "tallowbrook.db";
    Pinger pinger(*window);
    long longestBlock = 0, pings = 0, late = 0, unanswered = 0;
    long passLongest = 0, passLate = 0, passThreads = 0, mostThreads = 0;
    std::vector<long> passMemory;
    double loadSum = 0;
    const auto started = Clock::now();
    double measuredFrom = 0, cpuFrom = 0;
    std::int64_t storedFrom = 0, storedTo = 0;
    Clock::time_point measureStart;
    int reported = 0;
    std::map<std::string, int> lateStates;
    long samples = 0, mostDescriptors = 0;
    std::uintmax_t logFrom = 0;
    const long programFileLimit = openFileLimitOf(pid);
    while (reported < periods && !testsupport::hasEnded(pid)) {
        std::string lateState;
        const long ms = pinger.roundTrip(2000, pid, lateState);
        const bool measuring = reported >= 1;
        if (measuring) {
            if (!lateState.empty())
                ++lateStates[lateState];
            ++pings;
            if (ms < 0)
                ++unanswered;
            else
                longestBlock = std::max(longestBlock, ms);
            late += ms < 0 || ms > 100 ? 1 : 0;
        }
        passLongest = std::max(passLongest, ms < 0 ? 2000 : ms);
        passLate += ms < 0 || ms > 100 ? 1 : 0;
        passThreads = std::max(passThreads, statusField(pid, "Threads"));
        if (++samples % 10 == 0 && reported >= 1)
            mostDescriptors = std::max(mostDescriptors, openDescriptors(pid));
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        if (elapsed >= 30 * (reported + 1)) {
            ++reported;
            const long kib = statusField(pid, "VmRSS");
            const std::int64_t stored = storedResults(database);
            const double load = loadAverage();
            if (reported == 1) {
                logFrom = logBytes(root / "state" / "tallowbrook" / "tallowbrook.log");
                measuredFrom = static_cast<double>(std::time(nullptr));
                measureStart = Clock::now();
                cpuFrom = cpuSeconds(pid);
                storedFrom = stored;
            } else {
                passMemory.push_back(kib);
                mostThreads = std::max(mostThreads, passThreads);
                loadSum += load;
                storedTo = stored;
            }
            std::printf("period %3d at %5llds: resident %ld KiB, threads %ld (most %ld), %lld results stored, "
                        "GUI answers: longest %ld ms, %ld over 100 ms (load %.1f)%s\n",
                        reported, static_cast<long long>(elapsed), kib, statusField(pid, "Threads"), passThreads,
                        static_cast<long long>(stored), passLongest, passLate, load,
                        reported == 1 ? " [start-up, not in the figures]" : "");
            std::fflush(stdout);
            passLongest = passLate = passThreads = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool endedEarly = testsupport::hasEnded(pid);
    if (endedEarly)
        std::printf("the program ended during the run, after %lld s; see %s\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count()),
                    (root / "output.txt").c_str());
    const double measuredSeconds = std::chrono::duration<double>(Clock::now() - measureStart).count();
    const double cpuShare = 100.0 * (cpuSeconds(pid) - cpuFrom) / measuredSeconds;
    const long peakKiB = statusField(pid, "VmHWM");
    std::printf("GUI thread: %ld pings, longest answer %ld ms, %ld later than 100 ms, %ld unanswered in 2 s\n", pings,
                longestBlock, late, unanswered);
    for (const auto& [state, count] : lateStates)
        std::printf("  at 100 ms without an answer, the GUI thread was %s: %d times\n", state.c_str(), count);

    // The gap between one host's probes of one service, from the program's
    // own log; answering and silent hosts apart.
    std::vector<double> answeringGaps, silentGaps;
    std::size_t hostsProbed = 0;
    for (const auto& [key, times] : probeTimes(root / "state" / "tallowbrook" / "tallowbrook.log", measuredFrom)) {
        const std::string host = key.substr(0, key.find(" / "));
        std::vector<double>& gaps = silentSet.count(host) != 0 ? silentGaps : answeringGaps;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        // A host on a period of its own is measured against a 30 s period:
        // its own period taken off, 30 s added.
        const auto own = ownPeriod.find(host);
        const double shift = own == ownPeriod.end() ? 0.0 : own->second - 30.0;
        for (std::size_t i = 1; i < sorted.size(); ++i)
            gaps.push_back(sorted[i] - sorted[i - 1] - shift);
        ++hostsProbed;
    }
    const Spread answeringSpread = spreadOf(answeringGaps), silentSpread = spreadOf(silentGaps);
    std::printf("gaps between probes of one host and service: answering median %.1f s, p99 %.1f s, max %.1f s (%zu); "
                "silent median %.1f s, p99 %.1f s, max %.1f s (%zu); %zu host-services probed\n",
                answeringSpread.median, answeringSpread.p99, answeringSpread.max, answeringSpread.count,
                silentSpread.median, silentSpread.p99, silentSpread.max, silentSpread.count, hostsProbed);

    const fs::path logFile = root / "state" / "tallowbrook" / "tallowbrook.log";
    // The log keeps its file and the one it rolled over to, 16 MiB each: at
    // least one file's worth of history, at most two.
    const double logRate = measuredSeconds > 0 ? static_cast<double>(logBytes(logFile) - logFrom) / measuredSeconds : 0;
    const double fileMinutes = logRate > 0 ? 16.0 * 1024 * 1024 / logRate / 60 : 0;
    std::printf("log: %.1f KiB/s; the log holds %.0f to %.0f minutes\n", logRate / 1024, fileMinutes, 2 * fileMinutes);
    const std::size_t unearned = unearnedResults(logFile, measuredFrom, answeringSet);
    const std::size_t limitErrors = logLinesWith(logFile, "could not be made: this program reached");
    const std::size_t threadWarnings = logLinesWith(logFile, "the system refused a thread");
    std::printf("limits: most descriptors %ld of %ld, %zu answering probes with a result their servers did not "
                "give, %zu ERROR lines for the program's own limits, %zu WARN lines for refused threads\n",
                mostDescriptors, programFileLimit, unearned, limitErrors, threadWarnings);

    // Close with probes running (silent servers hold them to their time-out).
    const auto closing = Clock::now();
    desktop.askToClose(*window);
    std::string closeText;
    int exitCode = 0;
    // A program that asks before it quits is not answered here: only its
    // question's arrival is timed.
    if (desktop.waitForTitledWindow(pid, "Quit Tallowbrook", std::chrono::seconds(2))) {
        closeText = "question after " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count()) +
                    " ms, then killed";
        ::kill(pid, SIGKILL);
        testsupport::waitForExit(pid, std::chrono::seconds(10));
    } else if (const auto status = testsupport::waitForExit(pid, std::chrono::seconds(60))) {
        closeText = "ended with status " + std::to_string(*status) + " after " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count()) +
                    " ms";
        exitCode = *status == 0 ? 0 : 6;
    } else {
        closeText = "did not end within 60 s";
        ::kill(pid, SIGKILL);
        exitCode = 5;
    }
    if (endedEarly)
        exitCode = 7;
    std::printf("close: %s\n", closeText.c_str());
    if (!passMemory.empty())
        std::printf("memory: first measured period %ld KiB, last %ld KiB, highest %ld KiB, peak of the run %ld KiB\n",
                    passMemory.front(), passMemory.back(), *std::max_element(passMemory.begin(), passMemory.end()),
                    peakKiB);
    // One table row for soak.sh: targets, silent, answering gap median/p99/max,
    // silent gap median/p99/max, results/s, CPU %, highest resident MB, most
    // threads, GUI longest wait, mean load.
    const double rate = measuredSeconds > 0 ? static_cast<double>(storedTo - storedFrom) / measuredSeconds : 0;
    const auto gapText = [](const Spread& g) {
        char text[64];
        if (g.count == 0)
            return std::string("-");
        std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f", g.median, g.p99, g.max);
        return std::string(text);
    };
    std::string limitsText = byName ? "by name" : "addresses";
    if (fileLimits)
        limitsText += std::string(", files ") + fileLimits;
    if (threadLimit)
        limitsText += std::string(", threads ") + threadLimit;
    std::printf("summary: | %d | %s | %s | %s | %s | %.0f | %.0f %% | %.0f | %ld | %ld of %ld | %zu | %zu / %zu | %s | "
                "%.0f-%.0f min | %ld ms | %.1f |\n",
                targetCount, silence.c_str(), limitsText.c_str(), gapText(answeringSpread).c_str(),
                gapText(silentSpread).c_str(), rate, cpuShare,
                passMemory.empty() ? 0.0 : *std::max_element(passMemory.begin(), passMemory.end()) / 1024.0,
                mostThreads, mostDescriptors, programFileLimit, unearned, limitErrors, threadWarnings,
                endedEarly ? "ended early" : "ran", fileMinutes, 2 * fileMinutes, longestBlock,
                passMemory.empty() ? 0.0 : loadSum / static_cast<double>(passMemory.size()));
    if (nameServer >= 0)
        ::close(nameServer);
    if (!std::getenv("TB_SOAK_KEEP"))
        fs::remove_all(root);
    else
        std::printf("files kept in %s\n", root.c_str());
    return exitCode;
}
