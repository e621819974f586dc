#include "ui/main/desktop_announcer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/core/scoped_env.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "support/gui/session_bus.h"
#include "support/gui/toolkit_log_recorder.h"
#include "ui/main/outage_notifier.h"

extern char** environ;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lets the event loop run until `done` holds or about ten seconds passed.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        testsupport::pumpEvents(1);
        wxMilliSleep(5);
    }
    return done();
}

// A program started with its output in a file, stopped at the end.
class Monitor {
public:
    Monitor(const std::vector<std::string>& argv, const std::string& output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Monitor()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

constexpr const char* kUnderPrivateBus = "TB_TEST_UNDER_PRIVATE_BUS";

// Runs the named test of this binary again in a process of its own, after
// `prefix` (a program that sets the bus up, or nothing), with the marker and
// `extra` in its environment; its exit code. The session bus connection of
// the toolkit's notifications is made once a process, so a test that needs a
// bus of its own needs a process of its own.
long rerunUnderPrivateBus(const wxString& test, std::vector<wxString> prefix,
                          const std::map<wxString, wxString>& extra = {})
{
    const wxString self = wxStandardPaths::Get().GetExecutablePath();
    const wxString filter = "--gtest_filter=DesktopAnnouncer." + test;
    prefix.push_back(self);
    prefix.push_back(filter);
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : prefix)
        argv.push_back(arg.wc_str());
    argv.push_back(nullptr);
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env[kUnderPrivateBus] = "1";
    for (const auto& [name, value] : extra)
        env.env[name] = value;
    return wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS, nullptr, &env);
}

// The desktop notification calls a bus monitor printed, each with the id it
// asked to replace and the id the notification daemon answered with.
struct NotifyCall {
    std::string key;  // the caller's name and the call's serial
    unsigned replaces = 0;
    std::optional<unsigned> answered;
};

std::vector<NotifyCall> notifyCalls(const std::string& monitorText)
{
    std::vector<NotifyCall> calls;
    std::map<std::string, unsigned> answers;
    const auto field = [](const std::string& line, const std::string& name) {
        const auto at = line.find(" " + name + "=");
        if (at == std::string::npos)
            return std::string();
        const auto from = at + name.size() + 2;
        return line.substr(from, line.find_first_of(" ;", from) - from);
    };
    // The first number a message carries: the replaced id of a call (after
    // the application's name), the new id of an answer.
    const auto firstNumber = [](std::istringstream& in) -> std::optional<unsigned> {
        std::string line;
        const std::streampos start = in.tellg();
        while (std::getline(in, line) && line.rfind("   ", 0) == 0)
            if (line.rfind("   uint32 ", 0) == 0)
                return static_cast<unsigned>(std::stoul(line.substr(10)));
        in.clear();
        in.seekg(start);
        return std::nullopt;
    };
    std::istringstream in(monitorText);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("method call ", 0) == 0 && line.find("member=Notify") != std::string::npos) {
            NotifyCall call;
            call.key = field(line, "sender") + "/" + field(line, "serial");
            call.replaces = firstNumber(in).value_or(~0u);
            calls.push_back(call);
        } else if (line.rfind("method return ", 0) == 0) {
            if (const auto id = firstNumber(in))
                answers[field(line, "destination") + "/" + field(line, "reply_serial")] = *id;
        }
    }
    for (NotifyCall& call : calls)
        if (const auto found = answers.find(call.key); found != answers.end())
            call.answered = found->second;
    return calls;
}

// A player that shrugs off SIGTERM, and says it started by making `ready`.
void writeStubbornPlayer(const std::string& player, const std::string& ready)
{
    std::ofstream(player) << "#!/bin/sh\n"
                          << "trap '' TERM\n"
                          << ": > '" << ready << "'\n"
                          << "while :; do /bin/sleep 0.02; done\n";
    ASSERT_EQ(::chmod(player.c_str(), 0755), 0);
}

} // namespace

