// The real executable, started as a user would start it: its own home and
// XDG folders, its own temporary folder (the lock lives there), the test's
// display, and only loopback to probe.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "core/database_manager.h"
#include "core/service.h"
#include "core/target.h"
#include "platform/loopback_servers.h"
#include "support/core/scratch_folder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Generous: a sanitizer build on a busy machine starts slowly. Only a hang
// runs into it.
constexpr auto kStartLimit = 60s;

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool waitFor(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Whether the process has ended, without collecting its exit status.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Only a namespace with nothing but loopback keeps the example hosts, which
// are public names, from being probed.
bool onlyLoopback()
{
    // The interfaces of this process's own network namespace.
    std::ifstream dev("/proc/self/net/dev");
    std::string line;
    int interfaces = 0;
    for (int number = 0; std::getline(dev, line); ++number) {
        const auto colon = line.find(':');
        if (number < 2 || colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        if (name != "lo")
            return false;
        ++interfaces;
    }
    return interfaces == 1;
}

// The top-level windows of another process on the test's display.
class Desktop {
public:
    Desktop() : display(XOpenDisplay(nullptr))
    {
        if (display) {
            pidAtom = XInternAtom(display, "_NET_WM_PID", False);
            protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
            deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
        }
    }
    ~Desktop()
    {
        if (display)
            XCloseDisplay(display);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return display != nullptr; }

    // Mapped windows of the process, with their titles.
    std::map<Window, std::string> windowsOf(pid_t pid)
    {
        std::map<Window, std::string> found;
        collect(DefaultRootWindow(display), pid, found);
        return found;
    }

    // What the close box of a title bar sends.
    void askToClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocolsAtom;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteAtom);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

private:
    void collect(Window window, pid_t pid, std::map<Window, std::string>& found)
    {
        XWindowAttributes attributes{};
        if (windowPid(window) == pid && XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            char* name = nullptr;
            XFetchName(display, window, &name);
            found[window] = name ? name : "";
            if (name)
                XFree(name);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i)
            collect(children[i], pid, found);
        if (children)
            XFree(children);
    }

    long windowPid(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* display;
    Atom pidAtom = 0;
    Atom protocolsAtom = 0;
    Atom deleteAtom = 0;
};

// One user's folders and one start of the program in them.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!onlyLoopback())
            GTEST_SKIP() << "the program is started only in a namespace that has nothing but loopback";
        ASSERT_TRUE(desktop.ok()) << "no display";
        executable = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().utf8_string() + "/tallowbrook";
        ASSERT_TRUE(std::filesystem::exists(executable)) << executable;
        for (const char* folder : {"home", "config", "data", "state", "cache", "tmp"})
            std::filesystem::create_directories(scratch.path() / folder);
    }

    void TearDown() override
    {
        for (pid_t pid : started) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    std::filesystem::path dataFolder() const { return scratch.path() / "data" / "tallowbrook"; }
    std::filesystem::path databaseFile() const { return dataFolder() / "tallowbrook.db"; }
    std::filesystem::path logFile() const { return scratch.path() / "state" / "tallowbrook" / "tallowbrook.log"; }
    std::string log() const { return readAll(logFile()); }

    pid_t start(const std::string& outputName = "output")
    {
        const std::map<std::string, std::string> overrides = {
            {"HOME", (scratch.path() / "home").string()},
            {"XDG_CONFIG_HOME", (scratch.path() / "config").string()},
            {"XDG_DATA_HOME", (scratch.path() / "data").string()},
            {"XDG_STATE_HOME", (scratch.path() / "state").string()},
            {"XDG_CACHE_HOME", (scratch.path() / "cache").string()},
            {"TMPDIR", (scratch.path() / "tmp").string()},
        };
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!overrides.count(text.substr(0, text.find('='))))
                env.push_back(text);
        }
        for (const auto& [name, value] : overrides)
            env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : env)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        const std::string output = (scratch.path() / (outputName + ".txt")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = executable;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            return -1;
        started.push_back(pid);
        return pid;
    }

    std::string output(const std::string& name = "output") const
    {
        return readAll(scratch.path() / (name + ".txt"));
    }

    // The process's one window, once it is on the screen.
    std::optional<Window> waitForWindow(pid_t pid)
    {
        std::optional<Window> window;
        waitFor(
            [&] {
                const auto windows = desktop.windowsOf(pid);
                if (windows.size() == 1 && windows.begin()->second == "Tallowbrook")
                    window = windows.begin()->first;
                return window.has_value() || hasEnded(pid);
            },
            kStartLimit);
        return window;
    }

    // The exit status, or nullopt when the process did not end within `limit`.
    std::optional<int> waitForExit(pid_t pid, std::chrono::steady_clock::duration limit)
    {
        int status = 0;
        bool ended = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit);
        if (!ended)
            return std::nullopt;
        std::erase(started, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A database that holds only `target`, so no example host is added.
    void prepareDatabase(const Target& target)
    {
        std::filesystem::create_directories(dataFolder());
        DatabaseManager db;
        ASSERT_TRUE(db.open(databaseFile().string()));
        ASSERT_TRUE(db.initialize());
        ASSERT_TRUE(db.seedDefaultServices());
        ASSERT_TRUE(db.saveTarget(target));
        db.close();
    }

    static Target loopbackTarget(std::uint16_t httpPort, bool enabled)
    {
        Target target;
        target.hostname = "127.0.0.1";
        target.ipAddress = "127.0.0.1";
        target.enabled = enabled;
        target.services.push_back(makeHttpService("HTTP", httpPort, 200));
        return target;
    }

    void closeAndExpectCleanExit(pid_t pid, Window window)
    {
        desktop.askToClose(window);
        const auto status = waitForExit(pid, kStartLimit);
        ASSERT_TRUE(status.has_value()) << "the program did not end after its window was closed";
        EXPECT_EQ(*status, 0) << output();
    }

    testsupport::ScratchFolder scratch;
    Desktop desktop;
    std::string executable;
    std::vector<pid_t> started;
};

} // namespace

