/*
 * Writes its configuration into a folder, starts dbus-daemon there, then dunst and dbus-monitor,
 * and holds back each step until the one before has shown a result. launch gives every process an
 * output file named after it in that folder, and readAll reads it back, so the address, the
 * recorded calls and the failure text all travel through files. The daemon has to come first,
 * since the others need its address. A failed step leaves ok() false and a reason in problem().
 */
#pragma once

// A private desktop session bus for one test: its own bus daemon (nothing is
// started on demand, so no desktop service runs behind the test's back) and,
// unless the test needs the bus alone, a notification daemon that answers
// the program as a desktop would and a monitor that records every desktop
// notification asked for. Header-only like program_process.h.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gui/program_process.h"

namespace testsupport {

class SessionBus {
public:
    // A failure returns early and does not throw, so the object still counts as constructed and
    // its destructor stops whatever was already started.
    explicit SessionBus(std::filesystem::path folder, bool withNotifications = true) : folder_(std::move(folder))
    {
        using namespace std::chrono_literals;
        std::filesystem::create_directories(folder_ / "dunst");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the daemon reads it. The eavesdrop rules allow a connection to see messages addressed to
        // others.
        std::ofstream(folder_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:tmpdir=/tmp</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        // Bottom left, out of the main window's way in screenshots.
        std::ofstream(folder_ / "dunst" / "dunstrc") << "[global]\n    origin = bottom-left\n    offset = 4x4\n";

        // --nofork keeps the daemon under the pid that launch returned, which the destructor
        // signals. --print-address=1 writes to standard output, where readAddress looks for it.
        daemon_ = launch({"/usr/bin/dbus-daemon", "--config-file=" + (folder_ / "bus.conf").string(), "--nofork",
                          "--print-address=1"},
                         "daemon");
        if (!waitFor([&] { return readAddress(); }, 20s)) {
            problem_ = "the bus daemon gave no address";
            return;
        }
        if (!withNotifications) {
            ok_ = true;
            return;
        }
        // Started only now because launch hands address_ on in the environment, and it is known
        // from here on.
        notifier_ = launch({"/usr/bin/dunst", "-config", (folder_ / "dunst" / "dunstrc").string()}, "dunst");
        monitor_ = launch({"/usr/bin/dbus-monitor", "--address", address_,
                           "interface='org.freedesktop.Notifications',member='Notify'"},
                          "monitor");
        if (!waitFor([&] { return notificationsOwned(); }, 20s)) {
            problem_ = "the notification daemon did not come up: " + readAll("dunst");
            return;
        }
        // The monitor says so on its own output once it listens.
        if (!waitFor([&] { return !readAll("monitor").empty(); }, 20s)) {
            problem_ = "the bus monitor did not come up";
            return;
        }
        ok_ = true;
    }

    ~SessionBus()
    {
        // Reverse order of starting: the bus goes last, after its clients. A pid still at -1 was
        // never started and is skipped.
        for (pid_t pid : {monitor_, notifier_, daemon_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                // A process that ignores SIGTERM for ten seconds is killed and reaped, so none
                // outlives the test.
                if (!waitForExit(pid, std::chrono::seconds(10))) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                }
            }
        }
    }

    // A copy would signal and wait for the same processes a second time.
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }
    const std::string& address() const { return address_; }

    // What the monitor recorded: one method call per desktop notification.
    std::string notifications() const { return readAll("monitor"); }
    std::size_t notificationCount() const
    {
        const std::string text = notifications();
        // The newline belongs to the pattern, so a longer member name that begins with Notify is
        // not counted.
        const std::string call = "member=Notify\n";
        std::size_t count = 0;
        for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + call.size()))
            ++count;
        return count;
    }

private:
    // HOME and XDG_CONFIG_HOME point at the test's folder, which keeps the user's own settings
    // out.
    pid_t launch(std::vector<std::string> argv, const std::string& name)
    {
        return spawnCommand(std::move(argv),
                            {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"XDG_CONFIG_HOME", folder_.string()},
                             {"HOME", folder_.string()}},
                            (folder_ / (name + ".txt")).string());
    }

    std::string readAll(const std::string& name) const
    {
        // A file that does not exist yet reads as empty text, which the polling callers take as
        // "not yet".
        std::ifstream in(folder_ / (name + ".txt"));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool readAddress()
    {
        const std::string text = readAll("daemon");
        const auto end = text.find('\n');
        // Without the line's end the address may be half written, so the next poll tries again.
        if (end == std::string::npos)
            return false;
        address_ = text.substr(0, end);
        return true;
    }

    // Each poll runs dbus-send once and looks for "boolean true" in its reply, which lands in
    // owner.txt.
    bool notificationsOwned()
    {
        const std::string answer = (folder_ / "owner.txt").string();
        const pid_t pid = spawnCommand({"/usr/bin/dbus-send", "--bus=" + address_, "--print-reply",
                                        "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"},
                                       {}, answer);
        if (pid <= 0)
            return false;
        if (!waitForExit(pid, std::chrono::seconds(10))) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return false;
        }
        return readAll("owner").find("boolean true") != std::string::npos;
    }

    std::filesystem::path folder_;
    std::string address_;
    std::string problem_;
    bool ok_ = false;
    pid_t daemon_ = -1;
    pid_t notifier_ = -1;
    pid_t monitor_ = -1;
};

} // namespace testsupport