// One real notification, seen on a session bus of the test's own.
TEST(DesktopAnnouncer, NotificationReachesTheSessionBus)
{
    if (!std::getenv(kUnderPrivateBus)) {
        // Run this same test again inside a private session bus.
        const long code = rerunUnderPrivateBus("NotificationReachesTheSessionBus", {"dbus-run-session", "--"});
        EXPECT_EQ(code, 0) << "the test under dbus-run-session failed (its output is above)";
        return;
    }

    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    testsupport::ScratchFolder scratch;
    const std::string seen = scratch.file("monitor.txt");
    Monitor monitor({"dbus-monitor", "interface='org.freedesktop.Notifications',member='Notify'"}, seen);
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(waitFor([&] { return readFile(seen).find("NameAcquired") != std::string::npos; }))
        << "dbus-monitor did not start: " << readFile(seen);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "announcer test");
    {
        DesktopAnnouncer announcer;
        announcer.showNotification("Tallowbrook", OutageNotifier::notificationText({{"alpha", "HTTP"}}), frame);
        // The monitor prints the hints (the icon's bytes first) after the
        // text: wait for the urgency's value too, not just the text.
        const bool arrived = waitFor([&] {
            const std::string text = readFile(seen);
            const auto urgency = text.find("string \"urgency\"");
            return text.find("member=Notify") != std::string::npos &&
                   text.find("string \"alpha is not answering on HTTP.\"") != std::string::npos &&
                   urgency != std::string::npos && text.find("byte", urgency) != std::string::npos;
        });
        const std::string text = readFile(seen);
        EXPECT_TRUE(arrived) << text;
        EXPECT_NE(text.find("string \"Tallowbrook\""), std::string::npos) << text;
        // Warning urgency: 1 (normal) or more, never 0 (low), which desktops only list.
        const auto urgency = text.find("string \"urgency\"");
        ASSERT_NE(urgency, std::string::npos) << text;
        EXPECT_EQ(text.find("variant             byte 0", urgency), std::string::npos) << text;
    }
    frame->Destroy();
}

// The next alarm replaces the last one on screen: a desktop that keeps its
// notifications gets the same id again rather than a pile of them.
TEST(DesktopAnnouncer, TheNextAlarmReplacesTheLastNotification)
{
    if (!std::getenv(kUnderPrivateBus)) {
        // A notification daemon that answers with ids, on a bus of the test's own.
        testsupport::ScratchFolder scratch;
        testsupport::SessionBus bus(scratch.path() / "bus");
        ASSERT_TRUE(bus.ok()) << bus.problem();
        const long code = rerunUnderPrivateBus("TheNextAlarmReplacesTheLastNotification", {},
                                               {{"DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(bus.address())}});
        EXPECT_EQ(code, 0) << "the test on the private bus failed (its output is above)";
        EXPECT_EQ(bus.notificationCount(), 2u) << bus.notifications();
        return;
    }

    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    testsupport::ScratchFolder scratch;
    const std::string seen = scratch.file("monitor.txt");
    Monitor monitor({"dbus-monitor", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
                     "type='method_return'"},
                    seen);
    ASSERT_TRUE(monitor.started());
    ASSERT_TRUE(waitFor([&] { return readFile(seen).find("NameAcquired") != std::string::npos; }))
        << "dbus-monitor did not start: " << readFile(seen);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "announcer test");
    {
        DesktopAnnouncer announcer;
        const auto answered = [&](std::size_t count) {
            return waitFor([&] {
                const auto calls = notifyCalls(readFile(seen));
                return calls.size() >= count && calls[count - 1].answered;
            });
        };
        announcer.showNotification("Tallowbrook", OutageNotifier::notificationText({{"alpha", "HTTP"}}), frame);
        ASSERT_TRUE(answered(1)) << readFile(seen);
        announcer.showNotification("Tallowbrook", OutageNotifier::notificationText({{"beta", "SSH"}}), frame);
        ASSERT_TRUE(answered(2)) << readFile(seen);
    }
    frame->Destroy();

    const std::string text = readFile(seen);
    const auto calls = notifyCalls(text);
    ASSERT_EQ(calls.size(), 2u) << text;
    EXPECT_EQ(calls[0].replaces, 0u) << text;
    ASSERT_TRUE(calls[0].answered) << text;
    EXPECT_NE(*calls[0].answered, 0u) << text;
    EXPECT_EQ(calls[1].replaces, *calls[0].answered) << "the second alarm did not replace the first\n" << text;
    EXPECT_NE(text.find("string \"beta is not answering on SSH.\""), std::string::npos) << text;
}

// Without a session bus nothing is shown, nothing blocks and the toolkit
// logs nothing that its window log would put in a message box.
TEST(DesktopAnnouncer, NoSessionBusIsQuiet)
{
    testsupport::ScratchFolder scratch;
    const testsupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch.file("no-bus"));
    auto* log = new testsupport::ToolkitLogRecorder;
    wxLog* previous = wxLog::SetActiveTarget(log);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "announcer test");
    {
        DesktopAnnouncer announcer;
        for (int i = 0; i < 3; ++i)
            announcer.showNotification("Tallowbrook", "3 services are not answering.", frame);
        testsupport::pumpEvents();
    }
    frame->Destroy();
    const std::vector<wxString> shown = log->shown;
    delete wxLog::SetActiveTarget(previous);
    for (const wxString& line : shown)
        ADD_FAILURE() << "the toolkit would show: " << line.utf8_string();
}