TEST_F(ProgramFixture, StartsWithItsDatabaseInTheDataFolderAndEndsOnClose)
{
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_NE(log().find("[INFO] database opened: " + databaseFile().string()), std::string::npos) << log();
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "tmp" / "Tallowbrook_SingleInstance"));
    closeAndExpectCleanExit(pid, *window);
}

TEST_F(ProgramFixture, SecondCopyShowsTheBoxExitsNonZeroAndTouchesNoFileOfTheFirst)
{
    prepareDatabase(loopbackTarget(9, false));
    const pid_t first = start("first");
    ASSERT_GT(first, 0);
    const auto frame = waitForWindow(first);
    ASSERT_TRUE(frame) << output("first");

    std::map<std::string, std::string> before;
    for (const char* suffix : {"", "-wal", "-shm"})
        before[suffix] = readAll(databaseFile().string() + suffix);
    ASSERT_FALSE(before[""].empty());

    const pid_t second = start("second");
    ASSERT_GT(second, 0);
    const auto box = waitForWindow(second);
    ASSERT_TRUE(box) << output("second");
    EXPECT_NE(log().find("[INFO] single instance: another Tallowbrook already holds the lock - aborting startup"),
              std::string::npos);
    desktop.askToClose(*box);
    const auto status = waitForExit(second, kStartLimit);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);

    for (const auto& [suffix, bytes] : before)
        EXPECT_EQ(readAll(databaseFile().string() + suffix), bytes) << "tallowbrook.db" << suffix;
    EXPECT_EQ(desktop.windowsOf(first).size(), 1u) << "the first copy runs on";
    closeAndExpectCleanExit(first, *frame);
}

TEST_F(ProgramFixture, DataFolderThatIsAFileGivesTheErrorLineAndAWindowWithoutTargets)
{
    std::ofstream(dataFolder()) << "not a folder";
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    EXPECT_NE(log().find("[ERROR] database could not be opened: "), std::string::npos) << log();
    EXPECT_EQ(log().find("database opened"), std::string::npos);
    EXPECT_EQ(readAll(dataFolder()), "not a folder");
    closeAndExpectCleanExit(pid, *window);
}

// The close waits for the running probe (bounded by its time-out) and then
// ends the process; no worker outlives the window.
TEST_F(ProgramFixture, CloseWhileAProbeHangsOnASilentServerEndsTheProcess)
{
    probetest::TcpServer silent([](const probetest::Connection& connection) { connection.holdSilently(); });
    prepareDatabase(loopbackTarget(silent.port(), true));
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return silent.accepted() > 0; }, kStartLimit)) << "the probe never came";

    desktop.askToClose(*window);
    const auto status = waitForExit(pid, 30s);
    ASSERT_TRUE(status.has_value()) << "the close hung on the probe";
    EXPECT_EQ(*status, 0) << output();
}

TEST_F(ProgramFixture, ServerThatResetsMidRequestDoesNotKillTheProgram)
{
    probetest::TcpServer resetting([](const probetest::Connection& connection) {
        char first[4];
        connection.waitReadable(3000);
        (void)!::recv(connection.fd(), first, sizeof first, 0);
        const linger abort{1, 0};
        ::setsockopt(connection.fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    prepareDatabase(loopbackTarget(resetting.port(), true));
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const auto window = waitForWindow(pid);
    ASSERT_TRUE(window) << output();
    ASSERT_TRUE(waitFor([&] { return resetting.accepted() > 0; }, kStartLimit));
    // The probe's outcome reaches the log once the worker has dealt with the reset.
    ASSERT_TRUE(waitFor([&] { return log().find("scan pass complete") != std::string::npos; }, kStartLimit)) << log();
    EXPECT_FALSE(hasEnded(pid)) << "the program died: " << output();
    closeAndExpectCleanExit(pid, *window);
}
