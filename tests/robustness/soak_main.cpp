// Soak and responsiveness run of the real program, outside CI (see soak.sh):
// 500 targets of three services each against loopback servers, a third of
// the targets silent, at the shortest scan period. Prints, per scan pass, the
// program's resident memory; throughout, how long the GUI thread took to
// answer window-manager pings; at the end, how long the close took.
//
//   tb_soak PROGRAM PASSES [TARGETS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "core/database_manager.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "support/gui/program_process.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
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
    long roundTrip(long limitMs)
    {
        const long token = ++sequence;
        XEvent event = testsupport::protocolMessage(window, protocols, ping, token);
        const auto sent = Clock::now();
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        const auto deadline = sent + std::chrono::milliseconds(limitMs);
        while (Clock::now() < deadline) {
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
        std::fprintf(stderr, "usage: %s PROGRAM PASSES [TARGETS]\n", argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int passes = std::atoi(argv[2]);
    const int targetCount = argc > 3 ? std::atoi(argv[3]) : 500;
    if (!testsupport::onlyLoopback()) {
        std::fprintf(stderr, "run only in a network namespace with nothing but loopback (soak.sh does that)\n");
        return 2;
    }
    wxInitializer toolkit;

    // Each target has an address of its own on 127.0.0.0/8.
    std::vector<std::string> answering, silent;
    for (int i = 0; i < targetCount; ++i) {
        const std::string address = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        (i % 3 == 2 ? silent : answering).push_back(address);
    }
    AnsweringServer server(answering);
    std::vector<std::unique_ptr<SilentListener>> silentListeners;
    std::uint16_t silentPort = 0;
    for (const std::string& address : silent) {
        silentListeners.push_back(std::make_unique<SilentListener>(address, silentPort));
        silentPort = silentListeners.back()->port();
    }

    const fs::path root = fs::temp_directory_path() / ("tb-soak-" + std::to_string(::getpid()));
    for (const char* folder : {"home", "config", "data/tallowbrook", "state", "cache", "tmp"})
        fs::create_directories(root / folder);
    std::ofstream(root / "config" / "tallowbrook.conf") << "[General]\nScanPeriod=30\n";
    {
        DatabaseManager db;
        if (!db.open((root / "data" / "tallowbrook" / "tallowbrook.db").string()) || !db.initialize() ||
            !db.seedDefaultServices())
            return 3;
        for (int i = 0; i < targetCount; ++i) {
            Target target;
            const bool quiet = i % 3 == 2;
            target.hostname = (quiet ? silent : answering)[static_cast<std::size_t>(quiet ? i / 3 : i - i / 3)];
            target.group = quiet ? "silent" : "answering";
            if (quiet) {
                target.addService(Service("TCP", Protocol::TCP, silentPort, false));
                target.addService(makeHttpService("HTTP", silentPort, 200));
                target.addService(makeHttpsService("HTTPS", silentPort, 200));
            } else {
                target.addService(Service("TCP", Protocol::TCP, server.port(), false));
                target.addService(makeHttpService("HTTP", server.port(), 200));
                target.addService(Service("UDP", Protocol::UDP, 9, false));  // closed: refused at once
            }
            if (!db.saveTarget(target))
                return 3;
        }
    }
    std::printf("soak: %d targets (%zu silent), 3 services each, scan period 30 s, %d passes\n", targetCount,
                silent.size(), passes);

    const pid_t pid = testsupport::spawnProgram(program,
                                                {{"HOME", (root / "home").string()},
                                                 {"XDG_CONFIG_HOME", (root / "config").string()},
                                                 {"XDG_DATA_HOME", (root / "data").string()},
                                                 {"XDG_STATE_HOME", (root / "state").string()},
                                                 {"XDG_CACHE_HOME", (root / "cache").string()},
                                                 {"TMPDIR", (root / "tmp").string()}},
                                                (root / "output.txt").string());
    testsupport::Desktop desktop;
    const auto window = desktop.waitForWindow(pid, "Tallowbrook", std::chrono::seconds(60));
    if (!window) {
        std::fprintf(stderr, "no window; see %s\n", (root / "output.txt").c_str());
        return 4;
    }

    // The program's passes overlap once silent probes fill the workers, so a
    // pass here is one scan period of 30 s.
    const fs::path database = root / "data" / "tallowbrook" / "tallowbrook.db";
    Pinger pinger(*window);
    long longestBlock = 0, pings = 0, late = 0, unanswered = 0;
    long passLongest = 0, passLate = 0;
    std::vector<long> passMemory;
    const auto started = Clock::now();
    int reported = 0;
    while (reported < passes && !testsupport::hasEnded(pid)) {
        const long ms = pinger.roundTrip(2000);
        ++pings;
        if (ms < 0)
            ++unanswered;
        else
            longestBlock = std::max(longestBlock, ms);
        passLongest = std::max(passLongest, ms < 0 ? 2000 : ms);
        late += ms < 0 || ms > 100 ? 1 : 0;
        passLate += ms < 0 || ms > 100 ? 1 : 0;
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        if (elapsed >= 30 * (reported + 1)) {
            ++reported;
            const long kib = residentKiB(pid);
            passMemory.push_back(kib);
            std::printf("pass %3d at %5llds: resident %ld KiB, %lld results stored, GUI answers: longest %ld ms, "
                        "%ld over 100 ms (load %.1f)\n",
                        reported, static_cast<long long>(elapsed), kib,
                        static_cast<long long>(storedResults(database)), passLongest, passLate, loadAverage());
            std::fflush(stdout);
            passLongest = passLate = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("GUI thread: %ld pings, longest answer %ld ms, %ld later than 100 ms, %ld unanswered in 2 s\n", pings,
                longestBlock, late, unanswered);

    // Close with probes running (silent servers hold them to their time-out).
    const auto closing = Clock::now();
    desktop.askToClose(*window);
    // A program that asks before it quits is not answered here: only its
    // question's arrival is timed.
    if (const auto question = desktop.waitForTitledWindow(pid, "Quit Tallowbrook", std::chrono::seconds(2))) {
        std::printf("close: the quit question came after %lld ms; it is not answered here, the program is killed\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count()));
        ::kill(pid, SIGKILL);
        testsupport::waitForExit(pid, std::chrono::seconds(10));
        fs::remove_all(root);
        return 0;
    }
    const auto status = testsupport::waitForExit(pid, std::chrono::seconds(60));
    const long closeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count();
    if (!status) {
        std::printf("close: the program did not end within 60 s\n");
        ::kill(pid, SIGKILL);
        return 5;
    }
    std::printf("close: ended with status %d after %ld ms\n", *status, closeMs);
    if (!passMemory.empty())
        std::printf("memory: first pass %ld KiB, last pass %ld KiB, highest %ld KiB\n", passMemory.front(),
                    passMemory.back(), *std::max_element(passMemory.begin(), passMemory.end()));
    if (!std::getenv("TB_SOAK_KEEP"))
        fs::remove_all(root);
    else
        std::printf("files kept in %s\n", root.c_str());
    return *status == 0 ? 0 : 6;
}