// The alarm tone through a real program found on PATH, started without a
// shell, one at a time, and run again once it has ended.
TEST(DesktopAnnouncer, AudioPlayerRunsOneAtATime)
{
    testsupport::ScratchFolder scratch;
    const std::string runs = scratch.file("runs.txt");
    const std::string release = scratch.file("release");
    const std::string player = scratch.file("pw-play");
    std::ofstream(player) << "#!/bin/sh\n"
                          << "printf '%s|' \"$@\" >> '" << runs << "'\n"
                          << "echo >> '" << runs << "'\n"
                          << "while [ ! -e '" << release << "' ]; do /bin/sleep 0.02; done\n";
    ASSERT_EQ(::chmod(player.c_str(), 0755), 0);
    const testsupport::ScopedEnv path("PATH", scratch.path().string());

    const wxString tone = OutageNotifier::alarmSoundPath();
    ASSERT_FALSE(tone.empty()) << "the build generates the alarm sound";
    const std::string oneRun = tone.utf8_string() + "|\n";
    const auto runCount = [&] {
        const std::string text = readFile(runs);
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };

    DesktopAnnouncer announcer;
    announcer.playAlarmSound();
    ASSERT_TRUE(announcer.player().hasSound());
    ASSERT_TRUE(waitFor([&] { return runCount() == 1; })) << readFile(runs);
    EXPECT_TRUE(announcer.player().isPlaying());
    for (int i = 0; i < 10; ++i)
        announcer.playAlarmSound();

    std::ofstream(release) << "go";
    ASSERT_TRUE(waitFor([&] { return !announcer.player().isPlaying(); })) << "the end of the player was not noticed";
    std::filesystem::remove(release);
    announcer.playAlarmSound();
    ASSERT_TRUE(waitFor([&] { return runCount() == 2; })) << readFile(runs);
    EXPECT_EQ(readFile(runs), oneRun + oneRun) << "alarms while it played started nothing";

    std::ofstream(release) << "go";
    EXPECT_TRUE(waitFor([&] { return !announcer.player().isPlaying(); }));
}

// The system's side of the player's time limit: one-shot timers on the event
// loop (one scheduled from inside another), and a player that shrugs off
// SIGTERM ended by SIGKILL, its end reported.
TEST(DesktopAnnouncer, SystemOutputTimesAndEndsAStubbornPlayer)
{
    testsupport::ScratchFolder scratch;
    const std::string player = scratch.file("stubborn-player");
    const std::string ready = scratch.file("ready");
    ASSERT_NO_FATAL_FAILURE(writeStubbornPlayer(player, ready));

    const auto output = platform::makeSystemAlarmOutput();
    bool ended = false;
    int status = 0;
    const long pid = output->start({wxString::FromUTF8(player)}, [&](int code) {
        ended = true;
        status = code;
    });
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(ready); })) << "the player did not start";

    output->sendSignal(pid, SIGTERM);
    int fired = 0;
    output->after(std::chrono::milliseconds(100), [&] {
        ++fired;
        output->after(std::chrono::milliseconds(1), [&] { ++fired; });
    });
    ASSERT_TRUE(waitFor([&] { return fired == 2; })) << "the timers did not run";
    EXPECT_FALSE(ended) << "SIGTERM is ignored by this player";

    output->sendSignal(pid, SIGKILL);
    ASSERT_TRUE(waitFor([&] { return ended; })) << "the end of the killed player was not reported";
    EXPECT_NE(status, 0);
    output->after(std::chrono::milliseconds(1), [&] { ++fired; });  // the spent timers make room
    EXPECT_TRUE(waitFor([&] { return fired == 3; }));
}

// What the player's stop at exit asks of the system: a wait that gives up at
// its limit while the player shrugs off SIGTERM, and one that sees the end
// after SIGKILL and collects the process, so no zombie is left; the
// toolkit's own look for it later finds nothing and says nothing.
TEST(DesktopAnnouncer, SystemOutputWaitsForAPlayerAndCollectsIt)
{
    testsupport::ScratchFolder scratch;
    const std::string player = scratch.file("stubborn-player");
    const std::string ready = scratch.file("ready");
    ASSERT_NO_FATAL_FAILURE(writeStubbornPlayer(player, ready));

    const auto output = platform::makeSystemAlarmOutput();
    bool reported = false;
    const long pid = output->start({wxString::FromUTF8(player)}, [&](int) { reported = true; });
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(ready); })) << "the player did not start";

    output->sendSignal(pid, SIGTERM);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(output->waitForEnd(pid, std::chrono::milliseconds(200)));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(200));
    output->sendSignal(pid, SIGKILL);
    EXPECT_TRUE(output->waitForEnd(pid, std::chrono::seconds(10)));
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the ended player was not collected";
    EXPECT_TRUE(output->waitForEnd(pid, std::chrono::milliseconds(1))) << "collected already";

    testsupport::pumpEvents(50);
    EXPECT_FALSE(reported);
}
